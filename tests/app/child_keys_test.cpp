// Every way a child window is made or brought forward leaves the keyboard in its key box, so
// that its keys and shortcuts work at once; no file dialog leaves its completion list behind.
#include "app/Main_.h"
#include "components/CompFiles.h"
#include "components/Comp_.h"
#include "components/SelComp_.h"
#include "platform/msgbox.h"
#include "schematic/Schem_.h"
#include "tests/support/modal.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace {

using testutil::CrLf;
using testutil::WhenModalIs;

// A completion list or other popup still on the screen.
bool PopupShown()
{
    // The active popup alone is not enough: a visible top-level item view flagged as a popup, such
    // as a completion list reopened by a late event, counts too.
    if (QApplication::activePopupWidget())
        return true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QAbstractItemView*>(w) && (w->windowFlags() & Qt::Popup) == Qt::Popup)
            return true;
    return false;
}

// Types a path into the file dialog's name box key by key and presses Enter, as a user
// does (the first Enter may only close the completion list).
void TypeIntoFileDialog(const QString& path)
{
    // Callers set this up before the command that opens the dialog, because that command returns
    // only once the dialog has closed. An ASSERT inside the lambda leaves only the lambda.
    WhenModalIs<QFileDialog>([path](QFileDialog* d) {
        // "fileNameEdit" is the object name of the name box inside Qt's own file dialog.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // The name box has the keyboard, as when the dialog opens on a screen.
        QApplication::setActiveWindow(d);
        edit->setFocus();
        QTest::keyClicks(edit, path);
        // Up to three Enters, stopping as soon as the dialog closes: an open completion list can
        // take the first Enter without accepting the name.
        for (int i = 0; i < 3 && d->isVisible(); ++i)
            QTest::keyClick(edit, Qt::Key_Return);
        // A dialog still open after three Enters is cancelled, so the command returns and the case
        // fails on its own checks rather than waiting for ever.
        if (d->isVisible())
            d->reject();
    });
}

// The widget each child kind gives the keyboard to. Any other kind gets null, which ExpectKeysWith
// then compares against the focus widget.
QWidget* KeyBox(TChildWin* w)
{
    if (auto* c = dynamic_cast<TCompWin*>(w))
        return c->KeyInEdit;
    if (auto* s = dynamic_cast<TSchWin*>(w))
        return s->KeyInEdit;
    return nullptr;
}

