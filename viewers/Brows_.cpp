/*
 * A dialog that shows one folder's schematics as a grid of thumbnail cells, beside a drive box and
 * a folder list. DirListBoxChange relists the folder, sorts the names, sets the title and the
 * scroll range, and then calls WMDrawPics, which paints the visible cells into the off-screen
 * GridBmp; paintEvent only copies that image to the screen. A left click picks a cell by its
 * position and draws an exclusive-or highlight into GridBmp, and SelIndex, HiLeft and HiTop hold
 * that choice until the grid is redrawn or scrolled. The context menu, a double click and the
 * Delete key all act on SelIndex, and opening a file ends the dialog with FileName set.
 */
#include "viewers/Brows_.h"

#include "windows/PrintOut.h"
#include "platform/canvas.h"
#include "platform/dialog_place.h"
#include "platform/caption.h"
#include "platform/folder_widgets.h"
#include "platform/msgbox.h"
#include "platform/sys/files.h"
#include "platform/sys/trash.h"
#include "viewers/render/preview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Width of the left panel and of each control stacked in it.
constexpr int kPanelWidth = 201;
// Width of the scroll bar at the window's right edge.
constexpr int kScrollWidth = 16;
constexpr TColor kHighlight = 0x000080;   // red 128, drawn exclusive-or

// The upper-cased extension is ".SCH".
bool HasSchExtension(const std::string& name)
{
    // A name shorter than four characters cannot end in the extension.
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    // Only ASCII letters are upper-cased, byte by byte, so the test works on raw name bytes
    // whatever their encoding.
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext == ".SCH";
}

TFontSpec WindowFont()
{
    // The font for the cell captions and for the "No Images" text.
    TFontSpec f;
    f.Name = "Times New Roman";
    f.Size = 8;
    f.Color = clBlack;
    return f;
}

} // namespace

int32_t TBrowsWin::ColsFor(int width)
{
    // Whole numbers n from 1 up with 233 + 250 n below the width; a narrow window keeps one.
    int32_t n = 0;
    // The sum is computed in 64 bits, so a very large width cannot overflow it.
    while (233 + static_cast<int64_t>(CellWidth) * (n + 1) < width)
        ++n;
    return std::max<int32_t>(n, 1);
}

int32_t TBrowsWin::RowsFor(int height)
{
    // Counts rows the way ColsFor counts columns: whole rows n from 1 up with 34 plus n cell
    // heights below the height, and at least one.
    int32_t n = 0;
    while (34 + static_cast<int64_t>(CellHeight) * (n + 1) < height)
        ++n;
    return std::max<int32_t>(n, 1);
}

int32_t TBrowsWin::ScrollRows(std::size_t n, int32_t cols, int32_t rows)
{
    const std::size_t page = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    if (n <= page)
        return 0;
    // The number of rows the bar must pass for the last file to be shown. For example, 25 files in
    // 4 columns and 3 rows give a page of 12 and (25 - 12 - 1) / 4 + 1 = 4; scrolled to 4, the
    // grid starts at file 16 and shows files 16 to 24.
    return static_cast<int32_t>((n - page - 1) / static_cast<std::size_t>(cols) + 1);
}

