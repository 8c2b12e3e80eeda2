/*
 * The main search window: a top panel with start and stop buttons and a start-folder edit, a
 * message strip hidden until needed, a paint box that shows a back bitmap of cells, a scroll bar
 * paging by rows, and a status label. The constructor builds the menus and controls, and
 * FormCreate then sizes a Cols by Rows grid from the screen and starts a one-shot timer that
 * searches the first command-line argument. The window's wanted size is that of its outer frame,
 * refitted once the window manager's border is known. An application-wide event filter sends key
 * presses and the wheel to FormKeyDown and FormMouseWheel. File commands act on Found[SelIndex],
 * guarded by ValidSelection.
 */
#include "search/SearchWin_.h"

#include "platform/association.h"
#include "platform/folder_widgets.h"
#include "platform/folders.h"
#include "platform/menu_keys.h"
#include "platform/msgbox.h"
#include "platform/sys/trash.h"
#include "search/About_.h"
#include "search/DirSelect_.h"
#include "search/core/grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// ---- Paint box

TSearchPaintBox::TSearchPaintBox(QWidget* parent) : QWidget(parent)
{
    // Every pixel comes from the surface: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TSearchPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Filled first so any part not covered by a smaller surface, as between a resize and the next
    // redraw, shows the face colour.
    p.fillRect(rect(), QColor::fromRgb(ColorToRgb(clBtnFace)));
    // Drawn at the origin, unscaled.
    p.drawImage(0, 0, Surface);
}

void TSearchPaintBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Sent for every button; the window's handler ignores which one.
    emit MouseDown(event->button(), at.x(), at.y());
    // Passed on so the base class still handles the press.
    QWidget::mousePressEvent(event);
}

void TSearchPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double clicks with other buttons do nothing.
    if (event->button() == Qt::LeftButton)
        emit DoubleClick();
}

// ---- Window

int32_t TSearchWin::ColsFor(int width) { return search::GridCols(width); }
// Both come from the grid functions, given a size in pixels.
int32_t TSearchWin::RowsFor(int height) { return search::GridRows(height); }

TSearchWin::TSearchWin(const QStringList& args, QWidget* parent) : QMainWindow(parent), Args(args)
{
    setObjectName(QStringLiteral("SearchWin"));
    setWindowTitle(QStringLiteral("Search for Schematics"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb(clBtnFace)));
    setPalette(pal);
    // The order matters: FormCreate uses the paint box, scroll bar, edit and timer that
    // BuildControls makes, and its redraw reads mnShowErrorFiles from BuildMenus.
    BuildMenus();
    BuildControls();
    FormCreate();
    DirSelect = new TDirSelect(this);
    // Every event in the application now passes eventFilter first.
    qApp->installEventFilter(this);
}

TSearchWin::~TSearchWin()
{
    // Removed first so no key or wheel event reaches a window being torn down.
    qApp->removeEventFilter(this);
    // A walk still running checks this flag and stops.
    Searching = false;
}

