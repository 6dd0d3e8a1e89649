#pragma once

// Waiting on a window from a synchronous command of the main program (the
// parameter save waits for its list's upload, closing all windows for a
// window that refuses, placing a window for the window manager's answer):
// a local event loop that sleeps until something happens rather than a
// spin over the event queue.

#include <QObject>

#include <functional>
#include <vector>

class QEvent;
class QEventLoop;
class QWidget;
class QWindow;

// One sleep in a local event loop: it ends when the window is destroyed,
// when ConnectWake's connections quit the given loop (the event the caller
// waits for), or after MaxMs at the latest.
void SleepOnWindow(QWidget* Window, int MaxMs, const std::function<void(QEventLoop&)>& ConnectWake = {});

// Sleeps until Done(window) holds or the window has gone (closed or
// destroyed), looking at the condition again after each sleep; true when
// Done held with the window still open.
bool WaitOnWindow(QWidget* Window, const std::function<bool(QWidget&)>& Done, int RecheckMs,
                  const std::function<void(QEventLoop&)>& ConnectWake = {});

// Whether a window manager runs: one that answers a change of a window's
// state, its show and its frame in its own time. On X11 the root window
// names it (_NET_SUPPORTING_WM_CHECK); without one (a bare remote display,
// a kiosk session) nothing answers such a request, and nothing is to be
// awaited. Other window systems answer themselves.
bool WindowManagerRunning();
// For tests: Check answers in place of the window system (empty: the
// window system again).
void SetWindowManagerCheck(std::function<bool()> Check);

// Watches the events of Windows from its making on (before the requests
// are made, so that a quick answer counts; Note sees each), and sleeps in
// Wait until Done() holds: asked with each event to one of them and every
// few milliseconds, MaxMs on the program clock at the latest. A command that
// places several windows asks for all of them, then waits once.
class TWindowSystemWatch : public QObject {
public:
    TWindowSystemWatch(const std::vector<QWindow*>& Windows, std::function<void(QWindow*, const QEvent*)> Note);
    // True when Done held.
    bool Wait(int MaxMs, const std::function<bool()>& Done);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::function<void(QWindow*, const QEvent*)> note_;
    std::function<bool()> done_;
    QEventLoop* loop_ = nullptr;
};
// How many times the program has slept in AwaitWindowSystem so far.
int WindowSystemWaits();

// Runs Act, which asks the window system for something about the top-level
// Window (a show, a change of state), and sleeps until Answered holds: it is
// asked with each event to the Window's own window, and with none (null)
// every few milliseconds; MaxMs at the latest. True when it held. A window
// manager answers in its own time, and reports from before the request may
// still be under way.
bool AskWindowSystem(QWidget* Window, int MaxMs, const std::function<void()>& Act,
                     const std::function<bool(const QEvent*)>& Answered);

// Shows the top-level Window through Show (empty: show()) and sleeps until
// the window system has shown it: its first exposure after that, by which
// time a window manager has framed it; MaxMs at the latest. True when it
// is exposed.
bool ShowAndWaitUntilExposed(QWidget* Window, int MaxMs, const std::function<void()>& Show = {});
