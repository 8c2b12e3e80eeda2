// The component window on a frame: undo, files, the close question, the frame's commands.
#include "app/Main_.h"
#include "components/CompMouse.h"
#include "components/CompFiles.h"
#include "components/Comp_.h"
#include "components/SelComp_.h"
#include "schematic/Schem_.h"
#include "components/core/comp_text.h"
#include "platform/msgbox.h"
#include "tests/support/full_disk.h"
#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScrollBar>
#include <QToolButton>
#include <climits>
#include <functional>
#include <memory>
#include "windows/TypeArrowDlg_.h"
#include "windows/TypeLineDlg_.h"
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <QDir>
#include <unistd.h>
#include "tests/support/test_util.h"


using testutil::WhenModal;
using testutil::WhenModalIs;

namespace {

// Arranges for the next modal widget to be a file dialog that selects path and accepts. Must be
// armed before the call that opens the dialog, since that call blocks until the dialog closes.
void SaveDialogPicks(const QString& path)
{
    WhenModal([path](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
}

// Rejects whatever modal dialog opens next, so the call that opened it sees a cancel.
void CancelDialog()
{
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
}

// A path no file can be written to: a folder stands there.
QString Unwritable(const QTemporaryDir& tmp, const QString& name)
{
    // Leaves a folder at that name, so opening the path as a file for writing fails.
    QDir().mkpath(tmp.path() + "/" + name);
    return tmp.path() + "/" + name;
}

class CompWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test writes its files into its own temporary directory, removed with the fixture.
        ASSERT_TRUE(tmp.isValid());
        frame = std::make_unique<TMainWin>();
        // Every message box goes to this responder: its text is recorded and the button in answer
        // is returned, so a test sets answer before the call that asks.
        SetMsgResponder([this](const TMsgRecord& r) {
            messages.push_back(r.Text);
            return answer;
        });
        // Each test starts with one empty component window shown in the frame.
        win = NewWin();
    }
    void TearDown() override
    {
        // Cleared so that nothing from the finished test answers later boxes.
        SetMsgResponder({});
        // Modified windows ask the save question when they close; clearing the mark lets the frame
        // close them without asking.
        for (TChildWin* c : frame->Children())
            if (auto* w = dynamic_cast<TCompWin*>(c))
                w->ClearModified();
        frame.reset();
        // Windows closed with deleteLater are destroyed here, before the next test builds a new
        // frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TCompWin* NewWin()
    {
        auto* w = new TCompWin();
        frame->ShowChild(w, false);
        return w;
    }
    // A press or move carries button b as held; a release carries no held buttons, as a real
    // release does. The event is delivered at once to the paint box.
    void Mouse(QEvent::Type type, Qt::MouseButton b, int x, int y)
    {
        const QPointF p(x, y);
        QMouseEvent e(type, p, win->MainPaintBox->mapToGlobal(p), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(win->MainPaintBox, &e);
    }
    // Draws with tool 1 by a real press, move and release on the paint box, so the window's own
    // mouse handling, undo and modified mark all run.
    void DrawLine(int x1, int y1, int x2, int y2)
    {
        win->DrawMode = 1;
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, x1, y1);
        Mouse(QEvent::MouseMove, Qt::NoButton, x2, y2);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, x2, y2);
    }
    // The frame's tab label for w, padded with a space each side.
    QString TabText(QWidget* w) const { return frame->TabChild->tabText(frame->FindChildTab(w)); }

    QTemporaryDir tmp;
    std::unique_ptr<TMainWin> frame;
    // Becomes null once the window is deleted, which the close test checks.
    QPointer<TCompWin> win;
    std::vector<QString> messages;
    // The button the responder returns; mrOk unless a test changes it.
    int answer = mrOk;
};

} // namespace

