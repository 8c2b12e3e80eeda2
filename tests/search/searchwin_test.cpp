// The search window driven through its handlers: searching, the grid, the strip, scrolling,
// selection and the file commands, on small trees in private XDG folders.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "app/AssociateDlg_.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/path_text.h"
#include "platform/folder_widgets.h"
#include "search/DirSelect_.h"
#include "search/SearchWin_.h"
#include "search/core/grid.h"
#include "tests/support/modal.h"
#include "tests/support/special_files.h"
#include "tests/support/xdg_fixture.h"

namespace {

// A schematic with one navy-filled box: mid-grey (128) in its thumbnail around (55, 35).
const std::string kSchematic = "SCHEMATIC\r\n<SHAPE>\r\n2\r\n10\r\n10\r\n100\r\n60\r\n1\r\n";

// Masks off the alpha byte so that only red, green and blue are compared. A value such as 0x808080
// then matches whatever alpha the image stores.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
// Each grid cell is 250 by 150 pixels, and a thumbnail sits 3 right and 5 down inside its cell.
// The point (55, 35) of the thumbnail falls on kSchematic's box. For example, cell (6, 5) is
// tested at x = 1500+3+55 = 1558 and y = 750+5+35 = 790.
bool ThumbDrawn(const QImage& img, int col, int row) { return At(img, col * 250 + 3 + 55, row * 150 + 5 + 35) == 0x808080; }

// Each test gets a fresh folder named tree under Root. Every message box is recorded and answered
// with Answer, and the window is shown with its Timer stopped.
class SearchWin : public testutil::XdgFixture {
protected:
    void SetUp() override
    {
        XdgFixture::SetUp();
        // The trailing slash lets Files and Search append names directly. Tests that need the
        // folder itself cut it off with substr.
        Tree = Root + "/tree/";
        QDir().mkpath(QString::fromStdString(Tree));
        // Every message lands in Messages, so tests count what the user would have been asked or
        // told, and the returned Answer decides how each question goes.
        SetMsgResponder([this](const TMsgRecord& r) {
            Messages.push_back(r);
            return Answer;
        });
        Win = std::make_unique<TSearchWin>();
        Win->show();
        // The Timer is what starts the search of a start folder, as
        // StartFolderArgumentIsSearchedOnceTheTimerFires shows. Stopping it keeps SetUp from
        // searching on its own.
        Win->Timer->stop();
    }
    void TearDown() override
    {
        // The window goes first, while the responder and the XDG folders still exist.
        Win.reset();
        SetMsgResponder(nullptr);
        XdgFixture::TearDown();
    }
    // 7 columns by 6 rows.
    void BigWindow()
    {
        // These sizes follow the formulas checked in StartsSizedToTheScreenWithTheDocumentsFolder:
        // 7*250+30 = 1780 wide and 6*150+98 = 998 high.
        Win->resize(1780, 998);
        QApplication::processEvents();
        ASSERT_EQ(Win->Cols, 7);
        ASSERT_EQ(Win->Rows, 6);
    }
    // Writes f0.sch up to f(n-1).sch under Tree+sub, and sub must end in a slash. A second call
    // overwrites the same names, so calling with 42 and then 43 leaves 43 files, not 85.
    void Files(int n, const std::string& sub = "")
    {
        for (int i = 0; i < n; ++i)
            Put(Tree + sub + "f" + std::to_string(i) + ".sch", kSchematic);
    }
    // The tests read Found right after this call, so the click runs the whole walk before it
    // returns.
    void Search()
    {
        Win->EditFolderStart->setText(QString::fromStdString(Tree));
        Win->BtnGoClick();
    }
    // Clicks 20 pixels into a cell. For example, column 1, row 0 gives the point (270, 20).
    void Select(int col, int row) { Win->PaintBoxMouseDown(col * 250 + 20, row * 150 + 20); }
    std::string Strip() const
    {
        // An empty string means the strip is hidden, not that it shows nothing.
        return Win->PanelMessages->isVisible() ? Win->MessagesText->text().toStdString() : std::string();
    }

