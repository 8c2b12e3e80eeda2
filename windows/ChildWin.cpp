/*
 * Provides MDI child windows and their shared support: a table of eight custom cursors filled by
 * LoadScreenCursor and read by ScreenCursor, and a drawing surface that paints the window's image
 * and forwards mouse events to the window's handler until the window reports Closed. On activation
 * a TChildWin names its tab, presses the select tool and gives the focus to a hidden line edit so
 * keys reach the window. One host set through SetHost serves every child window for tab calls, and
 * each host call is skipped while none is set.
 */
#include "windows/ChildWin.h"

#include "platform/file_dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QShortcut>

#include <array>

namespace {

// Function-local statics are built on first use, so no static initialisation order is involved.
std::array<QCursor, 8>& CursorTable()
{
    static std::array<QCursor, 8> table;
    return table;
}
std::array<bool, 8>& CursorLoaded()
{
    static std::array<bool, 8> loaded{};
    return loaded;
}
TChildHost* theHost = nullptr;
} // namespace

QCursor ScreenCursor(int number)
{
    // Unloaded or out-of-range numbers fall back to the arrow cursor.
    if (number >= 0 && number < 8 && CursorLoaded()[static_cast<std::size_t>(number)])
        return CursorTable()[static_cast<std::size_t>(number)];
    return QCursor(Qt::ArrowCursor);
}

void LoadScreenCursor(int number, const QCursor& cursor)
{
    if (number < 0 || number >= 8)
        return;
    CursorTable()[static_cast<std::size_t>(number)] = cursor;
    CursorLoaded()[static_cast<std::size_t>(number)] = true;
}

TChildSurface::TChildSurface(TChildWin& win, QWidget* parent) : QWidget(parent), child_(win)
{
    setAttribute(Qt::WA_OpaquePaintEvent);   // all painting comes from the window surface
    setMouseTracking(true);
}

// A window that reports Closed gets no more mouse calls.
TSurfaceMouse* TChildSurface::OpenMouse() const { return child_.Closed() ? nullptr : Mouse(); }

void TChildSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, SurfaceImage());
}

void TChildSurface::mousePressEvent(QMouseEvent* event)
{
    if (TSurfaceMouse* m = OpenMouse())
        m->MousePress(event);
    // Accepted either way, so the press never travels on to the parent.
    event->accept();
}

void TChildSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (TSurfaceMouse* m = OpenMouse())
        m->MouseMove(event);
    event->accept();
}

void TChildSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (TSurfaceMouse* m = OpenMouse())
        m->MouseRelease(event);
    event->accept();
}

TChildWin::TChildWin(QWidget* parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TChildWin::FollowActivation()
{
    WatchActivation([this] {
        WMMDIActivate();
        FormActivate();
    });
}

void TChildWin::WMMDIActivate() { NameTab(NewFileName()); }

void TChildWin::FormActivate()
{
    if (Host()) {
        Host()->PressSelectTool();
        UpdateUndoButton();
    }
    if (QWidget* surface = DrawSurface())
        surface->setCursor(Qt::ArrowCursor);
    // Each activation starts again in draw mode 0.
    DrawMode = 0;
    TakeKeys();
}

TChildWin::~TChildWin() = default;

TChildHost* TChildWin::Host() { return theHost; }

void TChildWin::SetHost(TChildHost* host) { theHost = host; }

void TChildWin::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QMdiSubWindow::closeEvent(event);
}

void TChildWin::SetDrawCursor(const QCursor& cursor)
{
    if (widget())
        widget()->setCursor(cursor);
    else
        setCursor(cursor);
}