TEST_F(CompWinTest, UndoIsOneLevelAndTheUndoButtonFollowsIt)
{
    DrawLine(200, 200, 240, 200);
    // The component was empty when the state would have been stored.
    ASSERT_EQ(win->Model.ShapeList.size(), 1u);
    // The state stored before the first line was the empty component, so there is nothing to undo
    // and the button stays off.
    EXPECT_FALSE(frame->UndoTBut->isEnabled());
    win->mnUndoClick();
    EXPECT_EQ(win->Model.ShapeList.size(), 1u);

    DrawLine(200, 200, 200, 240);
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    EXPECT_TRUE(frame->UndoTBut->isEnabled());
    // Links the line that the undo will remove; the undo must clear the link, not leave it
    // pointing into the old list.
    win->HitShape = &win->Model.ShapeList.back();
    win->mnUndoClick();
    EXPECT_EQ(win->Model.ShapeList.size(), 1u);
    EXPECT_EQ(win->HitShape, nullptr);
    EXPECT_FALSE(frame->UndoTBut->isEnabled());
    // Opening the Edit menu refreshes its items; after one undo the item is off, so undo is one
    // level deep.
    win->mnEditClick();
    EXPECT_FALSE(win->mnUndo->isEnabled());
    win->mnUndoClick();
    EXPECT_EQ(win->Model.ShapeList.size(), 1u);

    // Activation shows each window's own undo.
    DrawLine(200, 200, 200, 160);
    // The new window is activated and has nothing to undo, so the frame's button turns off;
    // reactivating win turns it back on.
    TCompWin* other = NewWin();
    EXPECT_FALSE(frame->UndoTBut->isEnabled());
    frame->MdiClient->setActiveSubWindow(win);
    EXPECT_TRUE(frame->UndoTBut->isEnabled());
    frame->MdiClient->setActiveSubWindow(other);
    EXPECT_FALSE(frame->UndoTBut->isEnabled());
}

TEST_F(CompWinTest, SaveAsUpperCasesTheNameAndReopens)
{
    frame->MdiClient->setActiveSubWindow(win);
    EXPECT_EQ(TabText(win), " NewComp.cmp ");
    DrawLine(200, 200, 240, 220);
    // A text at -100,40 with font 0x30 is saved and reopened along with the line.
    win->Model.TextList.push_back(TCompTextRec{"R1", 0x30, -100, 40, 0});
    // The typed name has no extension and is lower case; the stored name becomes RESISTOR2.CMP.
    SaveDialogPicks(tmp.path() + "/resistor2");
    ASSERT_TRUE(win->SaveCompAs());
    const QString path = tmp.path() + "/RESISTOR2.CMP";
    EXPECT_EQ(win->FileName, path);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(TabText(win), " RESISTOR2.CMP ");
    EXPECT_EQ(win->windowTitle(), "Component: " + path);
    EXPECT_EQ(win->ModifiedPanel(), "");

    // Save, then Undo: the drawing stays as saved.
    const TCompModel saved = win->Model;
    win->mnUndoClick();
    EXPECT_EQ(win->Model, saved);

    // Opening the saved file gives a second window whose model equals the saved one.
    frame->OpenCompWin(path);
    auto* again = dynamic_cast<TCompWin*>(frame->ActiveChild());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, win.data());
    EXPECT_EQ(again->Model, saved);
    EXPECT_EQ(TabText(again), " RESISTOR2.CMP ");
    EXPECT_TRUE(messages.empty());
}

TEST_F(CompWinTest, FailedSaveAsKeepsTheOldNameAndTheWork)
{
    DrawLine(200, 200, 240, 220);
    win->FileName = tmp.path() + "/OLD.CMP";
    // The folder sits at the upper-cased name; the dialog is given new.cmp, so the failure comes
    // from the name after upper-casing.
    Unwritable(tmp, "NEW.CMP");
    SaveDialogPicks(tmp.path() + "/new.cmp");
    EXPECT_FALSE(win->SaveCompAs());
    // A failed Save As keeps the earlier name and the modified mark, and reports once.
    EXPECT_EQ(win->FileName, tmp.path() + "/OLD.CMP");
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Error! The file could not be saved:"));
}