    std::string Tree;
    std::unique_ptr<TSearchWin> Win;
    std::vector<TMsgRecord> Messages;
    // The default says yes to every question. Tests set mrNo before an action whose answer should
    // be no.
    int Answer = mrYes;
};

TEST_F(SearchWin, StartsSizedToTheScreenWithTheDocumentsFolder)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TSearchWin w;
    // The grid is derived from the screen, and the window size from the grid: 30 pixels of width
    // and 98 of height beyond the cells.
    EXPECT_EQ(w.Cols, search::GridCols(screen.width()));
    EXPECT_EQ(w.Rows, search::GridRows(screen.height()));
    EXPECT_EQ(w.width(), w.Cols * 250 + 30);
    EXPECT_EQ(w.height(), w.Rows * 150 + 98);
    EXPECT_EQ(w.windowTitle(), "Search for Schematics");
    EXPECT_EQ(w.EditFolderStart->text(), GetDocsFolder());
    EXPECT_TRUE(w.Timer->isActive());
    // "No Schematics" in black near (20, 20).
    bool text = false;
    // Looks for any pure black pixel in an 80 by 14 area where the empty page's text begins.
    for (int y = 20; y < 34; ++y)
        for (int x = 20; x < 100; ++x)
            text = text || At(w.BackBmp, x, y) == 0;
    EXPECT_TRUE(text);

    // Too small a window still has one cell each way.
    Win->resize(10, 10);
    QApplication::processEvents();
    EXPECT_GE(Win->Cols, 1);
    EXPECT_GE(Win->Rows, 1);
    // One 250-pixel column plus the 30 pixels of frame gives at least 280.
    EXPECT_GE(Win->width(), 280);
    // The back bitmap follows the paint box after a resize, so later drawing never runs off its
    // edges.
    EXPECT_EQ(Win->BackBmp.size(), Win->PaintBox->size());
}

TEST_F(SearchWin, SpecialFilesNeverStopTheFolderDialogOrTheSearch)
{
    // A FIFO named x.sch and, where the kernel allows, links to /proc/kmsg beside a drawing.
    Files(1);
    // Besides f0.sch, the folder then holds entries that read badly or never end; the walk must
    // neither block nor keep them.
    testutil::MakeSpecialFolder(Tree);
    // The folder dialog taken to /proc and to that folder: a timer's slot still runs there.
    int closedByTimer = 0;
    std::vector<std::string> visited;
    // The lambda runs once the folder dialog's modal loop is up. It moves the dialog to /proc and
    // then to the tree without its trailing slash, and records where the dialog ends up each time.
    testutil::WhenModalIs<TDirSelect>([&](TDirSelect* d) {
        for (const std::string& f : {std::string("/proc"), Tree.substr(0, Tree.size() - 1)}) {
            d->DirectoryListBox->SetDirectoryBytes(f);
            visited.push_back(d->DirectoryListBox->DirectoryBytes());
        }
        // Cancelling from a timer proves that timers still fire while the dialog sits in those
        // folders. A blocked loop would leave closedByTimer at 0.
        QTimer::singleShot(10, d, [&, d] {
            ++closedByTimer;
            d->CancelBtn->click();
        });
    });
    Win->SpButDirectClick();
    EXPECT_EQ(closedByTimer, 1);
    EXPECT_EQ(visited, (std::vector<std::string>{"/proc", Tree.substr(0, Tree.size() - 1)}));
    // The search reads every file it found; the special ones are dropped as not drawings.
    Search();
    EXPECT_EQ(Win->Found, (std::vector<std::string>{Tree + "f0.sch"}));
    EXPECT_FALSE(Win->Searching);
}

TEST_F(SearchWin, StartFolderArgumentIsSearchedOnceTheTimerFires)
{
    Files(2);
    // The start folder only goes into the box at construction; Found stays empty until the Timer
    // fires and runs the search.
    TSearchWin w({QString::fromStdString(Tree)});
    EXPECT_TRUE(w.Found.empty());
    // qWaitFor spins the event loop for up to 5 seconds, which gives the window's own Timer a
    // chance to fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Found.size() == 2; }, 5000));
    EXPECT_EQ(w.EditFolderStart->text().toStdString(), Tree);
    EXPECT_FALSE(w.Timer->isActive());
}

