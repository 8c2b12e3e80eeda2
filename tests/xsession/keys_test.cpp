// Real key presses and clicks on the real programs: after every way through the menus the
// window's own keys work at once, and the menu bar keeps nothing of the keyboard.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/folders.h"
#include "tests/support/test_util.h"
#include "tests/xsession/program.h"
#include "tests/xsession/x_window.h"

namespace {

constexpr QRgb kNavy = 0x000080, kRed = 0xFF0000;

// A program's window of that title once it is framed and stands still; 0 when it did not come.
xs::TWin SettledWindow(xs::TProgram& run, const QString& title)
{
    const xs::TWin w = run.Window(title);
    return w && !xs::SettledFrame(w, 400, 8000).isNull() ? w : 0;
}

// A person's pace between key presses.
void Pause() { xs::WaitFor([] { return false; }, 120); }

void Keys(std::initializer_list<const char*> chord)
{
    EXPECT_TRUE(xs::KeyChord(chord));
    Pause();
}

// Lines of one colour at least 100 pixels long: how many rows hold one, and where the
// leftmost starts.
struct TLines {
    int Rows = 0;
    QPoint TopLeft{-1, -1};
};
TLines Lines(const QImage& img, QRgb colour)
{
    TLines out;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int run = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = (row[x] & 0xFFFFFF) == colour ? run + 1 : 0;
            if (run == 100) {
                ++out.Rows;
                const int left = x - 99;
                if (out.TopLeft.y() < 0)
                    out.TopLeft = {left, y};
                else if (left < out.TopLeft.x())
                    out.TopLeft.setX(left);
                break;
            }
        }
    }
    return out;
}

class KeysUnderWm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xs::Ready()) << "no X session with a window manager";
        QFile::remove(GetIniFolder() + "OstrinIni.ini");
    }
    void TearDown() override { QFile::remove(GetIniFolder() + "OstrinIni.ini"); }
};

} // namespace

TEST_F(KeysUnderWm, TheDrawingsKeysWorkAtOnceAfterEveryWayThroughTheMenus)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.path() + "/a.sch";
    ASSERT_TRUE(testutil::WriteFile(QFile::encodeName(file).toStdString(),
                                    testutil::CrLf({"SCHEMATIC", "<SHAPE>", "1", "10", "10", "60", "10", "0",
                                                    "<SHAPE>", "1", "10", "14", "60", "14", "0"})));
    xs::TProgram run("Ostrin", {file});
    const xs::TWin frame = SettledWindow(run, "Circuit Drawing");
    ASSERT_NE(frame, 0u);
    // The drawing window comes up at the left; the hint window stays at the right.
    const QRect area(0, 0, xs::ScreenRect().width() / 2, xs::ScreenRect().height());
    auto lines = [&](QRgb colour) { return Lines(xs::Grab(area), colour); };
    ASSERT_TRUE(xs::WaitFor([&] { return lines(kNavy).Rows == 2; }, 10000)) << "the two lines are not drawn";
    const QPoint at = lines(kNavy).TopLeft;
    // Into the empty drawing below the lines, as the user does before the keys.
    ASSERT_TRUE(xs::Click(at + QPoint(60, 200)));
    Pause();
    const QPoint fileTitle = xs::ClientOrigin(frame) + QPoint(14, 10);

    struct Case {
        const char* name;
        std::function<void()> run;
        bool selectsAll;
    };
    const Case cases[] = {
        {"Alt+M, Escape, Alt+E, Escape, Alt+E, A",
         [] {
             for (auto chord : {std::initializer_list<const char*>{"Alt_L", "m"}, {"Escape"}, {"Alt_L", "e"},
                                {"Escape"}, {"Alt_L", "e"}, {"a"}})
                 Keys(chord);
         },
         true},
        {"Alt+M, Escape, Alt+E, Escape, Escape",
         [] {
             for (auto chord : {std::initializer_list<const char*>{"Alt_L", "m"}, {"Escape"}, {"Alt_L", "e"},
                                {"Escape"}, {"Escape"}})
                 Keys(chord);
         },
         false},
        {"a click on File, Escape",
         [&] {
             xs::Click(fileTitle);
             EXPECT_TRUE(xs::WaitFor([&] { return xs::PopupShown(run.Pid()); }, 5000));
             Keys({"Escape"});
         },
         false},
        {"a click on File, Right, A",
         [&] {
             xs::Click(fileTitle);
             EXPECT_TRUE(xs::WaitFor([&] { return xs::PopupShown(run.Pid()); }, 5000));
             Keys({"Right"});
             Keys({"a"});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_TRUE(xs::WaitFor([&] { return !xs::PopupShown(run.Pid()); }, 5000));
        if (!c.selectsAll)
            Keys({"Control_L", "a"});
        EXPECT_TRUE(xs::WaitFor([&] { return lines(kRed).Rows == 2; }, 5000)) << "nothing selected";
        // An arrow moves, Ctrl+Z takes it back; Delete removes, Ctrl+Z brings it back.
        Keys({"Right"});
        EXPECT_TRUE(xs::WaitFor([&] { return lines(kRed).TopLeft.x() > at.x(); }, 5000)) << "Right moved nothing";
        Keys({"Control_L", "z"});
        EXPECT_TRUE(xs::WaitFor([&] { return lines(kNavy).TopLeft == at; }, 5000)) << "Ctrl+Z undid nothing";
        Keys({"Control_L", "a"});
        Keys({"Delete"});
        EXPECT_TRUE(xs::WaitFor([&] { return lines(kRed).Rows == 0 && lines(kNavy).Rows == 0; }, 5000))
            << "Delete removed nothing";
        Keys({"Control_L", "z"});
        ASSERT_TRUE(xs::WaitFor([&] { return lines(kNavy).Rows == 2 && lines(kNavy).TopLeft == at; }, 5000))
            << "the lines did not come back";
    }
}

TEST_F(KeysUnderWm, ASearchWindowMenuClosedWithEscapeKeepsNoKeys)
{
    xs::TProgram run("Pelfind");
    const xs::TWin w = SettledWindow(run, "Search for Schematics");
    ASSERT_NE(w, 0u);
    const QPoint origin = xs::ClientOrigin(w);
    ASSERT_TRUE(xs::Click(origin + QPoint(200, 200)));
    Pause();
    auto popup = [&] { return xs::PopupShown(run.Pid()); };
    // Left then Enter would open a menu if the bar still held the keyboard.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        xs::Click(origin + QPoint(14, 10));
        ASSERT_TRUE(xs::WaitFor(popup, 5000));
        Keys({"Escape"});
        EXPECT_TRUE(xs::WaitFor([&] { return !popup(); }, 5000));
        Keys({"Left"});
        Keys({"Return"});
        EXPECT_FALSE(xs::WaitFor(popup, 1000)) << "a menu opened";
        for (int i = 0; i < 3 && popup(); ++i)
            Keys({"Escape"});
    }
    // The window has the keyboard all the same: its menus still open from it.
    Keys({"Alt_L", "f"});
    EXPECT_TRUE(xs::WaitFor(popup, 5000));
    Keys({"Escape"});
    Keys({"Escape"});
}
