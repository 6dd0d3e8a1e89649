/*
 * Lets synchronous commands wait on the window system in a local event loop rather than a spin.
 * AskWindowSystem watches the window's native window before the request runs, and
 * TWindowSystemWatch::Wait then sleeps until the answer holds, the window goes or MaxMs passes.
 * ShowAndWaitUntilExposed is that wait with a show as the request and an exposure as the answer.
 */
#include "desktop/window_wait.h"

#include <QGuiApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/clock.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Test hook from SetWindowManagerCheck; while set, WindowManagerRunning asks only it.
std::function<bool()> g_wmCheck;
// Counts the waits that entered their loop; a Done that held at once adds nothing.
int g_waits = 0;

// Whether an X11 root window names a window manager that is still there
// (its check window names itself; a stale one has gone).
bool x11WindowManagerRunning(bool& isX11)
{
    isX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    auto* x11 = isX11 ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // only_if_exists is 1, so the atom is looked up without being created.
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    const xcb_atom_t check = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(a);
    // Never interned: no manager ever set it.
    if (check == XCB_ATOM_NONE)
        return false;
    auto named = [&](xcb_window_t w) -> xcb_window_t {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1), &error);
        std::free(error);
        xcb_window_t v = XCB_WINDOW_NONE;
        // Only a 32-bit property holding at least one window id counts; anything else reads as no
        // window.
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= int(sizeof v))
            std::memcpy(&v, xcb_get_property_value(r), sizeof v);
        std::free(r);
        return v;
    };
    for (xcb_screen_iterator_t i = xcb_setup_roots_iterator(xcb_get_setup(c)); i.rem; xcb_screen_next(&i)) {
        const xcb_window_t w = named(i.data->root);
        // On any screen, the root must name a check window, and that window must name itself.
        if (w != XCB_WINDOW_NONE && named(w) == w)
            return true;
    }
    return false;
}

} // namespace

bool WindowManagerRunning()
{
    if (g_wmCheck)
        return g_wmCheck();
    bool isX11 = false;
    const bool running = x11WindowManagerRunning(isX11);
    // Off X11 the window system answers itself, so true; on X11 without a connection, false.
    return running || !isX11;
}

void SetWindowManagerCheck(std::function<bool()> Check)
{
    g_wmCheck = std::move(Check);
}

int WindowSystemWaits()
{
    return g_waits;
}

TWindowSystemWatch::TWindowSystemWatch(const std::vector<QWindow*>& Windows,
                                       std::function<void(QWindow*, const QEvent*)> Note)
    : note_(std::move(Note))
{
    for (QWindow* w : Windows)
        if (w)
            w->installEventFilter(this);
}

bool TWindowSystemWatch::eventFilter(QObject* Watched, QEvent* Event)
{
    if (note_)
        note_(static_cast<QWindow*>(Watched), Event);
    // Looked at after the event's delivery: Done may act on the window.
    if (loop_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // loop_ is checked again because this queued call can run after Wait has returned.
                if (loop_ && done_ && done_())
                    loop_->quit();
            },
            Qt::QueuedConnection);
    return false;
}

bool TWindowSystemWatch::Wait(int MaxMs, const std::function<bool()>& Done)
{
    constexpr int kRecheckMs = 10;
    // Already done: no loop is entered and nothing is counted.
    if (Done())
        return true;
    QEventLoop loop;
    qel::TTimer bound, recheck;
    bound.setSingleShot(true);
    QObject::connect(&bound, &qel::TTimer::timeout, &loop, &QEventLoop::quit);
    // The recheck timer repeats every 10 ms, so Done is asked even when no event reaches the
    // watched windows.
    QObject::connect(&recheck, &qel::TTimer::timeout, &loop, [&] {
        if (Done())
            loop.quit();
    });
    done_ = Done;
    loop_ = &loop;
    ++g_waits;
    bound.start(MaxMs);
    recheck.start(kRecheckMs);
    loop.exec();
    loop_ = nullptr;
    done_ = {};
    // Done is asked once more, so the result does not depend on why the loop ended: a bound that
    // runs out just as Done comes true still gives true.
    return Done();
}

void SleepOnWindow(QWidget* Window, int MaxMs, const std::function<void(QEventLoop&)>& ConnectWake)
{
    if (!Window)
        return;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A destroyed window ends the sleep at once.
    QObject::connect(Window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (ConnectWake)
        ConnectWake(loop);
    bound.start(MaxMs);
    loop.exec();
}

bool WaitOnWindow(QWidget* Window, const std::function<bool(QWidget&)>& Done, int RecheckMs,
                  const std::function<void(QEventLoop&)>& ConnectWake)
{
    const QPointer<QWidget> w(Window);
    // Done is asked only while the window is open, so a window hidden or destroyed during a sleep
    // ends the wait with false. With RecheckMs 50 and no wake, Done is asked about every 50 ms.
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
    if (!Window)
        return false;
    // Watched from before the request, so that a quick answer counts.
    Window->winId();
    bool came = false;
    const QPointer<QWidget> w(Window);
    TWindowSystemWatch watch({Window->windowHandle()}, [&](QWindow*, const QEvent* e) {
        // Once came is true it stays true; until then Answered sees each event to the native
        // window while the widget exists.
        if (!came && w)
            came = Answered(e);
    });
    Act();
    // The answer check may look at the window: not once it has gone.
    watch.Wait(MaxMs, [&] {
        // A null event makes Answered judge the window's present state; this runs on the 10 ms
        // recheck and after each event.
        if (!came && w && w->isVisible())
            came = Answered(nullptr);
        return came || !w || !w->isVisible();
    });
    return came;
}

bool ShowAndWaitUntilExposed(QWidget* Window, int MaxMs, const std::function<void()>& Show)
{
    if (!Window)
        return false;
    Window->winId();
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
