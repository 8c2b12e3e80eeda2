/*
 * Tests of the sys file layer: whole-file reads that refuse anything but a regular file without
 * blocking, size caps, short and failed writes, streaming reads, folder listing, case-insensitive
 * lookup, atomic replacement and the sweep of leftover write pieces. Each FilesTest case gets a
 * fresh temporary folder, so the tests share no files. The expected error strings are the system's
 * own errno messages.
 */
#include "platform/sys/files.h"

#include "tests/support/special_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

namespace {

// The ofstream temporary is flushed and closed at the end of the full expression, so the file is
// complete when the path is returned. A failed write is not reported.
std::string Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The result and error of ReadRegularFile are dropped, so a failed read shows here as an empty
// string.
std::string ReadBack(const std::string& path)
{
    std::string out, error;
    sys::ReadRegularFile(path, out, error);
    return out;
}

// Members initialise in declaration order, so tmp exists before dir reads its path. The trailing
// slash lets tests append bare names.
class FilesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::string dir = tmp.path().toStdString() + "/";
};

TEST_F(FilesTest, ReadsRegularFilesAndRefusesEverythingElseWithoutBlocking)
{
    // The length form of the constructor keeps the embedded NUL and the byte after it, so a read
    // that stopped at a NUL would show.
    const std::string text = Put(dir + "a.sch", std::string("SCHEMATIC\r\n\0x", 13));
    ASSERT_EQ(::mkfifo((dir + "pipe.sch").c_str(), 0600), 0);
    // A FIFO with a writer that never writes.
    ASSERT_EQ(::mkfifo((dir + "busy.sch").c_str(), 0600), 0);
    // On a FIFO, O_RDWR opens without waiting for a peer and keeps a writer present, so a blocking
    // read of busy.sch would wait forever instead of seeing end of file.
    const int writer = ::open((dir + "busy.sch").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::mkdir((dir + "d.sch").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir + "missing").c_str(), (dir + "dangling.sch").c_str()), 0);

    struct Case {
        std::string path;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {text, true, ""},
        {dir + "pipe.sch", false, "Not a regular file"},
        {dir + "busy.sch", false, "Not a regular file"},
        {"/dev/zero", false, "Not a regular file"},
        {dir + "d.sch", false, "Is a directory"},
        {dir + "dangling.sch", false, "No such file or directory"},
        {dir + "nothing.sch", false, "No such file or directory"},
        {"", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // out starts as "old" so the check proves a failure empties it rather than leaving earlier
        // contents.
        std::string out = "old", error;
        EXPECT_EQ(sys::ReadRegularFile(c.path, out, error), c.ok) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(out, c.ok ? std::string("SCHEMATIC\r\n\0x", 13) : "") << c.path;
    }
    ::close(writer);
}

TEST_F(FilesTest, ARegularFileWithNothingToGiveYetIsAnErrorAtOnce)
{
    // /proc/kmsg is a regular file whose read waits for the kernel's next message.
    if (!testutil::KmsgWouldBlock())
        GTEST_SKIP() << "/proc/kmsg cannot be read here or holds unread messages";
    sys::TReadFile f;
    ASSERT_TRUE(f.Open("/proc/kmsg")) << f.Error();
    char buf[64];
    // -1 with EAGAIN's message shows that the reader does not block.
    EXPECT_EQ(f.Read(buf, sizeof buf), -1);
    EXPECT_EQ(f.Error(), "Resource temporarily unavailable");
    // Through the whole-file readers and a link named like a drawing.
    ASSERT_EQ(::symlink("/proc/kmsg", (dir + "kmsg.sch").c_str()), 0);
    std::string out = "old", error;
    EXPECT_FALSE(sys::ReadRegularFile(dir + "kmsg.sch", out, error));
    EXPECT_EQ(error, "Resource temporarily unavailable");
    EXPECT_EQ(out, "");
}

TEST_F(FilesTest, UnreadableFileSaysWhy)
{
    // Root passes permission checks, so mode 0 would not make the read fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string p = Put(dir + "locked.sch", "SCHEMATIC\n");
    ::chmod(p.c_str(), 0);
    std::string out, error;
    EXPECT_FALSE(sys::ReadRegularFile(p, out, error));
    EXPECT_EQ(error, "Permission denied");
}