TEST_F(CompWinTest, SaveOnAFullDiskOrIntoARefusedFolderKeepsTheFileAndTheMark)
{
    // Library > Edit Component, a change, the disk fills, Library > Save Component.
    const QString path = tmp.path() + "/DIODE.CMP";
    // A small valid component in the file's own text format; it is compared byte for byte after
    // each failed save.
    const std::string old = "COMPONENT\r\n<SHAPE>\r\n1\r\n-8\r\n0\r\n8\r\n0\r\n0\r\n";
    ASSERT_TRUE(testutil::WriteFile(path.toStdString(), old));
    frame->OpenCompWin(path);
    win = dynamic_cast<TCompWin*>(frame->ActiveChild());
    ASSERT_TRUE(win);
    DrawLine(200, 200, 240, 220);
    ASSERT_EQ(win->ModifiedPanel(), " Modified");
    {
        // The disk counts as full only while this object lives; the save runs inside its scope.
        const testutil::TFullDisk full;
        frame->mnSaveComp->trigger();
    }
    ASSERT_EQ(messages.size(), 1u);
    // The reason follows the path, each part after a carriage return.
    EXPECT_EQ(messages[0], "Error! The file could not be saved:\r" + path + "\rFile too large");
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    // The failed save left the old file whole.
    EXPECT_EQ(testutil::ReadFile(path.toStdString()), old);

    // A folder that takes no new file (for the superuser, /proc): the same.
    messages.clear();
    // As the superuser, folder permissions do not refuse anything, so a /proc file is used
    // instead.
    QString refused = "/proc/version";
    if (::geteuid() != 0) {
        QDir().mkpath(tmp.path() + "/ro");
        refused = tmp.path() + "/ro/DIODE.CMP";
        ASSERT_TRUE(testutil::WriteFile(refused.toStdString(), old));
        // The file keeps its own write permission; only the folder refuses new entries, and the
        // test expects the save to fail there with the file unchanged.
        QFile::setPermissions(tmp.path() + "/ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const std::string before = testutil::ReadFile(refused.toStdString());
    win->FileName = refused;
    frame->mnSaveComp->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Error! The file could not be saved:\r" + refused + "\r")) << messages[0].toStdString();
    // Some reason text follows the path.
    EXPECT_GT(messages[0].size(), ("Error! The file could not be saved:\r" + refused + "\r").size());
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    EXPECT_EQ(testutil::ReadFile(refused.toStdString()), before);
    // Gives back write permission so the temporary folder can be removed.
    QFile::setPermissions(tmp.path() + "/ro", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CompWinTest, CloseQuestionYesKeepsTheWindowWhenNothingWasWritten)
{
    DrawLine(200, 200, 240, 220);
    // Yes means save; with no file name that opens Save As, which is cancelled, so close is
    // refused.
    answer = mrYes;
    CancelDialog();
    EXPECT_FALSE(win->close());
    ASSERT_TRUE(win);
    EXPECT_EQ(win->Model.ShapeList.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    // The name is empty, hence the two spaces after the colon.
    EXPECT_EQ(messages[0], "Component:  has changed!\rDo you wish to save?");

    // A write that fails keeps it as well.
    win->FileName = Unwritable(tmp, "X.CMP");
    EXPECT_FALSE(win->close());
    ASSERT_TRUE(win);
    EXPECT_EQ(win->ModifiedPanel(), " Modified");

    // Cancel keeps the window; No closes without saving and the window is deleted later.
    answer = mrCancel;
    EXPECT_FALSE(win->close());
    answer = mrNo;
    EXPECT_TRUE(win->close());
    // Runs the deferred delete so the QPointer can be seen to turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(win);
}

TEST_F(CompWinTest, FaultyFileLeavesAnEmptyUnnamedWindowAndNoStaleLinks)
{
    const QString path = tmp.path() + "/BAD.CMP";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A lower-case header, which the open rejects.
    f.write("component\r\n");
    f.close();
    DrawLine(200, 200, 240, 220);
    // A line and a link to it exist before the open, so the test can see the failed open clear
    // both.
    win->HitShape = &win->Model.ShapeList.front();
    win->FileName = path;
    win->OpenComp();
    EXPECT_TRUE(win->Model.Empty());
    EXPECT_EQ(win->HitShape, nullptr);
    EXPECT_TRUE(win->FileName.isEmpty());
    EXPECT_EQ(win->ModifiedPanel(), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "File is incorrect format!\rIncorrect header");
    // A redraw after the failed open draws nothing stale.
    win->Redraw();
    // The count panel shows zero after the failed open's redraw.
    EXPECT_EQ(win->Panels[1]->text(), " Shape Count:  0");
}

TEST_F(CompWinTest, NewComponentCommandOpensAnUnnamedWindow)
{
    frame->mnCreateCompClick();
    auto* w = dynamic_cast<TCompWin*>(frame->ActiveChild());
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, win.data());
    EXPECT_EQ(w->windowTitle(), "Component: NewComp.cmp");
    EXPECT_TRUE(w->FileName.isEmpty());
    EXPECT_EQ(TabText(w), " NewComp.cmp ");
    EXPECT_EQ(w->DrawMode, 0);
    // The new window starts with tool 0, so the select button is checked.
    EXPECT_TRUE(frame->SelectTBut->isChecked());
    // The frame's menus carry the window's two.
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    EXPECT_TRUE(titles.contains("&Edit"));
    EXPECT_TRUE(titles.contains("&Modify"));
}

TEST_F(CompWinTest, EditComponentCommandOpensTheChosenFile)
{
    const QString path = tmp.path() + "/DIODE.CMP";
    TLines lines;
    // Written through the same functions the window saves with, so the opened model can be
    // compared with m.
    TCompModel m;
    m.ShapeList.push_back(TShapeRec{1, -8, 0, 8, 0, 0, 0});
    ASSERT_TRUE(WriteComp(m, lines));
    QString why;
    ASSERT_TRUE(WriteCompLines(path, lines, why));
    // Arranges for the Edit command's file dialog to pick the written file.
    WhenModal([path](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
    frame->mnEditCompClick();
    auto* w = dynamic_cast<TCompWin*>(frame->ActiveChild());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FileName, path);
    EXPECT_EQ(w->Model, m);
    EXPECT_EQ(w->windowTitle(), "Component: " + path);
    EXPECT_EQ(TabText(w), " DIODE.CMP ");
}

TEST_F(CompWinTest, PickerEditOpensAComponentWindowAndASavedComponentPlaces)
{
    // Drawn and saved here, then chosen for editing in the picker, then placed.
    DrawLine(200, 200, 240, 220);
    // Tool 9 with a click at 180,180 before the save.
    win->DrawMode = 9;
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, 180, 180);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 180, 180);
    // SaveComp with no file name goes through Save As; part.cmp is stored as PART.CMP.
    SaveDialogPicks(tmp.path() + "/part.cmp");
    ASSERT_TRUE(win->SaveComp());
    const TCompModel saved = win->Model;

    WhenModal([this](QWidget* w) {
        auto* p = qobject_cast<TSelCompWin*>(w);
        ASSERT_NE(p, nullptr);
        // Replaces the folder chooser so picking another folder opens no dialog and points the
        // picker at the temporary folder.
        p->ChooseFolder = [this] { return tmp.path(); };
        p->AltPathSpButClick();
        p->CompNmeEdit->setText("PART");
        ASSERT_TRUE(p->EditCompBBut->isEnabled());
        p->EditCompBBut->click();
    });
    frame->mnGetComponentClick();
    auto* edit = dynamic_cast<TCompWin*>(frame->ActiveChild());
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(edit, win.data());
    EXPECT_EQ(edit->Model, saved);
    // A component window opened from the picker is not maximised.
    EXPECT_FALSE(edit->isMaximized());

    auto* sch = new TSchWin();
    frame->ShowChild(sch, false);
    // Loads the saved file for placing; its shapes must match the saved model in order.
    sch->LoadComp(tmp.path() + "/PART.CMP");
    ASSERT_TRUE(sch->PlaceComp);
    const std::vector<TShapeRec> placed(sch->PlaceComp->Shapes.begin(), sch->PlaceComp->Shapes.end());
    const std::vector<TShapeRec> want(saved.ShapeList.begin(), saved.ShapeList.end());
    EXPECT_EQ(placed, want);
    EXPECT_TRUE(messages.empty());
    // Schematic windows are not cleared in TearDown, so this one is cleared here.
    sch->ClearModified();
}

TEST_F(CompWinTest, FlipOfATextThenUndoBringsItBack)
{
    win->Model.TextList.push_back(TCompTextRec{"T", 48, 30, 40, 1});
    // Argument 1 mirrors the selected text: X 30 becomes -30.
    win->DoRotate(1);
    EXPECT_EQ(win->Model.TextList.front().X, -30);
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    win->mnUndoClick();
    ASSERT_EQ(win->Model.TextList.size(), 1u);
    EXPECT_EQ(win->Model.TextList.front().X, 30);
    // The restored text is unselected.
    EXPECT_EQ(win->Model.TextList.front().Selected, 0);
}

TEST_F(CompWinTest, PasteStoresOneUndoStateSoUndoTakesBackOnlyThePaste)
{
    win->Model.ShapeList.push_back(TShapeRec{1, 0, 0, 10, 0, 0, 1});
    win->Model.ShapeList.push_back(TShapeRec{2, -4, -4, 4, 4, 0, 0});
    // Copies the selected line only; the pasted copy is moved by 8 on each axis, goes to the front
    // of the list and is selected.
    win->mnCopyTextClick();
    win->mnPasteTextClick();
    ASSERT_EQ(win->Model.ShapeList.size(), 3u);
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 8, 8, 18, 8, 0, 1}));
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    EXPECT_TRUE(frame->UndoTBut->isEnabled());
    // One undo removes the paste and leaves the original line unselected.
    win->mnUndoClick();
    ASSERT_EQ(win->Model.ShapeList.size(), 2u);
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 0, 0, 10, 0, 0, 0}));

    // Plain text on the clipboard is refused with a message, changing nothing.
    QGuiApplication::clipboard()->setText("hello");
    win->mnPasteTextClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ERROR: Clipboard does NOT have a Schematic!");
    EXPECT_EQ(win->Model.ShapeList.size(), 2u);
}