// Each test gets a fresh frame whose folders point into a temporary directory holding one
// component and one schematic file.
class ChildKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Every message box is recorded and answered OK; the first test expects none at all.
        SetMsgResponder([this](const TMsgRecord& r) {
            messages.push_back(r.Text);
            return mrOk;
        });
        frame = std::make_unique<TMainWin>();
        // FirstActivate is cleared so the frame does nothing of its own at start-up that would
        // open or focus a window.
        frame->FirstActivate = false;
        frame->AutoSaveFolder = tmp.path() + "/";
        frame->SchemFolder = tmp.path() + "/";
        frame->show();
        // Focus checks only mean something once the frame really is the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // The component has one shape whose X1 the key checks later expect to start at -8. The
        // schematic has two shapes, the first with X1 0.
        ASSERT_TRUE(testutil::WriteFile(Bytes("DIODE.CMP"),
                                        CrLf({"COMPONENT", "<SHAPE>", "1", "-8", "0", "8", "0", "0"})));
        ASSERT_TRUE(testutil::WriteFile(Bytes("a.sch"), CrLf({"SCHEMATIC", "<SHAPE>", "1", "0", "0", "10", "0", "0",
                                                              "<SHAPE>", "1", "0", "5", "10", "5", "0"})));
    }
    void TearDown() override
    {
        // Every child is marked unmodified before the frame goes, so no child stops on unsaved
        // work while the frame is destroyed.
        for (TChildWin* c : frame->Children()) {
            if (auto* w = dynamic_cast<TCompWin*>(c))
                w->ClearModified();
            if (auto* w = dynamic_cast<TSchWin*>(c))
                w->ClearModified();
        }
        frame.reset();
        // Objects deleted with deleteLater during the frame's teardown are flushed here, while the
        // message responder is still set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMsgResponder({});
    }
    QString Path(const char* name) const { return tmp.path() + "/" + name; }
    // WriteFile takes a std::string, so the path is encoded with Qt's file-name encoding.
    std::string Bytes(const char* name) const { return QFile::encodeName(Path(name)).toStdString(); }
    // The keyboard somewhere else in the frame, as after a click on the tool bar's list.
    void FocusElsewhere()
    {
        // Moving focus to the frame's device list first means each case must itself hand the keys
        // to the child; focus left there from an earlier case would not count.
        frame->DeviceCBox->setFocus();
        QApplication::processEvents();
    }
    // After the command, the active child and where the keys go, once every late event ran.
    void ExpectKeysWith(TChildWin* want)
    {
        QTest::qWait(300);   // a folder listing that arrives late reopens a stale completion list
        // A window manager gives the keyboard back to the frame once a dialog is gone; the
        // offscreen platform leaves that to us.
        QWidget* active = QApplication::activeWindow();
        // The frame is made active again only when the active window is gone or hidden, so a
        // window that is still showing is not masked.
        if (active != frame.get() && (!active || !active->isVisible()))
            QApplication::setActiveWindow(frame.get());
        ASSERT_NE(want, nullptr);
        EXPECT_EQ(frame->ActiveChild(), want);
        QWidget* f = QApplication::focusWidget();
        // On failure, the message names the focus widget's class, its object name, the class of
        // its window, and the active window.
        EXPECT_EQ(f, KeyBox(want)) << (f ? f->metaObject()->className() : "none") << " "
                                   << (f ? qPrintable(f->objectName()) : "") << " in "
                                   << (f ? f->window()->metaObject()->className() : "")
                                   << " active " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        // A completion list left over from a file dialog would take the next keys.
        EXPECT_FALSE(PopupShown());
    }

    QTemporaryDir tmp;
    std::unique_ptr<TMainWin> frame;
    std::vector<QString> messages;
};

TEST_F(ChildKeysTest, EveryWayAWindowIsMadeLeavesTheKeysWithIt)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        TChildWin::TKind kind;
    };
    // Each case runs one command that must create a new child of the given kind and leave that
    // child with the keys.
    const Case cases[] = {
        {"New Component", [this] { frame->mnCreateCompClick(); }, TChildWin::TKind::Comp},
        {"Edit Component",
         [this] {
             TypeIntoFileDialog(Path("DIODE.CMP"));
             frame->mnEditCompClick();
         },
         TChildWin::TKind::Comp},
        {"the picker's Edit",
         [this] {
             // The picker is handled once it is up: ChooseFolder is set to return the temporary
             // folder before AltPathSpButClick runs, then DIODE is named and the picker's Edit
             // button is pressed.
             WhenModalIs<TSelCompWin>([this](TSelCompWin* p) {
                 p->ChooseFolder = [this] { return tmp.path(); };
                 p->AltPathSpButClick();
                 p->CompNmeEdit->setText("DIODE");
                 p->EditCompBBut->click();
             });
             frame->mnGetComponentClick();
         },
         TChildWin::TKind::Comp},
        {"New Schematic", [this] { frame->mnNewClick(); }, TChildWin::TKind::Sch},
        {"Open",
         [this] {
             TypeIntoFileDialog(Path("a.sch"));
             frame->mnOpenClick();
         },
         TChildWin::TKind::Sch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusElsewhere();
        // The child active before the command is kept, so a case that only reactivated an old
        // window fails.
        TChildWin* before = frame->ActiveChild();
        c.run();
        TChildWin* made = frame->ActiveChild();
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made, before);
        EXPECT_EQ(made->Kind(), c.kind);
        ExpectKeysWith(made);
    }
    // None of the five ways may raise a message box.
    EXPECT_TRUE(messages.empty());

    // The edited component answers its shortcuts and keys at once.
    TypeIntoFileDialog(Path("DIODE.CMP"));
    // A fresh edit of the component is used for the key checks, so they start from the file's own
    // shape.
    frame->mnEditCompClick();
    auto* comp = dynamic_cast<TCompWin*>(frame->ActiveChild());
    ASSERT_NE(comp, nullptr);
    ExpectKeysWith(comp);
    ASSERT_EQ(comp->Model.ShapeList.size(), 1u);
    // Ctrl+A must reach the component at once and select its only shape.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(comp->Model.ShapeList.front().Selected, 1);
    // Right moves the selected shape by one: X1 goes from -8 to -7.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(comp->Model.ShapeList.front().X1, -7);
    // Ctrl+F takes X1 from -7 to 7.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(comp->Model.ShapeList.front().X1, 7);
}