TEST_F(FilesTest, CapIsEnforcedAtAndBeyondItsSize)
{
    const std::string p = Put(dir + "big", std::string(1000, 'x'));
    std::string out, error;
    // A cap equal to the size is accepted; one byte below is refused with the cap in the message,
    // and out is emptied even though it held the previous 1000 bytes.
    EXPECT_TRUE(sys::ReadRegularFile(p, out, error, 1000));
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_FALSE(sys::ReadRegularFile(p, out, error, 999));
    EXPECT_EQ(error, "File is larger than 999 bytes");
    EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, LargeFilesComeOutWhole)
{
    // Sizes around 16 MB, and an end inside an 8-byte word. Every word holds its own offset,
    // so a piece read to the wrong place or left out shows.
    constexpr std::size_t kMB = std::size_t{1} << 20;
    // The last size ends 7 bytes into a word: 33 MB is a multiple of 8, and 63 is 7 words plus 7
    // bytes. The loop needs at + 8 <= size, so those 7 bytes stay zero.
    for (const std::size_t size : {16 * kMB - 1, 16 * kMB, 16 * kMB + 1, 33 * kMB + 63}) {
        std::string bytes(size, '\0');
        for (std::size_t at = 0; at + 8 <= size; at += 8)
            std::memcpy(bytes.data() + at, &at, 8);
        const std::string p = Put(dir + "large", bytes);
        std::string buf, error;
        ASSERT_TRUE(sys::ReadRegularFile(p, buf, error)) << error;
        ASSERT_EQ(buf.size(), size);
        EXPECT_TRUE(buf == bytes) << size;
        // Capped just below the size: refused, and nothing kept.
        EXPECT_FALSE(sys::ReadRegularFile(p, buf, error, static_cast<int64_t>(size) - 1));
        EXPECT_TRUE(buf.empty());
    }
}

TEST_F(FilesTest, WriteAllWritesEveryByteOrSaysWhy)
{
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    // A file size limit makes the write come up short, and the next one fail.
    rlimit old {};
    // The old limit is restored after each write so that later file creation is not cut short.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct Case {
        std::string path;
        rlim_t limit;
        bool ok;
        int err;
        std::size_t kept;
    };
    // With a 100000-byte limit the first write comes up short at 100000 and the next fails with
    // EFBIG. /dev/full fails with ENOSPC at once.
    const Case cases[] = {
        {dir + "whole", RLIM_INFINITY, true, 0, bytes.size()},
        {dir + "limited", 100000, false, EFBIG, 100000},
        {"/dev/full", RLIM_INFINITY, false, ENOSPC, 0},
    };
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // makes write return EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        const int fd = ::open(c.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << c.path;
        rlimit lim = old;
        // An unprivileged process cannot raise the soft limit above the hard one, so setrlimit
        // would fail without the min.
        lim.rlim_cur = std::min(c.limit, old.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
        errno = 0;
        const bool ok = sys::WriteAll(fd, bytes.data(), bytes.size());
        // errno is copied before setrlimit and close, which may overwrite it.
        const int err = errno;
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::close(fd);
        EXPECT_EQ(ok, c.ok) << c.path;
        if (!c.ok) {
            EXPECT_EQ(err, c.err) << c.path;
        }
        // Reads of /dev/full return zeros, so there is nothing of the write to compare.
        if (c.path != "/dev/full") {
            EXPECT_EQ(ReadBack(c.path), bytes.substr(0, c.kept)) << c.path;
        }
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(FilesTest, StreamingReadEndsAndEmptyFileReadsNothing)
{
    sys::TReadFile f;
    ASSERT_TRUE(f.Open(Put(dir + "e", "")));
    char buf[16];
    // An empty file gives 0 on the first read.
    EXPECT_EQ(f.Read(buf, sizeof buf), 0);
    ASSERT_TRUE(f.Open(Put(dir + "s", "0123456789")));
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.ReadFull(buf, sizeof buf), 10);
    EXPECT_EQ(f.Read(buf, sizeof buf), 0);
    // Opening a folder fails and leaves f closed, even though it held an open file before.
    EXPECT_FALSE(f.Open(dir));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FilesTest, ListingKeepsNameBytesAndKindsOfLinks)
{
    Put(dir + "a.sch", "");
    Put(dir + "A.sch", "");
    Put(dir + std::string("\xE9t\xE9.sch"), "");  // Latin-1 bytes, not UTF-8
    ::mkdir((dir + "sub").c_str(), 0700);
    ::symlink("sub", (dir + "linkdir").c_str());
    ::symlink("nowhere", (dir + "dangling").c_str());
    ::mkfifo((dir + "p.sch").c_str(), 0600);

    std::vector<sys::TDirEntry> list;
    std::string error;
    ASSERT_TRUE(sys::ListFolder(dir, list, error, true));
    auto find = [&](const std::string& n) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.Name == n; });
        EXPECT_NE(it, list.end()) << n;
        // A default entry on a miss lets the field checks fail instead of dereferencing end().
        return it == list.end() ? sys::TDirEntry{} : *it;
    };
    // Seven entries: the five names plus two links, with no . or .. entries. A link is classified
    // by its target: linkdir is a Directory sharing sub's inode, while the dangling link is Other,
    // like the FIFO.
    EXPECT_EQ(list.size(), 7u);
    EXPECT_EQ(find("a.sch").Kind, sys::TEntryKind::Regular);
    EXPECT_EQ(find("A.sch").Kind, sys::TEntryKind::Regular);
    // The Latin-1 name comes back as the same bytes, not converted.
    EXPECT_EQ(find("\xE9t\xE9.sch").Kind, sys::TEntryKind::Regular);
    EXPECT_EQ(find("sub").Kind, sys::TEntryKind::Directory);
    EXPECT_TRUE(find("linkdir").IsLink);
    EXPECT_EQ(find("linkdir").Kind, sys::TEntryKind::Directory);
    EXPECT_EQ(find("linkdir").Ino, find("sub").Ino);
    EXPECT_EQ(find("dangling").Kind, sys::TEntryKind::Other);
    EXPECT_EQ(find("p.sch").Kind, sys::TEntryKind::Other);

    EXPECT_FALSE(sys::ListFolder(dir + "a.sch", list, error));
    EXPECT_EQ(error, "Not a directory");
}

