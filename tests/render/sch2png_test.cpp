// The picture tool: reads a file with the schematic reader and saves what a new window shows.
#include "schematic/core/lines.h"
#include "schematic/core/sch_text.h"
#include "schematic/render/export.h"
#include "schematic/render/render.h"
#include "schematic/render/view_scale.h"
#include "tests/support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The tool's path comes from the OSTRIN_SCH2PNG macro; each test first checks that a file exists
// there, so a missing build fails with the path printed rather than with a wrong exit code.
QString Tool() { return QString::fromUtf8(OSTRIN_SCH2PNG); }

// Returns the tool's exit code, or -1 when it runs past 60 seconds or ends abnormally, so a hang
// or a crash can never pass as 0 (success) or 1 (refusal). When err is given, it receives
// everything the tool wrote to stderr, decoded in the local 8-bit encoding.
int RunTool(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(Tool(), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(Sch2Png, SavesThePictureOfANewWindow)
{
    ASSERT_TRUE(QFileInfo::exists(Tool())) << Tool().toStdString();
    const std::string in = testutil::DataPath("render_all.sch");
    const QString out = QDir::tempPath() + "/sch2png_test.png";
    ASSERT_EQ(RunTool({QString::fromStdString(in), out, "8"}), 0);
    QImage png(out);
    // At scale 8 the tool's picture must be 1600 x 1000, the same size the in-process bitmap below
    // is made with.
    ASSERT_EQ(png.size(), QSize(1600, 1000));

    TSchModel m;
    ASSERT_TRUE(DoLoad(TLines::FromText(testutil::ReadFile(in)), 0, m).Ok);
    QImage want = NewBitmap(1600, 1000);
    const QImage grid = MakeGridBmp(8, true);
    {
        TImageCanvas c(want);
        TRenderView v;
        v.Scale = 8;
        // For the comparison to hold, the in-process view must use scale 8, the scale-8 grid and
        // the primary screen width as arc radius.
        v.ArcRadius = PrimaryScreenWidth();
        DrawCirc(c, m, v, &grid);
    }
    // The loaded PNG is converted to RGB32 first, because QImage equality also requires the
    // formats to match.
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), want);
    // Masking with 0xFFFFFF drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(png.pixel(560, 80) & 0xFFFFFF, 0x000080u);   // rectangle edge in navy
}

TEST(Sch2Png, RefusesBadInput)
{
    ASSERT_TRUE(QFileInfo::exists(Tool())) << Tool().toStdString();
    const QString dir = QDir::tempPath();
    ASSERT_TRUE(testutil::WriteFile((dir + "/not_a_schematic.sch").toStdString(), "hello\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"));
    QString err;
    EXPECT_EQ(RunTool({dir + "/not_a_schematic.sch", dir + "/x.png"}, &err), 1);
    EXPECT_TRUE(err.contains("This is NOT a Schematic File!")) << err.toStdString();
    EXPECT_EQ(RunTool({dir + "/does_not_exist.sch", dir + "/x.png"}), 1);
    // A readable schematic with scale 3 is still refused, and stderr names SCALE.
    EXPECT_EQ(RunTool({QString::fromStdString(testutil::DataPath("render_all.sch")), dir + "/x.png", "3"}, &err), 1);
    EXPECT_TRUE(err.contains("SCALE")) << err.toStdString();
    EXPECT_EQ(RunTool({}), 1);
}

TEST(Sch2Png, WholeDrawingThroughTheExportPath)
{
    ASSERT_TRUE(QFileInfo::exists(Tool())) << Tool().toStdString();
    const std::string in = testutil::DataPath("render_all.sch");
    TSchModel m;
    ASSERT_TRUE(DoLoad(TLines::FromText(testutil::ReadFile(in)), 0, m).Ok);
    TRenderView v;
    v.Scale = 2;
    v.ArcRadius = PrimaryScreenWidth();
    const QImage want = ComposeExportBitmap(m, v);
    ASSERT_FALSE(want.isNull());
    // Lossless formats give the export's pixels; JPEG only its size.
    for (const char* ext : {"png", "gif", "bmp", "jpg"}) {
        SCOPED_TRACE(ext);
        const QString out = QDir::tempPath() + "/sch2png_whole." + ext;
        // The file is removed before and after each run, so one left by an earlier run cannot
        // satisfy the size check.
        QFile::remove(out);
        ASSERT_EQ(RunTool({"--whole", QString::fromStdString(in), out, "2"}), 0);
        const QImage got(out);
        ASSERT_EQ(got.size(), want.size());
        // JPEG is lossy, so for it only the size is checked.
        if (QString(ext) != "jpg") {
            EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), want);
        }
        QFile::remove(out);
    }
    QString err;
    // A .tif name is refused with a message about the OUT suffix, while "clipboard" as OUT is
    // accepted and exits 0.
    EXPECT_EQ(RunTool({"--whole", QString::fromStdString(in), QDir::tempPath() + "/x.tif"}, &err), 1);
    EXPECT_TRUE(err.contains("OUT must end in")) << err.toStdString();
    EXPECT_EQ(RunTool({"--whole", QString::fromStdString(in), "clipboard", "2"}), 0);
}
