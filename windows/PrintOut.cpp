#include "windows/PrintOut.h"

#include "platform/file_dialogs.h"
#include "platform/fonts.h"
#include "platform/image_write.h"
#include "platform/msgbox.h"
#include "platform/print_queue.h"
#include "platform/sys/files.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

TPrintLayout PrintLayoutFor(int pageWidth, int pageHeight, int dpi, int bmpWidth, int bmpHeight)
{
    TPrintLayout l;
    l.Margin = static_cast<int>(std::nearbyint(dpi * 0.5));
    if (bmpWidth <= 0 || bmpHeight <= 0)
        return l;
    l.Width = pageWidth - 2 * l.Margin;
    l.Height = static_cast<int>(std::nearbyint(static_cast<double>(l.Width) / bmpWidth * bmpHeight));
    if (l.Height > pageHeight - 2 * l.Margin) {
        l.Height = pageHeight - 2 * l.Margin;
        l.Width = static_cast<int>(std::nearbyint(static_cast<double>(l.Height) / bmpHeight * bmpWidth));
    }
    return l;
}

QString PrintJobTitle(const QString& caption)
{
    qsizetype cut = -1;
    for (QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        cut = std::max(cut, caption.lastIndexOf(c));
    return caption.mid(cut + 1);
}

namespace {

// The page on a printer or a PDF writer: the title in the top margin, the picture in its box.
bool DrawPage(QPaintDevice& page, int dpi, const QImage& bmp, const QString& caption, QString& error)
{
    QPainter p;
    if (!p.begin(&page)) {
        error = QStringLiteral("The printer could not be started.");
        return false;
    }
    const TPrintLayout l = PrintLayoutFor(page.width(), page.height(), dpi, bmp.width(), bmp.height());
    QFont font(ResolveFontFamily("Times New Roman"));
    font.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(12.0 * dpi / 72.0))));
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm(font, &page);
    // The title line stands in the top margin, its cell ending where the picture starts.
    p.drawText(l.Margin, l.Margin - fm.height() + fm.ascent(), caption);
    // A line drawing: the PDF engine would otherwise store it as a JPEG.
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.drawImage(QRect(l.Margin, l.Margin, l.Width, l.Height), bmp);
    if (!p.end()) {
        error = QStringLiteral("The print job could not be finished.");
        return false;
    }
    return true;
}

// The page as a PDF document laid out as the printer's page, made in memory. The toolkit's
// own printer writes its file or spool file itself and checks neither the writes nor, for a
// print queue, the print service's answer: a full disk left a cut file, a stopped service a
// print that went nowhere, and both were taken for done.
bool MakePdfPage(const QPrinter& printer, const QImage& bmp, const QString& caption, QByteArray& pdf, QString& error)
{
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setPdfVersion(printer.pdfVersion());
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    const QImage shown =
        printer.colorMode() == QPrinter::GrayScale ? bmp.convertToFormat(QImage::Format_Grayscale8) : bmp;
    return DrawPage(writer, writer.resolution(), shown, caption, error);
}

// Where the toolkit keeps the print dialog's own print-service options (name, value, ...).
constexpr auto kPrintServiceOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

