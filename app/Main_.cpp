/*
 * Builds and runs the program's main MDI frame: a grey document area over a bottom tab bar, then
 * tool bars, menus and stored settings, with MainWin pointing at it while it lives. A second
 * launch sends its first argument to the running copy as "O" plus the absolute path's bytes, or
 * "R" just to raise it. ReceiveHandOver queues such paths until the frame exists and startup has
 * run, and opens them after that. Startup is deferred: the first show or activation runs
 * FormActivate once, which queues WMStartup to open the command-line file and queued paths, or
 * else a new empty schematic. Closing asks every child first, then writes settings and deletes the
 * children.
 */
#include "app/Main_.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QIcon>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <sys/stat.h>

#include "app/AssociateDlg_.h"
#include "app/ColorDlg_.h"
#include "platform/file_dialogs.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/path_text.h"
#include "platform/single_instance.h"
#include "platform/profile.h"
#include "platform/sys/handover.h"
#include "platform/sys/spawn.h"
#include "schematic/Schem_.h"

// This is kept as a plain function outside any class. ProgramIcon calls it too, so the icon
// resource is registered before the error box that HandOverToRunningCopy can show when no frame
// exists.
static void InitOstrinResources()
{
    Q_INIT_RESOURCE(ostrin);
}

// The constructor sets this pointer and the destructor clears it; while it is null,
// ReceiveHandOver only queues paths.
TMainWin* MainWin = nullptr;

QFont FrameFont()
{
    // If this font is absent, Qt substitutes another, so the frame's look depends on the installed
    // fonts.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    return f;
}

QIcon ProgramIcon()
{
    InitOstrinResources();
    return QIcon(QStringLiteral(":/icons/ostrin.xpm"));
}

// By the path's own bytes, so that a name that is not valid UTF-8 is found too.
static bool PathIs(const QString& path, bool fileOnly)
{
    // A path holding a NUL byte is rejected, because c_str would cut it there and stat would check
    // a different, shorter name. fileOnly asks for a regular file; otherwise any existing entry, a
    // folder included, counts. stat follows symbolic links.
    const std::string bytes = PathBytes(path);
    struct stat st {};
    if (bytes.empty() || bytes.find('\0') != std::string::npos || ::stat(bytes.c_str(), &st) != 0)
        return false;
    return !fileOnly || S_ISREG(st.st_mode);
}

QString GetLongPath(const QString& path, QString* error)
{
    // No wildcards: the name is looked up exactly as it stands.
    if (path.isEmpty() || !PathIs(path, false)) {
        if (error)
            *error = QStringLiteral("Path %1 does not exist!").arg(path);
        return {};
    }
    return path;
}

QString LongFileName(const QString& name, QString* error)
{
    // A relative name is resolved against the current directory and its "." and ".." parts are
    // removed. For example, "a/../b.sch" in /home/x becomes /home/x/b.sch before the existence
    // check.
    return GetLongPath(QDir::cleanPath(QDir::current().absoluteFilePath(name)), error);
}

QStringList& EarlyHandOvers()
{
    // A function-local static is built on first use, which may be before any frame exists. It
    // holds paths that arrived before MainWin was set.
    static QStringList q;
    return q;
}

QByteArray HandOverRequest(const QStringList& args)
{
    // With no argument, the request is the single byte "R" (raise only). Otherwise, for example,
    // "c.sch" in /d becomes "O/d/c.sch".
    if (args.isEmpty() || args.first().isEmpty())
        return QByteArrayLiteral("R");
    // The path's own bytes, whatever they are: the running copy opens exactly this file.
    const std::string path = PathBytes(QDir::cleanPath(QDir::current().absoluteFilePath(args.first())));
    return "O" + QByteArray(path.data(), static_cast<qsizetype>(path.size()));
}