void TSearchWin::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Adds the action, connects it to the member handler and returns it so the caller can keep it
    // in a field.
    auto item = [this](QMenu* m, const char* caption, void (TSearchWin::*h)()) {
        QAction* a = m->addAction(QString::fromLatin1(caption));
        connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
        return a;
    };
    mnFile = bar->addMenu(QStringLiteral("&File"));
    mnSearch = item(mnFile, "Start &Search", &TSearchWin::BtnGoClick);
    mnSelectDir = item(mnFile, "Select Start &Directory ...", &TSearchWin::SpButDirectClick);
    mnFile->addSeparator();
    mnExit = item(mnFile, "E&xit", &TSearchWin::mnExitClick);

    mnEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnCopyFilename = item(mnEdit, "&Copy Selected Filename", &TSearchWin::mnCopyFilenameClick);
    mnEditFile = item(mnEdit, "&Edit Selected Scematic File ...", &TSearchWin::PaintBoxDblClick);
    mnViewFile = item(mnEdit, "&View Selected File (as Text) ...", &TSearchWin::mnViewFileClick);
    mnEdit->addSeparator();
    mnCopyScrn = item(mnEdit, "Copy Screen &Image", &TSearchWin::mnCopyScrnClick);
    // The Edit items are enabled afresh each time the menu opens.
    connect(mnEdit, &QMenu::aboutToShow, this, &TSearchWin::mnEditClick);

    mnOptions = bar->addMenu(QStringLiteral("&Options"));
    mnShowErrorFiles = mnOptions->addAction(QStringLiteral("&Do NOT remove Error files."));
    mnShowErrorFiles->setCheckable(true);
    // The handler does the one flip.
    connect(mnShowErrorFiles, &QAction::triggered, this, [this](bool checked) {
        // Qt has already toggled the action to `checked`; putting back the opposite lets
        // mnShowErrorFilesClick make the change.
        mnShowErrorFiles->setChecked(!checked);
        mnShowErrorFilesClick();
    });

    mnHelp = bar->addMenu(QStringLiteral("&Help"));
    mnAbout = item(mnHelp, "&About ...", &TSearchWin::mnAboutClick);
    // Nothing of its own to hand the keys to: they go back where they were.
    KeepKeysOffMenuBar(*bar, {});

    // These items are not touched by mnEditClick; the edit and view handlers check the selection
    // themselves.
    PopupMenu = new QMenu(this);
    pmCopyFilename = item(PopupMenu, "&Copy Filename", &TSearchWin::mnCopyFilenameClick);
    pmEditFile = item(PopupMenu, "Schematic &Edit File", &TSearchWin::PaintBoxDblClick);
    pmViewFile = item(PopupMenu, "&View File", &TSearchWin::mnViewFileClick);
}