TPrintJob PrintJobFor(const QPrinter& printer)
{
    TPrintJob job;
    job.Queue = printer.printerName();
    job.Title = printer.docName();
    // What the toolkit's own printer asks of the service.
    const QPageLayout layout = printer.pageLayout();
    job.Options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    const int copies = printer.copyCount();
    if (copies > 1) {
        job.Options.emplace_back("copies", QByteArray::number(copies));
        if (printer.collateCopies())
            job.Options.emplace_back("Collate", "True");
    }
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        job.Options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        job.Options.emplace_back("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide:
        job.Options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        job.Options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (landscape)
        job.Options.emplace_back("landscape", "");
    if (const QPrintEngine* engine = printer.printEngine()) {
        const QStringList more = engine->property(kPrintServiceOptions).toStringList();
        for (qsizetype i = 0; i + 1 < more.size(); i += 2)
            job.Options.emplace_back(more[i].toLocal8Bit(), more[i + 1].toLocal8Bit());
    }
    return job;
}

bool PrintBitmap(QPrinter& printer, const QImage& bmp, const QString& caption, QString& error)
{
    if (bmp.isNull()) {
        error = QStringLiteral("There is no picture to print.");
        return false;
    }
    printer.setDocName(PrintJobTitle(caption));
    const QString file = printer.outputFileName();
    if (file.isEmpty() && printer.printerName().isEmpty()) {
        error = QStringLiteral("No printer is chosen.");
        return false;
    }
    QByteArray pdf;
    if (!MakePdfPage(printer, bmp, caption, pdf, error))
        return false;
    if (file.isEmpty()) {
        TPrintJob job = PrintJobFor(printer);
        job.Pdf = pdf;
        return SubmitPrintJob(job, error);
    }
    // Written as every file is, whole or not at all.
    std::string why;
    if (!sys::WriteFileAtomic(QFile::encodeName(file).toStdString(),
                              std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), why)) {
        error = file + QStringLiteral(": ") + QString::fromStdString(why);
        return false;
    }
    return true;
}

namespace {
// The BMP file of the clipboard, made straight into the bytes the clipboard keeps.
class TByteArraySink final : public TByteSink {
public:
    explicit TByteArraySink(QByteArray& out) : out_(out) {}
    bool Put(const char* data, size_t n) override
    {
        out_.append(data, static_cast<qsizetype>(n));
        return true;
    }

private:
    QByteArray& out_;
};
} // namespace

bool StoreBitmapOnClipboard(const QImage& bmp)
{
    if (bmp.isNull())
        return false;
    try {
        // An indexed picture goes as it is; any other is reduced to 8 bits first.
        QImage img8 = bmp;
        if (bmp.format() != QImage::Format_Indexed8) {
            TImageRows rows(bmp);
            img8 = IndexedImageOf(rows);
            if (img8.isNull())
                return false;
        }
        auto data = std::make_unique<QMimeData>();
        data->setImageData(img8);
        QByteArray file;
        file.reserve(static_cast<qsizetype>((int64_t{img8.width()} + 3) / 4 * 4 * img8.height() + 1100));
        TByteArraySink sink(file);
        TImageRows rows(img8);
        std::string error;
        if (WriteBmp(rows, 8, sink, error))
            data->setData(QStringLiteral("image/bmp"), file);
        QGuiApplication::clipboard()->setMimeData(data.release());   // the clipboard owns it now
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// The print-to-file chooser behind the dialog's "..." button: the toolkit's own opens a
// file dialog that reads the files it lists. As the toolkit's, it fills the name box and
// picks the last printer entry, the PDF file; the print dialog asks about replacing.
void ChoosePrintFile(QPrintDialog* dlg)
{
    auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!name)
        return;
    QPointer<QPrintDialog> self(dlg);
    const QFileInfo now(name->text());
    TFileDialogSpec spec;
    spec.Save = true;
    spec.Folder = now.absolutePath();
    spec.Name = now.fileName();
    spec.Filters = {{QStringLiteral("All files (*.*)"), QStringLiteral("*")}};
    spec.AskReplace = false;
    TFileDialog chooser(dlg);
    chooser.setWindowTitle(QPrintDialog::tr("Print To File ..."));
    const QString file = chooser.Run(spec);
    if (!self || file.isEmpty())
        return;
    name->setText(file);
    if (auto* printers = dlg->findChild<QComboBox*>(QStringLiteral("printers")); printers && printers->count() > 0)
        printers->setCurrentIndex(printers->count() - 1);
}

} // namespace

QPrintDialog* MakePrintDialog(QPrinter& printer, QWidget* parent)
{
    auto* dlg = new QPrintDialog(&printer, parent);
    for (QLineEdit* box : dlg->findChildren<QLineEdit*>()) {
        QCompleter* c = box->completer();
        if (!c || !qobject_cast<QFileSystemModel*>(c->model()))
            continue;
        box->setCompleter(nullptr);   // deletes it when the box owns it
    }
    if (auto* browse = dlg->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"))) {
        QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(browse, &QAbstractButton::clicked, dlg, [dlg] { ChoosePrintFile(dlg); });
    }
    return dlg;
}