int HandOverToRunningCopy(const TSingleInstance& instance, const QStringList& args, int queueTimeoutMs)
{
    // A delivered request returns 0. An undelivered raise-only request returns 1 without any
    // message.
    if (instance.Send(HandOverRequest(args), queueTimeoutMs))
        return 0;
    if (args.isEmpty() || args.first().isEmpty())
        return 1;
    // Only now is the display needed.
    int argc = 1;
    char name[] = "Ostrin";
    char* argv[] = {name, nullptr};
    // argc and argv are declared before the optional application, so they outlive it, as
    // QApplication requires. The application is made only when none exists and is destroyed on
    // return.
    std::optional<QApplication> app;
    if (!QCoreApplication::instance()) {
        app.emplace(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Ostrin"));
        QApplication::setWindowIcon(ProgramIcon());
    }
    MessageDlg(QStringLiteral("The file could not be handed over to the running program:\r") +
                   QDir::cleanPath(QDir::current().absoluteFilePath(args.first())),
               TMsgDlgType::mtError, mbOK);
    return 1;
}

void ReceiveHandOver(const QByteArray& request)
{
    const handover::TRequest r =
        handover::ParseRequest(std::string_view(request.constData(), static_cast<std::size_t>(request.size())));
    // Requests that parse as Invalid are dropped without a message.
    if (r.Kind == handover::TRequest::TKind::Invalid)
        return;
    const QString path = PathText(r.Path);
    // Before the frame exists there is no window to raise, so a raise-only request is dropped here
    // and only non-empty paths are queued.
    if (!MainWin) {
        if (!path.isEmpty())
            EarlyHandOvers().append(path);
        return;
    }
    // The frame is brought forward for every valid request, including one with an empty path.
    MainWin->RestoreAndRaise();
    if (path.isEmpty())
        return;
    // Until WMStartup has run, paths wait in PendingOpens, which WMStartup drains.
    if (!MainWin->StartupDone)
        MainWin->PendingOpens.append(path);
    else
        MainWin->WMOpenFile(path);
}

// ---------------------------------------------------------------------------

TMainWin::TMainWin(const QStringList& args, QWidget* parent) : QMainWindow(parent), Args(args)
{
    InitOstrinResources();
    setWindowIcon(ProgramIcon());
    MainWin = this;
    TChildWin::SetHost(this);
    // MainWin is set first, so any request arriving from here on goes to PendingOpens, and the
    // early queue is left empty.
    PendingOpens = std::exchange(EarlyHandOvers(), {});
    setObjectName(QStringLiteral("TMainWin"));
    setWindowTitle(QStringLiteral("Circuit Drawing"));
    setFont(FrameFont());

    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    MdiClient = new QMdiArea(central);
    MdiClient->setBackground(QColor(128, 128, 128));
    MdiClient->setViewMode(QMdiArea::SubWindowView);
    lay->addWidget(MdiClient, 1);
    TabChild = new TTabBar(central);
    TabChild->setObjectName(QStringLiteral("TabChild"));
    TabChild->setShape(QTabBar::RoundedSouth);
    TabChild->setExpanding(false);
    TabChild->setDrawBase(false);
    // No fixed height: the bar takes the height its bold font needs, or the active tab,
    // drawn a little lower than the others, loses the bottom of its text (underscores and
    // descenders).
    QFont tf(QStringLiteral("MS Sans Serif"));
    tf.setPointSize(8);
    tf.setBold(true);
    TabChild->setFont(tf);
    lay->addWidget(TabChild);
    setCentralWidget(central);
    // A pick by mouse or keyboard; changes made under the Tag guard are ignored.
    connect(TabChild, &QTabBar::currentChanged, this, [this](int index) { TabChildChange(index); });
    connect(TabChild, &QTabBar::tabBarClicked, this, [this](int index) { TabChildChange(index); });
    connect(MdiClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { ChildActivated(); });

    OpenDialog = new TFileDialog(this);

    SchWinFactory = [] { return new TSchWin(); };
    // The bars and menus must exist before FormCreate, which sets and reads the menu check marks.
    BuildToolBars();
    BuildMenus();
    BuildCompCommands();
    BuildViewerCommands();
    FormCreate();
}

TMainWin::~TMainWin()
{
    // Set first, so any closeEvent reached during teardown is accepted without asking the
    // children.
    ClosingDown = true;
    // Children go first, while the tab bar still exists.
    for (TChildWin* c : Children())
        delete c;
    // The globals are cleared only if they still point at this frame.
    if (MainWin == this)
        MainWin = nullptr;
    if (TChildWin::Host() == this)
        TChildWin::SetHost(nullptr);
}

// ---- Creation, settings

void TMainWin::FormCreate()
{
    FirstActivate = true;
    // 1024x768 is used when there is no primary screen. On a 1920x1080 screen the frame becomes
    // 1910x1040 at (5,5); the minimum is 640x480.
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    SetOuterGeometry(QRect(5, 5, std::max(640, screen.width() - 10), std::max(480, screen.height() - 40)));
    // The grid defaults to on; ReadSettings may change it.
    mnDrawDots->setChecked(true);
    ReadSettings();
    mnShowTabs->setChecked(!TabChild->isHidden());
    // A stored autosave folder that is no longer a directory is replaced by the temp folder; the
    // item's caption shows whether autosave is on.
    if (mnAutoSave->isChecked()) {
        if (!QFileInfo(AutoSaveFolder).isDir())
            AutoSaveFolder = GetTempFolder();
        mnAutoSave->setText(QStringLiteral("Do A&utoSave of Undo files..."));
    } else {
        mnAutoSave->setText(QStringLiteral("NOT A&utoSaving Undo files..."));
    }
    static const std::array<std::pair<int, const char*>, 3> cursors = {
        {{crMove, ":/cursors/MOVE.xpm"}, {crHandO, ":/cursors/HANDO.xpm"}, {crHandC, ":/cursors/HANDC.xpm"}}};
    // Each cursor's hotspot is the centre of its picture; a picture that fails to load leaves that
    // cursor unset.
    for (const auto& [n, file] : cursors) {
        QPixmap pm(QString::fromLatin1(file));
        if (!pm.isNull())
            LoadScreenCursor(n, QCursor(pm, pm.width() / 2, pm.height() / 2));
    }
    SchemFolder = GetDocsFolder();
    OpenDialog->setDirectory(DialogStartFolder(SchemFolder));
}

void TMainWin::FormClose()
{
    WriteSettings();
}

bool TMainWin::FormCloseQuery()
{
    // The QPointer is checked before each child is asked. The first refusal stops the loop, and
    // later children are not asked.
    for (TChildWin* c : Children()) {
        QPointer<TChildWin> guard(c);
        if (guard && !guard->FormCloseQuery())
            return false;
    }
    return true;
}

void TMainWin::closeEvent(QCloseEvent* event)
{
    // Once shutdown is under way, any further close is accepted without asking.
    if (ClosingDown) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Settings are written before the children are deleted.
    FormClose();
    ClosingDown = true;
    for (TChildWin* c : Children())
        delete c;
    event->accept();
}

// ---- Start and activation

void TMainWin::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FitOuterGeometry();
    WatchFraming();
    // The start-up open must not hang on a window manager that never activates us.
    if (FirstActivate)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TMainWin::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Every activation refits the geometry, but FormActivate does its work only on the first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FitOuterGeometry();   // the window manager may have framed the window by now
        FormActivate();
    }
}