void TSearchWin::BuildControls()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelTop = new QWidget(central);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(29);
    // Strong focus lets the handlers hand focus back here after scrolling or clicking, so keys
    // reach the window rather than the edit field.
    PanelTop->setFocusPolicy(Qt::StrongFocus);
    auto* top = new QHBoxLayout(PanelTop);
    top->setContentsMargins(4, 2, 4, 2);
    top->setSpacing(6);
    BtnGo = new QPushButton(QStringLiteral(" Do Search  "), PanelTop);
    BtnStopIt = new QPushButton(QStringLiteral("End Search"), PanelTop);
    // Hidden until BtnGoClick swaps it in for BtnGo during a walk.
    BtnStopIt->hide();
    LabelFolder = new QLabel(QStringLiteral("In Folder of:"), PanelTop);
    EditFolderStart = new QLineEdit(PanelTop);
    EditFolderStart->setToolTip(QStringLiteral("Note: ALL folders within this folder is also searched!"));
    SpButDirect = new QToolButton(PanelTop);
    SpButDirect->setText(QString::fromUtf8("\xE2\x80\xA2 \xE2\x80\xA2 \xE2\x80\xA2"));
    SpButDirect->setToolTip(QStringLiteral("Change the 'Start Folder'"));
    SpButDirect->setAutoRaise(true);
    top->addWidget(BtnGo);
    top->addWidget(BtnStopIt);
    top->addWidget(LabelFolder);
    // The edit takes all spare width.
    top->addWidget(EditFolderStart, 1);
    top->addWidget(SpButDirect);
    connect(BtnGo, &QPushButton::clicked, this, &TSearchWin::BtnGoClick);
    connect(BtnStopIt, &QPushButton::clicked, this, &TSearchWin::BtnStopItClick);
    connect(SpButDirect, &QToolButton::clicked, this, &TSearchWin::SpButDirectClick);
    // Return in the edit starts a search.
    connect(EditFolderStart, &QLineEdit::returnPressed, this, &TSearchWin::EditFolderStartKeyPress);

    PanelMessages = new QWidget(central);
    PanelMessages->setFixedHeight(19);
    // Needed for the palette's window colour to paint the strip.
    PanelMessages->setAutoFillBackground(true);
    QPalette mp = PanelMessages->palette();
    mp.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb(0xC0FFFF)));
    mp.setColor(QPalette::WindowText, QColor::fromRgb(ColorToRgb(clRed)));
    PanelMessages->setPalette(mp);
    auto* msg = new QHBoxLayout(PanelMessages);
    msg->setContentsMargins(0, 0, 2, 0);
    MessagesText = new QLabel(PanelMessages);
    MessagesText->setFont(MakeQFont(TFontSpec{"Arial", 8, clRed}));
    ButHideErrorPanel = new QToolButton(PanelMessages);
    ButHideErrorPanel->setText(QStringLiteral("X"));
    ButHideErrorPanel->setToolTip(QStringLiteral("Hide Error Caption bar."));
    ButHideErrorPanel->setFixedSize(17, 17);
    msg->addWidget(MessagesText, 1);
    msg->addWidget(ButHideErrorPanel);
    // Shown only when a redraw reports dropped files.
    PanelMessages->hide();
    connect(ButHideErrorPanel, &QToolButton::clicked, this, &TSearchWin::ButHideErrorPanelClick);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    PaintBox = new TSearchPaintBox(central);
    PaintBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    PanelScroll = new QWidget(central);
    // Fixed width; the bar inside is sized by hand in FormResize, as it is not in a layout.
    PanelScroll->setFixedWidth(17);
    ScrollBar = new QScrollBar(Qt::Vertical, PanelScroll);
    ScrollBar->setGeometry(0, 0, 17, 100);
    // A placeholder until FormResize sets the step to Rows.
    ScrollBar->setPageStep(3);
    body->addWidget(PaintBox, 1);
    body->addWidget(PanelScroll);
    // Any button selects a cell.
    connect(PaintBox, &TSearchPaintBox::MouseDown, this, [this](Qt::MouseButton, int x, int y) { PaintBoxMouseDown(x, y); });
    connect(PaintBox, &TSearchPaintBox::DoubleClick, this, &TSearchWin::PaintBoxDblClick);
    // Every change of value redraws the page.
    connect(ScrollBar, &QScrollBar::valueChanged, this, &TSearchWin::ScrollBarChange);

    column->addWidget(PanelTop);
    column->addWidget(PanelMessages);
    column->addLayout(body, 1);
    setCentralWidget(central);

    StatusBar = new QLabel(this);
    StatusBar->setTextFormat(Qt::PlainText);   // a path with "<" shows as it is
    statusBar()->addWidget(StatusBar, 1);
    statusBar()->setSizeGripEnabled(false);

    // A single 200 ms delay, started at the end of FormCreate, so the search on the command-line
    // argument begins only once the event loop runs.
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, &TSearchWin::TimerTimer);
}

void TSearchWin::FormCreate()
{
    Found.clear();
    Searching = false;
    Scale = 2;
    // -100 marks no highlight and no selection; ValidSelection rejects any negative index.
    HiLeft = HiTop = -100;
    SelIndex = -100;
    // 1024 by 768 stands in when no primary screen is reported.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    Cols = ColsFor(screen.width());
    Rows = RowsFor(screen.height());
    // A window too small for one cell has nothing to show or select.
    setMinimumSize(search::CellWidth + 30, search::CellHeight + 98);
    // The sizes are those of the whole window, its frame included.
    const int w = Cols * search::CellWidth + 30;
    const int h = Rows * search::CellHeight + 98;
    // Centred on the screen: for a 1920-pixel-wide screen and w of 1530, the left edge is (1920 -
    // 1530) / 2 = 195.
    SetOuterGeometry(QRect(screen.left() + (screen.width() - w) / 2, screen.top() + (screen.height() - h) / 2, w, h));
    BigBmp = NewBitmap(486, 264);
    // Half of BigBmp in each direction.
    Thumb = NewBitmap(243, 132);
    // At least 1 by 1, as the paint box may not be laid out yet.
    BackBmp = NewBitmap(std::max(1, PaintBox->width()), std::max(1, PaintBox->height()), clBtnFace);
    RedrawPage();
    EditFolderStart->setText(GetDocsFolder());
    Timer->start();
}