TEST_F(SearchWin, FolderDialogChoiceIsSearched)
{
    Files(1, "picked/");
    // A folder that does not exist opens its nearest existing parent.
    Win->EditFolderStart->setText(QString::fromStdString(Tree + "picked/not/there"));
    std::string opened;
    testutil::WhenModal([&](QWidget* w) {
        auto* d = static_cast<TDirSelect*>(w);
        EXPECT_EQ(d->windowTitle(), "Directory Selection");
        opened = d->DirectoryListBox->DirectoryBytes();
        d->OKBtn->click();
    });
    Win->SpButDirectClick();
    EXPECT_EQ(opened, Tree + "picked");
    // The chosen folder comes back with a trailing slash and is searched at once, so f0.sch is
    // found.
    EXPECT_EQ(Win->EditFolderStart->text().toStdString(), Tree + "picked/");
    EXPECT_EQ(Win->Found.size(), 1u);

    // Cancel changes nothing.
    testutil::WhenModal([](QWidget* w) { static_cast<TDirSelect*>(w)->CancelBtn->click(); });
    Win->EditFolderStart->setText("/");
    Win->SpButDirectClick();
    EXPECT_EQ(Win->EditFolderStart->text(), "/");
    EXPECT_EQ(Win->Found.size(), 1u);
}

TEST_F(SearchWin, NamesThatLookLikeMarkupShowAsTheyAre)
{
    // The folder name holds a bold tag and escaped angle brackets. Both the status bar and the
    // dialog's label must show it literally, not as rich text.
    const std::string sub = "<b>bold</b> &lt;i&gt;/";
    Files(1, sub);
    Search();
    Select(0, 0);
    EXPECT_EQ(Win->StatusBar->text().toStdString(), Tree + sub + "f0.sch");
    EXPECT_TRUE(testutil::ShowsAsWritten(*Win->StatusBar));
    QString shown;
    bool asWritten = false;
    testutil::WhenModal([&](QWidget* w) {
        auto* d = static_cast<TDirSelect*>(w);
        shown = d->DirLabel->text();
        asWritten = testutil::ShowsAsWritten(*d->DirLabel);
        d->CancelBtn->click();
    });
    Win->EditFolderStart->setText(QString::fromStdString(Tree + sub));
    Win->SpButDirectClick();
    EXPECT_TRUE(shown.contains("<b>bold</b> &lt;i&gt;")) << shown.toStdString();
    EXPECT_TRUE(asWritten);
}

TEST_F(SearchWin, FortyThreeFilesScrollByOneRow)
{
    // At 7 by 6 the page holds 42 cells.
    BigWindow();
    const struct {
        int files;
        bool enabled;
        int max;
    } cases[] = {{42, false, 0}, {43, true, 1}};
    for (const auto& c : cases) {
        Files(c.files);
        Search();
        EXPECT_EQ(Win->windowTitle().toStdString(), "Search for Schematics [" + std::to_string(c.files) + " Schematics]");
        EXPECT_EQ(Win->ScrollBar->isEnabled(), c.enabled) << c.files;
        EXPECT_EQ(Win->ScrollBar->maximum(), c.max) << c.files;
        // Cell (6, 5) is index 41, which exists in both cases.
        EXPECT_TRUE(ThumbDrawn(Win->BackBmp, 6, 5)) << c.files;
        EXPECT_EQ(Strip(), "");
    }
    // Page 1 shows the 43rd file in its last row.
    Win->ScrollBar->setValue(1);
    EXPECT_TRUE(ThumbDrawn(Win->BackBmp, 0, 5));
    EXPECT_FALSE(ThumbDrawn(Win->BackBmp, 1, 5));
    Select(0, 5);
    EXPECT_EQ(Win->SelIndex, 42);
    EXPECT_EQ(Win->StatusBar->text().toStdString(), Win->Found[42]);
    Select(1, 5);
    // A click on an empty cell leaves SelIndex at -100, which means nothing is selected.
    EXPECT_EQ(Win->SelIndex, -100);
}