TBrowsWin::TBrowsWin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BrowsWin"));
    setWindowTitle(QStringLiteral("Browse for Schematics"));
    // paintEvent covers every pixel itself, so Qt does not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    PanelLeft = new QWidget(this);
    PanelTop = new QWidget(PanelLeft);
    // PanelTop can take the keyboard focus; relisting, scrolling and the wheel hand focus back to
    // it.
    PanelTop->setFocusPolicy(Qt::StrongFocus);
    DriveComboBox = new TDriveComboBox(PanelTop);
    DriveComboBox->setGeometry(2, 1, 197, 22);
    DirectoryListBox = new TDirectoryListBox(PanelLeft);
    DriveComboBox->SetDirList(DirectoryListBox);
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    // The bar starts disabled; DirListBoxChange replaces the range once a folder holds more files
    // than one page.
    ScrollBar->setRange(0, 100);
    ScrollBar->setSingleStep(1);
    ScrollBar->setPageStep(3);
    ScrollBar->setEnabled(false);

    PopupMenu = new QMenu(this);
    mnOpenFile = PopupMenu->addAction(QStringLiteral("&Open File"), this, [this] { mnOpenFileClick(); });
    PopupMenu->addSeparator();
    mnDeleteFile = PopupMenu->addAction(QStringLiteral("&Delete File"), this, [this] { mnDeleteFileClick(); });
    mnCopyName = PopupMenu->addAction(QStringLiteral("&Copy File Name"), this, [this] { mnCopyNameClick(); });
    PopupMenu->addSeparator();
    mnCopy = PopupMenu->addAction(QStringLiteral("Copy Screen &Image"), this, [this] { mnCopyClick(); });
    PopupMenu->addSeparator();
    mnClose = PopupMenu->addAction(QStringLiteral("C&lose Browser"), this, [this] { mnCloseClick(); });

    connect(DirectoryListBox, &TDirectoryListBox::Change, this, [this] { DirListBoxChange(); });
    connect(DirectoryListBox, &TDirectoryListBox::Click, this, [this] { DirectoryListBoxClick(); });
    connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });

    // Resizing lists the folder again once the size has settled, not at every step.
    ResizeTimer = new QTimer(this);
    ResizeTimer->setSingleShot(true);
    ResizeTimer->setInterval(50);
    connect(ResizeTimer, &QTimer::timeout, this, [this] { DirListBoxChange(); });

    // The window sees keys before its controls.
    for (QWidget* w : {static_cast<QWidget*>(PanelTop), static_cast<QWidget*>(DriveComboBox),
                       static_cast<QWidget*>(DirectoryListBox), static_cast<QWidget*>(ScrollBar)})
        w->installEventFilter(this);

    // Falls back to 1024x768 when there is no primary screen.
    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    Cols = ColsFor(screen.width());
    Rows = RowsFor(screen.height());
    // The window is 235 wider and 36 taller than its cells, 2 more than ColsFor and RowsFor
    // subtract, so for cells at least 2 pixels in size the counts computed later for this size
    // stay the same.
    resize(CellWidth * Cols + 235, CellHeight * Rows + 36);
    CentreOnScreen(this);
    // Working images for MakeThumbnail, made once and reused for every cell.
    BigBmp = QImage(preview::BigWidth, preview::BigHeight, QImage::Format_RGB32);
    Thumb = QImage(preview::ThumbWidth, preview::ThumbHeight, QImage::Format_RGB32);
}

TBrowsWin::~TBrowsWin() = default;

// The folder ends with a slash, so a file name can be appended to it directly.
std::string TBrowsWin::FolderBytes() const { return WithSlash(DirectoryListBox->DirectoryBytes()); }

std::string TBrowsWin::SelectedPath() const
{
    // Empty for a SelIndex outside Files, including the -100 that marks no selection.
    if (SelIndex < 0 || static_cast<std::size_t>(SelIndex) >= Files.size())
        return {};
    return FolderBytes() + Files[static_cast<std::size_t>(SelIndex)];
}

// ---- Size and listing

void TBrowsWin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TBrowsWin::FormResize()
{
    PanelLeft->setGeometry(0, 0, kPanelWidth, height());
    PanelTop->setGeometry(0, 0, kPanelWidth, 24);
    DirectoryListBox->setGeometry(0, 24, kPanelWidth, std::max(0, height() - 24));
    ScrollBar->setGeometry(width() - kScrollWidth, 1, kScrollWidth, std::max(0, height() - 1));
    // Cols and Rows change at once, but the grid is only redrawn when the timer relists; until
    // then paintEvent shows the old GridBmp.
    Cols = ColsFor(width());
    Rows = RowsFor(height());
    ResizeTimer->start();
}

