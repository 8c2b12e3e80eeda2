/*
 * Finds desktop applications and file types by the freedesktop directory rules. FromEnv builds a
 * TXdgDirs from HOME and the XDG variables, and every other lookup walks the folders it lists,
 * with the user's folder before the system ones. AppsForType reads the mimeapps.list files in the
 * order MimeAppsFiles gives: default entries first, then added associations not removed by an
 * earlier or the same file, then any desktop file found by scanning the applications folders that
 * lists the type. Desktop files and globs2 files are read through a size-capped reader and parsed
 * by the key-file and glob helpers. TypesForName keeps only the heaviest and longest glob matches.
 */
#include "platform/sys/xdg_lookup.h"

#include "platform/sys/files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace xdg {

namespace {

// Desktop entries and mimeapps.list files are small; anything larger is not one.
constexpr int64_t kKeyFileCap = int64_t{1} << 20;
// globs2 files get a larger cap than key files: 32 << 20 bytes is 32 MiB, against 1 MiB.
constexpr int64_t kGlobsCap = int64_t{32} << 20;

// An unset variable and an empty one both give the empty string, so callers treat the two alike.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Trailing slashes are removed, but a lone "/" stays, so the root never becomes an empty path;
// "/usr/share//" becomes "/usr/share".
std::string StripSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Splits a colon list and keeps only absolute parts, dropping empty and relative ones. If none
// remain, which includes an unset variable, the fallback is used whole: "rel:/opt/share/" gives
// {"/opt/share"}, and "rel" gives the fallback.
std::vector<std::string> SplitPaths(const std::string& value, const std::vector<std::string>& fallback)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    // The test is <= so that the part after the last colon, or the whole value when there is no
    // colon, is read too. An empty value yields one empty part, which is dropped.
    while (at <= value.size()) {
        std::size_t end = value.find(':', at);
        if (end == std::string::npos)
            end = value.size();
        const std::string part = value.substr(at, end - at);
        if (!part.empty() && part[0] == '/')
            out.push_back(StripSlash(part));
        at = end + 1;
    }
    return out.empty() ? fallback : out;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegular(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The reader's error text is discarded; a failed read only makes the caller skip the file.
bool ReadText(const std::string& path, int64_t cap, std::string& text)
{
    std::string error;
    return sys::ReadRegularFile(path, text, error, cap);
}

// The id must end in ".desktop" with at least one character before it, and hold no slash or NUL.
// It must also not start with a dot, so joining it to a folder cannot name a path above that
// folder. ".desktop" alone and "a/b.desktop" are both refused.
bool ValidId(const std::string& id)
{
    return id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0 &&
           id.find('/') == std::string::npos && id.find('\0') == std::string::npos && id[0] != '.';
}

// The user's data folder comes first, so in the scans below its applications hide system ones that
// have the same id.
std::vector<std::string> AppFolders(const TXdgDirs& dirs)
{
    std::vector<std::string> out{dirs.DataHome + "/applications"};
    for (const std::string& d : dirs.DataDirs)
        out.push_back(d + "/applications");
    return out;
}

// The groups of a mimeapps.list that matter here: the lists for one type.
struct TMimeApps {
    // Ids are kept in file order with one list per group; the same id may appear more than once.
    std::vector<std::string> Defaults, Added, Removed;
};

// A missing or unreadable file gives three empty lists, so files absent from the search order cost
// nothing. Only keys equal to mimeType count, and groups other than the three named ones are
// ignored.
TMimeApps ReadMimeApps(const std::string& file, const std::string& mimeType)
{
    TMimeApps out;
    std::string text;
    if (!ReadText(file, kKeyFileCap, text))
        return out;
    for (const TKeyFileEntry& e : ParseKeyFile(text)) {
        if (e.Key != mimeType)
            continue;
        std::vector<std::string>* list = e.Group == "Default Applications" ? &out.Defaults
                                         : e.Group == "Added Associations"  ? &out.Added
                                         : e.Group == "Removed Associations" ? &out.Removed
                                                                              : nullptr;
        if (!list)
            continue;
        for (std::string& id : SplitList(e.Value))
            list->push_back(std::move(id));
    }
    return out;
}

// Whether an entry can be started here.
bool Startable(const TDesktopEntry& e)
{
    // Non-applications, hidden entries and entries without Exec are rejected before any program is
    // looked up.
    if (!e.IsApplication || e.Hidden || e.Exec.empty())
        return false;
    // A TryExec that cannot be found rules the entry out, even when the program Exec names does
    // exist.
    if (!e.TryExec.empty() && FindProgram(e.TryExec).empty())
        return false;
    std::string program, error;
    // The program word taken from Exec must also be found on disk; an Exec that yields no program
    // fails.
    return ExecProgram(e.Exec, program, error) && !FindProgram(program).empty();
}

// Every desktop entry file below folder, with its id ("sub/x.desktop" is "sub-x.desktop").
void ScanApps(const std::string& folder, const std::string& prefix, int depth,
              std::vector<std::pair<std::string, std::string>>& out)
{
    std::vector<sys::TDirEntry> entries;
    std::string error;
    // Recursion stops past depth 4, so at most five folder levels are read; a folder that cannot
    // be listed adds nothing.
    if (depth > 4 || !sys::ListFolder(folder, entries, error))
        return;
    // Entries are sorted by name, so the order of ids, and so the order of AppsForType's scan
    // results, does not depend on the order the system lists them in.
    std::sort(entries.begin(), entries.end(),
              [](const sys::TDirEntry& a, const sys::TDirEntry& b) { return a.Name < b.Name; });
    for (const sys::TDirEntry& e : entries) {
        const std::string path = folder + "/" + e.Name;
        // A subfolder adds its name and a dash to the prefix. Only regular files whose names pass
        // ValidId are kept.
        if (e.Kind == sys::TEntryKind::Directory)
            ScanApps(path, prefix + e.Name + "-", depth + 1, out);
        else if (e.Kind == sys::TEntryKind::Regular && ValidId(e.Name))
            out.emplace_back(prefix + e.Name, path);
    }
}

} // namespace

TXdgDirs TXdgDirs::FromEnv()
{
    TXdgDirs d;
    std::string home = Env("HOME");
    // A HOME that is unset or relative is replaced by the home directory in the password entry for
    // the real user id.
    if (home.empty() || home[0] != '/') {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    // With no home at all "/" is used. base is then empty, so the defaults read "/.local/share"
    // rather than "//.local/share".
    home = StripSlash(home.empty() ? std::string("/") : home);
    const std::string base = home == "/" ? std::string() : home;
    const std::string dataHome = Env("XDG_DATA_HOME");
    // XDG_DATA_HOME and XDG_CONFIG_HOME are used only when they are absolute; otherwise the
    // defaults under home apply.
    d.DataHome = !dataHome.empty() && dataHome[0] == '/' ? StripSlash(dataHome) : base + "/.local/share";
    const std::string configHome = Env("XDG_CONFIG_HOME");
    d.ConfigHome = !configHome.empty() && configHome[0] == '/' ? StripSlash(configHome) : base + "/.config";
    d.DataDirs = SplitPaths(Env("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"});
    d.ConfigDirs = SplitPaths(Env("XDG_CONFIG_DIRS"), {"/etc/xdg"});
    // Desktop names are lowercased in ASCII. A name is kept only when it is non-empty and has no
    // slash, because each becomes part of a file name such as "kde-mimeapps.list".
    const std::string desktops = Env("XDG_CURRENT_DESKTOP");
    std::size_t at = 0;
    while (at < desktops.size()) {
        std::size_t end = desktops.find(':', at);
        if (end == std::string::npos)
            end = desktops.size();
        std::string name = desktops.substr(at, end - at);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + ('a' - 'A'));
        if (!name.empty() && name.find('/') == std::string::npos)
            d.Desktops.push_back(std::move(name));
        at = end + 1;
    }
    return d;
}

bool LoadDesktopEntry(const std::string& file, TDesktopEntry& entry)
{
    // The entry is reset first, so a failed load never leaves fields from an earlier entry.
    entry = {};
    std::string text;
    if (!ReadText(file, kKeyFileCap, text))
        return false;
    bool hasGroup = false;
    for (const TKeyFileEntry& e : ParseKeyFile(text)) {
        if (e.Group != "Desktop Entry")
            continue;
        // A readable file with no Desktop Entry group is not an entry; keys from other groups are
        // never read.
        hasGroup = true;
        // The first of a repeated key counts.
        if (e.Key == "Type")
            entry.IsApplication = e.Value == "Application";
        else if (e.Key == "Hidden")
            entry.Hidden = e.Value == "true";
        else if (e.Key == "Terminal")
            entry.Terminal = e.Value == "true";
        else if (e.Key == "MimeType")
            entry.MimeTypes = SplitList(e.Value);
        else if (e.Key == "Exec" && entry.Exec.empty())
            entry.Exec = UnescapeValue(e.Value);
        else if (e.Key == "TryExec" && entry.TryExec.empty())
            entry.TryExec = UnescapeValue(e.Value);
        else if (e.Key == "Path" && entry.WorkDir.empty())
            entry.WorkDir = UnescapeValue(e.Value);
        else if (e.Key == "Name" && entry.Name.empty())
            entry.Name = UnescapeValue(e.Value);
        else if (e.Key == "Icon" && entry.Icon.empty())
            entry.Icon = UnescapeValue(e.Value);
    }
    if (!hasGroup)
        return false;
    entry.File = file;
    const std::size_t slash = file.rfind('/');
    // The id here is the bare file name. AppsForType and DefaultAppForType overwrite it with the
    // id the file was found under, such as "sub-x.desktop".
    entry.Id = slash == std::string::npos ? file : file.substr(slash + 1);
    return true;
}

std::string FindDesktopFile(const TXdgDirs& dirs, const std::string& id)
{
    if (!ValidId(id))
        return {};
    // "a-b-c.desktop" may live as a-b-c.desktop, a/b-c.desktop, a-b/c.desktop or a/b/c.desktop.
    std::vector<std::size_t> dashes;
    // Only dashes before the ".desktop" suffix are candidates: i + 8 < size stops where the suffix
    // begins.
    for (std::size_t i = 0; i + 8 < id.size(); ++i)
        if (id[i] == '-')
            dashes.push_back(i);
    // The list is capped at six dashes, so each folder is tried under at most 64 spellings; dashes
    // after the sixth stay dashes.
    if (dashes.size() > 6)
        dashes.resize(6);
    // Folders are taken in order, and any spelling found in an earlier folder wins over every
    // spelling in a later one.
    for (const std::string& folder : AppFolders(dirs)) {
        // Each bit of mask turns one dash into a slash, and mask 0 is the id unchanged, so the
        // flat name is tried first. For "a-b.desktop" the tries are "a-b.desktop", then
        // "a/b.desktop".
        for (unsigned mask = 0; mask < (1u << dashes.size()); ++mask) {
            std::string name = id;
            for (std::size_t k = 0; k < dashes.size(); ++k)
                if (mask & (1u << k))
                    name[dashes[k]] = '/';
            const std::string path = folder + "/" + name;
            if (IsRegular(path))
                return path;
        }
    }
    return {};
}

std::string FindProgram(const std::string& word)
{
    auto runnable = [](const std::string& p) { return IsRegular(p) && ::access(p.c_str(), X_OK) == 0; };
    // An empty word, or one holding a NUL, matches nothing.
    if (word.empty() || word.find('\0') != std::string::npos)
        return {};
    // A word with a slash is taken as a path and checked as it stands; it is never searched on
    // PATH.
    if (word.find('/') != std::string::npos)
        return runnable(word) ? word : std::string();
    std::string path = Env("PATH");
    // With PATH unset or empty, a fixed list of folders is searched instead.
    if (path.empty())
        path = "/usr/local/bin:/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find(':', at);
        if (end == std::string::npos)
            end = path.size();
        std::string dir = path.substr(at, end - at);
        // An empty PATH part means the current folder, so "::" or a trailing colon makes "." part
        // of the search.
        if (dir.empty())
            dir = ".";
        const std::string p = dir + "/" + word;
        if (runnable(p))
            return p;
        at = end + 1;
    }
    return {};
}

