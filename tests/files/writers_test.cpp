// Every writer of the programs' files on a full disk and into a folder that takes no new
// file: the old file stays whole and the failure says the system's reason.
#include "components/CompFiles.h"
#include "platform/image_write.h"
#include "platform/sys/files.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Turns a byte path into the QString the Qt-based writers take, using QFile's file-name decoding,
// so each writer is aimed at the same file on disk.
QString Q(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Pairs a name, which also becomes each test's suffix, with an adapter that gives every writer one
// shape: path and bytes in, success out, and the failure's reason in error.
struct TWriter {
    const char* Name;
    std::function<bool(const std::string& path, const std::string& bytes, std::string& error)> Write;
};

const TWriter kWriters[] = {
    {"WriteFileAtomic", [](const std::string& path, const std::string& bytes,
                           std::string& error) { return sys::WriteFileAtomic(path, bytes, error); }},
    {"WriteWholeFile",
     [](const std::string& path, const std::string& bytes, std::string& error) {
         QString why;
         // The Qt writers report their reason as a QString; it is converted so the tests can
         // compare it with the system's text.
         const bool ok = WriteWholeFile(Q(path), bytes, why);
         error = why.toStdString();
         return ok;
     }},
    {"WriteCompLines",
     [](const std::string& path, const std::string& bytes, std::string& error) {
         QString why;
         // This writer takes lines rather than bytes; because fresh is CRLF text ending in a line
         // break, the test still expects it to read back byte for byte.
         const bool ok = WriteCompLines(Q(path), TLines::FromText(bytes), why);
         error = why.toStdString();
         return ok;
     }},
};

// Members are set up in declaration order, so tmp must stay above dir, which reads its path.
class Writers : public ::testing::TestWithParam<TWriter> {
protected:
    QTemporaryDir tmp;
    std::string dir = tmp.path().toStdString();
    const std::string old = "COMPONENT\r\n<SHAPE>\r\n1\r\n0\r\n0\r\n8\r\n8\r\n0\r\n";
    // fresh is old plus a 400-character line, so a write that stopped partway would match neither
    // old nor fresh.
    const std::string fresh = old + std::string(400, 'x') + "\r\n";
};

TEST_P(Writers, FullDiskKeepsTheOldFileAndSaysWhy)
{
    const std::string path = dir + "/part.cmp";
    ASSERT_TRUE(testutil::WriteFile(path, old));
    std::string error;
    bool ok = true;
    {
        // The full disk lasts only for this block, so the later write in the same test has room
        // again.
        const testutil::TFullDisk full;
        ok = GetParam().Write(path, fresh, error);
    }
    EXPECT_FALSE(ok);
    // This is the system's own wording for the error, so a writer that substitutes its own message
    // fails here.
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(testutil::ReadFile(path), old);
    // Nothing is left beside it, and with room again the same call writes.
    std::vector<sys::TDirEntry> entries;
    // A single entry shows that no temporary or partial file was left beside the target.
    ASSERT_TRUE(sys::ListFolder(dir, entries, error));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "part.cmp");
    ASSERT_TRUE(GetParam().Write(path, fresh, error)) << error;
    EXPECT_EQ(testutil::ReadFile(path), fresh);
}

TEST_P(Writers, RefusedFolderKeepsTheOldFileAndSaysWhy)
{
    // A folder without write permission; the superuser writes anywhere but in /proc.
    std::string path = "/proc/version";
    // Without superuser rights, a folder of its own is built. The old file is written first, and
    // only then is the folder made read-only (0500), so the file stays readable but nothing new
    // can be created there.
    if (::geteuid() != 0) {
        ASSERT_EQ(::mkdir((dir + "/ro").c_str(), 0700), 0);
        path = dir + "/ro/part.cmp";
        ASSERT_TRUE(testutil::WriteFile(path, old));
        ASSERT_EQ(::chmod((dir + "/ro").c_str(), 0500), 0);
    }
    const std::string before = testutil::ReadFile(path);
    // A non-empty file is required, so the unchanged-content check cannot pass trivially on an
    // empty read.
    ASSERT_FALSE(before.empty());
    std::string error;
    EXPECT_FALSE(GetParam().Write(path, fresh, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testutil::ReadFile(path), before);
    ::chmod((dir + "/ro").c_str(), 0700);
}

// The generator names each instance after its writer, for example
// Each/Writers.FullDiskKeepsTheOldFileAndSaysWhy/WriteFileAtomic.
INSTANTIATE_TEST_SUITE_P(Each, Writers, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<TWriter>& i) { return std::string(i.param.Name); });

} // namespace
