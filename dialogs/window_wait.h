#pragma once

// Waiting on a window from a synchronous command of the main program (the
// parameter save waits for its list's upload, closing all windows for a
// window that refuses, placing a window for the window manager's answer):
// a local event loop that sleeps until something happens rather than a
// spin over the event queue.

#include <functional>

class QEvent;
class QEventLoop;
class QWidget;

// One sleep in a local event loop: it ends when the window is destroyed,
// when ConnectWake's connections quit the given loop (the event the caller
// waits for), or after MaxMs at the latest.
void SleepOnWindow(QWidget* Window, int MaxMs, const std::function<void(QEventLoop&)>& ConnectWake = {});

// Sleeps until Done(window) holds or the window has gone (closed or
// destroyed), looking at the condition again after each sleep; true when
// Done held with the window still open.
bool WaitOnWindow(QWidget* Window, const std::function<bool(QWidget&)>& Done, int RecheckMs,
                  const std::function<void(QEventLoop&)>& ConnectWake = {});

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
