/*
 * Reads and writes files and lists folders over plain POSIX calls, turning every failure into a
 * message string from ErrorText instead of throwing. TReadFile opens only regular files without
 * blocking, and ReadRegularFile builds on it to load a whole file under a size cap even if the
 * file changes meanwhile. TAtomicWriter writes to an unnamed or locked ".part" file in the
 * target's folder and renames it over the target only in Commit; SweepWritePieces deletes pieces
 * whose writer died, and Open runs it first. ListFolder feeds both the sweep and FindNoCase, which
 * shares its ASCII case folding with CompareNoCase.
 */
#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace sys {

std::string ErrorText(int err)
{
    // 256 bytes holds any system message; the GNU strerror_r may ignore buf and return a static
    // string, so the returned pointer is used, not buf.
    char buf[256];
    // The GNU variant returns the text, which may or may not be in buf.
    const char* text = strerror_r(err, buf, sizeof buf);
    return text ? std::string(text) : std::string("Error ") + std::to_string(err);
}

TReadFile::~TReadFile() { Close(); }

TReadFile::TReadFile(TReadFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), error_(std::move(other.error_))
{
    // The moved-from object must not close the descriptor it no longer owns when it is destroyed.
    other.fd_ = -1;
}

TReadFile& TReadFile::operator=(TReadFile&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep the closed number.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        size_ = other.size_;
        error_ = std::move(other.error_);
        other.fd_ = -1;
    }
    return *this;
}

void TReadFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool TReadFile::Open(const std::string& path)
{
    Close();
    error_.clear();
    // c_str() would cut a path at an embedded NUL and open a different file, so such a path is
    // reported as missing.
    if (path.empty() || path.find('\0') != std::string::npos) {
        error_ = ErrorText(ENOENT);
        return false;
    }
    // O_NONBLOCK, kept for the reads too: opening a FIFO would otherwise wait for a writer,
    // and a few "regular" files (/proc/kmsg) wait in read for data that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error_ = ErrorText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = ErrorText(errno);
        ::close(fd);
        return false;
    }
    // Directories get the system's "Is a directory" text; FIFOs, sockets and devices get a fixed
    // message.
    if (!S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? ErrorText(EISDIR) : std::string("Not a regular file");
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // The size is taken once here; ReadRegularFile treats it only as a first guess.
    size_ = st.st_size;
    return true;
}

int64_t TReadFile::Read(char* buf, std::size_t n)
{
    if (fd_ < 0) {
        error_ = ErrorText(EBADF);
        return -1;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buf, n);
        if (got >= 0)
            return got;
        // An interrupted read is retried; EAGAIN from the non-blocking descriptor is not, and
        // becomes an error.
        if (errno == EINTR)
            continue;
        error_ = ErrorText(errno);
        return -1;
    }
}

