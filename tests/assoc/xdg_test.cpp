// Desktop entries, Exec lines, mimeapps.list and MIME globs as the association reads and
// writes them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include "platform/association.h"
#include "platform/sys/desktop_entry.h"
#include "platform/sys/xdg_lookup.h"
#include "tests/support/xdg_fixture.h"

namespace {

using namespace xdg;

// The Exec line a desktop entry file holds, read back as a reader of the file would.
std::vector<std::string> RunLine(const std::string& entryText, const std::string& file)
{
    // Goes through the same steps as any reader of the file: parse the key file, undo the key-file
    // escapes, then expand the Exec quoting and field codes with the one document file.
    std::string raw;
    // EXPECT rather than ASSERT, since the helper returns a value; a failed lookup is recorded and
    // the helper goes on.
    EXPECT_TRUE(FindValue(ParseKeyFile(entryText), "Desktop Entry", "Exec", raw));
    TExecArgs args;
    args.Files = {file};
    std::vector<std::string> argv;
    std::string error;
    EXPECT_TRUE(ExpandExec(UnescapeValue(raw), args, argv, error)) << error;
    return argv;
}

// Program paths with spaces, both kinds of quote, shell characters, percent signs and field-code
// look-alikes, backslashes, control characters, and leading or trailing spaces; each must come
// back unchanged.
const char* const kAwkwardPaths[] = {
    "/opt/ostrin/Ostrin",
    "/home/a b/my  programs/Ostrin",
    "/tmp/\"quoted\"/it's/Ostrin",
    "/tmp/$HOME/`id`/Ostrin",
    "/tmp/100%/%f %u/Ostrin",
    "/tmp/back\\slash\\/Ostrin",
    "/tmp/line\nbreak\ttab/Ostrin",
    "/tmp/;|&<>~*?#()/Ostrin",
    " /lead and trail /",
};

TEST(ExecLine, ProgramPathSurvivesTheDesktopEntryRoundTrip)
{
    for (const char* path : kAwkwardPaths) {
        // With one file the expansion must give exactly the program and that file, so a "%f %u"
        // inside the path must not be expanded as codes.
        const std::vector<std::string> argv = RunLine(assoc::SchDesktopEntry(path), "/data/my file.sch");
        ASSERT_EQ(argv.size(), 2u) << path;
        EXPECT_EQ(argv[0], path);
        EXPECT_EQ(argv[1], "/data/my file.sch");
        // The program as the association dialog reads it back.
        std::string raw, program, error;
        ASSERT_TRUE(FindValue(ParseKeyFile(assoc::SchDesktopEntry(path)), "Desktop Entry", "Exec", raw));
        // ExecProgram reads only the program word; it must agree with argv[0] of a full expansion.
        ASSERT_TRUE(ExecProgram(UnescapeValue(raw), program, error)) << error;
        EXPECT_EQ(program, path);
    }
}

// Another reader of desktop entries than ours: the program it starts must get the same path.
class ExecLineGio : public testutil::XdgFixture {};

TEST_F(ExecLineGio, AnIndependentLauncherRunsTheSameProgram)
{
    // The test is skipped, not failed, where the gio tool is absent.
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    // Not a '%': the launcher checks the program with its "%%" still doubled.
    const std::string dir = Root + "/a b \"q\" $X \\ `t` ;'";
    const std::string program = dir + "/prog";
    const std::string out = Root + "/args";
    Recorder(program, out);
    const std::string entry = Root + "/t.desktop";
    Put(entry, assoc::SchDesktopEntry(program));
    QProcess p;
    p.start(gio, {"launch", QString::fromStdString(entry), "/data/my file.sch"});
    // The launcher gets at most 10000 ms to finish.
    ASSERT_TRUE(p.waitForFinished(10000));
    const std::vector<std::string> args = Recorded(out);
    // Only the document is expected; if the program was not found or not run, nothing is recorded,
    // and the launcher's standard error explains why.
    ASSERT_EQ(args.size(), 1u) << p.readAllStandardError().toStdString();
    EXPECT_EQ(args[0], "/data/my file.sch");
}

TEST(ExecLine, FieldCodesAndQuotes)
{
    // Each field fills its codes: Files for %f/%F, Urls for %u/%U, Icon for %i, Name for %c,
    // Location for %k.
    TExecArgs a;
    a.Files = {"/f/one two", "/f/2"};
    a.Urls = {"file:///f/one%20two", "file:///f/2"};
    a.Icon = "ic";
    a.Name = "App";
    a.Location = "/apps/app.desktop";
    const struct {
        const char* exec;
        std::vector<std::string> argv;
    } cases[] = {
        {"prog %f", {"prog", "/f/one two"}},
        {"prog %F", {"prog", "/f/one two", "/f/2"}},
        {"prog %u", {"prog", "file:///f/one%20two"}},
        {"prog %U", {"prog", "file:///f/one%20two", "file:///f/2"}},
        {"prog --file=%f", {"prog", "--file=/f/one two"}},
        {"prog %i %c %k %f", {"prog", "--icon", "ic", "App", "/apps/app.desktop", "/f/one two"}},
        {"prog 100%% %d %D %n %N %v %m %f", {"prog", "100%", "/f/one two"}},
        // Without a code for files the files go last, so the document is not dropped.
        {"prog -x", {"prog", "-x", "/f/one two", "/f/2"}},
        {"\"/my prog\" \"a \\\"b\\\" \\$c \\\\d \\`e\\`\" %f", {"/my prog", "a \"b\" $c \\d `e`", "/f/one two"}},
        {"'/single q' 'x\"y' %f", {"/single q", "x\"y", "/f/one two"}},
        {"  prog\t%f  ", {"prog", "/f/one two"}},
    };
    // Traced from the cases: %f takes only the first file and %F takes all of them. %i gives two
    // words, "--icon" and "ic". "%%" gives '%'. %d, %D, %n, %N, %v and %m leave no word at all,
    // not even an empty one.
    for (const auto& c : cases) {
        std::vector<std::string> argv;
        std::string error;
        EXPECT_TRUE(ExpandExec(c.exec, a, argv, error)) << c.exec;
        EXPECT_EQ(argv, c.argv) << c.exec;
    }
    // Unclosed double or single quotes and an empty or blank line must fail with a message, not
    // yield an empty or partial argv.
    for (const char* bad : {"\"open", "prog 'x", "", "   "}) {
        std::vector<std::string> argv;
        std::string error;
        EXPECT_FALSE(ExpandExec(bad, a, argv, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(KeyFile, ValuesGroupsAndLists)
{
    // Covers a comment line, a key before any group, spaces around '=' and a trailing space, a
    // line without '=', a localised key and a list with an escaped ';' and an empty item.
    const std::string text =
        "# comment\nstray=before any group\n[Desktop Entry]\nName = Spaced \nExec=a\\sb\\\\c\\n\nBroken line\n"
        "Name[de]=Lokal\nMimeType=a/b;c\\;d;;\n[Other]\nName=second\n";
    const std::vector<TKeyFileEntry> e = ParseKeyFile(text);
    std::string v;
    ASSERT_TRUE(FindValue(e, "Desktop Entry", "Name", v));
    // The spaces around '=' and the trailing space are trimmed, and Name[de] does not replace
    // Name.
    EXPECT_EQ(v, "Spaced");
    ASSERT_TRUE(FindValue(e, "Desktop Entry", "Exec", v));
    EXPECT_EQ(UnescapeValue(v), "a b\\c\n");
    EXPECT_FALSE(FindValue(e, "Desktop Entry", "stray", v));
    ASSERT_TRUE(FindValue(e, "Other", "Name", v));
    EXPECT_EQ(v, "second");
    ASSERT_TRUE(FindValue(e, "Desktop Entry", "MimeType", v));
    // SplitList splits at unescaped ';', turns "\;" into ';' and drops empty items: "a/b;c\;d;;"
    // gives {"a/b", "c;d"}.
    EXPECT_EQ(SplitList(v), (std::vector<std::string>{"a/b", "c;d"}));
    // The leading space becomes \s; backslash, newline and tab get their escapes.
    EXPECT_EQ(EscapeValue(" a\\b\nc\td"), "\\sa\\\\b\\nc\\td");
    EXPECT_EQ(UnescapeValue(EscapeValue(" x \\ \n\t\r")), " x \\ \n\t\r");
}

TEST(MimeAppsList, DefaultIsMergedIntoWhatIsThere)
{
    const std::string t = "application/x-ostrin-schematic";
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"no file", "", "[Default Applications]\n" + t + "=ostrin.desktop;\n"},
        {"other groups only",
         "# mine\n[Added Associations]\ntext/plain=vim.desktop;\n",
         "# mine\n[Added Associations]\ntext/plain=vim.desktop;\n\n[Default Applications]\n" + t + "=ostrin.desktop;\n"},
        {"group without the key, another group after it",
         "[Default Applications]\ntext/plain=gedit.desktop;\n# keep\n\n[Added Associations]\nimage/png=eog.desktop;\n",
         "[Default Applications]\ntext/plain=gedit.desktop;\n" + t +
             "=ostrin.desktop;\n# keep\n\n[Added Associations]\nimage/png=eog.desktop;\n"},
        {"key with other programs, repeated",
         "[Default Applications]\n" + t + "=other.desktop;ostrin.desktop;\ntext/plain=a.desktop\n" + t + "=third.desktop\n",
         "[Default Applications]\n" + t + "=ostrin.desktop;other.desktop;third.desktop;\ntext/plain=a.desktop\n"},
        {"key in another group is not the default",
         "[Added Associations]\n" + t + "=other.desktop;\n[Default Applications]\n",
         "[Added Associations]\n" + t + "=other.desktop;\n[Default Applications]\n" + t + "=ostrin.desktop;\n"},
        {"line ends of the file", "[Default Applications]\r\ntext/plain=a.desktop\r\n",
         "[Default Applications]\r\ntext/plain=a.desktop\r\n" + t + "=ostrin.desktop;\r\n"},
        {"no final line end", "[Default Applications]\ntext/plain=a.desktop",
         "[Default Applications]\ntext/plain=a.desktop\n" + t + "=ostrin.desktop;\n"},
    };
    // Traced from the cases: a missing group is appended after a blank line. A new key goes after
    // the group's last key, before "# keep". For an existing key the program moves to the front,
    // the other programs keep their order, and a repeated key line is folded in and removed. The
    // file's own line ends are kept, and a missing final line end is added.
    for (const auto& c : cases)
        EXPECT_EQ(MergeDefaultApp(c.before, t, "ostrin.desktop"), c.after) << c.name;
    // Merging again changes nothing.
    for (const auto& c : cases)
        EXPECT_EQ(MergeDefaultApp(c.after, t, "ostrin.desktop"), c.after) << c.name;
}

TEST(MimeGlobs, LinesAndMatching)
{
    // The comment, the line without fields and the line whose weight is not a number are dropped,
    // leaving three. A trailing ":cs" is a flag, but "a:b*.t" stays whole as the pattern.
    const std::vector<TGlob> g = ParseGlobs2(
        "# comment\n50:text/x-a:*.sch\n80:text/x-b:*.SCH:cs\nbad line\nx:text/x-c:*.c\n60:text/x-d:a:b*.t\n");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].Type, "text/x-a");
    // Without the cs flag case is ignored. The pattern must cover the whole name, so "x.sch.bak"
    // fails.
    EXPECT_TRUE(GlobMatches(g[0], "X.Sch"));
    EXPECT_FALSE(GlobMatches(g[0], "x.sch.bak"));
    EXPECT_TRUE(g[1].CaseSensitive);
    EXPECT_TRUE(GlobMatches(g[1], "x.SCH"));
    EXPECT_FALSE(GlobMatches(g[1], "x.sch"));
    EXPECT_EQ(g[2].Pattern, "a:b*.t");
}

class XdgLookup : public testutil::XdgFixture {
protected:
    std::string App(const std::string& folder, const std::string& name, const std::string& extra,
                    const std::string& program = "/bin/true")
    {
        const std::string path = folder + "/applications/" + name;
        // Each entry opens files with "%f"; the default program /bin/true is present, so the entry
        // is not dropped for a missing program.
        Put(path, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program + " %f\n" + extra);
        return path;
    }
    static std::vector<std::string> Ids(const std::vector<TDesktopEntry>& apps)
    {
        std::vector<std::string> out;
        for (const TDesktopEntry& a : apps)
            out.push_back(a.Id);
        return out;
    }
};

TEST_F(XdgLookup, DefaultsThenAddedThenEntriesNamingTheType)
{
    const std::string t = "text/x-test";
    App(SysData, "listed.desktop", "MimeType=" + t + ";\n");
    App(SysData, "removed.desktop", "MimeType=" + t + ";\n");
    App(SysData, "hidden.desktop", "MimeType=" + t + ";\nHidden=true\n");
    App(SysData, "gone.desktop", "MimeType=" + t + ";\n", "/no/such/program");
    App(SysData, "trygone.desktop", "MimeType=" + t + ";\nTryExec=/no/such\n");
    App(DataHome, "added.desktop", "");
    App(DataHome, "mine.desktop", "");
    // "vendor-sub.desktop" lives in a subfolder.
    App(SysData, "vendor/sub.desktop", "");
    Put(ConfigHome + "/mimeapps.list",
        "[Default Applications]\n" + t + "=missing.desktop;mine.desktop\n[Removed Associations]\n" + t +
            "=removed.desktop\n");
    Put(SysData + "/applications/mimeapps.list",
        "[Added Associations]\n" + t + "=added.desktop;vendor-sub.desktop;\n[Default Applications]\n" + t +
            "=gone.desktop\n");
    const TXdgDirs dirs = TXdgDirs::FromEnv();
    // Traced: the user's defaults come first, where missing.desktop has no entry and is skipped.
    // Then come the added associations, then the entries naming the type. gone.desktop (absent
    // program), trygone.desktop (TryExec absent), hidden.desktop and removed.desktop (user's
    // Removed Associations) are all left out.
    EXPECT_EQ(Ids(AppsForType(dirs, t)),
              (std::vector<std::string>{"mine.desktop", "added.desktop", "vendor-sub.desktop", "listed.desktop"}));
    // The reported default is the first installed one, whether or not its program is there.
    Put(ConfigHome + "/mimeapps.list", "[Default Applications]\n" + t +
                                           "=gone.desktop;mine.desktop\n[Removed Associations]\n" + t +
                                           "=removed.desktop\n");
    TDesktopEntry e;
    ASSERT_TRUE(DefaultAppForType(dirs, t, e));
    EXPECT_EQ(e.Id, "gone.desktop");
    // Exec comes back as written, with its %f unexpanded.
    EXPECT_EQ(e.Exec, "/no/such/program %f");
    // The user's own copy of an entry hides the system's.
    App(DataHome, "listed.desktop", "MimeType=other/type;\n");
    // listed.desktop drops out: the DataHome copy with the same id names only other/type, and the
    // system copy no longer counts.
    EXPECT_EQ(Ids(AppsForType(dirs, t)), (std::vector<std::string>{"mine.desktop", "added.desktop", "vendor-sub.desktop"}));
}

// The program is looked for by the name the Exec line means, "%%" read as '%'.
TEST_F(XdgLookup, ProgramInAFolderWithPercentSignsIsListed)
{
    const std::string t = "text/x-test";
    // A lone '%', a literal "%%" and code look-alikes in the folder name.
    for (const char* folder : {"my 100% app", "a%%b", "%f %u"}) {
        const std::string program = Root + "/" + folder + "/prog";
        Put(program, "#!/bin/sh\n");
        ::chmod(program.c_str(), 0755);
        // Written as a real entry would be, Exec-quoted and then key-file escaped; the lookup must
        // undo both before checking the program, or the entry would be dropped.
        App(DataHome, "pct.desktop", "MimeType=" + t + ";\n", EscapeValue(QuoteExecArg(program)));
        const std::vector<TDesktopEntry> apps = AppsForType(TXdgDirs::FromEnv(), t);
        EXPECT_EQ(Ids(apps), std::vector<std::string>{"pct.desktop"}) << folder;
    }
}

TEST_F(XdgLookup, TypesOfAName)
{
    // In the user's file, "app/dropped" with the __NOGLOBS__ pattern cancels the system's globs
    // for that type; the line with spaces is not a valid glob line.
    Put(DataHome + "/mime/globs2", "50:app/mine:*.sch\n__NOGLOBS__ never matches\n50:app/dropped:__NOGLOBS__\n");
    Put(SysData + "/mime/globs2",
        "50:app/theirs:*.sch\n40:app/weak:*.sch\n50:app/dropped:*.sch\n50:app/long:*.long.sch\n90:app/strong:*.zzz\n");
    const TXdgDirs dirs = TXdgDirs::FromEnv();
    // Traced: app/weak loses on weight 40 against 50, app/dropped is cancelled, and app/long does
    // not match. The case of ".SCH" is ignored, and the user's type comes before the system's at
    // equal weight.
    EXPECT_EQ(TypesForName(dirs, "a.SCH"), (std::vector<std::string>{"app/mine", "app/theirs"}));
    // At equal weight the longer pattern *.long.sch wins over *.sch.
    EXPECT_EQ(TypesForName(dirs, "a.long.sch"), (std::vector<std::string>{"app/long"}));
    EXPECT_EQ(TypesForName(dirs, "a.zzz"), (std::vector<std::string>{"app/strong"}));
    EXPECT_TRUE(TypesForName(dirs, "a.txt").empty());
}

} // namespace