void TMainWin::FormActivate()
{
    if (!FirstActivate)
        return;
    FirstActivate = false;
    QCoreApplication::processEvents();
    QThread::msleep(150);
    if (SplashWin)
        SplashWin->deleteLater();
    SplashWin = nullptr;
    // Queued, so WMStartup runs from the event loop after FormActivate and the splash removal have
    // returned.
    QMetaObject::invokeMethod(this, [this] { WMStartup(); }, Qt::QueuedConnection);
}

void TMainWin::WMStartup()
{
    // StartupDone is set before any file opens, so hand-overs arriving while a file opens go
    // straight to WMOpenFile rather than the queue.
    if (StartupDone)
        return;
    StartupDone = true;
    bool opened = false;
    if (!Args.isEmpty()) {
        const QString arg = Args.first();
        if (PathIs(arg, true)) {
            const QString name = LongFileName(arg);
            if (!name.isEmpty())
                OpenFile(name);
        }
        // Any argument counts as opened, even one that is not a regular file or fails the lookup,
        // so no empty window is made then.
        opened = true;
    }
    // Files handed over while we were still starting take the place of the empty window.
    const QStringList pending = std::exchange(PendingOpens, {});
    for (const QString& p : pending) {
        WMOpenFile(p);
        opened = true;
    }
    if (!opened)
        mnNewClick();
}