TEST_F(CompWinTest, RefusedRescaleChangesNeitherDrawingNorUndo)
{
    win->Model.ShapeList.push_back(TShapeRec{1, 0, 0, 3, 1, 0, 1});
    // Stores a state and keeps a copy, to show a refused rescale does not store another.
    win->StoreUndo();
    const TLines undo = win->UndoList;
    win->ClearModified();
    QString answer = "x1e30";
    // Replaces the scale prompt; the answer has a leading x, and the message shows the number
    // without it.
    win->AskRescale = [&](QString& a) {
        a = answer;
        return true;
    };
    win->ButRescaleClick();
    ASSERT_EQ(messages.size(), 1u);
    // A factor of 1e30 is refused with a message; shape, undo and modified mark stay as they were.
    EXPECT_EQ(messages[0], "Error in Scale value: 1e30");
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 0, 0, 3, 1, 0, 1}));
    EXPECT_EQ(win->UndoList.Text(), undo.Text());
    EXPECT_EQ(win->ModifiedPanel(), "");

    answer = "x2.5";
    win->ButRescaleClick();
    // Factor 2.5: X2 3 becomes 8 and Y2 1 becomes 2.
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 0, 0, 8, 2, 0, 1}));
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    win->mnUndoClick();
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 0, 0, 3, 1, 0, 0}));
}

