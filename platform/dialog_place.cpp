#include "platform/dialog_place.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The frames the window manager put around the program's fixed-size and resizable windows,
// as it last framed one (some managers give only resizable windows a grip at the bottom).
QMargins& SeenFrame(bool fixed)
{
    static QMargins m[2];
    return m[fixed ? 1 : 0];
}

bool FixedSize(const QWidget* w) { return w->minimumSize() == w->maximumSize(); }

// The frame the manager has put around a shown window; null until it has framed it. While
// it is still framing the window, the toolkit may read the frame of a frame not yet sized:
// a frame edge is a few pixels, never below 0 or very wide.
QMargins FrameOf(const QWidget* w)
{
    const QWindow* h = w->windowHandle();
    const QMargins m = h && h->isVisible() ? h->frameMargins() : QMargins();
    for (const int edge : {m.left(), m.top(), m.right(), m.bottom()})
        if (edge < 0 || edge > 64)
            return {};
    return m;
}

// The frame to expect around w: its own from an earlier showing, else the last one of its
// kind, else of the other kind, else that of one of the program's windows on the screen.
QMargins GuessFrame(const QWidget* w, const QMargins& own)
{
    const bool fixed = FixedSize(w);
    for (const QMargins& m : {own, SeenFrame(fixed), SeenFrame(!fixed)})
        if (!m.isNull())
            return m;
    for (const QWidget* t : QApplication::topLevelWidgets())
        if (t != w && t->isVisible())
            if (const QMargins m = FrameOf(t); !m.isNull())
                return m;
    return {};
}

QRect ScreenArea(const QWidget* w)
{
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QScreen* s = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The client rectangle that puts the frame, with margins m, in the middle of the screen.
QRect Wanted(const QWidget* w, const QMargins& m)
{
    const QRect area = ScreenArea(w);
    const QSize frame = w->size().grownBy(m);
    const QPoint corner(area.left() + (area.width() - frame.width()) / 2,
                        area.top() + (area.height() - frame.height()) / 2);
    return {corner + QPoint(m.left(), m.top()), w->size()};
}

// Places the window before each showing by the frame it expects, and once more in that
// showing when the frame it gets turns out otherwise. The client's position is what is
// set, never the frame's: a hidden window shown again then stands where it stood, where a
// position taken as the frame's lets some managers add the frame once more at each showing.
class TCentreOnScreen final : public QObject {
public:
    explicit TCentreOnScreen(QWidget* w) : QObject(w), w_(w) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !e->spontaneous()) {
            w_->setGeometry(Wanted(w_, GuessFrame(w_, own_)));
            tries_ = 0;
            last_ = {};
            if (!timer_)
                timer_ = startTimer(20);
        } else if (e->type() == QEvent::Hide && timer_) {
            killTimer(timer_);
            timer_ = 0;
        }
        return false;
    }

protected:
    // Until the manager has framed the window (it does so after the window is mapped, in
    // its own time): then, once the frame reads the same twice, it is known and the window
    // placed by it where needed.
    void timerEvent(QTimerEvent*) override
    {
        const QMargins m = FrameOf(w_);
        const bool settled = !m.isNull() && m == last_;
        last_ = m;
        if (!settled && ++tries_ < 50)
            return;
        killTimer(timer_);
        timer_ = 0;
        if (!settled)
            return;
        own_ = m;
        SeenFrame(FixedSize(w_)) = m;
        if (w_->geometry() != Wanted(w_, m))
            w_->setGeometry(Wanted(w_, m));
    }

private:
    QWidget* w_;
    QMargins own_, last_;
    int timer_ = 0;
    int tries_ = 0;
};

} // namespace

void CentreOnScreen(QWidget* window) { window->installEventFilter(new TCentreOnScreen(window)); }