// The order is the precedence: config home, then the config dirs, then the applications folders of
// data home and the data dirs. In each folder, desktop-specific files come before plain
// mimeapps.list, in XDG_CURRENT_DESKTOP order. With Desktops {"kde"}, the first two files are
// ConfigHome/kde-mimeapps.list and ConfigHome/mimeapps.list. Files that do not exist are included
// too; ReadMimeApps skips them.
std::vector<std::string> MimeAppsFiles(const TXdgDirs& dirs)
{
    std::vector<std::string> out;
    auto add = [&](const std::string& folder) {
        for (const std::string& d : dirs.Desktops)
            out.push_back(folder + "/" + d + "-mimeapps.list");
        out.push_back(folder + "/mimeapps.list");
    };
    add(dirs.ConfigHome);
    for (const std::string& d : dirs.ConfigDirs)
        add(d);
    add(dirs.DataHome + "/applications");
    for (const std::string& d : dirs.DataDirs)
        add(d + "/applications");
    return out;
}

std::vector<TDesktopEntry> AppsForType(const TXdgDirs& dirs, const std::string& mimeType)
{
    std::vector<TDesktopEntry> out;
    // seen holds every id already tried, including ids whose file failed to load. Each id is tried
    // once, so a later file or folder cannot bring back an id that an earlier one named.
    std::set<std::string> seen;
    auto offer = [&](const std::string& id, const std::string& file) {
        if (!seen.insert(id).second)
            return;
        TDesktopEntry e;
        if (!file.empty() && LoadDesktopEntry(file, e) && Startable(e)) {
            e.Id = id;
            out.push_back(std::move(e));
        }
    };
    std::vector<TMimeApps> lists;
    for (const std::string& f : MimeAppsFiles(dirs))
        lists.push_back(ReadMimeApps(f, mimeType));
    // All Default entries from every file come first, in file order, and removals do not filter
    // them.
    for (const TMimeApps& l : lists)
        for (const std::string& id : l.Defaults)
            offer(id, FindDesktopFile(dirs, id));
    // A removal hides the type's associations of the files consulted after it.
    std::set<std::string> removed;
    for (const TMimeApps& l : lists) {
        // A file's removals are added before its own Added list is read, so a file that both adds
        // and removes an id removes it.
        removed.insert(l.Removed.begin(), l.Removed.end());
        for (const std::string& id : l.Added)
            if (!removed.count(id))
                offer(id, FindDesktopFile(dirs, id));
    }
    for (const std::string& folder : AppFolders(dirs)) {
        std::vector<std::pair<std::string, std::string>> files;
        ScanApps(folder, "", 0, files);
        for (const auto& [id, file] : files) {
            // The folder scan skips removed ids and ids already offered, so it only adds
            // applications that no list named.
            if (removed.count(id) || seen.count(id))
                continue;
            // The first folder holding an id hides the others.
            seen.insert(id);
            TDesktopEntry e;
            if (!LoadDesktopEntry(file, e))
                continue;
            // A scanned entry must list the type in its own MimeType key.
            if (std::find(e.MimeTypes.begin(), e.MimeTypes.end(), mimeType) == e.MimeTypes.end())
                continue;
            if (Startable(e)) {
                e.Id = id;
                out.push_back(std::move(e));
            }
        }
    }
    return out;
}