TEST_F(CompWinTest, FreeRotationFollowsTheBarAndRefusesOverflowWithANote)
{
    win->Model.ShapeList.push_back(TShapeRec{1, 0, 0, 10, 0, 0, 0});
    // The bar gives the angle in degrees and the label follows it.
    win->ScrollBar->setValue(90);
    EXPECT_EQ(win->LabelAng->text(), "90 deg");
    win->ButRotateClick();
    // With none selected, the whole component turns: 10,0 becomes 0,10, and the bar keeps its
    // value.
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 0, 0, 0, 10, 0, 0}));
    EXPECT_EQ(win->ScrollBar->value(), 90);

    // A point at INT32_MAX cannot be turned by 45 degrees within range.
    win->Model.ShapeList.push_back(TShapeRec{1, INT32_MAX, INT32_MAX, 0, 0, 0, 0});
    win->ScrollBar->setValue(45);
    win->ClearModified();
    win->ButRotateClick();
    // The rotation is all or nothing: the first line also stays, and a note in the third panel
    // replaces any message box.
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 0, 0, 0, 10, 0, 0}));
    EXPECT_FALSE(win->Panels[2]->text().isEmpty());
    EXPECT_EQ(win->ModifiedPanel(), "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(CompWinTest, StyleEditsNoteWhatIsMissingAndLeaveTheFramesArrowAlone)
{
    win->Model.ShapeList.push_back(TShapeRec{1, 0, 0, 10, 0, 0x0050, 0});
    // The line is unselected, so the pen size edit only notes that none is selected.
    win->mnAlterPenSzeClick();
    EXPECT_EQ(win->Panels[2]->text(), "No Lines Selected");
    win->Model.ShapeList.front().Selected = 1;
    // Kind 1 is not a line with arrows, so the arrow edit finds none.
    win->mnAlterArrowClick();
    EXPECT_EQ(win->Panels[2]->text(), "No Arrows Selected");
    // Fill toggles the lowest bit of the style: 0x0050 -> 0x0051.
    win->mnToggleFillClick();
    EXPECT_EQ(win->Model.ShapeList.front().Style, 0x0051);

    win->Model.ShapeList.push_back(TShapeRec{11, 0, 0, 10, 0, 0x0201, 1});
    // The frame's default is set to 4 to show the edit does not change it.
    frame->DefaultArrow = 4;
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TTypeArrowDialog*>(w);
        ASSERT_NE(d, nullptr);
        // The dialog opens with the type from the shape's high byte, 2, and without the
        // set-default box.
        EXPECT_EQ(d->ArrowType, 2);
        EXPECT_FALSE(d->CboxSetDefault->isVisible());
        d->ArrowType = 5;
        d->accept();
    });
    win->mnAlterArrowClick();
    // The chosen type 5 replaces the high byte: 0x0201 -> 0x0501.
    EXPECT_EQ(win->Model.ShapeList.back().Style, 0x0501);
    EXPECT_EQ(win->Model.ShapeList.front().Style, 0x0051);   // not a line with arrows
    EXPECT_EQ(frame->DefaultArrow, 4);

    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TTypeLineDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->PenType, 1);
        // A rejected pen dialog changes nothing and leaves the window unmodified.
        d->reject();
    });
    win->ClearModified();
    win->mnAlterPenTypeClick();
    EXPECT_EQ(win->ModifiedPanel(), "");
}

