// Every component shipped in the Library folder keeps its drawing when it is turned,
// mirrored and flipped: placed in a schematic from Library > Get Component, and opened in
// the component window.
#include "app/Main_.h"
#include "components/CompPaint.h"
#include "components/Comp_.h"
#include "components/SelComp_.h"
#include "platform/msgbox.h"
#include "schematic/Schem_.h"
#include "schematic/render/render.h"
#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

// The folder the build puts beside the programs, as the user gets it.
QString ShippedLibrary() { return QStringLiteral(OSTRIN_BIN_DIR "/Library"); }

std::vector<QFileInfo> ShippedComponents()
{
    const QFileInfoList files =
        QDir(ShippedLibrary()).entryInfoList({QStringLiteral("*.cmp")}, QDir::Files, QDir::Name);
    return {files.begin(), files.end()};
}

// An orientation as the integer matrix taking a point relative to the origin, on the
// screen (y down), to where it lies now: (x, y) -> (A x + B y, C x + D y).
struct TTurn {
    int A = 1, B = 0, C = 0, D = 1;
    TTurn Then(const TTurn& s) const
    {
        return {s.A * A + s.B * C, s.A * B + s.B * D, s.C * A + s.D * C, s.C * B + s.D * D};
    }
};
constexpr TTurn kMirror{-1, 0, 0, 1};   // X := -X
constexpr TTurn kFlip{1, 0, 0, -1};     // Y := -Y
constexpr TTurn kClock{0, -1, 1, 0};    // (X, Y) := (-Y, X)
constexpr TTurn kAnti{0, 1, -1, 0};     // (X, Y) := (Y, -X)

// A picture of a component's shapes with its origin at the centre. Texts are left out:
// they are moved by a turn but never turned, so their letters cannot follow the drawing.
constexpr int kPicSize = 801;
constexpr int kOrigin = 400;

struct TInk {
    std::vector<uint8_t> On = std::vector<uint8_t>(kPicSize * kPicSize, 0);
    int Count = 0;
    bool TouchesEdge = false;

    explicit TInk(const QImage& pic)
    {
        for (int y = 0; y < kPicSize; ++y)
            for (int x = 0; x < kPicSize; ++x)
                if ((pic.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    On[y * kPicSize + x] = 1;
                    ++Count;
                    TouchesEdge |= x == 0 || y == 0 || x == kPicSize - 1 || y == kPicSize - 1;
                }
    }
    bool Near(int x, int y, int tol) const
    {
        for (int dy = -tol; dy <= tol; ++dy)
            for (int dx = -tol; dx <= tol; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < kPicSize && py < kPicSize && On[py * kPicSize + px])
                    return true;
            }
        return false;
    }
};

// Pixels of `from`, carried by `t` about the origin, that have no pixel of `to` within tol.
int Stray(const TInk& from, const TTurn& t, const TInk& to, int tol)
{
    int n = 0;
    for (int y = 0; y < kPicSize; ++y)
        for (int x = 0; x < kPicSize; ++x)
            if (from.On[y * kPicSize + x]) {
                const int rx = x - kOrigin, ry = y - kOrigin;
                n += !to.Near(kOrigin + t.A * rx + t.B * ry, kOrigin + t.C * rx + t.D * ry, tol);
            }
    return n;
}

// A turn moves every point by a whole number of pixels, but the ends of lines and the
// right and bottom edges of boxes fall one pixel to one side, and arrow heads and arcs are
// rounded. Today's files need one pixel of slack at four pixels per half unit; two leave
// room for wide pens, whose shortened line ends change sides under a mirror. A lost shape
// leaves hundreds of pixels.
constexpr int kTolerance = 2;

// The drawing in orientation `t` is the first drawing carried by `t`, both ways round: no
// pixel of the one lies away from the other.
void ExpectSameDrawing(const TInk& first, const TTurn& t, const TInk& now, const std::string& what)
{
    ASSERT_FALSE(first.TouchesEdge) << what << ": the picture is too small for the component";
    ASSERT_FALSE(now.TouchesEdge) << what << ": the picture is too small for the component";
    EXPECT_EQ(Stray(first, t, now, kTolerance), 0) << what << ": drawn before, missing now (of " << first.Count << ")";
    const TTurn back{t.A, t.C, t.B, t.D};   // the inverse of an orthogonal matrix
    EXPECT_EQ(Stray(now, back, first, kTolerance), 0) << what << ": drawn now, not there before (of " << now.Count << ")";
}

