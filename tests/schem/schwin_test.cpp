// The schematic window driven through its real handlers, offscreen.
#include "app/Main_.h"
#include "platform/msgbox.h"
#include "schematic/Schem_.h"
#include "schematic/core/sch_text.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <functional>
#include <QTimer>
#include <QtTest/QTest>

#include <unistd.h>
#include "tests/support/full_disk.h"
#include "tests/support/modal.h"

namespace {

using testutil::WhenModal;

// Gives WhenModal a callback that rejects the modal widget as a QDialog; tests call it before the
// command that shows the dialog.
void CancelDialog()
{
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
}

// Gives WhenModal a callback that selects path in the file dialog and then accepts it, reaching
// accept by name through invokeMethod. The ASSERT_NE returns only from the lambda, so a widget
// that is not a file dialog fails the test without anything being selected.
void SaveDialogPicks(const QString& path)
{
    WhenModal([path](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
}

// A folder no one can create files in: /proc refuses even the superuser.
QString ReadOnlyFolder(const QTemporaryDir& tmp)
{
    // Folder permissions do not stop the superuser from writing, so under root /proc is used
    // instead.
    if (::geteuid() == 0)
        return QStringLiteral("/proc");
    const QString ro = tmp.path() + "/ro";
    QDir().mkpath(ro);
    // Owner read and execute only: the folder can be listed, but a non-root user cannot create
    // files in it.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return ro;
}

class SchWinTest : public ::testing::Test {
protected:
    // Every test starts with its own frame, whose autosave and schematic folders lie inside tmp,
    // with autosave on. The responder records each message's text in order and answers every
    // question with answer, so a test can both read what was said and choose the reply.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        frame = std::make_unique<TMainWin>();
        frame->AutoSaveFolder = tmp.path() + "/auto/";
        QDir().mkpath(frame->AutoSaveFolder);
        frame->SchemFolder = tmp.path() + "/";
        frame->mnAutoSave->setChecked(true);
        SetMsgResponder([this](const TMsgRecord& r) {
            messages.push_back(r.Text);
            return answer;
        });
        // win is a QPointer, so tests can see it turn null once the window is really destroyed.
        win = NewWindow();
    }

    // The order matters. First the responder is removed. Then every window's modified mark is
    // cleared, so the closing frame asks nothing. Then the frame is destroyed, and finally the
    // posted deferred deletes are flushed, so no window outlives the test.
    void TearDown() override
    {
        SetMsgResponder({});
        for (TSchWin* c : frame->findChildren<TSchWin*>())
            c->ClearModified();   // no questions while the frame goes
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TSchWin* NewWindow()
    {
        auto* w = new TSchWin();
        frame->ShowChild(w, false);
        return w;
    }

    // Stores the current state first, then appends a kind-1 shape from (x, 0) to (x + 10, 10),
    // marks the window and redraws. Different x values keep the lines apart. On an empty drawing
    // the store keeps nothing, so two calls leave exactly one state to undo.
    static void AddLine(TSchWin* w, int32_t x)
    {
        w->StoreUndo();
        w->Model.ShapeList.push_back({1, x, 0, x + 10, 10, 0, 0});
        w->SetModified();
        w->FullRedraw();
    }

    QString Path(const char* name) const { return tmp.path() + "/" + name; }

    QTemporaryDir tmp;
    std::unique_ptr<TMainWin> frame;
    QPointer<TSchWin> win;
    // Texts of every message shown since SetUp, oldest first; tests clear it to look at a single
    // step.
    std::vector<QString> messages;
    // The reply given to every question: mrOk unless a test changes it, and it stays changed for
    // the rest of that test.
    int answer = mrOk;
};

} // namespace

TEST_F(SchWinTest, CreationAndActivation)
{
    // A new window is unnamed, its status panel counts shapes, and its undo index starts at 1 with
    // nothing to undo.
    EXPECT_EQ(win->windowTitle(), "Schematic:");
    EXPECT_EQ(win->Panels[1]->text().left(14), " Shape Count: ");
    EXPECT_EQ(win->UndoList.UndoIndex, 1);
    EXPECT_FALSE(win->UndoList.CanUndo());
    EXPECT_GE(frame->FindChildTab(win), 0);
    EXPECT_TRUE(QFileInfo(win->UndoFileName()).fileName().startsWith("Sch"));
    // The autosave file name starts with "Sch" and lies in the frame's autosave folder.
    EXPECT_TRUE(win->UndoFileName().startsWith(frame->AutoSaveFolder));

    // A second window made in the same second writes its own autosave file.
    TSchWin* other = NewWindow();
    EXPECT_NE(other->UndoFileName(), win->UndoFileName());

    // Activation resets the drawing mode to 0 and checks the select button. A name without the
    // .sch suffix, such as /x/abc, shows on the tab as NewFile.sch, padded with one space on each
    // side.
    win->DrawMode = 7;
    frame->SelectTBut->setChecked(false);
    win->FileName = "/x/abc";
    win->FormActivate();
    win->WMMDIActivate();
    EXPECT_EQ(win->DrawMode, 0);
    EXPECT_TRUE(frame->SelectTBut->isChecked());
    EXPECT_EQ(frame->TabChild->tabText(frame->FindChildTab(win)), " NewFile.sch ");
    EXPECT_EQ(frame->TabChild->Tag, 0);

    // Activating through the frame's area runs the same steps.
    frame->show();
    win->FileName = "/x/name.sch";
    win->DrawMode = 5;
    // Activating the other window first makes the switch back to win a real change of the active
    // window.
    frame->MdiClient->setActiveSubWindow(other);
    frame->MdiClient->setActiveSubWindow(win);
    EXPECT_EQ(win->DrawMode, 0);
    // This name ends in .sch, so the tab shows name.sch itself and becomes the current tab.
    EXPECT_EQ(frame->TabChild->tabText(frame->FindChildTab(win)), " name.sch ");
    EXPECT_EQ(frame->TabChild->currentIndex(), frame->FindChildTab(win));
}

// One notch of 120 moves the scroll bar by 5, clamped to 0..1000. Starting at 2, a notch up stops
// at 0; starting at 998, a notch down stops at 1000.
TEST_F(SchWinTest, WheelMovesWholeNotchesWithinTheRange)
{
    win->VScrollBar->setValue(2);
    win->WMMouseWheel(120);
    EXPECT_EQ(win->VScrollBar->value(), 0);
    EXPECT_EQ(win->OffsetY, 0);
    for (int i = 0; i < 5; ++i)
        win->WMMouseWheel(-20);   // a touchpad: 100 of 120, no step yet
    EXPECT_EQ(win->VScrollBar->value(), 0);
    // This sixth -20 brings the sum to -120, so the view moves one step down, to 5, and OffsetY
    // follows.
    win->WMMouseWheel(-20);
    EXPECT_EQ(win->VScrollBar->value(), 5);
    EXPECT_EQ(win->OffsetY, 5);
    win->VScrollBar->setValue(998);
    win->WMMouseWheel(-120);
    EXPECT_EQ(win->VScrollBar->value(), 1000);

    // One message is one step, whatever the size of its delta.
    struct Case {
        int start;
        std::vector<int> deltas;
        int end;
    };
    // Each case uses a new window, so no partial delta carries over. 240 and -360 still move only
    // one step each. 240 then 60 ends at 495, which shows that neither the surplus of the 240 nor
    // the 60 makes a second step. Two 60s add up to 120 and make one step.
    const Case cases[] = {
        {500, {120}, 495},      {500, {240}, 495},         {500, {-360}, 505},
        {500, {240, 60}, 495},  {500, {-240, -120}, 510},  {500, {60, 60}, 495},
    };
    for (const Case& c : cases) {
        TSchWin* w = NewWindow();
        w->VScrollBar->setValue(c.start);
        for (int d : c.deltas)
            w->WMMouseWheel(d);
        EXPECT_EQ(w->VScrollBar->value(), c.end) << c.deltas.front() << " x" << c.deltas.size();
    }
}

TEST_F(SchWinTest, EditAndModifyMenusFollowTheDrawing)
{
    // Packs each action's enabled state into a string of '1' and '0' in the order given, so one
    // comparison checks a whole row.
    auto enabled = [](std::initializer_list<QAction*> items) {
        std::string s;
        for (QAction* a : items)
            s += a->isEnabled() ? '1' : '0';
        return s;
    };
    // With the clipboard empty, paste stays disabled; with an empty drawing only Redraw is
    // enabled.
    QGuiApplication::clipboard()->clear();
    win->mnEditClick();
    win->mnModCircuitClick();
    EXPECT_EQ(enabled({win->mnUndo, win->mnCopyText, win->mnPasteText, win->mnDelete, win->mnSelAll, win->mnRedraw}),
              "000001");
    EXPECT_EQ(enabled({win->mnFlip, win->mnAlterPenSze, win->mnCorrFonts, win->mnZOrder, win->mnPanTopMost}), "00000");

    // Texts only, one clicked: font size, text properties and pan.
    win->Model.TextList.push_back({"a", 0, 0, 16, 1});
    win->HitText = &win->Model.TextList.back();
    win->mnModCircuitClick();
    EXPECT_EQ(enabled({win->mnFlip, win->mnMirror, win->mnRotateClock, win->mnRotateAnti, win->mnAlterPenSze,
                       win->mnAlterPenType, win->mnAlterArrow, win->mnCorrFonts, win->mnAlterText, win->mnToggleFill,
                       win->mnZOrder, win->mnPanTopMost}),
              "000000011001");
    // A selected, clicked line with arrows.
    win->HitText = nullptr;
    // The text is deselected so that only the clicked line decides the Modify menu.
    win->Model.TextList.front().Selected = 0;
    // Kind 11 with style 0x101 is, by the style layout in the render tests, fill bit 1 plus arrow
    // type 1 (256 x 1), and the shape is selected. With it, pen size, arrow, fill and z-order are
    // enabled, but not flip, font correction or text properties.
    win->Model.ShapeList.push_back({11, 0, 0, 9, 9, 0x101, 1});
    win->HitShape = &win->Model.ShapeList.back();
    win->mnModCircuitClick();
    EXPECT_EQ(enabled({win->mnFlip, win->mnAlterPenSze, win->mnAlterArrow, win->mnCorrFonts, win->mnAlterText,
                       win->mnToggleFill, win->mnZOrder}),
              "0110011");
    // Any clipboard text enables paste; with selected records present, copy, delete, duplicate and
    // select-all are enabled too.
    QGuiApplication::clipboard()->setText("x");
    win->mnEditClick();
    EXPECT_EQ(enabled({win->mnCopyText, win->mnPasteText, win->mnDelete, win->mnDupShape, win->mnSelAll}), "11111");
}

// Thirteen lines give twelve stored states, but undo is offered only ten times. After i undos, 13
// - i lines remain. After the tenth, both the menu item and the toolbar button are disabled.
TEST_F(SchWinTest, TwelveEditsAndUndos)
{
    AddLine(win, 0);   // stores nothing: the drawing was empty
    for (int i = 1; i <= 12; ++i)
        AddLine(win, i * 20);
    ASSERT_EQ(win->Model.ShapeList.size(), 13u);
    EXPECT_TRUE(frame->UndoTBut->isEnabled());
    for (int i = 1; i <= 10; ++i) {
        win->mnEditClick();
        ASSERT_TRUE(win->mnUndo->isEnabled()) << i;
        win->mnUndoClick();
        EXPECT_EQ(win->Model.ShapeList.size(), 13u - i);
    }
    EXPECT_FALSE(win->mnUndo->isEnabled());
    EXPECT_FALSE(frame->UndoTBut->isEnabled());
    EXPECT_EQ(win->ModifiedPanel(), " Modified");   // undo leaves the mark alone
    // Every stored state went to the autosave file, one header each.
    const TLines file = TLines::FromText(testutil::ReadFile(win->UndoFileName().toStdString()));
    // SnapshotStarts finds one header per state, so there are twelve here: every stored state, not
    // only those that undo can still reach.
    EXPECT_EQ(SnapshotStarts(file).size(), 12u);
}

TEST_F(SchWinTest, DeleteAndZOrderStoreAStateAndMark)
{
    win->Model.ShapeList.push_back({1, 0, 0, 5, 5, 0, 1});
    win->Model.ShapeList.push_back({2, 0, 0, 5, 5, 0, 1});
    TCompRec c;
    c.Selected = 1;
    c.Texts.push_back({"R1", 0, 0, 16, 0});
    win->Model.CompList.push_back(c);
    win->HitShape = &win->Model.ShapeList.back();
    // Z-order on the clicked kind-2 shape moves it to the front of the list, deselects it, clears
    // HitShape, stores a state (index 1 to 2) and marks the window.
    win->mnZOrderClick();
    EXPECT_EQ(win->Model.ShapeList.front().Kind, 2);
    EXPECT_EQ(win->Model.ShapeList.front().Selected, 0);
    EXPECT_EQ(win->HitShape, nullptr);
    EXPECT_EQ(win->UndoList.UndoIndex, 2);
    EXPECT_EQ(win->ModifiedPanel(), " Modified");

    win->HitComp = &win->Model.CompList.front();
    // After z-order only the kind-1 shape and the component are still selected. Delete removes
    // both and leaves the kind-2 shape, clears the component pointer and stores another state.
    win->mnDeleteClick();
    EXPECT_EQ(win->Model.ShapeList.size(), 1u);
    EXPECT_TRUE(win->Model.CompList.empty());
    EXPECT_EQ(win->HitComp, nullptr);
    EXPECT_EQ(win->UndoList.UndoIndex, 3);
}

// Three snapshots, the last holding a free text that reads "SCHEMATIC".
TEST_F(SchWinTest, AutosaveFileOpenedThreeWays)
{
    const std::string text = testutil::CrLf({
        "SCHEMATIC", "<SHAPE>", "1", "0", "0", "10", "10", "0",                                      // line 0
        "SCHEMATIC", "<SHAPE>", "1", "0", "0", "10", "10", "0", "<SHAPE>", "2", "5", "5", "20", "20", "0",  // line 8
        "SCHEMATIC", "<SHAPE>", "1", "0", "0", "10", "10", "0", "<SHAPE>", "2", "5", "5", "20", "20", "0",  // line 23
        "<TEXT>", "SCHEMATIC", "16", "100", "200"});
    const QString file = Path("Sch20260101000000.sch");
    ASSERT_TRUE(testutil::WriteFile(file.toStdString(), text));

    win->OpenSchem(file);
    EXPECT_EQ(win->FileName, file);
    EXPECT_EQ(win->windowTitle(), "Schematic: " + file);
    EXPECT_EQ(win->Model.ShapeList.size(), 2u);
    ASSERT_EQ(win->Model.TextList.size(), 1u);
    EXPECT_EQ(win->Model.TextList.front().Text, "SCHEMATIC");
    // Opening a drawing leaves the newest undo slot empty and the window unmarked.
    EXPECT_EQ(win->UndoList.Newest().Count(), 0u);
    EXPECT_EQ(win->ModifiedPanel(), "");

    TSchWin* backup = NewWindow();
    backup->OpenBackUp(file, 8);
    EXPECT_EQ(backup->Model.ShapeList.size(), 2u);
    EXPECT_TRUE(backup->Model.TextList.empty());
    EXPECT_EQ(backup->FileName, "");
    EXPECT_EQ(backup->ModifiedPanel(), " Modified");
    EXPECT_EQ(backup->windowTitle(), "Schematic: <Restored from BackUp File>");
    backup->mnEditClick();
    EXPECT_TRUE(backup->mnUndo->isEnabled());
    backup->mnUndoClick();   // the slot held the whole file: back to its first snapshot
    ASSERT_EQ(backup->Model.ShapeList.size(), 1u);
    EXPECT_EQ(backup->Model.ShapeList.front().Kind, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SchWinTest, OpenFailuresCloseOrKeepTheWindow)
{
    const QString bad = Path("bad.sch");
    ASSERT_TRUE(testutil::WriteFile(bad.toStdString(), testutil::CrLf({"hello"})));
    win->OpenSchem(bad);
    ASSERT_EQ(messages.size(), 1u);
    // The message joins the file name and the reason with \r, with an empty line between them.
    EXPECT_EQ(messages[0], "Error in Saved File!\r" + bad + "\r\rThis is NOT a Schematic File!");
    EXPECT_TRUE(win->Closed());
    EXPECT_FALSE(win.isNull());   // destroyed only once the callers have returned
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(win.isNull());

    TSchWin* w = NewWindow();
    // A backup that cannot be opened is reported with its path, and the window stays open.
    w->OpenBackUp(Path("missing.sch"), 0);
    EXPECT_EQ(messages.back(), "Error! Backup file is Invalid!\r" + Path("missing.sch"));
    EXPECT_FALSE(w->Closed());
}

// Answers map to outcomes: Yes saves and closes, No closes without writing, and Cancel keeps the
// window with its one line. close() returns whether the window went.
TEST_F(SchWinTest, CloseQuestion)
{
    const QString file = Path("c.sch");
    struct Case {
        int answer;
        bool closes;
        bool written;
    };
    for (const Case c : {Case{mrYes, true, true}, Case{mrNo, true, false}, Case{mrCancel, false, false}}) {
        // The file is removed each round, so its existence shows only this round's save.
        QFile::remove(file);
        TSchWin* w = NewWindow();
        AddLine(w, 0);
        w->FileName = file;
        answer = c.answer;
        messages.clear();
        EXPECT_EQ(w->close(), c.closes) << c.answer;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Schematic:\rCircuit has changed.\rDo you wish to save changes?");
        EXPECT_EQ(QFileInfo::exists(file), c.written);
        if (!c.closes) {
            EXPECT_EQ(w->Model.ShapeList.size(), 1u);
        }
    }

    // Without the mark nothing is asked.
    messages.clear();
    TSchWin* clean = NewWindow();
    EXPECT_TRUE(clean->close());
    EXPECT_TRUE(messages.empty());

    // Yes in an unnamed window, then the save dialog cancelled: the window and its work stay.
    TSchWin* unnamed = NewWindow();
    AddLine(unnamed, 0);
    answer = mrYes;
    // Yes in a window without a file name opens the save dialog; this rejects it, and the close is
    // then refused.
    CancelDialog();
    EXPECT_FALSE(unnamed->close());
    EXPECT_FALSE(unnamed->Closed());
    EXPECT_EQ(unnamed->Model.ShapeList.size(), 1u);
    EXPECT_EQ(unnamed->ModifiedPanel(), " Modified");
    // The same answer stops the frame's shutdown.
    CancelDialog();
    // The cancelled dialog also makes the frame's close query return false, so the shutdown stops.
    EXPECT_FALSE(frame->FormCloseQuery());
    EXPECT_EQ(unnamed->Model.ShapeList.size(), 1u);

    // Everything deleted: Yes finds nothing to save, says so, and the window closes.
    TSchWin* emptied = NewWindow();
    // Adding and then deleting the only line leaves the window marked but empty. The answer is
    // still mrYes from above, so closing gives two messages: the question, then the note that
    // there is nothing to save.
    AddLine(emptied, 0);
    emptied->Model.ShapeList.front().Selected = 1;
    emptied->mnDeleteClick();
    messages.clear();
    EXPECT_TRUE(emptied->close());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "There are NO components in Circuit, nothing to Save!");
}

TEST_F(SchWinTest, SaveWritesTheStoredStateAndReopens)
{
    AddLine(win, 0);
    // The text holds bytes 0xE9 and 0x81, so the reopened model shows whether they survive byte
    // for byte.
    win->Model.TextList.push_back({"caf\xE9 \x81", 10, 20, 16, 0});
    const QString file = Path("s.sch");
    // The dialog gets the name without .sch, and the saved file name has the suffix added.
    SaveDialogPicks(file.left(file.size() - 4));   // the default suffix is added
    ASSERT_TRUE(win->SaveSchemAs());
    EXPECT_EQ(win->FileName, file);
    EXPECT_EQ(win->ModifiedPanel(), "");
    EXPECT_EQ(win->windowTitle(), "Schematic: " + file);
    EXPECT_EQ(frame->TabChild->tabText(frame->FindChildTab(win)), " s.sch ");
    // The saved file equals the newest undo slot's text: the save writes exactly the state it
    // stores.
    EXPECT_EQ(testutil::ReadFile(file.toStdString()), win->UndoList.Newest().Text());
    // Saving twice uses two slots and two autosave appends.
    const int index = win->UndoList.UndoIndex;
    ASSERT_TRUE(win->SaveSchem());
    EXPECT_EQ(win->UndoList.UndoIndex, index + 1);
    const TLines autosaved = TLines::FromText(testutil::ReadFile(win->UndoFileName().toStdString()));
    EXPECT_EQ(SnapshotStarts(autosaved).size(), 2u);

    TSchWin* again = NewWindow();
    again->OpenSchem(file);
    // Reopening the saved file gives a model equal to the window's, texts included.
    EXPECT_EQ(again->Model, win->Model);
}

TEST_F(SchWinTest, FailedSaveKeepsTheWorkAndTheName)
{
    const QString ro = ReadOnlyFolder(tmp);
    AddLine(win, 0);
    win->FileName = ro + "/x.sch";
    // A refused save returns false, reports the path after the fixed prefix, keeps the mark, and
    // leaves the title as for an unnamed window.
    EXPECT_FALSE(win->SaveSchem());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Error! The file could not be saved:\r" + ro + "/x.sch"));
    EXPECT_EQ(win->ModifiedPanel(), " Modified");
    EXPECT_EQ(win->windowTitle(), "Schematic:");

    // Save As into the same folder rolls the name back.
    const QString good = Path("good.sch");
    ASSERT_TRUE(testutil::WriteFile(good.toStdString(), "old\r\n"));
    win->FileName = good;
    // Save As into the read-only folder fails: the window's name goes back to good.sch, and that
    // file keeps its old content.
    SaveDialogPicks(ro + "/y.sch");
    EXPECT_FALSE(win->SaveSchemAs());
    EXPECT_EQ(win->FileName, good);
    EXPECT_EQ(testutil::ReadFile(good.toStdString()), "old\r\n");
    EXPECT_EQ(win->ModifiedPanel(), " Modified");

    // A full disk: the old file whole, the reason shown, the mark kept.
    messages.clear();
    {
        // The full-disk condition holds only while full is in scope. The save fails with the
        // reason "File too large", and the old file is left as it was.
        const testutil::TFullDisk full;
        EXPECT_FALSE(win->SaveSchem());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error! The file could not be saved:\r" + good + "\rFile too large");
    EXPECT_EQ(testutil::ReadFile(good.toStdString()), "old\r\n");
    EXPECT_EQ(win->ModifiedPanel(), " Modified");

    // Nothing to save.
    messages.clear();
    TSchWin* empty = NewWindow();
    // An empty window refuses to save and says there is nothing to save.
    EXPECT_FALSE(empty->SaveSchem());
    EXPECT_EQ(messages.at(0), "There are NO components in Circuit, nothing to Save!");
}

TEST_F(SchWinTest, AutosaveFailureNeverStopsTheEdit)
{
    // Autosave goes to a folder that refuses files, yet both edits are still stored (index 2),
    // panel 2 shows a non-empty note, and an ordinary save still succeeds.
    frame->AutoSaveFolder = ReadOnlyFolder(tmp);
    TSchWin* w = NewWindow();
    AddLine(w, 0);
    AddLine(w, 10);
    EXPECT_EQ(w->Model.ShapeList.size(), 2u);
    EXPECT_EQ(w->UndoList.UndoIndex, 2);
    EXPECT_FALSE(w->Panels[2]->text().isEmpty());
    w->FileName = Path("a.sch");
    EXPECT_TRUE(w->SaveSchem());
    EXPECT_TRUE(QFileInfo::exists(w->FileName));

    // With autosave off no file is touched.
    frame->AutoSaveFolder = tmp.path() + "/auto/";
    // With autosave unchecked, the window's autosave file is never created, even after edits that
    // store a state.
    frame->mnAutoSave->setChecked(false);
    TSchWin* off = NewWindow();
    AddLine(off, 0);
    AddLine(off, 10);
    EXPECT_FALSE(QFileInfo::exists(off->UndoFileName()));
}

TEST_F(SchWinTest, CopyAndPasteText)
{
    // Copy with nothing selected leaves the clipboard alone.
    QGuiApplication::clipboard()->setText("keep");
    win->Model.ShapeList.push_back({1, 0, 0, 5, 5, 0, 0});
    win->mnCopyTextClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep");

    // A selected line, circle and text, with a Windows-1252 byte and an undefined one.
    win->Model.ShapeList.front().Selected = 1;
    // Kind 4 from (20, 20) with second pair (8, 8), style 1, selected.
    win->Model.ShapeList.push_back({4, 20, 20, 8, 8, 1, 1});
    win->Model.TextList.push_back({"\x80\x81", 100, 100, 16, 1});
    win->mnCopyTextClick();
    // Byte 0x80 reaches the clipboard as U+20AC, the euro sign in Windows-1252.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QChar(0x20AC)));

    // Pasting shifts shapes by scale units and texts by ten times that. At scale 4, the circle
    // starts at (24, 24) with its second pair still (8, 8), the line runs from (4, 4) to (9, 9),
    // and the text sits at (140, 140).
    for (int scale : {2, 4, 8}) {
        TSchWin* w = NewWindow();
        w->mnScaleClick(scale);
        w->Model.ShapeList.push_back({1, 500, 500, 600, 600, 0, 1});   // existing, selected
        // The state is stored before the paste, so the single undo below returns to just the
        // existing shape.
        w->StoreUndo();
        w->mnPasteTextClick();
        ASSERT_EQ(w->Model.ShapeList.size(), 3u) << scale;
        auto s = w->Model.ShapeList.begin();
        // The pasted records come first in the list, circle then line, ahead of the existing
        // shape.
        EXPECT_EQ(*s, (TShapeRec{4, 20 + scale, 20 + scale, 8, 8, 1, 1})) << scale;
        ++s;
        EXPECT_EQ(*s, (TShapeRec{1, scale, scale, 5 + scale, 5 + scale, 0, 1})) << scale;
        ++s;
        EXPECT_EQ(s->Selected, 0);   // the paste is the only selection
        ASSERT_EQ(w->Model.TextList.size(), 1u);
        EXPECT_EQ(w->Model.TextList.front(), (TTextRec{"\x80\x81", 100 + 10 * scale, 100 + 10 * scale, 16, 1}));
        EXPECT_EQ(w->ModifiedPanel(), " Modified");
        // Undo takes back the paste only.
        w->mnUndoClick();
        ASSERT_EQ(w->Model.ShapeList.size(), 1u);
        EXPECT_EQ(w->Model.ShapeList.front().X1, 500);
        EXPECT_TRUE(w->Model.TextList.empty());
    }

    messages.clear();
    QGuiApplication::clipboard()->setText("hello");
    // Plain text is refused with one note, and a header with no shape records with another.
    win->mnPasteTextClick();
    EXPECT_EQ(messages.at(0), "NOTE: Clipboard did NOT have a Schematic!");
    QGuiApplication::clipboard()->setText("SCHEMATIC\r\nx\r\n");
    win->mnPasteTextClick();
    EXPECT_EQ(messages.at(1), "NOTE: Clipboard did NOT contain any shapes!");
}

TEST_F(SchWinTest, LoadComp)
{
    const QString good = Path("R.cmp");
    ASSERT_TRUE(testutil::WriteFile(good.toStdString(),
                                    testutil::CrLf({"COMPONENT", "<SHAPE>", "2", "-4", "-4", "4", "4", "0"})));
    // A component file with one shape record becomes the component to place.
    win->LoadComp(good);
    ASSERT_TRUE(win->PlaceComp);
    EXPECT_EQ(win->PlaceComp->Shapes.size(), 1u);

    const QString bad = Path("B.cmp");
    // This text record ends after three values, where the texts elsewhere here have four. The load
    // fails and no component is kept to place; a missing file gives its own message.
    ASSERT_TRUE(testutil::WriteFile(bad.toStdString(), testutil::CrLf({"COMPONENT", "<TEXT>", "Q", "16", "1"})));
    win->LoadComp(bad);
    EXPECT_FALSE(win->PlaceComp);
    EXPECT_EQ(messages.at(0), "File: " + bad + "\rHas Errors!");
    win->LoadComp(Path("none.cmp"));
    EXPECT_EQ(messages.at(1), "Component: " + Path("none.cmp") + "\rNOT FOUND!");
}

namespace {
// A window whose double-click actions are observed: the line-width command deletes the
// drawing from inside its "dialog", the rotation closes the window.
class ProbeWin : public TSchWin {
public:
    int penCalls = 0, rotateCalls = 0;
    bool closeOnRotate = false;
    // Erases every record from inside the command, so HitComp and HitText point at freed records
    // afterwards.
    void mnAlterPenSzeClick() override
    {
        ++penCalls;
        Model.EraseMem();
    }
    void DoRotate(int) override
    {
        ++rotateCalls;
        // Closes the window from within the double-click's rotate action.
        if (closeOnRotate)
            CloseWindow();
    }
};
} // namespace

TEST_F(SchWinTest, DoubleClickRechecksAfterEachNestedLoop)
{
    auto* w = new ProbeWin();
    frame->ShowChild(w, false);
    QPointer<ProbeWin> guard(w);
    w->Model.ShapeList.push_back({1, 0, 0, 5, 5, 0, 1});
    w->Model.CompList.push_back(TCompRec{});
    w->Model.TextList.push_back({"t", 0, 0, 16, 1});
    w->HitShape = &w->Model.ShapeList.front();
    w->HitComp = &w->Model.CompList.front();
    w->HitText = &w->Model.TextList.front();
    int texts = 0;
    w->OnAlterText = [&](PTextRec) { ++texts; };
    // The double-click runs the pen command first. After it, neither rotation nor the text action
    // runs, HitComp is cleared and MouseState is 100.
    w->FormDblClick();
    // The pen command freed every record: the stale component and text pointers are not used.
    EXPECT_EQ(w->penCalls, 1);
    EXPECT_EQ(w->rotateCalls, 0);
    EXPECT_EQ(texts, 0);
    EXPECT_EQ(w->HitComp, nullptr);
    EXPECT_EQ(w->MouseState, 100);

    w->Model.CompList.push_back(TCompRec{});
    w->Model.TextList.push_back({"t", 0, 0, 16, 1});
    w->HitComp = &w->Model.CompList.front();
    w->HitText = &w->Model.TextList.front();
    w->closeOnRotate = true;
    // The second double-click reaches rotation, which closes the window. The text action is
    // skipped, and the window lasts until the deferred deletes are flushed.
    w->FormDblClick();
    EXPECT_EQ(w->rotateCalls, 1);
    EXPECT_EQ(texts, 0);   // the window closed itself: nothing more runs
    EXPECT_FALSE(guard.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(SchWinTest, ViewMenu)
{
    // Two calls with 1 reach scale 8, with HalfScale 4 and Large checked.
    win->AltScale(1);
    win->AltScale(1);
    EXPECT_EQ(win->Scale, 8);
    EXPECT_EQ(win->HalfScale, 4);
    EXPECT_TRUE(win->mnLarge->isChecked());
    win->AltScale(0);
    EXPECT_TRUE(win->mnNormal->isChecked());
    win->mnScaleClick(2);
    win->AltScale(0);
    EXPECT_EQ(win->Scale, 2);
    EXPECT_TRUE(win->mnSmall->isChecked());

    // No autosave file yet: the command says so.
    win->mnViewClick();
    // With no autosave file the item is disabled, yet running it still reports the lack, both in a
    // message and in panel 2.
    EXPECT_FALSE(win->mnViewUndoInfo->isEnabled());
    win->mnViewUndoInfoClick();
    EXPECT_EQ(messages.at(0), "No Backup Information for current Schematic!");
    EXPECT_EQ(win->Panels[2]->text(), " < No Backup Information >");
    // The second line stores a state and so writes the autosave file, which enables the item.
    AddLine(win, 0);
    AddLine(win, 10);
    win->mnViewClick();
    EXPECT_TRUE(win->mnViewUndoInfo->isEnabled());
    EXPECT_TRUE(win->mnCheckNodes->isEnabled());
}

// The frame's open command with real windows: a file that fails to load leaves no window
// and no tab behind.
TEST_F(SchWinTest, FrameOpensFilesInSchematicWindows)
{
    // The factory makes the frame open files in real schematic windows.
    frame->SchWinFactory = [] { return new TSchWin(); };
    frame->show();
    const QString good = Path("g.sch");
    ASSERT_TRUE(testutil::WriteFile(good.toStdString(),
                                    testutil::CrLf({"SCHEMATIC", "<SHAPE>", "1", "0", "0", "10", "10", "0"})));
    frame->OpenFile(good);
    // The newest subwindow holds the opened file.
    auto* opened = qobject_cast<TSchWin*>(frame->MdiClient->subWindowList().constLast());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->FileName, good);
    EXPECT_EQ(opened->Model.ShapeList.size(), 1u);
    EXPECT_EQ(frame->TabChild->tabText(frame->FindChildTab(opened)), " g.sch ");

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the untouched window gave way
    EXPECT_TRUE(win.isNull());
    // The bad file leaves the tab count unchanged once deferred deletes are flushed, and no window
    // keeps its name.
    const int tabs = frame->TabChild->count();
    const QString bad = Path("b.sch");
    ASSERT_TRUE(testutil::WriteFile(bad.toStdString(), "nothing\r\n"));
    frame->OpenFile(bad);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->TabChild->count(), tabs);
    for (QMdiSubWindow* s : frame->MdiClient->subWindowList())
        EXPECT_NE(static_cast<TChildWin*>(s)->FileName, bad);
    EXPECT_EQ(messages.back(), "Error in Saved File!\r" + bad + "\r\rThis is NOT a Schematic File!");
}

// Shortcuts act on the drawing as it is now, as if the menu had just been opened.
TEST_F(SchWinTest, ShortcutsRunTheMenuRulesFirst)
{
    frame->show();
    frame->activateWindow();
    frame->MdiClient->setActiveSubWindow(win);
    win->KeyInEdit->setFocus();
    QApplication::processEvents();
    // Some platforms give no keyboard focus here; then the test is skipped rather than failed.
    if (QApplication::focusWidget() != win->KeyInEdit)
        GTEST_SKIP() << "no keyboard focus on this platform";
    AddLine(win, 0);
    // Two adds store one state, so the first Ctrl+Z undoes once. The second finds nothing, and the
    // undo index stays at 1.
    AddLine(win, 10);
    QTest::keyClick(win->KeyInEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(win->Model.ShapeList.size(), 1u);
    QTest::keyClick(win->KeyInEdit, Qt::Key_Z, Qt::ControlModifier);   // nothing left to undo
    EXPECT_EQ(win->Model.ShapeList.size(), 1u);
    EXPECT_EQ(win->UndoList.UndoIndex, 1);
}

TEST_F(SchWinTest, CloseTakesTheWindowOutOfTheAreaOnce)
{
    // Static because qInstallMessageHandler takes a plain function pointer, so the lambda may
    // capture nothing.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings << m;
    });
    frame->show();
    // The new window is found as the child that is not win.
    frame->mnNewClick();
    QPointer<TChildWin> fresh;
    for (TChildWin* c : frame->Children())
        if (c != win.data())
            fresh = c;
    ASSERT_TRUE(fresh);
    fresh->close();
    // Events are processed a few times and deferred deletes flushed, so the close runs to its end
    // before the handler is restored.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old handler is restored before the checks, so later output goes where it went before.
    qInstallMessageHandler(old);
    EXPECT_TRUE(fresh.isNull());
    // A removeSubWindow warning would mean the area was asked to remove the window more than once.
    EXPECT_TRUE(warnings.filter("removeSubWindow").isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(SchWinTest, OpenAndSaveDialogs)
{
    // No schematic folder on disk: Open and Save As start in the same place.
    frame->SchemFolder = tmp.path() + "/gone/";
    // SchemFolder names a folder that does not exist; the open and save dialogs must still both
    // start in the same existing folder.
    QString openDir, saveDir, nameAtSecondOpen = "unset";
    bool popupAtSecondOpen = true;
    QStringList shown;
    QStringList allFilesMatch;
    WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        openDir = d->directory().absolutePath();
        // The file type combo's items are the filters offered.
        auto* combo = d->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        combo->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, the signal a user's choice sends, so it
        // is emitted by hand.
        emit combo->activated(1);
        if (auto* model = d->findChild<QFileSystemModel*>())
            allFilesMatch = model->nameFilters();
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) {
            // A typed name with the completer list open checks that none of it carries over to the
            // next Open.
            edit->setText(tmp.path() + "/test1.sch");
            if (edit->completer())
                edit->completer()->complete();   // its list open when the dialog goes
        }
        d->reject();
    });
    frame->mnOpenClick();
    EXPECT_EQ(shown, (QStringList{"Schematic File (*.sch)", "All files (*.*)"}));
    // "All files" matches names without a dot too.
    EXPECT_EQ(allFilesMatch, QStringList{"*"});
    WhenModal([&](QWidget* w) {
        if (auto* edit = w->findChild<QLineEdit*>("fileNameEdit")) {
            nameAtSecondOpen = edit->text();
            popupAtSecondOpen = edit->completer() && edit->completer()->popup()->isVisible();
        }
        static_cast<QDialog*>(w)->reject();
    });
    frame->mnOpenClick();
    EXPECT_TRUE(nameAtSecondOpen.isEmpty()) << nameAtSecondOpen.toStdString();
    EXPECT_FALSE(popupAtSecondOpen);

    AddLine(win, 0);
    WhenModal([&](QWidget* w) {
        saveDir = static_cast<QFileDialog*>(w)->directory().absolutePath();
        static_cast<QDialog*>(w)->reject();
    });
    // Save As is cancelled and returns false; the dialog is checked to have started where Open
    // did.
    EXPECT_FALSE(win->SaveSchemAs());
    EXPECT_EQ(saveDir, openDir);
    EXPECT_FALSE(openDir.endsWith("gone"));
}

TEST_F(SchWinTest, SaveAndTheCloseQuestionLeaveNoHandleBoxes)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The ASSERT_TRUE inside the save lambda returns only from the lambda, so the checks after
    // c.run() still run.
    const Case cases[] = {
        {"save", [this] {
             win->FileName = Path("boxes.sch");
             ASSERT_TRUE(win->SaveSchem());
         }},
        {"close question cancelled", [this] {
             // Cancel keeps the window; answer is set back to mrOk for the later rounds.
             answer = mrCancel;
             EXPECT_FALSE(win->close());
             answer = mrOk;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from one selected, clicked line, whose handle boxes show after the
        // redraw.
        win->Model.EraseMem();
        AddLine(win, 0);
        win->Model.ShapeList.front().Selected = 1;
        win->HitShape = &win->Model.ShapeList.front();
        win->FullRedraw();
        ASSERT_FALSE(win->ReszeBox1->isHidden());
        ASSERT_FALSE(win->MoveBox->isHidden());
        c.run();
        // After the save or the cancelled question, the window still exists, the clicked shape is
        // forgotten and all three handle boxes are hidden.
        ASSERT_TRUE(win);
        EXPECT_EQ(win->HitShape, nullptr);
        EXPECT_TRUE(win->ReszeBox1->isHidden());
        EXPECT_TRUE(win->ReszeBox2->isHidden());
        EXPECT_TRUE(win->MoveBox->isHidden());
    }
}