TEST_F(CompWinTest, ButtonsNudgeTheSelectionAndMoveTheWholeComponent)
{
    win->Model.ShapeList.push_back(TShapeRec{1, 0, 0, 10, 0, 0, 1});
    win->Model.ShapeList.push_back(TShapeRec{4, 0, 0, 8, 8, 1, 0});
    win->Model.TextList.push_back(TCompTextRec{"T", 48, 30, 40, 1});
    // Moves only the selected items: the line by one, the text by two.
    win->ShapeRightSBut->click();
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, 1, 0, 11, 0, 0, 1}));
    EXPECT_EQ(win->Model.TextList.front().X, 32);
    // Moves the whole component, selected or not: the circle's Y1 0 -> -1 and the text's Y 40 ->
    // 30.
    win->CompMveUpSBut->click();
    EXPECT_EQ(win->Model.ShapeList.back(), (TShapeRec{4, 0, -1, 8, 8, 1, 0}));
    EXPECT_EQ(win->Model.TextList.front().Y, 30);
    win->mnDupShapeClick();
    EXPECT_EQ(win->Model.ShapeList.size(), 3u);
    // Removes a selected shape; the text list keeps its one text.
    win->mnDeleteClick();
    EXPECT_EQ(win->Model.ShapeList.size(), 2u);
    EXPECT_EQ(win->Model.TextList.size(), 1u);
    EXPECT_EQ(win->Panels[1]->text(), " Shape Count:  2");
}

