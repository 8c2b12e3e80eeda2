// The hint window driven through its buttons, keys and the frame's menu items, offscreen.
#include "app/HelpWin_.h"
#include "app/Main_.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>

#include "tests/support/test_util.h"

namespace {

// Counts the moves a press would start instead of asking the window system.
class TCountingHelpWin : public THelpWin {
public:
    using THelpWin::THelpWin;
    // Counts the calls to StartMove; tests compare it after presses to learn which presses began a
    // drag.
    int Moves = 0;

protected:
    // Reports the move as started without involving the window system, so offscreen runs see the
    // same path as a real drag.
    bool StartMove() override
    {
        ++Moves;
        return true;
    }
};

class HelpWinTest : public ::testing::Test {
protected:
    // The frame is shown before any hint window exists, because Make parents each hint window to
    // it.
    void SetUp() override
    {
        frame = std::make_unique<TMainWin>();
        frame->show();
    }
    void TearDown() override { frame.reset(); }

    // The start-up check is set before construction because the hint window reads it as it is
    // built, deciding whether it appears. processEvents then runs the queued show and placement
    // before the test inspects anything.
    TCountingHelpWin* Make(bool showAtStart)
    {
        frame->mnShowHintStart->setChecked(showAtStart);
        auto* h = new TCountingHelpWin(frame.get());
        QCoreApplication::processEvents();
        return h;
    }

    std::unique_ptr<TMainWin> frame;
};

// Positions are compared in screen coordinates, so expected places are offset by this rectangle's
// top-left.
QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

} // namespace