namespace {
// Calls read(done) until n bytes are in or it gives 0 (the end): the count, or -1 on an error.
template <class Read>
int64_t ReadUpTo(std::size_t n, const Read& read)
{
    // read is given the count done so far and returns the bytes it added, 0 at the end or -1, so
    // the caller never handles short reads itself.
    std::size_t done = 0;
    while (done < n) {
        const int64_t got = read(done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int64_t>(done);
}
} // namespace

int64_t TReadFile::ReadFull(char* buf, std::size_t n)
{
    return ReadUpTo(n, [&](std::size_t done) { return Read(buf + done, n - done); });
}

bool ReadRegularFile(const std::string& path, std::string& out, std::string& error, int64_t cap)
{
    out.clear();
    error.clear();
    TReadFile f;
    if (!f.Open(path)) {
        error = f.Error();
        return false;
    }
    // A file already over the cap is refused before any memory is reserved.
    if (f.Size() > cap) {
        error = "File is larger than " + std::to_string(cap) + " bytes";
        return false;
    }
    // The size may change while reading: read in steps and stop at the cap.
    // One byte more than the size, so the end is seen without growing (and copying) the
    // string, which its caller may keep as it is.
    const std::size_t want = static_cast<std::size_t>(f.Size());
    // With cap above the size, a 100-byte file gets 101 bytes: the first read fills 100, the
    // second returns 0, and the final resize shrinks to 100 without reallocating. At size == cap
    // there is no spare byte, so the probe below decides.
    out.resize(f.Size() < cap ? want + 1 : want);
    std::size_t have = 0;
    for (;;) {
        if (have == out.size()) {
            // Room for at least one more byte, to see whether the file grew.
            if (static_cast<int64_t>(have) >= cap) {
                char probe;
                const int64_t more = f.Read(&probe, 1);
                if (more == 0)
                    break;
                out.clear();
                error = more < 0 ? f.Error()
                                 : "File is larger than " + std::to_string(cap) + " bytes";
                return false;
            }
            // Grows by half of what is held, at least 64 KiB: 101 bytes held becomes 101 + 65536,
            // never more than cap.
            const std::size_t grow = std::max<std::size_t>(have / 2, 65536);
            out.resize(static_cast<std::size_t>(std::min<int64_t>(cap, static_cast<int64_t>(have + grow))));
        }
        const int64_t got = f.Read(out.data() + have, out.size() - have);
        if (got < 0) {
            out.clear();
            error = f.Error();
            return false;
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    out.resize(have);
    return true;
}

bool WriteAll(int fd, const char* p, std::size_t n)
{
    // Short writes advance p and shrink n until everything is written; EINTR retries the same
    // write.
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero-byte write would loop forever; EIO gives callers such as TAtomicWriter::Fail a
        // reason to report.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

namespace {

// Pieces are named ".<file>.<pid>-<n>.part" and stay locked while their writer lives.
constexpr std::string_view kPieceEnd = ".part";

bool IsPieceName(std::string_view n)
{
    // The shortest piece is ".a.1-2.part": a dot, a one-character file name, a dot, pid, dash,
    // counter, then ".part".
    if (n.size() < 1 + 1 + 1 + 3 + kPieceEnd.size() || n.front() != '.' ||
        n.substr(n.size() - kPieceEnd.size()) != kPieceEnd)
        return false;
    std::string_view core = n.substr(0, n.size() - kPieceEnd.size());
    const std::size_t dash = core.rfind('-');
    // The dot searched for is the last one before the dash, so ".x.sch.1234-0" splits into name
    // ".x.sch", pid "1234" and counter "0"; dot 0 would mean an empty file name.
    const std::size_t dot = core.rfind('.', dash == std::string_view::npos ? 0 : dash);
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot == 0 || dot + 1 >= dash ||
        dash + 1 >= core.size())
        return false;
    auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(core.substr(dot + 1, dash - dot - 1)) && digits(core.substr(dash + 1));
}

std::pair<std::string, std::string> SplitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    // A path without a slash lives in "."; one directly under the root keeps "/" as its folder
    // rather than "".
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

void SweepWritePieces(const std::string& folder)
{
    std::vector<TDirEntry> entries;
    std::string error;
    if (!ListFolder(folder, entries, error))
        return;
    const std::string base = folder.empty() ? std::string(".") : folder;
    for (const TDirEntry& e : entries) {
        if (e.Kind != TEntryKind::Regular || e.IsLink || !IsPieceName(e.Name))
            continue;
        const std::string p = base + "/" + e.Name;
        // O_NOFOLLOW keeps a link named like a piece from leading the unlink decision to another
        // file; O_NONBLOCK keeps a FIFO from hanging the open.
        const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only our own pieces, and only once no writer holds them.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(p.c_str());
        ::close(fd);
    }
}

TAtomicWriter::~TAtomicWriter() { Abort(); }

void TAtomicWriter::Abort()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Only a named piece has a directory entry to remove; an unnamed O_TMPFILE file vanishes when
    // its descriptor is closed.
    if (named_)
        ::unlink(piece_.c_str());
    fd_ = -1;
    named_ = false;
}

bool TAtomicWriter::Fail(int err)
{
    error_ = ErrorText(err);
    Abort();
    return false;
}

bool TAtomicWriter::Open(const std::string& path, int mode)
{
    Abort();
    error_.clear();
    // A NUL inside the path would truncate it for the system calls, so it counts as no file.
    if (path.empty() || path.find('\0') != std::string::npos)
        return Fail(ENOENT);
    // The file a link names is the one replaced, so the link stays.
    target_ = path;
    struct stat lst {};
    // realpath resolves the whole chain of links, so the rename replaces the final file and every
    // link to it keeps working.
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return Fail(errno);
        target_ = real;
        std::free(real);
    }
    struct stat old {};
    const bool existed = ::stat(target_.c_str(), &old) == 0;
    // Only a regular file may be replaced; nothing has been opened yet, so returning without Abort
    // leaves nothing behind.
    if (existed && !S_ISREG(old.st_mode)) {
        if (S_ISDIR(old.st_mode))
            return Fail(EISDIR);
        error_ = "Not a regular file";
        return false;
    }
    const auto [folder, file] = SplitPath(target_);
    // The piece goes in the target's own folder so the final rename stays on one file system.
    SweepWritePieces(folder);

    // The per-process counter keeps two writers in one process, even for the same target, from
    // choosing the same piece name.
    static std::atomic<unsigned> counter{0};
    piece_ = folder + "/." + file + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
             std::string(kPieceEnd);
    const mode_t createMode = mode >= 0 ? static_cast<mode_t>(mode) : 0666;
    // An unnamed file first: a crash while writing leaves nothing behind.
    named_ = false;
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    // When O_TMPFILE is not supported the named piece is created instead; O_EXCL refuses a name
    // that already exists.
    if (fd_ < 0) {
        fd_ = ::open(piece_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
        named_ = fd_ >= 0;
    }
    if (fd_ < 0)
        return Fail(errno);
    // Held until the piece has its final name, so a sweep never takes a live writer's piece.
    ::flock(fd_, LOCK_EX);
    // The create mode is reduced by the umask, so fchmod sets an explicit mode exactly; an
    // existing file passes on its permission bits, 07777 dropping the type bits.
    if (mode >= 0 || existed) {
        const mode_t want = mode >= 0 ? static_cast<mode_t>(mode) : (old.st_mode & 07777);
        if (::fchmod(fd_, want) != 0)
            return Fail(errno);
    }
    return true;
}

bool TAtomicWriter::Write(const char* data, std::size_t n)
{
    if (fd_ < 0) {
        if (error_.empty())
            error_ = ErrorText(EBADF);
        return false;
    }
    if (!WriteAll(fd_, data, n))
        return Fail(errno);
    return true;
}

bool TAtomicWriter::Commit()
{
    if (fd_ < 0) {
        if (error_.empty())
            error_ = ErrorText(EBADF);
        return false;
    }
    // Some file systems cannot sync and answer EINVAL or EROFS; those are not treated as write
    // failures.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        return Fail(errno);
    if (!named_) {
        // An O_TMPFILE file gets its name by linking its /proc descriptor path under the piece
        // name, still locked, just before the rename.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, piece_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return Fail(errno);
        named_ = true;
    }
    if (::rename(piece_.c_str(), target_.c_str()) != 0)
        return Fail(errno);
    // After the rename the piece name no longer exists, so Abort must not unlink it later.
    named_ = false;
    const int fd = fd_;
    // fd_ is cleared first so the destructor never closes it twice; a failing close still leaves
    // the new file in place.
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = ErrorText(errno);
        return false;
    }
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error, int mode)
{
    TAtomicWriter w;
    // Each step runs only if the one before succeeded; the writer's destructor aborts whatever a
    // failed step left open.
    const bool ok = w.Open(path, mode) && w.Write(bytes.data(), bytes.size()) && w.Commit();
    error = ok ? std::string() : w.Error();
    return ok;
}

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

void FillStat(TDirEntry& e, const struct stat& st)
{
    e.HasStat = true;
    e.Size = st.st_size;
    e.MTime = st.st_mtime;
    e.Dev = st.st_dev;
    e.Ino = st.st_ino;
    e.Mode = st.st_mode;
    e.Kind = S_ISREG(st.st_mode)   ? TEntryKind::Regular
             : S_ISDIR(st.st_mode) ? TEntryKind::Directory
                                   : TEntryKind::Other;
}

} // namespace

bool ListFolder(const std::string& folder, std::vector<TDirEntry>& out, std::string& error,
                bool withStat)
{
    out.clear();
    error.clear();
    const std::string path = folder.empty() ? std::string(".") : folder;
    // O_NONBLOCK and O_DIRECTORY make anything but a folder fail at once instead of waiting.
    const int dfd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dfd < 0) {
        error = ErrorText(errno);
        return false;
    }
    // On success the DIR takes over dfd and closedir closes it; only on failure is dfd closed by
    // hand.
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(dfd));
    if (!dir) {
        error = ErrorText(errno);
        ::close(dfd);
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared first to tell
        // them apart.
        errno = 0;
        const dirent* d = ::readdir(dir.get());
        if (!d) {
            if (errno != 0) {
                error = ErrorText(errno);
                return false;
            }
            break;
        }
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        TDirEntry e;
        e.Name = n;
        bool needStat = withStat;
        switch (d->d_type) {
        case DT_REG: e.Kind = TEntryKind::Regular; break;
        case DT_DIR: e.Kind = TEntryKind::Directory; break;
        // A link's kind must come from its target, so its target is always looked up with stat.
        case DT_LNK: e.IsLink = true; needStat = true; break;
        case DT_UNKNOWN: needStat = true; break;
        default: e.Kind = TEntryKind::Other; break;
        }
        // Without a type from readdir, lstat finds out whether the entry itself is a link before
        // stat follows it.
        if (d->d_type == DT_UNKNOWN) {
            struct stat lst {};
            if (::fstatat(dirfd(dir.get()), n, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode))
                e.IsLink = true;
        }
        if (needStat) {
            struct stat st {};
            if (::fstatat(dirfd(dir.get()), n, &st, 0) == 0)
                FillStat(e, st);
            else
                e.Kind = TEntryKind::Other;  // dangling link or vanished entry
        }
        out.push_back(std::move(e));
    }
    return true;
}

namespace {

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string FindNoCase(const std::string& folder, const std::string& name)
{
    // name must be one entry of folder; a slash would reach into another folder.
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/')
        base += '/';
    // Only what can be read as a file counts: a folder or a FIFO of that name is passed over
    // for a file that differs from it in case.
    struct stat st {};
    // The exact name is tried first with stat, avoiding a folder listing in the common case.
    if (::stat((base + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return name;
    std::vector<TDirEntry> entries;
    std::string error;
    if (!ListFolder(folder, entries, error))
        return {};
    // The first match in byte order, so the choice does not depend on the file system.
    std::string best;
    // Of "Plan.sch" and "plan.sch", "Plan.sch" wins since 'P' sorts before 'p' in bytes.
    for (const TDirEntry& e : entries)
        if (e.Kind == TEntryKind::Regular && EqualNoCase(e.Name, name) && (best.empty() || e.Name < best))
            best = e.Name;
    return best;
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    // The ASCII-lowered prefix decides first: "ab" against "ABC" matches over two bytes, then the
    // shorter name sorts first.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Only names equal apart from case get here; the byte comparison puts "A.sch" before "a.sch".
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

} // namespace sys