TEST_F(FilesTest, CaseInsensitiveLookupPrefersTheExactName)
{
    Put(dir + "resistor.cmp", "");
    Put(dir + "CAP.CMP", "");
    Put(dir + "cap.cmp", "");
    EXPECT_EQ(sys::FindNoCase(dir, "RESISTOR.CMP"), "resistor.cmp");
    EXPECT_EQ(sys::FindNoCase(dir, "cap.cmp"), "cap.cmp");
    // With no exact match, the first match in byte order wins: 'C' (0x43) sorts before 'c' (0x63).
    EXPECT_EQ(sys::FindNoCase(dir, "Cap.Cmp"), "CAP.CMP");  // first in byte order
    EXPECT_EQ(sys::FindNoCase(dir, "diode.cmp"), "");
    // A name holding a path separator finds nothing.
    EXPECT_EQ(sys::FindNoCase(dir, "../x"), "");
}

TEST_F(FilesTest, CaseInsensitiveLookupFindsOnlyFiles)
{
    // Beside each file stands something of the same name in another case that cannot be
    // read as a file; the lookup passes it over, whichever of the two is asked for.
    Put(dir + "lowonly.cmp", "COMPONENT\r\n");
    // Each non-file beside a file is skipped: a folder, a FIFO, a dangling link and a lone folder.
    // A link to a regular file counts and is returned under the link's own name.
    ASSERT_EQ(::mkdir((dir + "LOWONLY.CMP").c_str(), 0755), 0);
    Put(dir + "pipe.cmp", "");
    ASSERT_EQ(::mkfifo((dir + "PIPE.CMP").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("nowhere", (dir + "GONE.CMP").c_str()), 0);
    Put(dir + "target", "");
    ASSERT_EQ(::symlink("target", (dir + "Linked.cmp").c_str()), 0);
    ASSERT_EQ(::mkdir((dir + "onlydir.cmp").c_str(), 0755), 0);
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"LOWONLY.CMP", "lowonly.cmp"}, {"LowOnly.cmp", "lowonly.cmp"}, {"lowonly.cmp", "lowonly.cmp"},
        {"PIPE.CMP", "pipe.cmp"},       {"gone.cmp", ""},               {"LINKED.CMP", "Linked.cmp"},
        {"ONLYDIR.CMP", ""},            {"onlydir.cmp", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::FindNoCase(dir, c.asked), c.found) << c.asked;
}