TEST_F(CompWinTest, KeysReachTheWindowThroughItsKeyBoxAndCharactersAreDropped)
{
    win->Model.ShapeList.push_back(TShapeRec{1, 0, 0, 10, 0, 0, 1});
    for (int key : {int(Qt::Key_Left), int(Qt::Key_A)}) {
        // Left moves the selected line; the character a reaches the key box but is not kept in it.
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? "a" : "");
        QCoreApplication::sendEvent(win->KeyInEdit, &e);
    }
    EXPECT_EQ(win->Model.ShapeList.front(), (TShapeRec{1, -1, 0, 9, 0, 0, 1}));
    EXPECT_TRUE(win->KeyInEdit->text().isEmpty());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delete removes the selected line.
    QCoreApplication::sendEvent(win->KeyInEdit, &del);
    EXPECT_TRUE(win->Model.ShapeList.empty());
}

namespace {

// Answers every question box while `live` holds.
void AnswerQuestions(std::shared_ptr<bool> live, std::function<void(QMessageBox*)> act)
{
    // Held by the pending timer only, so it is freed once live turns false.
    auto poll = std::make_shared<std::function<void()>>();
    // The closure holds itself only weakly; the strong reference lives in the pending timer, so
    // nothing keeps a cycle alive.
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [live, act, self] {
        // Once live is false the poll stops scheduling itself and its closure is freed with the
        // last timer.
        if (!*live)
            return;
        // Acts on a message box only when one is the active modal widget; other modals such as the
        // file dialog are left alone.
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            act(m);
        // Polls again every 10 ms while live holds.
        if (auto again = self.lock())
            QTimer::singleShot(10, [again] { (*again)(); });
    };
    // The first poll runs as soon as the event loop runs, inside the modal dialog's loop.
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

// Counts pixels whose colour, alpha ignored, is exactly 0xFF0000; the last test uses red as the
// mark of a selection.
int RedPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
}

} // namespace