TEST_F(SearchWin, DroppedFilesAreReportedInTheStrip)
{
    Files(3);
    // Six lines of text in a .sch file, and a FIFO beside it: the walk counts both, but neither
    // draws as a schematic.
    Put(Tree + "notes.sch", "just\r\nsome\r\ntext\r\nof\r\nsix\r\nlines\r\n");
    ASSERT_EQ(::mkfifo((Tree + "pipe.sch").c_str(), 0644), 0);
    const std::string ending = " Schematic \"*.sch\" files with unknown format removed from search list.";
    Search();
    // The caption counts the walk; drawing dropped the two that are not schematics.
    EXPECT_EQ(Win->windowTitle(), "Search for Schematics [5 Schematics]");
    EXPECT_EQ(Win->Found.size(), 3u);
    EXPECT_EQ(Strip(), "  Error: 2" + ending);

    ::unlink((Tree + "f1.sch").c_str());
    Win->ScrollBarChange();
    EXPECT_EQ(Strip(), "  Error: 1 missing files.");
    EXPECT_EQ(Win->Found.size(), 2u);

    // Kept and framed when asked to, with the first line in grey.
    Win->mnShowErrorFiles->trigger();
    ASSERT_TRUE(Win->mnShowErrorFiles->isChecked());
    Search();
    EXPECT_EQ(Win->Found.size(), 4u);
    EXPECT_EQ(Strip(), "");
    int kept = 0;
    for (int col = 0; col < Win->Cols && col < 4; ++col) {
        const int L = col * 250, T = 2, R = L + 250, B = 152;
        EXPECT_EQ(At(Win->BackBmp, L, T + 20), 0xFFFFFFu);
        EXPECT_EQ(At(Win->BackBmp, L + 1, T + 20), 0xFFFFFFu);
        EXPECT_EQ(At(Win->BackBmp, R - 1, T + 20), 0u);
        EXPECT_EQ(At(Win->BackBmp, L + 20, B - 2), 0u);
        // Cells without the grey sample point are the two files that are not schematics.
        if (!ThumbDrawn(Win->BackBmp, col, 0))
            ++kept;
    }
    // The frame checks allow fewer than 4 columns, but the count and the grey text need all four
    // cells on screen.
    if (Win->Cols >= 4) {
        EXPECT_EQ(kept, 2);
        bool grey = false;
        for (int col = 0; col < 4; ++col)
            for (int y = 6; y < 20; ++y)
                for (int x = col * 250 + 4; x < col * 250 + 60; ++x)
                    grey = grey || At(Win->BackBmp, x, y) == 0x808080;
        EXPECT_TRUE(grey) << "the first line of notes.sch";
    }
}

TEST_F(SearchWin, EndSearchKeepsWhatWasFoundAndNothingIsSelectedMeanwhile)
{
    // Five folders of 20 files make 100. The test expects the zero-delay timer to run while the
    // walk is still under way.
    for (int d = 0; d < 5; ++d)
        Files(20, std::to_string(d) + "/");
    Win->Walk.SliceMs = 0;
    int64_t selDuringWalk = 0;
    bool stopShown = false;
    QTimer::singleShot(0, Win.get(), [&] {
        stopShown = Win->BtnStopIt->isVisible() && !Win->BtnGo->isVisible();
        Select(0, 0);
        // A click during the walk must not select anything, so SelIndex stays at -100.
        selDuringWalk = Win->SelIndex;
        Win->BtnStopIt->click();
    });
    Search();
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(selDuringWalk, -100);
    EXPECT_FALSE(Win->Found.empty());
    // Stopping keeps the partial result and draws it. The Go button comes back and Searching ends.
    EXPECT_LT(Win->Found.size(), 100u);
    EXPECT_TRUE(ThumbDrawn(Win->BackBmp, 0, 0));
    EXPECT_TRUE(Win->BtnGo->isVisible());
    EXPECT_FALSE(Win->Searching);
}

TEST_F(SearchWin, ClosingDuringAWalkWaitsForItToUnwind)
{
    Files(50);
    Win->Walk.SliceMs = 0;
    bool visibleAfterClose = false;
    QTimer::singleShot(0, Win.get(), [&] {
        Win->close();
        // close() during the walk leaves the window visible. It is hidden only once Search has
        // returned, after the walk has unwound.
        visibleAfterClose = Win->isVisible();
    });
    Search();
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(Win->isVisible());
    EXPECT_LT(Win->Found.size(), 50u);
}

