// The schematic window's pictures out, driven through its commands and the export dialog:
// the extent, the bitmap and metafile on the clipboard, image files, printing to PDF.
#include "app/Main_.h"
#include "windows/PrintOut.h"
#include "windows/SaveWin_.h"
#include "platform/folder_widgets.h"
#include "platform/image_write.h"
#include "platform/msgbox.h"
#include "schematic/Schem_.h"
#include "schematic/render/export.h"
#include "tests/support/full_disk.h"
#include "tests/support/modal.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <unistd.h>

namespace {

using testutil::WhenModal;

// Builds a free text at (x, y). The angle goes into the bits above the low byte, which is set to
// 0x20, so angle 90 gives 0x5A20. The last field is left 0.
TTextRec Text(const char* s, int32_t x, int32_t y, int32_t angle)
{
    return {s, x, y, (angle << 8) | 0x20, 0};
}

// Converting to RGB32 gives every loaded file, whatever its depth or palette, one pixel format for
// comparison. A path that does not load yields a null image, whose size then fails the comparison.
QImage Pixels(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

// Compares size first, then each pixel with the alpha byte masked off, so an opaque and a
// transparent copy of one colour count as equal. The ASSERTs return from this helper at the first
// difference, reporting its x,y, and the calling test goes on with the failure recorded.
void ExpectSamePixels(const QImage& want, const QImage& got)
{
    ASSERT_EQ(got.size(), want.size());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, want.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

// A printer for a print queue that needs no print service: what the print dialog leaves
// in a printer, kept as plain properties.
class TQueuePrinter final : public QPrinter {
public:
    // The printer runs on the two engines below instead of its own. They are members, so they live
    // exactly as long as the printer object. Only the queue name is stored here; every other
    // property falls back to the defaults in property().
    explicit TQueuePrinter(const QString& queue)
    {
        setEngines(&engine_, &paint_);
        engine_.Props[QPrintEngine::PPK_PrinterName] = queue;
    }
    // Writes into the same map that setProperty fills, so a test can set a property as if the
    // print dialog had chosen it.
    void Set(QPrintEngine::PrintEnginePropertyKey key, const QVariant& value) { engine_.Props[key] = value; }

private:
    struct TEngine final : QPrintEngine {
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { Props[key] = value; }
        // A stored value wins. Otherwise a fixed default answers: A4 portrait with no margins, 300
        // dpi, one copy, colour and no duplex. Every other key gets an empty QVariant.
        QVariant property(PrintEnginePropertyKey key) const override
        {
            if (Props.contains(key))
                return Props[key];
            switch (key) {
            case PPK_QPageLayout:
                return QVariant::fromValue(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
            case PPK_Resolution:
                return 300;
            case PPK_CopyCount:
                return 1;
            case PPK_ColorMode:
                return QPrinter::Color;
            case PPK_Duplex:
                return QPrinter::DuplexNone;
            default:
                return {};
            }
        }
        bool newPage() override { return false; }
        bool abort() override { return false; }
        // Every metric query answers 0.
        int metric(QPaintDevice::PaintDeviceMetric) const override { return 0; }
        QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
        QHash<int, QVariant> Props;
    };
    struct TPaint final : QPaintEngine {
        // Begin reports failure, so a QPainter on this printer never becomes active.
        bool begin(QPaintDevice*) override { return false; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return User; }
    };
    TEngine engine_;
    TPaint paint_;
};

// Gives each test a main window over a fresh temporary folder, with one schematic window holding
// three shapes and one text. Every message box text is captured and answered with answer.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything below writes under tmp, so the test stops here if the folder could not be
        // made.
        ASSERT_TRUE(tmp.isValid());
        frame = std::make_unique<TMainWin>();
        // The auto-save folder is a subfolder of tmp. FilesIn lists files only, so it never shows
        // when tmp's contents are compared.
        frame->AutoSaveFolder = tmp.path() + "/auto/";
        QDir().mkpath(frame->AutoSaveFolder);
        frame->SchemFolder = tmp.path() + "/";
        // Each message box is recorded instead of shown and answered with the current value of
        // answer, mrOk unless a test changes it. This lets tests script the overwrite question.
        SetMsgResponder([this](const TMsgRecord& r) {
            messages.push_back(r.Text);
            return answer;
        });
        win = new TSchWin();
        frame->ShowChild(win, false);
        // Uses the same record layout as ExportExtent's cases: a type-1 shape from (0,0) to
        // (60,30), another type-1 with 0x10 in its sixth field, and a type-4 circle at (40,10).
        win->Model.ShapeList = {{1, 0, 0, 60, 30, 0, 0}, {2, 10, 10, 30, 20, 0x10, 0}, {4, 40, 10, 0, 20, 0, 0}};
        win->Model.TextList = {Text("Vcc", 50, 50, 0)};
        // Redraws so the view bitmap matches the model before the test starts.
        win->FullRedraw();
    }

    void TearDown() override
    {
        // The responder is cleared first, so no message raised while the frame is destroyed
        // reaches this fixture's vector or answer.
        SetMsgResponder({});
        // Every schematic window, including any a test opened, is marked unmodified, so tearing
        // down meets no unsaved work in any of them.
        for (TSchWin* c : frame->findChildren<TSchWin*>())
            c->ClearModified();
        frame.reset();
        // Runs the deleteLater deletions still queued, so no window from this test survives into
        // the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Answers the export dialog: folder, name, type index, then OK.
    void DialogSaves(const QString& folder, const QString& name, int type, int bitsIndex = 5)
    {
        // WhenModal runs the callback once the dialog is shown modally, before CopyBMP returns.
        // The callback must see a TSaveWin.
        WhenModal([=](QWidget* w) {
            auto* d = qobject_cast<TSaveWin*>(w);
            ASSERT_NE(d, nullptr);
            d->SetFolder(folder);
            // The type is chosen before the name is typed, because changing the type rewrites the
            // name box (see DialogNameRulesAndTypeControls).
            d->TypeComBox->setCurrentIndex(type);
            d->BitsComBox->setCurrentIndex(bitsIndex);
            d->NameEdit->setText(name);
            d->OkBtn->click();
        });
    }

    // Lists files only, not folders, so the auto-save folder made in SetUp never appears.
    QStringList FilesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir tmp;
    std::unique_ptr<TMainWin> frame;
    // QPointer turns null when the window is deleted, which
    // WindowClosedUnderTheDialogWritesNothing relies on.
    QPointer<TSchWin> win;
    // Each message box's text, in the order shown.
    std::vector<QString> messages;
    // Returned by the responder for every message box. DialogNameRulesAndTypeControls sets it per
    // case to answer the overwrite question.
    int answer = mrOk;
};

} // namespace

TEST(ExportExtent, EveryKindRaisesTheExtentByItsOwnRule)
{
    // Component at (100,40). As the cases show, its shapes count in half units from that position.
    TCompRec comp;
    comp.X = 100;
    comp.Y = 40;
    comp.Shapes = {{1, 0, 0, 50, 10, 0, 0}};
    TCompRec compCircle;
    compCircle.X = 100;
    compCircle.Y = 40;
    compCircle.Shapes = {{4, 10, 10, 0, -40, 0, 0}};
    struct Case {
        const char* what;
        TSchModel model;
        TExportExtent want;
    };
    // A line reaches its far corner, (100,50). Negative coordinates never push the extent below 0.
    // A type-4 circle at (10,10) with Y2 of 20 or -20 reaches 10+20/4=15 both ways. At the edge,
    // 2^31/4=2^29 is added to INT32_MAX, which fits only because the extent is 64-bit.
    const Case cases[] = {
        {"line", {{{1, 0, 0, 100, 50, 0, 0}}, {}, {}}, {100, 50}},
        {"negative coordinates", {{{1, -50, -50, -10, -10, 0, 0}}, {}, {}}, {0, 0}},
        {"circle", {{{4, 10, 10, 0, 20, 0, 0}}, {}, {}}, {15, 15}},
        {"circle, negative Y2", {{{4, 10, 10, 0, -20, 0, 0}}, {}, {}}, {15, 15}},
        {"circle at the 32-bit edge",
         {{{4, INT32_MAX, 0, 0, INT32_MIN, 0, 0}}, {}, {}},
         {int64_t{INT32_MAX} + (int64_t{1} << 29), int64_t{1} << 29}},
        {"sine: its lower half-wave", {{{12, 0, 20, 40, 10, 0, 0}}, {}, {}}, {40, 30}},
        {"component in half units", {{}, {comp}, {}}, {125, 45}},
        {"component circle", {{}, {compCircle}, {}}, {110, 50}},
        {"component without shapes", {{}, {TCompRec{500, 500, 0, {}, {}}}, {}}, {0, 0}},
    };
    // The sine from Y 20 with 10 reaches 20+10=30. The component line ends at 100+50/2=125 and
    // 40+10/2=45. The component circle sits at 105,45 and adds 40/2/4=5, giving 110,50. A
    // component with no shapes adds nothing, wherever it stands.
    for (const Case& c : cases)
        EXPECT_EQ(ExportExtent(c.model, 4), c.want) << c.what;
    // 404 by 204 pixels at scale 4.
    const TExportSize size = ExportPixelSize({100, 50}, 4);
    // Each side is the extent times the scale plus 4: 100*4+4 and 50*4+4.
    EXPECT_EQ(size.Width, 404);
    EXPECT_EQ(size.Height, 204);
}

TEST(ExportExtent, TextsByTheirMeasuredBoxAndAngle)
{
    const int32_t scale = 2;
    // The text's box is measured in pixels at scale 2, then turned into text coordinates with one
    // added. For example, a width of 14 pixels gives 14*10/2+1=71. The extent counts ten text
    // coordinates as one unit.
    const TSize sz = FreeTextExtent(Text("AB", 0, 0, 0), scale);
    const int64_t w = sz.Width * 10 / scale + 1, h = sz.Height * 10 / scale + 1;
    // With w above 10, adding it to x=2000 moves the extent past 200, so each case's use or
    // non-use of w shows in the result.
    ASSERT_GT(w, 10);
    struct Case {
        int32_t angle;
        TExportExtent want;
    };
    // Both are multiples of 10, so x/10 and y/10 are exact: 200 and 300.
    const int64_t x = 2000, y = 3000;
    // At 0 and 45 the box grows right and down. At 90 it runs up from y, so only x grows, by the
    // height. At 180 the extent stays at the anchor. At 270 y grows by the width.
    const Case cases[] = {
        {0, {(x + w) / 10, (y + h) / 10}},
        {45, {(x + w) / 10, (y + h) / 10}},     // any other angle counts as 0
        {90, {(x + h) / 10, y / 10}},           // upward from its Y
        {180, {x / 10, y / 10}},
        {270, {x / 10, (y + w) / 10}},
    };
    for (const Case& c : cases) {
        TSchModel m;
        m.TextList = {Text("AB", static_cast<int32_t>(x), static_cast<int32_t>(y), c.angle)};
        EXPECT_EQ(ExportExtent(m, scale), c.want) << c.angle;
    }
}

TEST(PrintLayout, PictureFillsTheWidthOrTheHeightBetweenMargins)
{
    struct Case {
        int pageW, pageH, dpi, bmpW, bmpH;
        TPrintLayout want;
    };
    // Page 2400x3300 at 300 dpi: the margin is half the dpi, 150, leaving 2100 by 3000. A 200x100
    // picture fills the width at 2100 by 1050. A 100x1000 picture is held by the height, at 3000
    // high and 300 wide. At 303 dpi the margin of 151.5 rounds to 152, leaving 2400-304=2096 by
    // 1048. A 3x2 picture gives 2100 by 1400.
    const Case cases[] = {
        {2400, 3300, 300, 200, 100, {150, 2100, 1050}},    // twice as wide as high: full width
        {2400, 3300, 300, 100, 1000, {150, 300, 3000}},    // tall: limited by the height
        {2400, 3300, 301, 200, 100, {150, 2100, 1050}},    // margin 150.5 rounds to even
        {2400, 3300, 303, 200, 100, {152, 2096, 1048}},
        {2400, 3300, 300, 3, 2, {150, 2100, 1400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintLayoutFor(c.pageW, c.pageH, c.dpi, c.bmpW, c.bmpH), c.want) << c.bmpW << "x" << c.bmpH;

    // In each case the job title is the caption's text after its last '/', '\' or ':'. A caption
    // with no path keeps the space after the colon, and one with none of these characters stays
    // whole.
    const std::pair<const char*, const char*> titles[] = {
        {"Schematic: /home/u/amp.sch", "amp.sch"},
        {"Schematic: NewFile.sch", " NewFile.sch"},
        {"Schematic: C:\\work\\amp.sch", "amp.sch"},
        {"plain", "plain"},
    };
    for (const auto& [caption, job] : titles)
        EXPECT_EQ(PrintJobTitle(QString::fromLatin1(caption)), QString::fromLatin1(job));
}

TEST(PrintBitmap, APdfPageShowsThePictureInItsBoxUnderTheTitle)
{
    // The page is checked by rasterising the PDF with pdftoppm; without that tool the test is
    // skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir tmp;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.path() + "/page.pdf");
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Zero page margins leave PrintBitmap's own margin as the only one, so positions on the page
    // measure it directly.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // A blue picture with a white lower-right quarter (x 200..399, y 100..199). The blue corners
    // still span the whole box, so the bounding box of blue pixels gives the picture's edges.
    QImage bmp(400, 200, QImage::Format_RGB32);
    bmp.fill(qRgb(0, 0, 255));
    for (int y = 100; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            bmp.setPixel(x, y, qRgb(255, 255, 255));
    QString error;
    ASSERT_TRUE(PrintBitmap(printer, bmp, "Schematic: /x/amp.sch", error)) << error.toStdString();
    // docName is taken from the caption by the rule PrintJobTitle is tested on above.
    EXPECT_EQ(printer.docName(), "amp.sch");

    QProcess p;
    // Renders one PNG at 72 dpi, so page pixels are PDF points and an A4 page is 595 wide.
    p.start("pdftoppm", {"-r", "72", "-png", "-singlefile", tmp.path() + "/page.pdf", tmp.path() + "/page"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QImage page = Pixels(tmp.path() + "/page.png");
    ASSERT_FALSE(page.isNull());
    // At 72 dpi: a 36-pixel margin; the picture 523 wide, half that high.
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    // The width is 595-2*36=523. The picture's 2:1 shape makes it 261.5 high, so the bottom lies
    // near 36+262, within the one-pixel tolerance.
    EXPECT_NEAR(left, 36, 1);
    EXPECT_NEAR(top, 36, 1);
    EXPECT_NEAR(right, 36 + 523, 1);
    EXPECT_NEAR(bottom, 36 + 262, 1);
    // Copied without loss: the page shows the picture's own colours.
    EXPECT_EQ(page.pixel(200, 100) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(page.pixel(300, 200) & 0xFFFFFF, 0xFFFFFFu);
    // The title's ink stands in the margin just above the picture.
    int ink = 0;
    // Rows 20..35 lie in the top margin, above the picture's first row at 36. More than 20 dark
    // pixels there count as the title.
    for (int y = 20; y < 36; ++y)
        for (int x = 36; x < 200; ++x)
            ink += qGray(page.pixel(x, y)) < 100;
    EXPECT_GT(ink, 20);

    // A printer that cannot start is reported, not taken for success.
    printer.setOutputFileName(tmp.path() + "/no/such/folder/page.pdf");
    EXPECT_FALSE(PrintBitmap(printer, bmp, "t", error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PrintBitmap, APdfFileOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    // The toolkit's own PDF printer left a cut file here and reported success.
    QTemporaryDir tmp;
    // The target already holds "old", so the check can tell a kept file from a cut or replaced
    // one.
    const QString path = tmp.path() + "/page.pdf";
    ASSERT_TRUE(testutil::WriteFile(path.toStdString(), "old"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QImage bmp(400, 200, QImage::Format_RGB32);
    bmp.fill(qRgb(0, 0, 255));
    QString error;
    bool ok = true;
    {
        // The limit lasts only for this scope, so the second print below runs without it.
        const testutil::TFullDisk full(1024);
        ok = PrintBitmap(printer, bmp, "Schematic: /x/amp.sch", error);
    }
    EXPECT_FALSE(ok);
    // The error is the path, a colon and the system's reason.
    EXPECT_EQ(error, path + ": File too large");
    // Nothing reached the target while writing failed.
    EXPECT_EQ(testutil::ReadFile(path.toStdString()), "old");
    // With room, the same print replaces it.
    ASSERT_TRUE(PrintBitmap(printer, bmp, "Schematic: /x/amp.sch", error)) << error.toStdString();
    // With room, a PDF now replaces the old content.
    EXPECT_TRUE(testutil::ReadFile(path.toStdString()).starts_with("%PDF-"));
}

TEST_F(ExportTest, PrintCommandPrintsTheExportBitmap)
{
    // CopyBMP(1) prints through the frame's printer. Sending it to a PDF file needs no print
    // service.
    QPrinter& printer = frame->ThePrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.path() + "/out.pdf");
    win->setWindowTitle("Schematic: /x/filter.sch");
    // Action 1 prints; a print that succeeds shows no message box.
    win->CopyBMP(1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(printer.docName(), "filter.sch");
    QFile pdf(tmp.path() + "/out.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // "Print ..." asks first, then prints the active schematic window.
    QFile::remove(tmp.path() + "/out.pdf");
    frame->MdiClient->setActiveSubWindow(win);
    // invokeMethod calls the dialog's accept slot by name, so the dialog closes as OK and the PDF
    // is written.
    WhenModal([](QWidget* w) { QMetaObject::invokeMethod(w, "accept"); });
    frame->mnPrint->trigger();
    EXPECT_TRUE(QFile::exists(tmp.path() + "/out.pdf"));
    QFile::remove(tmp.path() + "/out.pdf");
    // Rejecting prints nothing, so the removed file stays gone.
    WhenModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
    frame->mnPrint->trigger();
    EXPECT_FALSE(QFile::exists(tmp.path() + "/out.pdf"));

    // A failure gets a message.
    printer.setOutputFileName(tmp.path() + "/no/such/out.pdf");
    win->CopyBMP(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Unable to print \"filter.sch\""));
}

TEST(PrintBitmap, APrintQueueJobCarriesWhatTheDialogChose)
{
    // Our page goes to the queue past the toolkit's printer: the dialog's choices go with it.
    using Key = QPrintEngine::PrintEnginePropertyKey;
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;
    struct Case {
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        int copies;
        bool collate;
        QPrinter::DuplexMode duplex;
        QStringList serviceOptions;
        Options want;
    };
    // Copies are listed only above 1, and Collate only with them, so 2 uncollated copies give no
    // Collate. DuplexAuto becomes long-edge in portrait and short-edge in landscape. Landscape
    // adds an option with an empty value. The service options pair up as name and value, after the
    // others, in the order given.
    const Case cases[] = {
        {QPageSize::A4, QPageLayout::Portrait, 1, true, QPrinter::DuplexNone, {},
         {{"media", "A4"}, {"sides", "one-sided"}}},
        {QPageSize::Letter, QPageLayout::Landscape, 3, true, QPrinter::DuplexAuto, {"page-set", "odd", "number-up", "2"},
         {{"media", "Letter"}, {"copies", "3"}, {"Collate", "True"}, {"sides", "two-sided-short-edge"},
          {"landscape", ""}, {"page-set", "odd"}, {"number-up", "2"}}},
        {QPageSize::A5, QPageLayout::Portrait, 2, false, QPrinter::DuplexAuto, {},
         {{"media", "A5"}, {"copies", "2"}, {"sides", "two-sided-long-edge"}}},
        {QPageSize::A4, QPageLayout::Landscape, 1, true, QPrinter::DuplexLongSide, {},
         {{"media", "A4"}, {"sides", "two-sided-long-edge"}, {"landscape", ""}}},
        {QPageSize::A4, QPageLayout::Portrait, 1, true, QPrinter::DuplexShortSide, {},
         {{"media", "A4"}, {"sides", "two-sided-short-edge"}}},
    };
    for (const Case& c : cases) {
        // A fresh printer for each case, so no property from one case reaches the next.
        TQueuePrinter printer("Office/draft");
        printer.Set(QPrintEngine::PPK_QPageLayout,
                    QVariant::fromValue(QPageLayout(QPageSize(c.size), c.orientation, {})));
        printer.Set(QPrintEngine::PPK_CopyCount, c.copies);
        printer.Set(QPrintEngine::PPK_CollateCopies, c.collate);
        printer.Set(QPrintEngine::PPK_Duplex, int(c.duplex));
        // The key 0xfe00 carries the service option list; the cases expect it read as alternating
        // names and values.
        printer.Set(Key(0xfe00), c.serviceOptions);
        // The job title is this docName as set.
        printer.setDocName("amp.sch");
        const TPrintJob job = PrintJobFor(printer);
        EXPECT_EQ(job.Queue, "Office/draft");
        EXPECT_EQ(job.Title, "amp.sch");
        EXPECT_EQ(job.Options, c.want) << c.copies << " " << int(c.duplex);
    }
}

TEST_F(ExportTest, APrintThePrintServiceNeverGotSaysSo)
{
    // The tests' print service address leads nowhere, as a stopped service does.
    frame->Printer = std::make_shared<TQueuePrinter>("Office");
    win->setWindowTitle("Schematic: /x/filter.sch");
    win->CopyBMP(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to print \"filter.sch\".\r\rThe print service (" + qEnvironmentVariable("CUPS_SERVER") +
                               ") is not running or cannot be reached. Nothing went to the printer \"Office\".");
    // docName is set from the caption even though nothing was printed.
    EXPECT_EQ(frame->ThePrinter().docName(), "filter.sch");

    // A printer that names no queue and no file is no printer.
    messages.clear();
    // An empty queue and no output file set give the no-printer message.
    frame->Printer = std::make_shared<TQueuePrinter>("");
    win->CopyBMP(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to print \"filter.sch\".\r\rNo printer is chosen.");
}

TEST_F(ExportTest, ClipboardBitmapIsEightBitsAndAWholeBmpFile)
{
    // One shape is selected and made the hit shape before exporting.
    win->Model.ShapeList.front().Selected = 1;
    win->HitShape = &win->Model.ShapeList.front();
    win->mnCopyBMP->trigger();
    EXPECT_EQ(win->Model.ShapeList.front().Selected, 0);   // every export clears the selection
    EXPECT_EQ(win->HitShape, nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The data is a whole BMP file: the "BM" signature, then file and info headers of 14 and 40
    // bytes, so more than 54 bytes. Byte 28 is the info header's bits-per-pixel field.
    const QByteArray bmp = data->data("image/bmp");
    ASSERT_GT(bmp.size(), 54);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(bmp[28], 8);
    // ComposeExportBitmap with the window's render view gives the reference picture. Both
    // clipboard forms must match it pixel for pixel.
    const QImage want = ComposeExportBitmap(win->Model, win->RenderView());
    ExpectSamePixels(want, QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32));
    // imageData carries the same picture as an 8-bit indexed QImage.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    ExpectSamePixels(want, image.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ExportTest, ClipboardMetafileUnderBothNames)
{
    win->mnCopyMeta->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Both names carry identical bytes. In the EMF format the first record, type 1, is the header,
    // and its 32-bit field at offset 48 holds the whole metafile's size, here the clipboard data
    // length. memcpy reads the fields without assuming alignment.
    const QByteArray emf = data->data("image/x-emf");
    EXPECT_EQ(emf, data->data("image/emf"));
    ASSERT_GT(emf.size(), 108);
    uint32_t type = 0, bytes = 0;
    std::memcpy(&type, emf.data(), 4);
    std::memcpy(&bytes, emf.data() + 48, 4);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(bytes, static_cast<uint32_t>(emf.size()));
}

TEST_F(ExportTest, EmptyDrawingSaysSoForBitmapsAndNothingForTheMetafile)
{
    // After EraseMem the bitmap export reports an empty circuit.
    win->Model.EraseMem();
    // The clipboard text "before" shows whether any export replaced the clipboard.
    QGuiApplication::clipboard()->setText("before");
    win->CopyBMP(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "NOTE: No action, there are NO components in Circuit!");
    // The metafile command on the empty drawing neither adds a message nor touches the clipboard.
    win->mnCopyMetaClick();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(ExportTest, TooLargeBitmapGetsTheSizesAndNothingIsOutput)
{
    // A scroll offset of 7 must survive a refused export.
    win->HScrollBar->setValue(7);
    // Texts are cleared so the one shape alone sets the extent.
    win->Model.TextList.clear();
    struct Case {
        TShapeRec shape;
        const char* sizes;
    };
    const Case cases[] = {
        {{1, 0, 0, 1 << 30, 10, 0, 0}, "44 Height and 4294967300 width"},
        {{1, 0, 0, 9999, 9999, 0, 0}, "40000 Height and 40000 width"},
    };
    for (const Case& c : cases) {
        messages.clear();
        win->Model.ShapeList = {c.shape};
        QGuiApplication::clipboard()->setText("before");
        // Actions 0 and 2 both refuse with the same message. No dialog is scripted for action 2,
        // and no file appears.
        for (int action : {0, 2}) {
            win->CopyBMP(action);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].toStdString(), std::string("Error - Unable to create Bitmap.\r\rNot enough available "
                                                             "memory to create large bitmap.\rAttempting to create "
                                                             "bitmap of pixel size: ") + c.sizes);
            messages.clear();
        }
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
        EXPECT_EQ(win->OffsetX, 7);
    }
    // FilesIn ignores the auto folder, so an empty list means no image file was written.
    EXPECT_EQ(FilesIn(tmp.path()), QStringList());
}

TEST_F(ExportTest, ImageFileInEachFormatAndTheStatusNote)
{
    // This reference picture must match every file exactly except JPEG, which is lossy and checked
    // by size only.
    const QImage want = ComposeExportBitmap(win->Model, win->RenderView());
    struct Case {
        const char* name;
        int type;
        int bitsIndex;
        const char* file;
        const char* note;
    };
    // The type box index picks the format: 0 BMP, 1 JPEG, 2 GIF, 3 PNG. A name without an
    // extension gets the type's extension in upper case.
    const Case cases[] = {
        {"drawing", 3, 5, "drawing.PNG", " Image saved to PNG of: "},
        {"drawing", 2, 5, "drawing.GIF", " Image saved to GIF of: "},
        {"drawing", 0, 6, "drawing.BMP", " Image saved to BMP of: "},
        {"photo", 1, 5, "photo.JPG", " Image saved to JPEG of: "},
        // The extension decides, not the type box: a BMP at the (hidden) bits box's depth.
        {"eight.bmp", 1, 2, "eight.bmp", " Image saved to BMP of: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DialogSaves(tmp.path(), c.name, c.type, c.bitsIndex);
        win->CopyBMP(2);
        const QString path = tmp.path() + "/" + c.file;
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(win->Panels[2]->text(), c.note + path);
        const QImage got = Pixels(path);
        // The eight.bmp case has type 1 but a BMP file, so this condition sends it to the exact
        // comparison.
        if (c.type == 1 && QString(c.file).endsWith("JPG"))
            EXPECT_EQ(got.size(), want.size());
        else
            ExpectSamePixels(want, got);
    }
    QFile eight(tmp.path() + "/eight.bmp");
    ASSERT_TRUE(eight.open(QIODevice::ReadOnly));
    // Byte 28 is the BMP bits-per-pixel field, so bits box index 2 gave an 8-bit file.
    EXPECT_EQ(eight.readAll()[28], 8);
    EXPECT_TRUE(messages.empty());

    // Another extension writes nothing and says nothing.
    const QStringList before = FilesIn(tmp.path());
    win->SetStatus2("x");
    DialogSaves(tmp.path(), "drawing.jpeg", 3);
    win->CopyBMP(2);
    EXPECT_EQ(FilesIn(tmp.path()), before);
    EXPECT_EQ(win->Panels[2]->text(), "x");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExportTest, AFolderNameThatLooksLikeMarkupShowsAsItIs)
{
    // The folder name holds HTML tags and an entity, created on disk exactly as written.
    const QString folder = tmp.path() + "/<b>bold</b> &lt;i&gt;";
    ASSERT_TRUE(QDir().mkpath(folder));
    QString shown;
    bool asWritten = false;
    WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TSaveWin*>(w);
        ASSERT_NE(d, nullptr);
        d->SetFolder(folder);
        shown = d->DirLabText->text();
        // The label's literal display is checked through ShowsAsWritten, as the status panel is
        // below.
        asWritten = testutil::ShowsAsWritten(*d->DirLabText);
        d->TypeComBox->setCurrentIndex(3);
        d->NameEdit->setText("pic");
        d->OkBtn->click();
    });
    win->CopyBMP(2);
    EXPECT_TRUE(shown.contains("<b>bold</b> &lt;i&gt;")) << shown.toStdString();
    EXPECT_TRUE(asWritten);
    EXPECT_EQ(win->Panels[2]->text(), " Image saved to PNG of: " + folder + "/pic.PNG");
    EXPECT_TRUE(testutil::ShowsAsWritten(*win->Panels[2]));
}

TEST_F(ExportTest, FailedWriteIsReportedWithThePath)
{
    // For root, permission bits do not stop writing, so the folder is /proc, where new files
    // cannot be created. Otherwise a folder with only read and execute rights makes creating
    // pic.PNG fail.
    const QString folder = ::geteuid() == 0 ? QStringLiteral("/proc") : tmp.path() + "/ro";
    if (::geteuid() != 0) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    win->SetStatus2("x");
    DialogSaves(folder, "pic", 3);
    win->CopyBMP(2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Unable to save the image to:\r" + folder + "/pic.PNG\r\r"));
    // The status text is replaced only when a save succeeds.
    EXPECT_EQ(win->Panels[2]->text(), "x");
}

TEST_F(ExportTest, DialogStartsInTheSchematicFolderWithTheFileName)
{
    QString name, folder;
    // peek records the dialog's starting name and folder, checks that the bits box starts on "24
    // bit", and cancels, so nothing is written.
    auto peek = [&](QWidget* w) {
        auto* d = qobject_cast<TSaveWin*>(w);
        ASSERT_NE(d, nullptr);
        name = d->NameEdit->text();
        folder = d->Folder();
        EXPECT_EQ(d->BitsComBox->currentText(), "24 bit");
        d->CancelBtn->click();
    };
    WhenModal(peek);
    win->CopyBMP(2);
    EXPECT_EQ(name, "");
    // With no file name, the dialog opens in SchemFolder. Its folder is compared as a canonical
    // path because the dialog reports it that way.
    EXPECT_EQ(folder, QDir(tmp.path()).canonicalPath());

    QDir().mkpath(tmp.path() + "/docs");
    QFile f(tmp.path() + "/docs/amp.v2.sch");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file lives in docs, but the dialog still opens in SchemFolder. Only the name comes from
    // the file, with its last suffix replaced: amp.v2.sch becomes amp.v2.BMP.
    win->FileName = f.fileName();
    WhenModal(peek);
    win->CopyBMP(2);
    EXPECT_EQ(name, "amp.v2.BMP");
    EXPECT_EQ(folder, QDir(tmp.path()).canonicalPath());
}

TEST_F(ExportTest, RedrawDuringTheDialogKeepsTheWindowsView)
{
    // A line out to x 200 gives room to scroll, so offsets 6 and 3 change the view.
    win->Model.ShapeList.push_back({1, 5, 40, 200, 40, 0, 0});
    win->HScrollBar->setValue(6);
    win->VScrollBar->setValue(3);
    win->FullRedraw();
    // copy() detaches the pixels, so later drawing into the view cannot change before.
    const QImage before = win->View.DrawBmp().copy();
    bool ran = false;
    // While the dialog is open, the offsets are unchanged and a redraw gives the same view bitmap
    // as before the export began.
    WhenModal([&](QWidget* w) {
        EXPECT_EQ(win->OffsetX, 6);
        EXPECT_EQ(win->OffsetY, 3);
        win->FullRedraw();
        EXPECT_EQ(win->View.DrawBmp(), before);
        ran = true;
        static_cast<TSaveWin*>(w)->CancelBtn->click();
    });
    win->CopyBMP(2);
    EXPECT_TRUE(ran);
    EXPECT_EQ(win->OffsetX, 6);
    EXPECT_EQ(FilesIn(tmp.path()), QStringList());
}

TEST_F(ExportTest, WindowClosedUnderTheDialogWritesNothing)
{
    // The window is deleted inside the dialog and then OK is clicked. The export must write
    // nothing, and the QPointer win turns null.
    WhenModal([this](QWidget* w) {
        auto* d = static_cast<TSaveWin*>(w);
        d->SetFolder(tmp.path());
        d->NameEdit->setText("gone");
        delete win.data();
        d->OkBtn->click();
    });
    win->CopyBMP(2);
    EXPECT_TRUE(win.isNull());
    EXPECT_EQ(FilesIn(tmp.path()), QStringList());
}

TEST_F(ExportTest, DialogNameRulesAndTypeControls)
{
    // A dialog made directly, not through CopyBMP. It starts on the Bitmap type.
    TSaveWin d;
    d.SetFolder(tmp.path());
    EXPECT_EQ(d.windowTitle(), "Save the Circuit image as:");
    EXPECT_EQ(d.TypeComBox->currentText(), "Bitmap");
    EXPECT_EQ(d.Cancelled, 1);
    EXPECT_EQ(d.ExtLabel->text(), "Bits per Pixel:");
    EXPECT_EQ(d.FileListBox->Mask(), "*.bmp");

    // The type box: label, bar, bits box, mask and the name's extension.
    d.show();
    d.TypeComBox->setCurrentIndex(1);
    // With an empty FileName, switching to JPEG leaves only the extension in the name box.
    EXPECT_EQ(d.NameEdit->text(), ".JPG");
    EXPECT_EQ(d.ExtLabel->text(), "Quality 100%");
    EXPECT_TRUE(d.QualSBar->isVisible());
    EXPECT_TRUE(d.MinLabel->isVisible());
    EXPECT_FALSE(d.BitsComBox->isVisible());
    EXPECT_EQ(d.FileListBox->Mask(), "*.jpg");
    d.QualSBar->setValue(37);
    EXPECT_EQ(d.ExtLabel->text(), "Quality 37%");
    // The new extension is put on FileName, not on the typed text, so drawing.BMP becomes
    // drawing.PNG.
    d.FileName = "drawing.BMP";
    d.NameEdit->setText("typed.xyz");   // the typed text is not what gets the extension
    d.TypeComBox->setCurrentIndex(3);
    EXPECT_EQ(d.NameEdit->text(), "drawing.PNG");
    EXPECT_FALSE(d.ExtLabel->isVisible());
    EXPECT_FALSE(d.QualSBar->isVisible());
    EXPECT_EQ(d.FileListBox->Mask(), "*.png");

    QFile existing(tmp.path() + "/old.BMP");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Every refused name gets this same text after the name itself.
    const QString forbidden = QStringLiteral("\r\rCannot Contain letters - \\/:?\"<>|");
    struct Case {
        const char* name;
        int type;
        int answer;
        bool closes;
        QString file;       // relative to the folder
        QString message;
    };
    // Names without an extension take the type's, and one with its own extension keeps it. An
    // existing file raises a question whose scripted answer decides the outcome: mrNo keeps the
    // dialog open, mrYes accepts.
    const Case cases[] = {
        {"drawing", 3, mrOk, true, "drawing.PNG", ""},
        {"drawing.jpeg", 3, mrOk, true, "drawing.jpeg", ""},
        {"", 0, mrOk, false, "", "Filename is blank."},
        {"a:b", 0, mrOk, false, "", "Filename:\r\ra:b" + forbidden},
        {"a*b", 0, mrOk, false, "", "Filename:\r\ra*b" + forbidden},
        {"sub/x", 0, mrOk, false, "", "Filename:\r\rsub/x" + forbidden},
        {"old", 0, mrNo, false, "old.BMP",
         "Filename:\r\r" + tmp.path() + "/old.BMP\r\rAlready Exists, Overwrite existing file?"},
        {"old", 0, mrYes, true, "old.BMP",
         "Filename:\r\r" + tmp.path() + "/old.BMP\r\rAlready Exists, Overwrite existing file?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaveWin dlg;
        dlg.SetFolder(tmp.path());
        dlg.TypeComBox->setCurrentIndex(c.type);
        dlg.show();
        dlg.NameEdit->setText(c.name);
        messages.clear();
        // The responder returns this for the overwrite question.
        answer = c.answer;
        dlg.OkBtn->click();
        EXPECT_EQ(!dlg.isVisible(), c.closes);
        if (c.closes) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // FileName is the canonical folder plus the file.
            EXPECT_EQ(dlg.FileName, QDir(tmp.path()).canonicalPath() + "/" + c.file);
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // The dialog shows the canonical folder, so tmp.path() is replaced by it in the
            // expected text.
            EXPECT_EQ(messages[0], QString(c.message).replace(tmp.path(), QDir(tmp.path()).canonicalPath()));
        }
        // A refused OK leaves Cancel (and Escape) closing without questions.
        if (!c.closes) {
            messages.clear();
            dlg.CancelBtn->click();
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
            EXPECT_TRUE(messages.empty());
        }
    }
}