void TMainWin::WMOpenFile(const QString& name)
{
    // An empty name is ignored, and a missing path shows an error box. A path that exists but is
    // not a regular file, such as a folder, is skipped silently.
    if (name.isEmpty())
        return;
    QString error;
    const QString full = LongFileName(name, &error);
    if (full.isEmpty()) {
        MessageBoxTitled(AppTitle, error, TMsgIcon::Error, mbOK, this);
        return;
    }
    if (PathIs(full, true))
        OpenFile(full);
}

void TMainWin::RestoreAndRaise()
{
    // Only the minimised bit is cleared, so a maximised frame comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// ---- File commands

void TMainWin::mnNewClick()
{
    TChildWin* w = CreateSchWin();
    if (!w)
        return;
    // ShowChild may destroy the window; the QPointer becomes null if it does, and nothing more is
    // done to it.
    QPointer<TChildWin> guard(w);
    ShowChild(w, mnMaxWin->isChecked());
    if (!guard)
        return;
    w->setWindowTitle(QStringLiteral("Schematic: NewFile.sch"));
    // An empty FileName marks the untitled window that OpenFile may replace.
    w->FileName.clear();
}

void TMainWin::mnOpenClick()
{
    TFileDialogSpec spec;
    spec.Folder = DialogStartFolder(SchemFolder);
    spec.Suffix = QStringLiteral("sch");
    spec.Filters = {{QStringLiteral("Schematic File (*.sch)"), QStringLiteral("*.sch")},
                    {QStringLiteral("All files (*.*)"), QStringLiteral("*")}};
    // Run returns an empty name when the dialog is cancelled.
    const QString file = OpenDialog->Run(spec);
    if (!file.isEmpty())
        OpenFile(file);
}

void TMainWin::OpenTButClick()
{
    // The Alt Open option switches the Open button between the browse command and the plain open
    // dialog.
    if (mnAltOpen->isChecked())
        mnBrowseClick();
    else
        mnOpenClick();
}

// Names differing only in letter case are different files here: a file is already open
// when the cleaned absolute paths match exactly.
static QString OpenKey(const QString& path)
{
    // An empty name stays empty, so untitled windows never match. For example, "/a/./b/../c.sch"
    // becomes "/a/c.sch", and "C.sch" and "c.sch" stay distinct.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void TMainWin::OpenFile(const QString& name)
{
    // 1-2: already open.
    bool found = false;
    const QString key = OpenKey(name);
    // Every schematic window with the same key is raised, but the message is shown only once.
    for (TChildWin* c : Children()) {
        if (c->Kind() != TChildWin::TKind::Sch || key.isEmpty() || OpenKey(c->FileName) != key)
            continue;
        if (c->isMinimized())
            c->showNormal();
        c->show();
        MdiClient->setActiveSubWindow(c);
        c->raise();
        found = true;
    }
    if (found) {
        MessageDlg(QStringLiteral("File is already open!\r") + name, TMsgDlgType::mtInformation, mbOK, this);
        return;
    }
    // 3: a lone untouched new window gives way.
    const QList<TChildWin*> kids = Children();
    // The lone window is replaced only when it is a schematic with no file name whose status panel
    // does not read " Modified".
    if (kids.size() == 1 && kids.front()->Kind() == TChildWin::TKind::Sch && kids.front()->FileName.isEmpty() &&
        kids.front()->ModifiedPanel() != QLatin1String(" Modified")) {
        kids.front()->close();
    }
    // 4: the new window.
    TChildWin* w = CreateSchWin();
    if (!w)
        return;
    QPointer<TChildWin> guard(w);
    ShowChild(w, mnMaxWin->isChecked());
    if (!guard)
        return;
    // The name and title are set before the load, so they are in place while it runs.
    w->FileName = name;
    w->setWindowTitle(QStringLiteral("Schematic: ") + name);
    // 5: the folder follows the file, whatever the load's outcome.
    SchemFolder = WithSlash(QFileInfo(name).absolutePath());
    // 6-7
    QThread::msleep(100);
    w->OpenSchem(name);
    // 8: a window whose load failed has closed itself.
    if (guard && guard->isVisible())
        RenameChildTab(guard, QStringLiteral(" ") + QFileInfo(name).fileName() + QStringLiteral(" "));
}

void TMainWin::mnFullSearchClick()
{
    const QString path = SearchProgram;
    // The search program gets the current schematic folder as its one argument and runs detached.
    // The error text is not shown, and the wait cursor lasts only while the process is started.
    if (QFileInfo(path).isFile()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // One argument, whatever blanks or bytes the folder holds.
        std::string error;
        sys::StartDetached({PathBytes(path), PathBytes(SchemFolder)}, {}, error);
        QGuiApplication::restoreOverrideCursor();
    } else {
        MessageDlg(QStringLiteral("Ostrin Search Program \"Pelfind.exe\" not found!"), TMsgDlgType::mtError, mbOK,
                   this);
    }
}

QString TMainWin::PelfindPath()
{
    // The name is the program's own folder plus "Pelfind", with no extension added.
    return WithSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("Pelfind");
}

void TMainWin::mnSaveClick() { ToActive(&TChildWin::SaveDoc); }

void TMainWin::mnSaveAsClick() { ToActive(&TChildWin::SaveDocAs); }

void TMainWin::mnSavePicClick()
{
    TChildWin* c = ActiveChild();
    // Exporting the picture applies only to schematic windows.
    if (c && c->Kind() == TChildWin::TKind::Sch)
        c->CopyBMP(2);
}

void TMainWin::mnCloseClick() { ToActive(&TChildWin::close); }

void TMainWin::mnCloseAllClick()
{
    const QList<TChildWin*> kids = Children();
    // Windows are closed last first. The QPointer skips any child that an earlier close has
    // already deleted.
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        QPointer<TChildWin> c(*it);
        if (c)
            c->close();
    }
}

void TMainWin::mnExitClick()
{
    close();
}

// ---- Options

void TMainWin::mnMaxWinClick()
{
    // These option handlers do the one flip of the mark; BuildMenus undoes the flip Qt makes by
    // itself.
    mnMaxWin->setChecked(!mnMaxWin->isChecked());
}

void TMainWin::mnDrawDotsClick()
{
    // Only the active schematic is redrawn; other windows are left as they are.
    mnDrawDots->setChecked(!mnDrawDots->isChecked());
    TChildWin* c = ActiveChild();
    if (c && c->Kind() == TChildWin::TKind::Sch)
        c->AltBackDots();
}

void TMainWin::mnShowTabsClick()
{
    mnShowTabs->setChecked(!mnShowTabs->isChecked());
    // The tab bar's visibility follows the new mark.
    TabChild->setVisible(mnShowTabs->isChecked());
}

void TMainWin::mnShowHelpClick()
{
    mnShowHelp->setChecked(!mnShowHelp->isChecked());
    // The mark flips even when there is no hint window to show or hide.
    if (HelpWin)
        HelpWin->setVisible(mnShowHelp->isChecked());
}

void TMainWin::mnShowHintStartClick()
{
    mnShowHintStart->setChecked(!mnShowHintStart->isChecked());
}

void TMainWin::mnAltOpenClick()
{
    mnAltOpen->setChecked(!mnAltOpen->isChecked());
}

void TMainWin::mnSetColorsClick()
{
    {
        // The inner block destroys the dialog before the redraw. The colours change only on OK,
        // but the active schematic is told to update either way.
        TColorDlg dlg(this);
        dlg.SetColors(LineColor, FillColor, TextColor, SelColor);
        if (dlg.exec() == QDialog::Accepted)
            dlg.GetColors(LineColor, FillColor, TextColor, SelColor);
    }
    TChildWin* c = ActiveChild();
    if (c && c->Kind() == TChildWin::TKind::Sch)
        c->ChangeColors();
}

void TMainWin::mnReAssociateClick()
{
    TAssociateDlg dlg(this);
    dlg.exec();
}

void TMainWin::mnAboutClick()
{
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("About"));
    // The layouts, labels and button box are owned by the dialog and freed with it on return.
    auto* lay = new QHBoxLayout(&box);
    auto* icon = new QLabel(&box);
    // The 20-pixel component picture is scaled up to 40x40 for the box.
    icon->setPixmap(ToolIcon(QStringLiteral("comp")).pixmap(40, 40));
    lay->addWidget(icon);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Ostrin\nCircuit Drawing"), &box));
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(ok, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    right->addWidget(ok);
    lay->addLayout(right);
    box.exec();
}