bool TChildWin::eventFilter(QObject* watched, QEvent* event)
{
    // The edit box would take Ctrl+Z, Ctrl+C, Ctrl+V ... for itself; they are the window's.
    if (keyBox_ && watched == keyBox_ && event->type() == QEvent::ShortcutOverride) {
        // Ignoring the override hands the key to the window's shortcuts; returning true keeps the
        // edit from seeing it.
        event->ignore();
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void TChildWin::TakeKeys()
{
    if (keyBox_)
        keyBox_->setFocus(Qt::OtherFocusReason);
}

void TChildWin::RegisterTab()
{
    if (Host())
        Host()->AddChildTab(this);
}

void TChildWin::UnregisterTab()
{
    if (Host())
        Host()->RemoveChildTab(this);
}

void TChildWin::LeaveFrame()
{
    // Removed only while the area still lists it, then its tab is dropped.
    if (QMdiArea* area = mdiArea(); area && area->subWindowList().contains(this))
        area->removeSubWindow(this);
    UnregisterTab();
}

void TChildWin::NameTab(const QString& defaultName)
{
    if (!Host())
        return;
    QString name = QFileInfo(FileName).fileName();
    // File names of fewer than four characters, e.g. an empty FileName, fall back to defaultName.
    if (name.size() < 4)
        name = defaultName;
    Host()->NameChildTab(this, ' ' + name + ' ', true);
}

void TChildWin::RenameTab()
{
    if (Host())
        Host()->NameChildTab(this, ' ' + QFileInfo(FileName).fileName() + ' ', false);
}

void TChildWin::WatchActivation(std::function<void()> onActivated)
{
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [onActivated = std::move(onActivated)](Qt::WindowStates oldState, Qt::WindowStates newState) {
                // Fires only on the step from inactive to active, not on other state changes such
                // as maximising.
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                    onActivated();
            });
}

QLineEdit* TChildWin::MakeKeyBox(QWidget* parent)
{
    keyBox_ = new QLineEdit(parent);
    // At x -40 the box is outside the visible area yet can still hold the keyboard focus.
    keyBox_->setGeometry(-40, 0, 20, 20);
    keyBox_->installEventFilter(this);
    return keyBox_;
}

QString TChildWin::AskSaveFile(const QString& folder, const QString& name, const QString& suffix,
                               const std::vector<TFileFilter>& filters,
                               std::function<QString(const QString&)> writtenPath)
{
    return AskFile(this, {true, folder, name, suffix, filters, std::move(writtenPath)});
}

bool TChildWin::SaveUnder(const QString& path, const std::function<bool()>& save)
{
    // FileName is set before save() so the save uses the new path; on failure the old name is
    // restored only if the window still exists.
    QPointer<TChildWin> self(this);
    const QString old = FileName;
    FileName = path;
    if (!save()) {
        if (self)
            FileName = old;
        return false;
    }
    RenameTab();
    return true;
}

QStatusBar* TChildWin::MakeStatusBar(QWidget* parent, const int (&widths)[3], QLabel* (&panels)[3])
{
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    // The first two panels have fixed widths; the third stretches over the rest, no narrower than
    // its width.
    for (int i = 0; i < 3; ++i) {
        panels[i] = new QLabel(bar);
        panels[i]->setTextFormat(Qt::PlainText);   // paths with "<" show as they are
        if (i < 2) {
            panels[i]->setFixedWidth(widths[i]);
            bar->addWidget(panels[i]);
        } else {
            panels[i]->setMinimumWidth(widths[i]);
            bar->addWidget(panels[i], 1);
        }
    }
    return bar;
}

QAction* TChildWin::ShortcutItem(QMenu* menu, const QString& caption, const QKeySequence& key,
                                 std::function<void()> opened, std::function<bool()> blocked)
{
    QAction* a = menu->addAction(key.isEmpty() ? caption : caption + '\t' + key.toString(QKeySequence::NativeText));
    if (!key.isEmpty()) {
        auto* sc = new QShortcut(key, this);
        // Active while the focus is in this window or any of its children.
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, [a, opened, blocked] {
            // blocked can veto the key; opened runs before isEnabled is read, so any enabling it
            // does counts for this press.
            if (blocked && blocked())
                return;
            if (opened)
                opened();
            if (a->isEnabled())
                a->trigger();
        });
    }
    return a;
}