// Screens 700 pixels wide or wider leave a margin of 20 on the right and 25 at the bottom;
// narrower ones put the window flush in the corner. For example, 1600x1000 gives (1285, 836),
// while 699x500 gives (404, 361).
TEST(HelpWinPlace, NarrowScreensPutItIntoTheCorner)
{
    const QSize win(THelpWin::kWidth, THelpWin::kHeight);
    struct Case {
        QSize screen;
        QPoint at;
    };
    const Case cases[] = {
        {{1600, 1000}, {1600 - 295 - 20, 1000 - 139 - 25}},
        {{700, 500}, {700 - 295 - 20, 500 - 139 - 25}},
        {{699, 500}, {699 - 295, 500 - 139}},
        {{640, 480}, {640 - 295, 480 - 139}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(THelpWin::FirstPlace(c.screen, win), c.at) << c.screen.width();
}

TEST_F(HelpWinTest, ShownAtStartWhereItWasFirstPlaced)
{
    THelpWin* h = Make(true);
    EXPECT_EQ(frame->HelpWin, h);
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(frame->mnShowHelp->isChecked());
    EXPECT_EQ(h->size(), QSize(295, 139));
    // Showing sends a first resize; it must not move the window into the corner.
    EXPECT_EQ(h->pos(), Screen().topLeft() + THelpWin::FirstPlace(Screen().size(), h->size()));
    EXPECT_TRUE(h->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(h->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(h->palette().color(QPalette::Window), QColor(255, 255, 192));

    // A real change of size keeps it in the corner.
    h->resize(300, 150);
    QCoreApplication::processEvents();
    // QRect::bottomRight is one pixel inside, so adding (1, 1) gives the outer corner; subtracting
    // the new 300x150 size leaves the window flush, with no margins.
    EXPECT_EQ(h->pos(), Screen().bottomRight() + QPoint(1, 1) - QPoint(300, 150));
}

TEST_F(HelpWinTest, HiddenAtStartWhenNotAsked)
{
    THelpWin* h = Make(false);
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(frame->mnShowHelp->isChecked());
    frame->mnShowHelp->trigger();
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(frame->mnShowHelp->isChecked());
}

TEST_F(HelpWinTest, PagesForwardAndBack)
{
    THelpWin* h = Make(true);
    EXPECT_EQ(h->Page, 0);
    EXPECT_FALSE(h->PrevBut->isEnabled());
    EXPECT_TRUE(h->NextBtn->isEnabled());
    EXPECT_TRUE(h->HelpLabel->text().startsWith("\nUse the NEXT and PREVIOUS buttons"));
    ASSERT_TRUE(h->Image->isVisibleTo(h));
    // Page 0 shows its picture at (80, 4), which the walk back later checks is restored.
    EXPECT_EQ(h->Image->pos(), QPoint(80, 4));

    // Next stays enabled through page 11 and turns off only on page 12, the closing page.
    for (int page = 1; page <= 12; ++page) {
        QTest::mouseClick(h->NextBtn, Qt::LeftButton);
        ASSERT_EQ(h->Page, page);
        EXPECT_TRUE(h->PrevBut->isEnabled());
        EXPECT_EQ(h->NextBtn->isEnabled(), page < 12) << page;
        EXPECT_EQ(h->HelpLabel->text(), THelpWin::PageText(page));
        if (page < 12) {
            // Every picture is there, inside the window and clear of the buttons.
            ASSERT_TRUE(h->Image->isVisibleTo(h)) << page;
            ASSERT_NE(h->Image->pixmap().size(), QSize()) << page;
            const QRect r = h->Image->geometry();
            EXPECT_EQ(r.size(), h->Image->pixmap().size()) << page;
            EXPECT_TRUE(QRect(0, 0, 295, 110).contains(r)) << page;
        }
    }
    EXPECT_EQ(h->HelpLabel->text(), "The help topic is complete.");
    EXPECT_FALSE(h->Image->isVisibleTo(h));
    // On the closing page the picture is hidden but keeps its own 43x43 spot at (246, 4).
    EXPECT_EQ(h->Image->geometry(), QRect(246, 4, 43, 43));

    QTest::mouseClick(h->PrevBut, Qt::LeftButton);
    EXPECT_EQ(h->Page, 11);
    EXPECT_TRUE(h->NextBtn->isEnabled());
    EXPECT_TRUE(h->Image->isVisibleTo(h));
    // Eleven more presses go from page 11 back to page 0; the picture's position there shows each
    // page sets its own place.
    for (int i = 0; i < 11; ++i)
        QTest::mouseClick(h->PrevBut, Qt::LeftButton);
    EXPECT_EQ(h->Page, 0);
    EXPECT_FALSE(h->PrevBut->isEnabled());
    EXPECT_EQ(h->Image->pos(), QPoint(80, 4));
}

TEST(HelpWinText, BreaksAtTheHintsCarriageReturnsAndNamesUnknownPages)
{
    EXPECT_EQ(THelpWin::PageText(1), "Start a new Circuit Schematic by \nselecting the FILE - NEW menu \nitem.\nOr load "
                                     "a saved Circuit Schematic by \nselecting the FILE - OPEN menu item.");
    // Numbers out of range on either side are printed as given, so -1 reads "- -1".
    EXPECT_EQ(THelpWin::PageText(13), "No Help Topic for number - 13");
    EXPECT_EQ(THelpWin::PageText(-1), "No Help Topic for number - -1");
    EXPECT_TRUE(THelpWin::PagePicture(12).isEmpty());
    EXPECT_TRUE(THelpWin::PagePicture(-1).isEmpty());
}

TEST_F(HelpWinTest, EveryPageReadsWhole)
{
    THelpWin* h = Make(true);
    QLabel* label = h->HelpLabel;
    // The text's own pixels: the label as shown, and as shown without its text.
    auto shot = [&] {
        const QString text = label->text();
        const QImage with = label->grab().toImage();
        label->setText(QString());
        const QImage without = label->grab().toImage();
        label->setText(text);
        return std::pair{with, without};
    };
    for (int page = 0; page <= THelpWin::kLastPage; ++page) {
        SCOPED_TRACE(page);
        if (page > 0)
            QTest::mouseClick(h->NextBtn, Qt::LeftButton);
        ASSERT_EQ(h->Page, page);
        const auto [with, without] = shot();
        const QRect ink = testutil::DifferenceBox(with, without);
        ASSERT_FALSE(ink.isEmpty());
        // The picture covers none of it.
        if (h->Image->isVisibleTo(h)) {
            // The picture's rectangle is moved into the label's coordinates and clipped to the
            // label; matching pixels there mean no text is drawn beneath the picture.
            const QRect under = h->Image->geometry().translated(-label->pos()) & label->rect();
            EXPECT_TRUE(testutil::DifferenceBox(with.copy(under), without.copy(under)).isEmpty());
        }
        // None of it is cut off at the bottom: a taller label shows the same.
        const QSize size = label->size();
        // If a label 100 pixels taller shows the same ink box, nothing was cut off. The size is
        // restored before the next page.
        label->resize(size.width(), size.height() + 100);
        const auto [tallWith, tallWithout] = shot();
        label->resize(size);
        EXPECT_EQ(testutil::DifferenceBox(tallWith, tallWithout), ink);
    }
}

TEST_F(HelpWinTest, CloseClearsTheMarkAndTheItemBringsBackTheSamePage)
{
    THelpWin* h = Make(true);
    // Two presses reach page 2, so reopening can show that the page is kept, not reset to the
    // start.
    QTest::mouseClick(h->NextBtn, Qt::LeftButton);
    QTest::mouseClick(h->NextBtn, Qt::LeftButton);
    QTest::mouseClick(h->CloseBtn, Qt::LeftButton);
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(frame->mnShowHelp->isChecked());

    frame->mnShowHelp->trigger();
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(frame->mnShowHelp->isChecked());
    EXPECT_EQ(h->Page, 2);
    EXPECT_EQ(h->HelpLabel->text(), THelpWin::PageText(2));
    // The same item hides the window again, so it toggles rather than only shows.
    frame->mnShowHelp->trigger();
    EXPECT_FALSE(h->isVisible());
}

TEST_F(HelpWinTest, KeysGoBackToTheFrame)
{
    THelpWin* h = Make(true);
    EXPECT_TRUE(h->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Another window holds the keyboard when a key reaches the hint window.
    QWidget other;
    // Makes another window active first, so a frame that is active afterwards means the hint
    // window handed activation back.
    auto away = [&] {
        other.show();
        other.activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &other);
    };
    away();
    QTest::keyClick(h->NextBtn, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(h->Page, 0);   // the key does not press the button
    EXPECT_EQ(QApplication::activeWindow(), frame.get());
    away();
    QTest::keyClick(h, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), frame.get());
    // So do the buttons, Close included.
    for (QPushButton* b : {h->NextBtn, h->PrevBut, h->CloseBtn}) {
        away();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), frame.get()) << b->text().toStdString();
    }
}

TEST_F(HelpWinTest, DraggingStartsAnywhereButOnTheButtons)
{
    auto* h = Make(true);
    // Presses on the label's centre and near the bottom-right corner, away from the buttons, each
    // start one move.
    QTest::mousePress(h, Qt::LeftButton, {}, h->HelpLabel->geometry().center());
    QTest::mouseRelease(h, Qt::LeftButton, {}, h->HelpLabel->geometry().center());
    QTest::mousePress(h, Qt::LeftButton, {}, QPoint(290, 135));
    QTest::mouseRelease(h, Qt::LeftButton, {}, QPoint(290, 135));
    EXPECT_EQ(h->Moves, 2);
    QTest::mouseClick(h->NextBtn, Qt::LeftButton);
    // Neither a click on a button nor a right press starts a move; the button click still turns
    // the page.
    QTest::mousePress(h, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(h->Moves, 2);
    EXPECT_EQ(h->Page, 1);
}

TEST_F(HelpWinTest, ItsTextIsSetLikeEveryOtherLabel)
{
    // The drawing canvas's font (no smoothing, no kerning) spaced the letters of the hints
    // unevenly; the hints are labels, set as the frame's own labels are.
    THelpWin* h = Make(true);
    // A label parented to the frame takes the frame's font, giving the reference the hint's
    // widgets must match.
    QLabel probe(QStringLiteral("probe"), frame.get());
    EXPECT_EQ(h->HelpLabel->font(), probe.font());
    EXPECT_EQ(h->NextBtn->font(), probe.font());
    EXPECT_FALSE(h->HelpLabel->font().styleStrategy() & QFont::NoAntialias);
    EXPECT_TRUE(h->HelpLabel->font().kerning());
}