void TBrowsWin::DirListBoxChange()
{
    // Stops a pending resize relist, because this call does the same work.
    ResizeTimer->stop();
    // While Busy is set, RequestGrid drops requests, so no paint runs against a half-built list.
    Busy = 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Signals are blocked so that resetting to 0 does not call ScrollBarChange, which would paint
    // the old list.
    ScrollBar->blockSignals(true);
    ScrollBar->setValue(0);
    ScrollBar->blockSignals(false);

    const std::string folder = FolderBytes();
    Files.clear();
    std::vector<sys::TDirEntry> entries;
    std::string error;
    // A folder that cannot be listed leaves Files empty, which is drawn as "No Images"; the error
    // text is not shown.
    if (sys::ListFolder(folder, entries, error)) {
        // Every entry named like a schematic, whatever it is; drawing sorts out the rest.
        for (sys::TDirEntry& e : entries)
            if (MaskMatch("*.sch", e.Name))
                Files.push_back(std::move(e.Name));
    }
    SortFileNames(Files);
    setWindowTitle(QStringLiteral("Browse for Schematics in ") + PathText(folder) + QStringLiteral(" [") +
                   QString::number(Files.size()) + QStringLiteral(" Schematics]"));

    const int32_t extra = ScrollRows(Files.size(), Cols, Rows);
    if (extra > 0) {
        ScrollBar->blockSignals(true);
        // Blocked so that changing the range sends no valueChanged while the list is being set up.
        ScrollBar->setRange(0, extra);
        ScrollBar->blockSignals(false);
        ScrollBar->setEnabled(true);
    } else {
        ScrollBar->setEnabled(false);   // its range stays as it was
    }
    QApplication::restoreOverrideCursor();
    Busy = 0;
    // The grid is drawn after Busy is cleared and with the scroll value at 0, so the first page of
    // the new list appears.
    WMDrawPics();
    PanelTop->setFocus();
}

// ---- The grid

void TBrowsWin::RequestGrid()
{
    // Requests are merged: while a paint is queued or a relist is running, further requests are
    // dropped, and the queued paint runs later from the event loop.
    if (Busy != 0 || GridPending)
        return;
    GridPending = true;
    QTimer::singleShot(0, this, [this] {
        GridPending = false;
        WMDrawPics();
    });
}

void TBrowsWin::DrawCell(QPainter& p, int col, int row, const std::string& name)
{
    const int L = CellLeft(col), T = CellTop(row);
    const int R = L + CellWidth, B = T + CellHeight;
    // Raised frame, 2 pixels: white top and left, black bottom and right.
    for (int k = 0; k < 2; ++k) {
        p.setPen(Qt::white);
        p.drawLine(L + k, T + k, R - 2 - k, T + k);
        p.drawLine(L + k, T + k, L + k, B - 2 - k);
        p.setPen(Qt::black);
        p.drawLine(L + k, B - 1 - k, R - 1 - k, B - 1 - k);
        p.drawLine(R - 1 - k, T + k, R - 1 - k, B - 1 - k);
    }
    // Another extension (a case variant cannot get here through the mask) gets the frame only.
    if (!HasSchExtension(name))
        return;
    // The thumbnail is drawn only when MakeThumbnail reports that it drew one; otherwise the cell
    // keeps its frame and caption.
    if (MakeThumbnail(FolderBytes() + name, BigBmp, Thumb).Drawn())
        p.drawImage(L + 3, T + 3, Thumb);
    p.save();
    // The clip keeps the caption inside the cell's inner area, however long the name is; the
    // 10000-wide text box lets the text run on until the clip cuts it.
    p.setClipRect(QRect(L + 3, T + 3, 243, 145));
    p.setFont(MakeQFont(WindowFont()));
    p.setPen(Qt::black);
    p.drawText(QRect(L + 7, T + 134, 10000, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, PathText(name));
    p.restore();
}

void TBrowsWin::WMDrawPics()
{
    ++GridPaints;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (GridBmp.size() != size())
        GridBmp = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    GridBmp.fill(palette().color(QPalette::Window));
    {
        QPainter p(&GridBmp);
        if (Files.empty()) {
            p.setFont(MakeQFont(WindowFont()));
            p.setPen(Qt::black);
            p.drawText(QRect(GridLeft, 10, 1000, 100), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("No Images"));
        }
        // The first file shown is the scroll value times Cols; for example, a value of 2 with 4
        // columns starts at file 8.
        std::size_t i = static_cast<std::size_t>(std::max(0, ScrollBar->value())) * static_cast<std::size_t>(Cols);
        int col = 0, row = 0;
        for (; i < Files.size(); ++i) {
            DrawCell(p, col, row, Files[i]);
            if (++col == Cols) {
                col = 0;
                // Stops once Rows rows are full, so at most Cols times Rows cells are drawn.
                if (++row == Rows)
                    break;
            }
        }
    }
    // A new grid has no highlight on it.
    HiLeft = HiTop = -100;
    QApplication::restoreOverrideCursor();
    update();
}

void TBrowsWin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before any grid exists, the window is filled with the background colour and one grid paint
    // is queued.
    if (GridBmp.isNull()) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        RequestGrid();
        return;
    }
    p.drawImage(0, 0, GridBmp);
    // Between a resize and the relisting it waits for, the window may be larger than the grid.
    const QColor window = palette().color(QPalette::Window);
    if (width() > GridBmp.width())
        p.fillRect(GridBmp.width(), 0, width() - GridBmp.width(), height(), window);
    if (height() > GridBmp.height())
        p.fillRect(0, GridBmp.height(), GridBmp.width(), height() - GridBmp.height(), window);
}