void TSearchWin::SetOuterGeometry(const QRect& outer)
{
    WantedOuter = outer;
    // An impossible border so the next fit always runs.
    FittedBorder = QSize(-1, -1);
    FitOuterGeometry();
}

void TSearchWin::FitOuterGeometry()
{
    // What the frame adds to the client area.
    const QSize border = frameGeometry().size() - size();
    // Skipped with no wanted geometry, with a border already fitted (the Move from the move()
    // below ends here), or while maximized or full screen.
    if (WantedOuter.isNull() || border == FittedBorder || isMaximized() || isFullScreen())
        return;
    FittedBorder = border;
    // For a wanted 800 by 600 with a 2 by 30 border the client becomes 798 by 570.
    resize(WantedOuter.size() - border);
    move(WantedOuter.topLeft());  // a window's position is its frame's
}

bool TSearchWin::event(QEvent* event)
{
    // The base class acts on the event first; a refit follows.
    const bool done = QMainWindow::event(event);
    // The decorations are known only once the window manager has framed the window.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::ActivationChange:
        FitOuterGeometry();
        break;
    default:
        break;
    }
    return done;
}

void TSearchWin::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TSearchWin::FormResize()
{
    // Resizes during construction come before FormCreate makes the bitmaps; nothing is drawn until
    // then.
    if (Thumb.isNull())
        return;
    // The layouts place the paint box only once they run; do that now.
    if (layout())
        layout()->activate();
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->activate();
    // The back bitmap always matches the paint box; the old picture is dropped and redrawn.
    BackBmp = NewBitmap(std::max(1, PaintBox->width()), std::max(1, PaintBox->height()), clBtnFace);
    // One pixel shorter than its panel.
    ScrollBar->setGeometry(0, 0, 17, std::max(1, PanelScroll->height() - 1));
    // From the whole window, as at creation.
    Cols = ColsFor(frameGeometry().width());
    Rows = RowsFor(frameGeometry().height());
    // One page is one screen of rows, as the wheel moves.
    ScrollBar->setPageStep(Rows);
    RedrawPage();
}

void TSearchWin::TimerTimer()
{
    Timer->stop();
    // Only the first argument is used.
    if (!Args.isEmpty()) {
        EditFolderStart->setText(Args.front());
        BtnGoClick();
    }
}

std::string TSearchWin::StartFolder() const
{
    const QString text = EditFolderStart->text();
    // The exact bytes from the dialog are searched while the edit still shows them; once the text
    // is edited it is converted back instead.
    if (!ChosenFolder.empty() && text == PathText(ChosenFolder))
        return ChosenFolder;
    return PathBytes(text);
}

void TSearchWin::SpButDirectClick()
{
    // The dialog opens at the edit's folder, or the nearest existing one above it.
    DirSelect->SetFolder(PathBytes(EditFolderStart->text()));
    if (DirSelect->exec() != QDialog::Accepted)
        return;
    PanelMessages->hide();
    // A chosen folder starts a search at once.
    ChosenFolder = WithSlash(DirSelect->DirectoryListBox->DirectoryBytes());
    EditFolderStart->setText(PathText(ChosenFolder));
    BtnGoClick();
}

void TSearchWin::EditFolderStartKeyPress() { BtnGoClick(); }

void TSearchWin::mnExitClick() { close(); }

void TSearchWin::mnAboutClick()
{
    TAboutBox box(this);
    box.exec();
}