// A failed stat leaves the zeroed struct, so the result is 0. The mask keeps the permission and
// special bits and drops the file type.
mode_t ModeOf(const std::string& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<sys::TDirEntry> list;
    std::string error;
    sys::ListFolder(folder, list, error);
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(e.Name);
    // Sorting makes comparisons independent of listing order. In byte order, dotted names come
    // first and upper case comes before lower case.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(FilesTest, AtomicWriteReplacesKeepsModesFollowsLinksAndLeavesNothingBeside)
{
    // The umask can only be read by setting it, so 0 is set and the old mask put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::string error;
    // New: the usual permissions; existing: its own mode; asked for: exactly that.
    ASSERT_TRUE(sys::WriteFileAtomic(dir + "new.sch", "one", error)) << error;
    // For example, with a umask of 022 a new file gets 0644.
    EXPECT_EQ(ModeOf(dir + "new.sch"), 0666 & ~mask);
    ::chmod((dir + "new.sch").c_str(), 0640);
    ASSERT_TRUE(sys::WriteFileAtomic(dir + "new.sch", "two", error));
    EXPECT_EQ(ReadBack(dir + "new.sch"), "two");
    EXPECT_EQ(ModeOf(dir + "new.sch"), 0640u);
    ASSERT_TRUE(sys::WriteFileAtomic(dir + "private", "p", error, 0600));
    EXPECT_EQ(ModeOf(dir + "private"), 0600u);

    // Through a link: the file it names changes, the link stays.
    ASSERT_EQ(::symlink("new.sch", (dir + "link.sch").c_str()), 0);
    ASSERT_TRUE(sys::WriteFileAtomic(dir + "link.sch", "three", error));
    struct stat lst {};
    ASSERT_EQ(::lstat((dir + "link.sch").c_str(), &lst), 0);
    // lstat does not follow the link, so this proves the link itself was not replaced by a regular
    // file.
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(ReadBack(dir + "new.sch"), "three");

    // Failures leave the old file.
    ASSERT_EQ(::mkdir((dir + "d").c_str(), 0700), 0);
    EXPECT_FALSE(sys::WriteFileAtomic(dir + "d", "x", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(sys::WriteFileAtomic(dir + "nofolder/x.sch", "x", error));
    EXPECT_EQ(error, "No such file or directory");
    // Failed writes leave no temporary file beside the others: only the four earlier names remain.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"d", "link.sch", "new.sch", "private"}));
}

TEST_F(FilesTest, SweepTakesOnlyPiecesNoWriterHolds)
{
    // A piece of a killed writer, one of a live writer (locked), and user files that only
    // look alike.
    Put(dir + ".a.sch.123-0.part", "dead");
    Put(dir + ".a.sch.124-0.part", "live");
    Put(dir + "a.sch.123-0.part", "mine");
    Put(dir + ".a.sch.x-0.part", "mine");
    const int live = ::open((dir + ".a.sch.124-0.part").c_str(), O_RDONLY);
    // The exclusive flock held on this descriptor marks the piece as held by a live writer until
    // close.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    std::string error;
    ASSERT_TRUE(sys::WriteFileAtomic(dir + "a.sch", "new", error));  // sweeps first
    EXPECT_EQ(Names(dir), (std::vector<std::string>{".a.sch.124-0.part", ".a.sch.x-0.part", "a.sch", "a.sch.123-0.part"}));
    ::close(live);
    // Once the descriptor is closed, the lock is gone and the piece counts as dead.
    sys::SweepWritePieces(dir);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{".a.sch.x-0.part", "a.sch", "a.sch.123-0.part"}));
}

TEST(FilesCompare, CaseInsensitiveOrderWithByteTieBreak)
{
    // Names compare case-folded first, and bytes break ties: "A.sch" < "a.sch" since 0x41 < 0x61.
    // A prefix sorts before the longer name.
    EXPECT_LT(sys::CompareNoCase("a.sch", "B.sch"), 0);
    EXPECT_LT(sys::CompareNoCase("A.sch", "a.sch"), 0);
    EXPECT_GT(sys::CompareNoCase("a.sch", "A.sch"), 0);
    EXPECT_EQ(sys::CompareNoCase("a", "a"), 0);
    EXPECT_LT(sys::CompareNoCase("ab", "ABC"), 0);
}

} // namespace