// ---- Selection and highlight

void TBrowsWin::XorHighlight(int left, int top)
{
    {
        // The highlight is drawn into GridBmp rather than on the screen, so it survives repaints,
        // and drawing the same rectangle a second time restores the pixels.
        TImageCanvas c(GridBmp);
        c.SetPenMode(TPenMode::Xor);
        c.SetPenColor(kHighlight);
        c.SetBrushColor(kHighlight);
        c.Rectangle(left + 3, top + 3, left + 247, top + 136);
    }
    // Only the highlight's rectangle is repainted.
    update(QRect(left + 3, top + 3, 244, 133));
}

void TBrowsWin::ClearHighlight()
{
    if (HiLeft >= 0 && HiTop >= 0)
        XorHighlight(HiLeft, HiTop);   // the same rectangle again takes it away
    HiLeft = HiTop = -100;
}

void TBrowsWin::FormMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::RightButton)
        return;   // the context menu acts on the file selected before
    // Every left or middle press first drops the old selection and its highlight, so a press
    // outside the cells leaves nothing selected.
    SelIndex = -100;
    ClearHighlight();
    // Truncating division, so a press left of the grid gives column 0 or below.
    const int col = (x - GridLeft) / CellWidth;
    const int row = (y - 1) / CellHeight;
    // Computed in 64 bits, so a large scroll value times Cols cannot overflow before the range
    // check.
    const int64_t index = static_cast<int64_t>(ScrollBar->value()) * Cols + static_cast<int64_t>(row) * Cols + col;
    // The col >= Cols test catches a press right of the last column, whose index would otherwise
    // fall on a file in the next row.
    if (index >= static_cast<int64_t>(Files.size()) || index < 0 || col < 0 || col >= Cols || row < 0 || row >= Rows)
        return;
    SelIndex = static_cast<int32_t>(index);
    HiLeft = CellLeft(col);
    HiTop = CellTop(row);
    XorHighlight(HiLeft, HiTop);
}

void TBrowsWin::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TBrowsWin::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press too.
    FormMouseDown(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
    if (event->button() == Qt::LeftButton)
        FormDblClick();
}

// ---- Scrolling

void TBrowsWin::ScrollBarChange()
{
    // Scrolling drops the selection, and WMDrawPics then resets the highlight marks along with the
    // grid.
    SelIndex = -100;
    WMDrawPics();
    PanelTop->setFocus();
}

void TBrowsWin::WMMouseWheel(int delta)
{
    // One row per message, whatever its size; a disabled bar does not scroll.
    if (!ScrollBar->isEnabled() || delta == 0)
        return;
    // Wheel up, with a positive delta, moves one row back; setValue clamps to the range and fires
    // ScrollBarChange only when the value actually changes.
    ScrollBar->setValue(ScrollBar->value() + (delta > 0 ? -1 : 1));
    PanelTop->setFocus();
}