TEST_F(ChildKeysTest, EveryWayAWindowIsBroughtForwardLeavesTheKeysWithIt)
{
    // Three children are made in turn: schematic, component, schematic. The last one made is
    // active at the start.
    frame->mnNewClick();
    auto* sch = frame->ActiveChild();
    frame->mnCreateCompClick();
    auto* comp = frame->ActiveChild();
    frame->mnNewClick();
    auto* sch2 = frame->ActiveChild();
    ASSERT_TRUE(sch && comp && sch2);

    auto windowMenuItem = [this](TChildWin* w) -> QAction* {
        // aboutToShow is emitted by hand so the Window menu builds its items without being shown.
        emit frame->mnWindow->aboutToShow();
        for (QAction* a : frame->mnWindow->actions())
            if (a->text().endsWith(' ' + w->windowTitle()) && a->isCheckable())
                return a;
        return nullptr;
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        TChildWin* want;
    };
    const Case cases[] = {
        {"a tab",
         [&] {
             const QRect r = frame->TabChild->tabRect(frame->FindChildTab(sch));
             QTest::mouseClick(frame->TabChild, Qt::LeftButton, {}, r.center());
         },
         sch},
        {"the Window menu",
         [&] {
             QAction* a = windowMenuItem(comp);
             ASSERT_NE(a, nullptr);
             a->trigger();
         },
         comp},
        {"a tab of a component window", [&] {
             // Clicking sch2 first means the click on the component's tab moves the keys from one
             // kind of child to the other.
             const QRect r = frame->TabChild->tabRect(frame->FindChildTab(sch2));
             QTest::mouseClick(frame->TabChild, Qt::LeftButton, {}, r.center());
             const QRect r2 = frame->TabChild->tabRect(frame->FindChildTab(comp));
             QTest::mouseClick(frame->TabChild, Qt::LeftButton, {}, r2.center());
         },
         comp},
        {"Next Window (F6)", [&] { QTest::keyClick(frame.get(), Qt::Key_F6); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusElsewhere();
        c.run();
        // A null want means the case checks the child that is active after it ran.
        ExpectKeysWith(c.want ? c.want : frame->ActiveChild());
    }
}

TEST_F(ChildKeysTest, EveryFileDialogListsEveryFileUnderAllFilesAndStartsClean)
{
    // A file with no extension, so it can only be listed under the "All files" filter.
    ASSERT_TRUE(testutil::WriteFile(Bytes("NODOT"), "x"));
    // One window of each kind, each given one shape, whose Save As dialogs are among the cases.
    auto* sch = new TSchWin();
    frame->ShowChild(sch, false);
    sch->Model.ShapeList.push_back({1, 0, 0, 10, 0, 0, 0});
    auto* comp = new TCompWin();
    frame->ShowChild(comp, false);
    comp->Model.ShapeList.push_back({1, 0, 0, 10, 0, 0, 0});
    struct Case {
        const char* name;
        std::function<void()> run;
        QStringList captions;
    };
    const Case cases[] = {
        {"Open", [this] { frame->mnOpenClick(); }, {"Schematic File (*.sch)", "All files (*.*)"}},
        {"Edit Component", [this] { frame->mnEditCompClick(); }, {"Component File (*.cmp)", "All files (*.*)"}},
        {"Open again", [this] { frame->mnOpenClick(); }, {"Schematic File (*.sch)", "All files (*.*)"}},
        {"schematic Save As", [sch] { sch->SaveSchemAs(); }, {"Component Files (*.sch)", "All Files (*.*)"}},
        {"component Save As", [comp] { comp->SaveCompAs(); }, {"Component Files (*.cmp)", "All Files (*.*)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList captions;
        // The start values are set so that a dialog that never appeared makes every check fail.
        QString nameAtStart = "unset";
        bool popupAtStart = true, listsNoDot = false;
        WhenModalIs<QFileDialog>([&](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            nameAtStart = edit->text();
            popupAtStart = PopupShown();
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(combo, nullptr);
            // The filter captions are read before anything in the dialog is changed.
            for (int i = 0; i < combo->count(); ++i)
                captions << combo->itemText(i);
            d->setDirectory(tmp.path());
            // setCurrentIndex does not emit activated, so the signal is emitted by hand as a
            // user's choice would.
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            auto* list = d->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            // The folder listing arrives later, so the list is polled up to 100 times, 10 ms
            // apart, until NODOT shows up.
            for (int i = 0; i < 100 && !listsNoDot; ++i) {
                QTest::qWait(10);
                const QModelIndex root = list->rootIndex();
                for (int r = 0; r < list->model()->rowCount(root); ++r)
                    listsNoDot |= list->model()->index(r, 0, root).data().toString() == "NODOT";
            }
            // A name typed with its completion list open, then the dialog cancelled.
            QTest::keyClicks(edit, tmp.path() + "/NO");
            // The completion list is forced open before the cancel. The next dialog must not start
            // with it, nor with the typed name.
            if (edit->completer())
                edit->completer()->complete();
            d->reject();
        });
        c.run();
        EXPECT_EQ(captions, c.captions);
        EXPECT_TRUE(listsNoDot);
        // A reused dialog starts with an empty name box; a save dialog proposes no name for
        // a drawing without one.
        EXPECT_EQ(nameAtStart, "");
        EXPECT_FALSE(popupAtStart);
        // Time for a late listing to reopen a stale completion list after the dialog is gone.
        QTest::qWait(200);
        EXPECT_FALSE(PopupShown());
    }
}

TEST_F(ChildKeysTest, EscapeFromAMenuOpenedWithTheMouseGivesTheKeysBackAtOnce)
{
    // OpenFile opens the schematic directly, without a dialog, so no dialog handler is needed.
    frame->OpenFile(Path("a.sch"));
    auto* sch = dynamic_cast<TSchWin*>(frame->ActiveChild());
    ASSERT_NE(sch, nullptr);
    ExpectKeysWith(sch);
    QMenuBar* bar = frame->menuBar();
    // Every title, the active window's own menus among them.
    QList<QAction*> titles;
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible())
            titles << a;
    // At least eight visible titles are expected, including the menus of the active window's kind.
    ASSERT_GE(titles.size(), 8);
    for (QAction* title : titles) {
        SCOPED_TRACE(title->text().toStdString());
        // A mouse click on a title must open exactly that title's menu as the active popup.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        ASSERT_EQ(QApplication::activePopupWidget(), title->menu());
        QTest::keyClick(title->menu(), Qt::Key_Escape);
        EXPECT_FALSE(PopupShown());
        ExpectKeysWith(sch);
        // The keys work at once: select all, move, undo the move; Down opens no menu.
        for (TShapeRec& r : sch->Model.ShapeList)
            r.Selected = 0;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(sch->Model.ShapeList.front().Selected, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // The schematic's first shape starts at X1 0, so one Right gives 1 and Ctrl+Z gives 0.
        EXPECT_EQ(sch->Model.ShapeList.front().X1, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(sch->Model.ShapeList.front().X1, 0);
        // Down must reach the schematic, not reopen a menu that still holds the bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_FALSE(PopupShown());
        // Any stray popup is closed and the keys handed back, so a failure in one title does not
        // spill into the next.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        sch->TakeKeys();
    }

    // A menu opened from the keyboard goes back to its title, as keyboard navigation does,
    // and the title shows it; a second Escape gives the keys back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), frame->mnFile);
    QTest::keyClick(frame->mnFile, Qt::Key_Escape);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(QApplication::focusWidget(), bar);
    // The title that holds the keyboard shows it.
    const QRect title = bar->actionGeometry(frame->mnFile->menuAction());
    // The title's look while the bar holds the keys, taken so it can be compared after the second
    // Escape.
    const QImage holding = bar->grab(title).toImage();
    QTest::keyClick(bar, Qt::Key_Escape);
    ExpectKeysWith(sch);
    // Once the keys are back with the schematic, the File title must look different from how it
    // looked while it held them.
    EXPECT_NE(bar->grab(title).toImage(), holding);
}

// After every way through the menus, keyboard or mouse, a command run or the menus left,
// the active child has the keys at once: nothing in between is typed into the menu bar.
TEST_F(ChildKeysTest, AfterEveryWayThroughTheMenusTheKeysWorkAtOnce)
{
    frame->OpenFile(Path("a.sch"));
    auto* sch = dynamic_cast<TSchWin*>(frame->ActiveChild());
    ASSERT_NE(sch, nullptr);
    // The component comes from the same file as in the first test, so both children have at least
    // one shape.
    TypeIntoFileDialog(Path("DIODE.CMP"));
    frame->mnEditCompClick();
    auto* comp = dynamic_cast<TCompWin*>(frame->ActiveChild());
    ASSERT_NE(comp, nullptr);
    QMenuBar* bar = frame->menuBar();
    QWindow* win = frame->windowHandle();
    // Keys go to the frame's window, which hands them on as the platform does: to the open
    // menu, else to the focus widget.
    auto key = [win](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(win, k, m); };
    auto click = [bar](QMenu* m) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center()); };
    // Clicks the first item whose text starts with the given text, mnemonic ampersands included.
    // No such item is a test failure.
    auto clickItem = [](QMenu* m, const QString& text) {
        for (QAction* a : m->actions())
            if (a->text().startsWith(text))
                return QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        ADD_FAILURE() << "no item " << text.toStdString();
    };
    // Menus are found by their exact title text, ampersand included, among the visible titles
    // only.
    auto menu = [bar](const char* title) -> QMenu* {
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible() && a->text() == QString::fromLatin1(title))
                return a->menu();
        return nullptr;
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        bool selectsAll;
    };
    // selectsAll marks the sequences that end in Select All, by its mnemonic A or by a click. The
    // other cases only leave the menus.
    const Case cases[] = {
        {"Alt+M, Escape, Alt+E, Escape, Alt+E, A", [&] {
             key(Qt::Key_M, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_A);
         }, true},
        {"Alt+E, A", [&] {
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_A);
         }, true},
        {"Alt+M, Escape, Alt+E, Escape, Escape", [&] {
             key(Qt::Key_M, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_Escape);
         }, false},
        {"Alt+E, Right, Right, Escape, Left, Escape", [&] {
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_Right);
             key(Qt::Key_Right);
             key(Qt::Key_Escape);
             key(Qt::Key_Left);
             key(Qt::Key_Escape);
         }, false},
        {"Alt+M, Escape, Alt+E, Escape, Down, A", [&] {
             key(Qt::Key_M, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_Down);
             key(Qt::Key_A);
         }, true},
        {"mouse: Edit, Select All", [&] {
             click(menu("&Edit"));
             clickItem(menu("&Edit"), "Select &All");
         }, true},
        {"mouse: Modify, Escape", [&] {
             click(menu("&Modify"));
             key(Qt::Key_Escape);
         }, false},
        {"mouse: Modify, Left, Escape", [&] {
             click(menu("&Modify"));
             key(Qt::Key_Left);
             key(Qt::Key_Escape);
         }, false},
        {"Alt+M, Escape, then mouse: Edit, Select All", [&] {
             key(Qt::Key_M, Qt::AltModifier);
             key(Qt::Key_Escape);
             click(menu("&Edit"));
             clickItem(menu("&Edit"), "Select &All");
         }, true},
    };
    // Every sequence is run against each kind of child in turn, starting with that child active
    // and holding the keys.
    for (TChildWin* child : {static_cast<TChildWin*>(sch), static_cast<TChildWin*>(comp)}) {
        frame->MdiClient->setActiveSubWindow(child);
        child->TakeKeys();
        ExpectKeysWith(child);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(child == sch ? "schematic: " : "component: ") + c.name);
            // Copies the active child's shapes, so the later checks can compare against the state
            // before the case.
            auto shapes = [child]() -> std::vector<TShapeRec> {
                if (auto* s = dynamic_cast<TSchWin*>(child))
                    return {s->Model.ShapeList.begin(), s->Model.ShapeList.end()};
                auto* k = dynamic_cast<TCompWin*>(child);
                return {k->Model.ShapeList.begin(), k->Model.ShapeList.end()};
            };
            auto setSelected = [child](int v) {
                if (auto* s = dynamic_cast<TSchWin*>(child))
                    for (TShapeRec& r : s->Model.ShapeList)
                        r.Selected = v;
                if (auto* k = dynamic_cast<TCompWin*>(child))
                    for (auto& r : k->Model.ShapeList)
                        r.Selected = v;
            };
            // The selection is cleared, so a selectsAll case proves its own Select All worked.
            setSelected(0);
            const std::vector<TShapeRec> before = shapes();
            ASSERT_FALSE(before.empty());
            c.run();
            EXPECT_FALSE(PopupShown());
            ExpectKeysWith(child);
            // No title is left highlighted in the bar after any sequence.
            EXPECT_EQ(bar->activeAction(), nullptr);
            if (c.selectsAll)
                EXPECT_EQ(shapes().front().Selected, 1);
            else
                key(Qt::Key_A, Qt::ControlModifier);
            // An arrow moves and Ctrl+Z takes it back; Delete removes and Ctrl+Z brings it
            // back (an undo leaves nothing selected).
            key(Qt::Key_Right);
            // One Right moves each selected shape by one; the first shape stands for all of them.
            EXPECT_EQ(shapes().front().X1, before.front().X1 + 1);
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(shapes().front().X1, before.front().X1);
            key(Qt::Key_A, Qt::ControlModifier);
            // Delete with everything selected must leave no shapes, and Ctrl+Z must bring the same
            // number back.
            key(Qt::Key_Delete);
            EXPECT_TRUE(shapes().empty());
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(shapes().size(), before.size());
            EXPECT_FALSE(PopupShown());
            // A stray popup is closed and the keys handed back before the next case, so one
            // failure does not cascade.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            child->TakeKeys();
        }
    }

    // With no window left the bar does not keep the keyboard either: Left and Enter open
    // no menu.
    for (TChildWin* c : frame->Children()) {
        // Unmodified children close without a question, so Close All leaves none.
        if (auto* w = dynamic_cast<TCompWin*>(c))
            w->ClearModified();
        if (auto* w = dynamic_cast<TSchWin*>(c))
            w->ClearModified();
    }
    frame->mnCloseAllClick();
    QTest::qWait(50);
    ASSERT_EQ(frame->ActiveChild(), nullptr);
    // With no child, Alt+F and two Escapes must not leave the bar holding the keys.
    key(Qt::Key_F, Qt::AltModifier);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_NE(QApplication::focusWidget(), bar);
    // Left and Return would open a menu if the bar still held the keys.
    key(Qt::Key_Left);
    key(Qt::Key_Return);
    EXPECT_FALSE(PopupShown());
}

} // namespace