// The frame's turn buttons, as the user presses them in turn, with what each does.
struct TStep {
    TToolBut* TMainWin::*Button;
    TTurn Turn;
    const char* Name;
};
const TStep kSteps[] = {
    {&TMainWin::RotcTBut, kClock, "clockwise"},     {&TMainWin::RotcTBut, kClock, "clockwise"},
    {&TMainWin::RotcTBut, kClock, "clockwise"},     {&TMainWin::RotcTBut, kClock, "clockwise"},
    {&TMainWin::RotaTBut, kAnti, "anticlockwise"},  {&TMainWin::RotaTBut, kAnti, "anticlockwise"},
    {&TMainWin::MirrorTBut, kMirror, "mirror"},     {&TMainWin::RotcTBut, kClock, "clockwise"},
    {&TMainWin::MirrorTBut, kMirror, "mirror"},     {&TMainWin::FlipTBut, kFlip, "flip"},
    {&TMainWin::RotcTBut, kClock, "clockwise"},     {&TMainWin::FlipTBut, kFlip, "flip"},
    {&TMainWin::RotaTBut, kAnti, "anticlockwise"},
};

class LibraryTurnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<TMainWin>();
        frame->AutoSaveFolder = tmp.path() + "/";
        frame->mnAutoSave->setChecked(false);
        SetMsgResponder([this](const TMsgRecord& r) {
            messages.push_back(r.Text);
            return int(mrOk);
        });
        components = ShippedComponents();
        ASSERT_FALSE(components.empty()) << "no component in " << ShippedLibrary().toStdString();
    }
    void TearDown() override
    {
        SetMsgResponder({});
        for (TChildWin* c : frame->Children()) {
            if (auto* s = dynamic_cast<TSchWin*>(c))
                s->ClearModified();
            if (auto* w = dynamic_cast<TCompWin*>(c))
                w->ClearModified();
        }
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Presses the steps' buttons in turn on the active window, comparing its drawing after
    // each with the first one carried by all the steps so far.
    template <class Picture>
    void TurnAndCompare(const std::string& file, Picture picture)
    {
        const TInk first(picture());
        EXPECT_GT(first.Count, 0) << file << " draws nothing";
        TTurn now;
        std::string done;
        for (const TStep& s : kSteps) {
            (frame.get()->*s.Button)->click();
            now = now.Then(s.Turn);
            done += std::string(done.empty() ? "" : ", ") + s.Name;
            ExpectSameDrawing(first, now, TInk(picture()), file + " after " + done);
        }
    }

    QTemporaryDir tmp;
    std::unique_ptr<TMainWin> frame;
    std::vector<QString> messages;
    std::vector<QFileInfo> components;
};

TEST_F(LibraryTurnTest, PlacedInASchematicEveryComponentKeepsItsDrawing)
{
    for (const QFileInfo& file : components) {
        const std::string name = file.fileName().toStdString();
        auto* win = new TSchWin();
        frame->ShowChild(win, false);
        win->Client->resize(688, 434);
        win->mnLarge->trigger();

        // Library > Get Component, from the shipped folder, then a click places it.
        testutil::WhenModal([&](QWidget* w) {
            auto* p = qobject_cast<TSelCompWin*>(w);
            ASSERT_NE(p, nullptr);
            p->ChooseFolder = [] { return ShippedLibrary(); };
            p->AltPathSpButClick();
            p->CompNmeEdit->setText(file.completeBaseName());
            p->OkayBBut->click();
        });
        frame->mnGetComponentClick();
        ASSERT_TRUE(win->PlaceComp) << name;
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const QPointF at(320, 200);
            QMouseEvent e(type, at, win->Client->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(win->Client, &e);
        }
        ASSERT_EQ(win->Model.CompList.size(), 1u) << name;
        win->mnSelAll->trigger();

        // The placed component's shapes as the window draws them at this scale.
        const auto picture = [win] {
            QImage pic = NewBitmap(kPicSize, kPicSize);
            TImageCanvas c(pic);
            c.SetPenColor(clBlack);
            const TRenderView v = win->RenderView();
            const int64_t o = kOrigin / v.Scale;
            DrawComp(c, &win->Model.CompList.front(), o, o, false, v.Scale / 2, v.FillColor, v.ArcRadius);
            return pic;
        };
        ASSERT_EQ(kOrigin % win->Scale, 0);
        TurnAndCompare(name, picture);
        win->ClearModified();
        delete win;
    }
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_F(LibraryTurnTest, InTheComponentWindowEveryComponentKeepsItsDrawing)
{
    for (const QFileInfo& file : components) {
        const std::string name = file.fileName().toStdString();
        frame->OpenCompWin(file.filePath());
        auto* win = dynamic_cast<TCompWin*>(frame->ActiveChild());
        ASSERT_NE(win, nullptr) << name;
        ASSERT_FALSE(win->Model.ShapeList.empty()) << name;
        win->mnSelAll->trigger();

        // The shapes as the window's surface draws them, four pixels per half unit.
        const auto picture = [win] {
            QImage pic = NewBitmap(kPicSize, kPicSize);
            TImageCanvas c(pic);
            c.SetPenColor(clBlack);
            for (const TShapeRec& s : win->Model.ShapeList)
                DrawCompShape(c, &s, 4, kOrigin / 4, kOrigin / 4);
            return pic;
        };
        TurnAndCompare(name, picture);
        win->ClearModified();
        delete win;
    }
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

} // namespace
