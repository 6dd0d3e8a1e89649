/*
 * Waits on a widget inside local event loops instead of spinning over the event queue.
 * SleepOnWindow runs one QEventLoop that quits on a single-shot timer, on the window's destruction
 * or on whatever ConnectWake connects. WaitOnWindow repeats such sleeps while the window is
 * visible and Done is false. AskWindowSystem installs an AnswerWatch on the window handle before
 * running Act, then sleeps in slices of at most 10 ms until the watch records an answer, the
 * deadline passes or the window goes; ShowAndWaitUntilExposed uses it with a test for the window's
 * exposure.
 */
#include "dialogs/window_wait.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Notes the first event to a window that is the answer awaited, and ends
// a sleep then.
class AnswerWatch : public QObject {
public:
    AnswerWatch(QWindow* Window, const std::function<bool(const QEvent*)>& Answered) : answered_(Answered)
    {
        // Filters the QWindow rather than the widget, so events delivered to the native window,
        // such as Expose, are seen.
        Window->installEventFilter(this);
    }
    bool came = false;
    // The sleep now running; AnswerWatch's caller sets it before each sleep, and the QPointer
    // turns null once that loop is destroyed, so a late answer quits nothing.
    QPointer<QEventLoop> loop;
    // Asks again without an event.
    void recheck() { note(nullptr); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        note(e);
        // Only observes: the event still reaches the window as usual.
        return false;
    }

private:
    void note(const QEvent* e)
    {
        // Latches: once an answer has come, Answered is not asked again.
        if (!came && answered_(e)) {
            came = true;
            if (loop)
                QMetaObject::invokeMethod(loop.data(), &QEventLoop::quit, Qt::QueuedConnection);
        }
    }
    std::function<bool(const QEvent*)> answered_;
};

} // namespace

void SleepOnWindow(QWidget* Window, int MaxMs, const std::function<void(QEventLoop&)>& ConnectWake)
{
    if (!Window)
        return;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(Window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (ConnectWake)
        ConnectWake(loop);
    // Started after ConnectWake so the timer bounds the whole sleep; it cannot end a later loop
    // because both die with this call.
    bound.start(MaxMs);
    loop.exec();
}

bool WaitOnWindow(QWidget* Window, const std::function<bool(QWidget&)>& Done, int RecheckMs,
                  const std::function<void(QEventLoop&)>& ConnectWake)
{
    const QPointer<QWidget> w(Window);
    // The QPointer goes null on destruction and isVisible turns false on close, so either ends the
    // wait with false.
    while (w && w->isVisible()) {
        if (Done(*w))
            return true;
        SleepOnWindow(w, RecheckMs, ConnectWake);
    }
    return false;
}

bool AskWindowSystem(QWidget* Window, int MaxMs, const std::function<void()>& Act,
                     const std::function<bool(const QEvent*)>& Answered)
{
    constexpr int kRecheckMs = 10;
    if (!Window)
        return false;
    // Watched from before the request, so that a quick answer counts.
    Window->winId();
    AnswerWatch watch(Window->windowHandle(), Answered);
    Act();
    const QPointer<QWidget> w(Window);
    const QDeadlineTimer deadline(MaxMs);
    while (w && w->isVisible() && !watch.came && !deadline.hasExpired()) {
        // Slices the remaining time: with 35 ms left the sleep lasts 10 ms, with 3 ms left it
        // lasts 3 ms, and it never drops below 1 ms.
        SleepOnWindow(w, int(std::clamp<qint64>(deadline.remainingTime(), 1, kRecheckMs)),
                      [&watch](QEventLoop& loop) { watch.loop = &loop; });
        // The answer check may look at the window: not once it has gone.
        if (!w)
            break;
        // Asks once with no event, for answers visible only in the window's state rather than in
        // an event that arrived.
        watch.recheck();
    }
    // True even when the window went after the answer was recorded.
    return watch.came;
}

bool ShowAndWaitUntilExposed(QWidget* Window, int MaxMs, const std::function<void()>& Show)
{
    if (!Window)
        return false;
    Window->winId();
    // Taken before the lambda so the test can read the exposure state of the same native window
    // the watch filters.
    QWindow* handle = Window->windowHandle();
    return AskWindowSystem(
        Window, MaxMs,
        [&] {
            if (Show)
                Show();
            else
                Window->show();
        },
        [handle](const QEvent* e) { return e && e->type() == QEvent::Expose && handle->isExposed(); });
}