TEST_F(SearchWin, SelectionSurvivesExposeButNotARedraw)
{
    Files(4);
    Search();
    Select(1, 0);
    ASSERT_EQ(Win->SelIndex, 1);
    // Column 1 puts the highlight at x = 1*250 = 250 and y = 0.
    EXPECT_EQ(Win->HiLeft, 250);
    EXPECT_EQ(Win->HiTop, 0);
    // The highlight is exclusive-or'ed over the thumbnail, and only shown, never drawn into the page.
    EXPECT_EQ(At(Win->PaintBox->Surface, 250 + 3 + 55, 5 + 35), 0x808080u ^ 0x800000u);
    EXPECT_EQ(At(Win->BackBmp, 250 + 3 + 55, 5 + 35), 0x808080u);
    Win->PaintBox->repaint();
    QApplication::processEvents();
    EXPECT_EQ(Win->SelIndex, 1);

    // Opening the Edit menu is what updates its items, so the test calls it before each check of
    // enabled states.
    Win->mnEditClick();
    EXPECT_TRUE(Win->mnEditFile->isEnabled());
    EXPECT_TRUE(Win->mnViewFile->isEnabled());
    EXPECT_TRUE(Win->mnCopyFilename->isEnabled());
    Win->mnCopyFilenameClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Win->Found[1]);
    Win->mnCopyScrnClick();
    // The screen copy is the back bitmap itself, without the highlight.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), Win->BackBmp);

    // Deleted behind the window's back: the file items go off.
    const std::string gone = Win->Found[1];
    ::unlink(gone.c_str());
    // The items that work on the file check that it still exists, while copying the screen stays
    // enabled.
    Win->mnEditClick();
    EXPECT_FALSE(Win->mnEditFile->isEnabled());
    EXPECT_TRUE(Win->mnCopyScrn->isEnabled());

    // A real redraw drops the selection; the status bar keeps the path for copying.
    Win->ScrollBarChange();
    EXPECT_EQ(Win->SelIndex, -100);
    Win->mnEditClick();
    EXPECT_FALSE(Win->mnCopyFilename->isEnabled());
    // Even with the item disabled, the handler copies the status bar text, which still holds the
    // deleted path.
    Win->mnCopyFilenameClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), gone);
}

TEST_F(SearchWin, FileNamedInAnyBytesIsCopiedExactlyAndViewingWithoutAViewerIsSaid)
{
    // 0xE9 alone is not valid UTF-8, so the name can only survive if it is handled as raw bytes.
    // The clipboard's text/plain data must match the name byte for byte.
    const std::string file = Tree + "caf\xe9.sch";
    Put(file, kSchematic);
    Search();
    ASSERT_EQ(Win->Found, std::vector<std::string>{file});
    Select(0, 0);
    Win->mnCopyFilenameClick();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("text/plain").toStdString(), file);
    // No program for text files in these folders: the user is told, nothing else is tried.
    Win->mnViewFileClick();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "No program for text files was found.");
}

// Edit starts what the drawing program's association dialog wrote, from whatever folder the
// program lives in; when nothing can be started the user hears of it.
TEST_F(SearchWin, EditStartsTheAssociatedProgramFromAnyFolderElseSaysSo)
{
    const std::string file = Tree + "amp.sch";
    Put(file, kSchematic);
    Search();
    Select(0, 0);
    ASSERT_EQ(Win->SelIndex, 0);
    // Folder names with percent signs, including ones shaped like desktop-entry field codes, must
    // reach the associated program untouched. The recorded arguments must be exactly the file.
    for (const char* folder : {"my 100% app", "a%%b", "%f %u"}) {
        SCOPED_TRACE(folder);
        const std::string out = Root + "/args " + std::to_string(Messages.size());
        const std::string program = Root + "/" + folder + "/Ostrin";
        Recorder(program, out);
        {
            // The dialog writes the association for the program in this folder, replacing the
            // previous one, before each double click.
            TAssociateDlg dlg(nullptr, PathText(program));
            dlg.SetSpButClick();
            ASSERT_FALSE(dlg.SetSpBut->isEnabled());
        }
        Win->PaintBoxDblClick();
        EXPECT_EQ(Recorded(out), std::vector<std::string>{file});
        QFile::remove(QString::fromStdString(out));
        EXPECT_TRUE(Messages.empty());
    }

    // No association, and no launcher of the desktop either.
    ::unlink((ConfigHome + "/mimeapps.list").c_str());
    ::unlink((DataHome + "/applications/ostrin.desktop").c_str());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(Root + "/no programs"));
    for (const char* name : {"BROWSER", "DEFAULT_BROWSER"})
        qunsetenv(name);
    Win->PaintBoxDblClick();
    // PATH is restored before any assertion, so a failure here does not leave the rest of the
    // process without it.
    qputenv("PATH", path);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.startsWith("No program for schematic files could be started")) << Messages[0].Text.toStdString();
    EXPECT_TRUE(Messages[0].Text.contains(PathText(file)));
}