// Returns the first Default id, in precedence order, whose file loads as a visible application.
// Unlike AppsForType, it does not check that the entry's program can be found. Failing that, it
// returns the first entry AppsForType would list.
bool DefaultAppForType(const TXdgDirs& dirs, const std::string& mimeType, TDesktopEntry& entry)
{
    for (const std::string& f : MimeAppsFiles(dirs)) {
        for (const std::string& id : ReadMimeApps(f, mimeType).Defaults) {
            TDesktopEntry e;
            const std::string file = FindDesktopFile(dirs, id);
            if (!file.empty() && LoadDesktopEntry(file, e) && e.IsApplication && !e.Hidden) {
                e.Id = id;
                entry = std::move(e);
                return true;
            }
        }
    }
    std::vector<TDesktopEntry> apps = AppsForType(dirs, mimeType);
    if (apps.empty())
        return false;
    entry = std::move(apps.front());
    return true;
}

// Letters, digits and "/-._~" pass through unchanged. Every other byte becomes %XX with upper-case
// hex, including each byte of a multibyte UTF-8 character: a space becomes "%20".
std::string PercentEncode(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // The bytes are read as unsigned char, so c >> 4 and c & 15 always index 0 to 15 of hex, even
    // for high bytes.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The user's mime folder comes first, then those of the data dirs, the same order as the
// applications folders.
std::vector<std::string> MimeFolders(const TXdgDirs& dirs)
{
    std::vector<std::string> out{dirs.DataHome + "/mime"};
    for (const std::string& d : dirs.DataDirs)
        out.push_back(d + "/mime");
    return out;
}

std::vector<std::string> TypesForName(const TXdgDirs& dirs, const std::string& name,
                                      const std::vector<TGlob>& extraGlobs)
{
    // Length is the pattern's length, which breaks ties between hits of equal weight.
    struct THit {
        int Weight;
        std::size_t Length;
        std::string Type;
    };
    std::vector<THit> hits;
    auto look = [&](const std::vector<TGlob>& globs, const std::set<std::string>& skip) {
        for (const TGlob& g : globs)
            if (!skip.count(g.Type) && g.Pattern != "__NOGLOBS__" && GlobMatches(g, name))
                hits.push_back({g.Weight, g.Pattern.size(), g.Type});
    };
    std::set<std::string> noGlobs;
    // Extra globs are matched before any folder is read, and no __NOGLOBS__ line can hide them.
    look(extraGlobs, noGlobs);
    for (const std::string& folder : MimeFolders(dirs)) {
        std::string text;
        if (!ReadText(folder + "/globs2", kGlobsCap, text))
            continue;
        const std::vector<TGlob> globs = ParseGlobs2(text);
        // The globs are matched against the hidden set built from earlier folders only, so a
        // folder's own __NOGLOBS__ does not hide its own globs.
        look(globs, noGlobs);
        // A folder that drops a type's globs hides those of the folders after it.
        for (const TGlob& g : globs)
            if (g.Pattern == "__NOGLOBS__")
                noGlobs.insert(g.Type);
    }
    std::vector<std::string> out;
    if (hits.empty())
        return out;
    // Only hits of the greatest weight survive, and among those only the longest patterns; each
    // surviving type is returned once, in hit order. With hits (50 "*.txt" text/plain), (50 "*.t"
    // x) and (40 "*.text" y), the weight 50 wins and "*.txt" is longer, so the result is
    // {text/plain}.
    int best = hits.front().Weight;
    std::size_t longest = 0;
    for (const THit& h : hits)
        best = std::max(best, h.Weight);
    for (const THit& h : hits)
        if (h.Weight == best)
            longest = std::max(longest, h.Length);
    for (const THit& h : hits)
        if (h.Weight == best && h.Length == longest &&
            std::find(out.begin(), out.end(), h.Type) == out.end())
            out.push_back(h.Type);
    return out;
}

} // namespace xdg
