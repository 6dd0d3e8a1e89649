#include "desktop/window_activate.h"

#include "desktop/app_filter.h"
#include "desktop/max_placement.h"
#include "desktop/window_modal.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

void ActivateWhenShown(QWidget* Window)
{
    // Queued: during the show event the native window is not yet visible,
    // and a modal exec() only returns when the dialog closes.
    const QPointer<QWidget> w(Window);
    QMetaObject::invokeMethod(
        Window,
        [w] {
            if (!w || !w->isVisible())
                return;
            w->raise();
            w->activateWindow();
        },
        Qt::QueuedConnection);
}

namespace {

bool isOrdinaryWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
           && type != Qt::Desktop;
}

bool isModal(const QWidget* w)
{
    return w->windowModality() != Qt::NonModal;
}

bool canTakeKeyboard(const QWidget* w)
{
    return w && w->isVisible() && !w->isMinimized();
}

class KeyboardReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if ((type != QEvent::WindowActivate && type != QEvent::Show && type != QEvent::Hide) || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!isOrdinaryWindow(w))
            return false;
        if (type == QEvent::WindowActivate && !isModal(w) && w != MaxPlacementBar())
            worked(w);
        else if (type == QEvent::Show && !e->spontaneous() && isModal(w))
            opened(w);
        else if (type == QEvent::Show && !e->spontaneous() && w->windowType() != Qt::Tool)
            shown(w);
        else if (type == QEvent::Hide && !e->spontaneous())
            closed(w);
        return false;
    }

private:
    struct Return {
        QPointer<QWidget> dialog, window;
    };

    // The windows the user worked in, the last active first.
    void worked(QWidget* w)
    {
        recent_.removeIf([w](const QPointer<QWidget>& p) { return !p || p == w; });
        recent_.prepend(w);
    }

    QWidget* lastWorkedIn() const
    {
        for (const QPointer<QWidget>& p : recent_)
            if (canTakeKeyboard(p))
                return p;
        return nullptr;
    }

    // Meanwhile the user or the program made another window active.
    static bool anotherWindowActive(const QWidget* target)
    {
        const QWidget* active = QApplication::activeWindow();
        return active && active != target && active != MaxPlacementBar() && canTakeKeyboard(active)
               && !isModal(active);
    }

    // A window the program has just opened (a list, the scope): a message
    // asked while it opens (its file is damaged) is about that window, and
    // its answer hands the keyboard to it, not to the window the command
    // was chosen in. Only a message asked before the program goes back to
    // the event loop counts; later ones return to where the user works.
    void shown(QWidget* w)
    {
        ++windowsShown_;
        if (w == MaxPlacementBar())
            return;
        opening_ = w;
        const QPointer<QWidget> guard(w);
        QMetaObject::invokeMethod(
            this,
            [this, guard] {
                if (opening_ == guard)
                    opening_ = nullptr;
            },
            Qt::QueuedConnection);
    }

    QWidget* returnTarget(QWidget* dialog) const
    {
        if (canTakeKeyboard(opening_))
            return opening_;
        QWidget* active = QApplication::activeWindow();
        if (active && active != dialog && active != MaxPlacementBar() && canTakeKeyboard(active))
            return active;
        return lastWorkedIn();
    }

    void opened(QWidget* dialog)
    {
        returns_.removeIf([dialog](const Return& r) { return !r.dialog || r.dialog == dialog; });
        returns_.append(Return{dialog, returnTarget(dialog)});
    }

    void closed(QWidget* dialog)
    {
        for (qsizetype i = 0; i < returns_.size(); ++i) {
            if (returns_[i].dialog != dialog)
                continue;
            const QPointer<QWidget> target = returns_.takeAt(i).window;
            // Queued: the dialog is still the active window while it hides,
            // and the window manager hands the focus on only once it is gone.
            // A window the dialog's answer opened takes the keyboard itself.
            const int shown = windowsShown_;
            QMetaObject::invokeMethod(
                this,
                [this, target, shown] {
                    if (windowsShown_ != shown)
                        return;
                    // None, or gone meanwhile (a progress window the
                    // dialog was asked over): the window worked in last.
                    QWidget* w = canTakeKeyboard(target) ? target.data() : lastWorkedIn();
                    QWidget* modal = OpenModalWindow();
                    if (!w || (modal && modal != w) || anotherWindowActive(w))
                        return;
                    w->raise();
                    w->activateWindow();
                },
                Qt::QueuedConnection);
            return;
        }
    }

    QList<QPointer<QWidget>> recent_;
    QList<Return> returns_;
    QPointer<QWidget> opening_;
    // Windows (other than tool windows) shown so far.
    int windowsShown_ = 0;
};

} // namespace

void InstallKeyboardReturn() { InstallAppFilterOnce<KeyboardReturn>(); }