TEST_F(SearchWin, DeleteGoesToTheTrashOrNowhere)
{
    Files(3);
    Search();
    Select(0, 0);
    const std::string first = Win->Found[0];
    const std::string name = first.substr(first.rfind('/') + 1);

    // No: nothing happens.
    Answer = mrNo;
    // The answer No leaves the file in place. The only message is the confirmation, which names
    // the full path.
    Win->FormKeyDown(Qt::Key_Delete);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text.toStdString(), "Delete File: " + first);
    EXPECT_EQ(Messages[0].Title, "Confirm");
    EXPECT_TRUE(search::PathExists(first));

    // The trash cannot be made: the file stays and the failure is told.
    Answer = mrYes;
    // A plain file where the trash folder belongs stops the trash from being made. The file stays,
    // and the message after the second confirmation reports the failure.
    Put(DataHome + "/Trash", "not a folder");
    Win->FormKeyDown(Qt::Key_Delete);
    ASSERT_EQ(Messages.size(), 3u);
    EXPECT_EQ(Messages[2].Text.toStdString(), "Could NOT delete file:\r" + first);
    EXPECT_TRUE(search::PathExists(first));
    EXPECT_EQ(Win->Found.size(), 3u);

    // Through the trash; the key reaches the window from the folder box too, once.
    ::unlink((DataHome + "/Trash").c_str());
    Messages.clear();
    Win->EditFolderStart->setFocus();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sent to the folder box, the key is handled by the window exactly once: one confirmation, and
    // no error because the trash now works.
    QApplication::sendEvent(Win->EditFolderStart, &del);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_FALSE(search::PathExists(first));
    // The file lands under Trash/files with its own name. The next redraw drops it and reports it
    // as missing.
    EXPECT_TRUE(search::PathExists(DataHome + "/Trash/files/" + name));
    EXPECT_EQ(Win->Found.size(), 2u);
    EXPECT_EQ(Strip(), "  Error: 1 missing files.");

    // Without a selection the key asks nothing.
    EXPECT_FALSE(Win->FormKeyDown(Qt::Key_Delete));
    EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(SearchWin, DeleteKeyInTheFolderBoxEditsTextOnlyWhenNothingWasAsked)
{
    Files(2);
    Search();
    const QString text = QString::fromStdString(Tree);
    struct {
        bool select;
        int answer;
        std::size_t asked;
        bool textKept;
    } cases[] = {
        {true, mrNo, 1, true},     // answered: the key is spent on the question
        {false, mrNo, 0, false},   // nothing selected: an ordinary Delete in the box
    };
    for (const auto& c : cases) {
        Messages.clear();
        // -100 clears the selection, so each case starts from nothing selected.
        Win->SelIndex = -100;
        if (c.select)
            Select(0, 0);
        Answer = c.answer;
        Win->activateWindow();
        Win->EditFolderStart->setFocus();
        Win->EditFolderStart->setText(text);
        // With the cursor at 0, an ordinary Delete would remove the first character, so a changed
        // text shows the box received the key.
        Win->EditFolderStart->setCursorPosition(0);
        QTest::keyClick(Win->EditFolderStart, Qt::Key_Delete);
        EXPECT_EQ(Messages.size(), c.asked) << c.select;
        EXPECT_EQ(Win->EditFolderStart->text() == text, c.textKept) << c.select;
        EXPECT_EQ(Win->Found.size(), 2u);
    }
}

