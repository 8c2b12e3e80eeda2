// The dialogs as the window manager sees them: the value dialogs fixed in size, with no
// minimise or maximise and wide enough for their titles; every dialog centred on the screen
// at each showing.
#include <gtest/gtest.h>

#include <QDialog>
#include <QInputDialog>
#include <QPointer>

#include <functional>
#include <memory>

#include "app/AssociateDlg_.h"
#include "app/AutoSveWin_.h"
#include "components/SelComp_.h"
#include "search/DirSelect_.h"
#include "viewers/Brows_.h"
#include "tests/support/modal.h"
#include "windows/CharWin_.h"
#include "windows/SaveWin_.h"
#include "windows/SizeDlg_.h"
#include "windows/TypeArrowDlg_.h"
#include "windows/TypeLineDlg_.h"
#include "platform/msgbox.h"
#include "tests/xsession/x_window.h"

namespace {

struct Case {
    const char* Name;
    std::function<QDialog*()> Make;
};

} // namespace

TEST(DialogsUnderWm, ValueDialogsAreFixedInSizeWithoutMinimiseOrMaximise)
{
    const Case cases[] = {
        {"line width", [] { return static_cast<QDialog*>(new TSizeDialog(nullptr)); }},
        {"line style", [] { return static_cast<QDialog*>(new TTypeLineDialog(nullptr)); }},
        {"arrow type", [] { return static_cast<QDialog*>(new TTypeArrowDialog(nullptr)); }},
        {"font size box",
         [] { return MakeInputBox("Alter ALL current text to size:", "Font Size:    (3 is default)", {}, nullptr); }},
        {"rescale box",
         [] {
             return MakeInputBox("Rescale Shapes", "Increase Scale (x2.5) or Decrease Scale (/2.5)", {}, nullptr);
         }},
    };
    ASSERT_TRUE(xs::Ready()) << "no X session with a window manager";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<QDialog> d(c.Make());
        // The manager has taken it on once it has framed it and said what it allows; a
        // window it missed is shown once more.
        xs::TWin w = 0;
        bool managed = false;
        for (int attempt = 0; attempt < 3 && !managed; ++attempt) {
            d->hide();
            d->show();
            w = d->winId();
            managed = xs::WaitFor([&] { return !xs::Frame(w).isNull() && !xs::AllowedActions(w).isEmpty(); }, 3000);
        }
        ASSERT_TRUE(managed);
        // The manager offers neither resizing nor maximising ...
        const QStringList allowed = xs::AllowedActions(w);
        for (const char* refused :
             {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(allowed.contains(refused)) << refused << " in " << allowed.join(' ').toStdString();
        EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_CLOSE"));
        EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_MOVE"));
        // ... and the window asks for no minimise or maximise button or function (openbox
        // still lists minimising among its own actions whatever a window asks).
        const xs::TMotif m = xs::MotifHints(w);
        ASSERT_TRUE(m.Set);
        EXPECT_FALSE(m.Decorations & (xs::MwmDecorAll | xs::MwmDecorMinimise | xs::MwmDecorMaximise)) << m.Decorations;
        EXPECT_FALSE(m.Functions & (xs::MwmFuncAll | xs::MwmFuncMinimise | xs::MwmFuncMaximise)) << m.Functions;
        const xs::THints h = xs::SizeHints(w);
        EXPECT_TRUE(h.Min.isValid() && h.Min == h.Max) << h.Min.width() << "x" << h.Min.height() << " to "
                                                       << h.Max.width() << "x" << h.Max.height();
        EXPECT_EQ(h.Min, d->size());
        d->close();
    }
}

TEST(DialogsUnderWm, DialogsStandCentredOnTheScreenAtEveryShowing)
{
    ASSERT_TRUE(xs::Ready()) << "no X session with a window manager";
    // An owner well away from the middle of the screen, as the frame may be.
    QWidget owner;
    owner.setWindowTitle("owner");
    owner.setGeometry(40, 60, 500, 300);
    owner.show();
    ASSERT_FALSE(xs::SettledFrame(owner.winId(), 300, 5000).isNull());
    const QRect screen = xs::ScreenRect();

    struct Case {
        const char* Name;
        std::function<QDialog*(QWidget*)> Make;
        bool Kept;  // made once and shown again, as the program keeps it; else one per showing
    } cases[] = {
        {"component picker", [](QWidget* o) { return new TSelCompWin(o); }, true},
        {"folder dialog", [](QWidget* o) { return new TDirSelect(o); }, true},
        {"folder browser", [](QWidget* o) { return new TBrowsWin(o); }, false},
        {"characters", [](QWidget* o) { return new TCharWin(o); }, false},
        {"line width", [](QWidget* o) { return new TSizeDialog(o); }, false},
        {"line style", [](QWidget* o) { return new TTypeLineDialog(o); }, false},
        {"arrow type", [](QWidget* o) { return new TTypeArrowDialog(o); }, false},
        {"image export", [](QWidget*) { return new TSaveWin(); }, false},
        {"association", [](QWidget* o) { return new TAssociateDlg(o); }, false},
        {"autosave", [](QWidget* o) { return new TAutoSveWin(o); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<QDialog> kept;
        QRect first;
        for (int showing = 0; showing < 3; ++showing) {
            std::unique_ptr<QDialog> once;
            QDialog* d = nullptr;
            if (c.Kept) {
                if (!kept)
                    kept.reset(c.Make(&owner));
                d = kept.get();
            } else {
                once.reset(c.Make(&owner));
                d = once.get();
            }
            QRect frame;
            testutil::WhenModalIs<QDialog>([&](QDialog* w) {
                frame = xs::SettledFrame(w->winId(), 300, 5000);
                w->reject();
            });
            d->exec();
            ASSERT_FALSE(frame.isNull()) << "showing " << showing;
            // Twice the offsets of the frame's middle from the screen's: at most a pixel either way.
            EXPECT_LE(std::abs(2 * frame.x() + frame.width() - screen.width()), 2)
                << "showing " << showing << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                << frame.height();
            EXPECT_LE(std::abs(2 * frame.y() + frame.height() - screen.height()), 2)
                << "showing " << showing << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                << frame.height();
            if (showing == 0)
                first = frame;
            else
                EXPECT_EQ(frame, first) << "showing " << showing;
        }
    }
}