void TBrowsWin::wheelEvent(QWheelEvent* event) { WMMouseWheel(event->angleDelta().y()); }

// ---- Keys, folder list, menu

bool TBrowsWin::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in any filtered child goes to FormKeyDown and is consumed, so the control itself
    // never handles it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        FormKeyDown(Qt::Key_Delete);
        return true;
    }
    // Only PanelTop's wheel events are taken here; the other children's wheel events pass on.
    if (event->type() == QEvent::Wheel && watched == PanelTop) {
        WMMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TBrowsWin::FormKeyDown(int key)
{
    if (key == Qt::Key_Delete)
        mnDeleteFileClick();
}

void TBrowsWin::DirectoryListBoxClick() { DirectoryListBox->OpenCurrent(); }

void TBrowsWin::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu texts are refreshed for the current selection just before the menu shows, and exec
    // blocks until the menu closes.
    PopupMenuPopup();
    PopupMenu->exec(event->globalPos());
}

void TBrowsWin::PopupMenuPopup()
{
    const bool valid = SelIndex >= 0 && static_cast<std::size_t>(SelIndex) < Files.size();
    // The plain texts are set first, so a disabled item never shows the name from an earlier
    // selection.
    mnOpenFile->setText(QStringLiteral("&Open File"));
    mnCopyName->setText(QStringLiteral("&Copy File Name"));
    mnDeleteFile->setText(QStringLiteral("&Delete File"));
    mnOpenFile->setEnabled(valid);
    mnCopyName->setEnabled(valid);
    mnDeleteFile->setEnabled(valid);
    if (!valid)
        return;
    const QString name = AsCaption(PathText(Files[static_cast<std::size_t>(SelIndex)]));
    mnOpenFile->setText(QStringLiteral("&Open File: ") + name);
    mnCopyName->setText(QStringLiteral("&Copy File Name: ") + name);
    mnDeleteFile->setText(QStringLiteral("&Delete File: ") + name);
}

// ---- Commands

void TBrowsWin::FormDblClick() { mnOpenFileClick(); }

void TBrowsWin::mnOpenFileClick()
{
    // FileName is cleared first, so it is empty whenever no file is opened.
    FileName.clear();
    const std::string path = SelectedPath();
    if (path.empty())
        return;
    FileName = PathText(path);
    // Accepting ends the dialog; FileName carries the chosen path as text.
    done(QDialog::Accepted);
}

void TBrowsWin::mnCopyNameClick()
{
    const std::string path = SelectedPath();
    if (!path.empty())
        CopyPathToClipboard(path);
}

void TBrowsWin::mnDeleteFileClick()
{
    const std::string path = SelectedPath();
    if (path.empty())
        return;
    // The QPointer shows whether the dialog was destroyed while the modal confirmation ran its own
    // event loop; once it is null, no member may be touched.
    QPointer<TBrowsWin> self(this);
    const int answer = MessageDlg(QStringLiteral("Delete File: ") + PathText(path), TMsgDlgType::mtConfirmation,
                                  mbYesNo, this);
    if (!self || answer != mrYes)
        return;
    std::string error;
    // On success the folder is relisted, so the removed file's cell disappears.
    if (!sys::MoveToTrash(path, error)) {
        ShowMessage(QStringLiteral("Could NOT delete file:\r") + PathText(path), this);
        if (!self)
            return;
    } else {
        DirListBoxChange();
    }
    // The selection is dropped either way; after a relist the new grid no longer carries its
    // highlight.
    SelIndex = -100;
}

void TBrowsWin::mnCopyClick()
{
    // Copies the grid area only, everything right of the left panel, scroll bar included; nothing
    // is copied when that area is empty.
    const int w = width() - PanelLeft->width();
    if (w <= 0 || height() <= 0)
        return;
    StoreBitmapOnClipboard(grab(QRect(PanelLeft->width(), 0, w, height())).toImage());
}

void TBrowsWin::mnCloseClick() { reject(); }