TEST_F(SearchWin, WheelMovesAPageAndTheBarKeepsItsRange)
{
    BigWindow();
    Files(100);
    Search();
    // 100 files need 15 rows of 7, and 15 minus the 6 rows shown gives a maximum of 9.
    ASSERT_EQ(Win->ScrollBar->maximum(), 9);
    const struct {
        int delta, pos;
    } steps[] = {{-120, 6}, {-120, 9}, {-120, 9}, {120, 3}, {60, 3}, {60, 0}, {120, 0}};
    for (const auto& s : steps) {
        Win->FormMouseWheel(s.delta);
        EXPECT_EQ(Win->ScrollBar->value(), s.pos) << s.delta;
        EXPECT_EQ(Win->ScrollBar->maximum(), 9);
    }
}

TEST_F(SearchWin, DisabledBarGoesBackToTheFirstPage)
{
    BigWindow();
    Files(43);
    Search();
    Win->ScrollBar->setValue(1);
    ::unlink(Win->Found[10].c_str());
    Win->ScrollBarChange();
    // The 42 files that remain fit one page, so the bar turns off and goes back to 0, and cell (6,
    // 5) holds index 41.
    EXPECT_FALSE(Win->ScrollBar->isEnabled());
    EXPECT_EQ(Win->ScrollBar->value(), 0);
    EXPECT_EQ(Win->Found.size(), 42u);
    EXPECT_TRUE(ThumbDrawn(Win->BackBmp, 6, 5));
    EXPECT_EQ(Strip(), "  Error: 1 missing files.");
    // The last file gone: "No Schematics" again.
    for (const std::string& f : Win->Found)
        ::unlink(f.c_str());
    Win->ScrollBarChange();
    EXPECT_TRUE(Win->Found.empty());
    EXPECT_FALSE(ThumbDrawn(Win->BackBmp, 0, 0));
}

} // namespace

TEST_F(SearchWin, AfterEveryWayThroughTheMenusTheKeysAreBackWhereTheyWere)
{
    Win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Win.get()));
    QMenuBar* bar = Win->menuBar();
    QWindow* win = Win->windowHandle();
    // Through the window, as the platform delivers them: to the open menu, else the focus.
    auto key = [win](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(win, k, m); };
    // Clicks the menu's title in the bar, at the centre of its action's rectangle.
    auto click = [bar](QMenu* m) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center()); };
    auto popupShown = [] { return QApplication::activePopupWidget() != nullptr; };
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"mouse: File, Escape", [&] {
             click(Win->mnFile);
             key(Qt::Key_Escape);
         }},
        {"mouse: Edit, Left, Escape", [&] {
             click(Win->mnEdit);
             key(Qt::Key_Left);
             key(Qt::Key_Escape);
         }},
        {"Alt+F, Escape, Alt+E, Escape, Alt+E, I", [&] {
             key(Qt::Key_F, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_I);
         }},
        {"Alt+F, Escape, Alt+E, Escape, Escape", [&] {
             key(Qt::Key_F, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_E, Qt::AltModifier);
             key(Qt::Key_Escape);
             key(Qt::Key_Escape);
         }},
    };
    // Every case runs twice, once from each focus widget. After each case focus must return to
    // where it started, with no menu active.
    for (QWidget* start : {static_cast<QWidget*>(Win->PanelTop), static_cast<QWidget*>(Win->EditFolderStart)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(start == Win->PanelTop ? "PanelTop: " : "folder box: ") + c.name);
            start->setFocus();
            c.run();
            QTest::qWait(50);
            // A window manager gives the keyboard back to the window once a menu is gone; the
            // offscreen platform leaves that to us.
            if (QWidget* active = QApplication::activeWindow(); !active || !active->isVisible())
                QApplication::setActiveWindow(Win.get());
            EXPECT_FALSE(popupShown());
            EXPECT_EQ(bar->activeAction(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), start);
            // Left then Enter is not menu navigation: no menu opens.
            if (start == Win->PanelTop) {
                key(Qt::Key_Left);
                key(Qt::Key_Return);
                EXPECT_FALSE(popupShown());
            }
            // Any popup left open is closed, so one failing case does not carry into the next.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }
}
