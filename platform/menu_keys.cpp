#include "platform/menu_keys.h"

#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <utility>

namespace {

// The style draws a menu title highlighted only while its menu is open; a title that holds
// the keyboard (after Alt+F and Escape) is drawn the same way.
class TMenuBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem held(*item);
                held.state |= State_Sunken;
                QProxyStyle::drawControl(element, &held, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The toolkit's bar remembers, when a title's shortcut opens its menu, the widget to give
// the keyboard back to; pressed while the bar already holds the keyboard (Alt+M, Escape,
// Alt+E), that widget is the bar itself, and after the command or the last Escape the bar
// keeps the keyboard with nothing lit. So the keyboard goes back before such a shortcut,
// and whenever the bar is found holding it idle.
class TMenuKeys : public QObject {
public:
    TMenuKeys(QMenuBar& bar, std::function<void()> giveKeys)
        : QObject(&bar), bar_(bar), giveKeys_(std::move(giveKeys))
    {
        bar.installEventFilter(this);
        for (QAction* a : bar.actions())
            Watch(a);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now == &bar_ && old && old != &bar_ && old->window() == bar_.window())
                before_ = old;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &bar_) {
            switch (event->type()) {
            case QEvent::MouseButtonPress: byMouse_ = true; break;
            case QEvent::Shortcut:
                if (HoldsKeys())
                    GiveKeys();
                [[fallthrough]];
            case QEvent::KeyPress:
                // Keys passed on from an open menu (Left, Right) do not make it a keyboard round.
                if (!OpenMenu())
                    byMouse_ = false;
                CheckLater();
                break;
            case QEvent::KeyRelease:
            case QEvent::FocusIn: CheckLater(); break;
            case QEvent::ActionAdded: Watch(static_cast<QActionEvent*>(event)->action()); break;
            default: break;
            }
            return false;
        }
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !bar_.actions().contains(menu->menuAction()))
            return false;
        if (event->type() == QEvent::Hide) {
            CheckLater();
            return false;
        }
        // Escape in a round begun with the mouse closes the menus and gives the keys back at
        // once; the toolkit would go back to the title and keep the keyboard, unseen, until
        // a second Escape. A round begun from the keyboard goes back to its title, as usual.
        if (!byMouse_ || event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        menu->hide();
        GiveKeys();
        return true;
    }

private:
    void Watch(QAction* a)
    {
        if (a && a->menu())
            a->menu()->installEventFilter(this);
    }
    bool HoldsKeys() const { return QApplication::focusWidget() == &bar_; }
    QMenu* OpenMenu() const
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && bar_.actions().contains(menu->menuAction()) ? menu : nullptr;
    }
    void GiveKeys()
    {
        if (giveKeys_)
            giveKeys_();
        if (!HoldsKeys())
            return;
        if (before_ && before_->isVisible() && before_->isEnabled() && before_->window() == bar_.window())
            before_->setFocus(Qt::OtherFocusReason);
        else
            bar_.clearFocus();
    }
    // Once the event that may have ended the bar's navigation is through: the bar holding the
    // keyboard with no title lit and no menu open has nothing to do with it.
    void CheckLater()
    {
        if (checkPending_)
            return;
        checkPending_ = true;
        QTimer::singleShot(0, this, [this] {
            checkPending_ = false;
            if (HoldsKeys() && !bar_.activeAction() && !QApplication::activePopupWidget())
                GiveKeys();
        });
    }

    QMenuBar& bar_;
    std::function<void()> giveKeys_;
    QPointer<QWidget> before_;
    bool byMouse_ = false;
    bool checkPending_ = false;
};

} // namespace

void KeepKeysOffMenuBar(QMenuBar& bar, std::function<void()> giveKeys)
{
    new TMenuKeys(bar, std::move(giveKeys));
    auto* style = new TMenuBarStyle(QApplication::style()->name());
    style->setParent(&bar);
    bar.setStyle(style);
}