void TSearchWin::BringToFront()
{
    // A minimized window is restored before it is raised.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TSearchWin::closeEvent(QCloseEvent* event)
{
    // The walk holds this window's lists: let it unwind first, then close.
    if (Searching) {
        Searching = false;
        CloseAfterWalk = true;
        // BtnGoClick sees CloseAfterWalk once the walk returns and calls close() again, which then
        // finds Searching false and accepts.
        event->ignore();
        return;
    }
    event->accept();
}

// Opens wherever the user right-clicks in the window.
void TSearchWin::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

bool TSearchWin::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees keys and the wheel before its controls do.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Events for other windows, such as the dialogs, pass untouched.
    if (!w || w->window() != this)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // Only its first receiver: a key that nobody takes goes on to the parents too.
        QWidget* focus = QApplication::focusWidget();
        // The target is the focus widget when it is in this window, otherwise the window; the
        // filter sees the same key once for each receiver it is offered to.
        if (w != (focus && focus->window() == this ? focus : this))
            return false;
        // FormKeyDown's answer decides whether the key stops here.
        return FormKeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    // Every wheel event in the window is taken, over the edit or scroll bar too, and turned into
    // paging.
    FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
}

// ---- File commands

bool TSearchWin::ValidSelection() const { return SelIndex >= 0 && SelIndex < static_cast<int64_t>(Found.size()); }

void TSearchWin::mnEditClick()
{
    // A path erased from the disk since the last redraw disables the file items.
    const bool on = ValidSelection() && search::PathExists(Found[SelIndex]);
    mnCopyFilename->setEnabled(on);
    mnEditFile->setEnabled(on);
    mnViewFile->setEnabled(on);
    // Copying the page needs no selection.
    mnCopyScrn->setEnabled(true);
}

void TSearchWin::PaintBoxDblClick()
{
    // The same checks as in the menu, for the popup and the double click.
    if (!ValidSelection() || !search::PathExists(Found[SelIndex]))
        return;
    // Nothing started means nothing will happen: the user would wait for a window in vain.
    if (!assoc::OpenDocument(Found[SelIndex]))
        ShowMessage(QStringLiteral("No program for schematic files could be started to open:\r") +
                        PathText(Found[SelIndex]) +
                        QStringLiteral("\r\rOstrin sets one with Options > \"Check and Set File Association ...\"."),
                    this);
}

void TSearchWin::mnViewFileClick()
{
    if (!ValidSelection() || !search::PathExists(Found[SelIndex]))
        return;
    std::string error;
    // ViewAsText fills error when it fails.
    if (!assoc::ViewAsText(Found[SelIndex], error))
        ShowMessage(PathText(error), this);
}

// Copies the path set by the last click on a cell.
void TSearchWin::mnCopyFilenameClick() { CopyPathToClipboard(StatusPath); }

// The whole back bitmap, as last drawn.
void TSearchWin::mnCopyScrnClick() { QGuiApplication::clipboard()->setImage(BackBmp); }

bool TSearchWin::FormKeyDown(int key)
{
    // Other keys, or Delete with no selection, return false and go on to their receiver.
    if (key != Qt::Key_Delete || !ValidSelection())
        return false;
    // Copied so the name stays fixed while the dialog runs.
    const std::string path = Found[SelIndex];
    const QString shown = PathText(path);
    // A "No" still takes the key.
    if (MessageDlg(QStringLiteral("Delete File: ") + shown, TMsgDlgType::mtConfirmation, mbYesNo, this) != mrYes)
        return true;
    // To the trash only: when that is not possible the file stays.
    std::string error;
    if (!sys::MoveToTrash(path, error)) {
        ShowMessage(QStringLiteral("Could NOT delete file:\r") + shown, this);
        return true;
    }
    // The redraw drops the path that is gone, and the message strip then reports it as a lost
    // file.
    ScrollBarChange();
    return true;
}