TEST_F(CompWinTest, SaveAsAsksAboutTheFileReallyWritten)
{
    // The library's files carry upper-case names; users type names in any case.
    const QString battery = tmp.path() + "/BATTERY.CMP";
    const std::string starter = "COMPONENT\r\n<SHAPE>\r\n2\r\n-8\r\n-4\r\n8\r\n4\r\n0\r\n";
    struct Case {
        const char* typed;
        QMessageBox::StandardButton answer;   // NoButton: no question expected
        const char* written;                  // null: nothing written
    };
    const Case cases[] = {
        {"battery", QMessageBox::No, nullptr},
        {"battery", QMessageBox::Yes, "BATTERY.CMP"},
        {"Battery.cmp", QMessageBox::Yes, "BATTERY.CMP"},
        {"BATTERY.CMP", QMessageBox::No, nullptr},
        {"fresh", QMessageBox::NoButton, "FRESH.CMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The existing file is restored each case, so one case's overwrite cannot affect the next.
        ASSERT_TRUE(testutil::WriteFile(QFile::encodeName(battery).toStdString(), starter));
        QFile::remove(tmp.path() + "/FRESH.CMP");
        win->Model.Clear();
        win->FileName.clear();
        DrawLine(200, 200, 240, 200);
        ASSERT_EQ(win->ModifiedPanel(), " Modified");

        // Stops the question poller after this case's save returns.
        auto live = std::make_shared<bool>(true);
        QStringList asked;
        bool openAfterAnswer = false;
        AnswerQuestions(live, [&](QMessageBox* m) {
            asked << m->text();
            // When no question is expected the poller still clicks Yes if one appears, and the
            // recorded text makes the asked check fail.
            m->button(c.answer == QMessageBox::NoButton ? QMessageBox::Yes : c.answer)->click();
        });
        WhenModalIs<QFileDialog>([&](QFileDialog* d) {
            d->setDirectory(tmp.path());
            // Types the name into the dialog's own name field and presses Return, as a user would.
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
            // The dialog stays open after Return only when the replace question was answered No.
            openAfterAnswer = d->isVisible();
            if (d->isVisible())
                d->reject();
        });
        // Blocks until the file dialog closes; the hooks above run inside its loop.
        const bool saved = win->SaveCompAs();
        *live = false;

        if (c.answer == QMessageBox::NoButton)
            EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        else
            EXPECT_EQ(asked, QStringList{"BATTERY.CMP already exists.\nDo you want to replace it?"});
        // No keeps the dialog open for another name.
        EXPECT_EQ(openAfterAnswer, c.answer == QMessageBox::No);
        EXPECT_EQ(saved, c.written != nullptr);
        const std::string now = testutil::ReadFile(QFile::encodeName(battery).toStdString());
        if (c.written) {
            const QString path = tmp.path() + "/" + c.written;
            EXPECT_EQ(win->FileName, path);
            EXPECT_EQ(testutil::ReadFile(QFile::encodeName(path).toStdString()),
                      "COMPONENT\r\n<SHAPE>\r\n1\r\n0\r\n0\r\n10\r\n0\r\n0\r\n");
            EXPECT_EQ(win->ModifiedPanel(), "");
        } else {
            EXPECT_EQ(now, starter);
            EXPECT_TRUE(win->FileName.isEmpty());
            EXPECT_EQ(win->ModifiedPanel(), " Modified");
        }
        // Only a case that writes BATTERY.CMP may change the existing file.
        if (std::string(c.written ? c.written : "") != "BATTERY.CMP") {
            EXPECT_EQ(now, starter);
        }
        // Never a second file beside the one of the other case.
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/battery.cmp"));
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/Battery.cmp"));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(CompWinTest, SaveAndTheCloseQuestionLeaveNothingLookingSelected)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"save", [this] {
             // Having a name, the save writes directly with no dialog.
             win->FileName = tmp.path() + "/SEL.CMP";
             ASSERT_TRUE(win->SaveComp());
         }},
        {"close question cancelled", [this] {
             // Cancel to the save question keeps the window; answer goes back to mrOk afterwards.
             answer = mrCancel;
             EXPECT_FALSE(win->close());
             answer = mrOk;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win->Model.Clear();
        DrawLine(200, 200, 240, 200);
        win->DrawMode = 0;
        // A click on the middle of the line with tool 0 selects it.
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, 220, 200);   // selects the line
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 220, 200);
        ASSERT_EQ(win->Model.ShapeList.front().Selected, 1);
        // Red pixels on the drawn surface show the selection before the step runs.
        ASSERT_GT(RedPixels(win->View.Surface()), 0);
        c.run();
        // Both steps keep the window open.
        ASSERT_TRUE(win);
        // After either step the line is unselected and the surface shows no red.
        EXPECT_EQ(win->Model.ShapeList.front().Selected, 0);
        EXPECT_EQ(RedPixels(win->View.Surface()), 0);
    }
}
