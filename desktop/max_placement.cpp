#include "desktop/max_placement.h"

#include "desktop/window_place.h"
#include "desktop/window_wait.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

QPointer<QWidget> g_bar;

// The client rectangle a maximise request gave the window (invalid: none).
constexpr char kPlacedProperty[] = "maxPlacedGeometry";

// The windows whose maximise requests are to be answered, all at once.
std::vector<QPointer<QWidget>> g_toPlace;
bool g_placeQueued = false;

// Places the requested windows below the bar.
void placeRequested()
{
    g_placeQueued = false;
    std::vector<QPointer<QWidget>> requested = std::exchange(g_toPlace, {});
    QWidget* bar = MaxPlacementBar();
    if (!bar)
        return;
    const QScreen* s = bar->screen() ? bar->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect work = s->availableGeometry();
    const QRect frame = MaxPlacementFrame(work, bar->frameGeometry());
    // A work area that already starts below the bar (the bar reserves its
    // strip with the window manager) is what the window manager fills: its
    // maximised window is the right one.
    if (frame == work && !bar->frameGeometry().intersects(work))
        return;
    // Withdrawn meanwhile (restored or minimised) or gone: left alone.
    std::vector<QPointer<QWidget>> windows;
    for (const QPointer<QWidget>& w : requested)
        if (w && w != bar && (w->windowState() & Qt::WindowMaximized))
            windows.push_back(w);
    // Normal, with the frames the window manager then draws; a window may
    // go while the answers are awaited.
    const std::vector<std::optional<QMargins>> normal = SetNormalBeforePlacing(windows);
    for (size_t i = 0; i < windows.size(); ++i) {
        QWidget* w = windows[i];
        if (!w)
            continue;
        if (w->windowState() & Qt::WindowMaximized)
            w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
        // A window not framed yet has no known decorations: the bar's are
        // the estimate.
        const QRect target = frame.marginsRemoved(normal[i].value_or(EstimatedFrameMargins(w)));
        // Set first: the window's own resize handling asks for it.
        w->setProperty(kPlacedProperty, target);
        w->setGeometry(target);
    }
}

class MaxPlacementFilter : public QObject {
public:
    explicit MaxPlacementFilter(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("MaxPlacement"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == window_ && e->type() == QEvent::WindowStateChange
            && (window_->windowState() & Qt::WindowMaximized) && MaxPlacementBar()) {
            // Answered after the window's own handling of the request,
            // together with the requests of other windows made meanwhile.
            if (std::find(g_toPlace.begin(), g_toPlace.end(), window_) == g_toPlace.end())
                g_toPlace.emplace_back(window_);
            if (!g_placeQueued) {
                g_placeQueued = true;
                QMetaObject::invokeMethod(qApp, &placeRequested, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

QRect MaxPlacementFrame(const QRect& WorkArea, const QRect& BarFrame)
{
    if (BarFrame.isEmpty())
        return WorkArea;
    const int top = std::max(WorkArea.top(), BarFrame.top() + BarFrame.height());
    if (top > WorkArea.bottom())
        return WorkArea;
    return QRect(WorkArea.left(), top, WorkArea.width(), WorkArea.bottom() + 1 - top);
}

QRect MaxPlacementGeometry(const QRect& WorkArea, const QRect& BarFrame, const QMargins& Frame)
{
    return MaxPlacementFrame(WorkArea, BarFrame).marginsRemoved(Frame);
}

void SetMaxPlacementBar(QWidget* Bar)
{
    g_bar = Bar;
}

QWidget* MaxPlacementBar()
{
    return g_bar;
}

void InstallMaxPlacement(QWidget* Window)
{
    if (Window && !Window->findChild<QObject*>(QStringLiteral("MaxPlacement"), Qt::FindDirectChildrenOnly))
        new MaxPlacementFilter(Window);
}

bool IsMaxPlaced(const QWidget* Window)
{
    if (!Window)
        return false;
    const QRect placed = Window->property(kPlacedProperty).toRect();
    return placed.isValid() && Window->geometry() == placed;
}

bool CountsAsMaximised(const QWidget* Window)
{
    return Window && (Window->isMaximized() || IsMaxPlaced(Window));
}

std::vector<std::optional<QMargins>> SetNormalBeforePlacing(const std::vector<QPointer<QWidget>>& Windows, int MaxMs)
{
    // How long the frame may follow the state's report. A manager that
    // changes the frame ends the wait as soon as it does; only one that
    // keeps its frame waits the whole time. Under load openbox was seen to
    // change the frame more than 150 ms after the state, and the window was
    // then placed with the maximised frame's margins.
    constexpr int FrameAnswerMs = 1000;
    std::vector<std::optional<QMargins>> result(Windows.size());
    struct Pending {
        size_t index = 0;
        QPointer<QWidget> widget;
        QWindow* handle = nullptr;
        bool asked = false;     // set normal while shown
        bool reported = false;  // the state reported normal
        QMargins maximised;
        qel::TSteady::time_point frameDue{};
        bool done = false;
    };
    std::vector<Pending> pending;
    const bool manager = WindowManagerRunning();
    for (size_t i = 0; i < Windows.size(); ++i) {
        QWidget* w = Windows[i];
        if (!w || !w->isMaximized())
            continue;
        // Hidden, or nothing that answers: only set normal.
        if (w->isHidden() || !manager) {
            w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
            continue;
        }
        w->winId();
        Pending p;
        p.index = i;
        p.widget = w;
        p.handle = w->windowHandle();
        pending.push_back(p);
    }
    if (pending.empty())
        return result;
    auto ask = [](Pending& p) {
        p.maximised = p.handle->frameMargins();
        p.asked = true;
        p.widget->setWindowState(p.widget->windowState() & ~Qt::WindowMaximized);
    };
    // Follows one window's answers; e is an event to its window (the change
    // is then asked for later, outside the event's delivery), or null.
    auto follow = [&](Pending& p, const QEvent* e) {
        if (p.done)
            return;
        if (!p.widget || p.widget->isHidden()) {
            p.done = true;
            return;
        }
        if (!p.asked) {
            // A show under way is answered first: the manager's answer to
            // it would otherwise come after the change and maximise the
            // window again. Its answer may have been a normal window.
            if (!p.handle->isExposed() || e)
                return;
            if (!p.widget->isMaximized()) {
                p.done = true;
                return;
            }
            ask(p);
            return;
        }
        // The answer: the state reported normal, and the frame changed with
        // it (a manager may report the two in either order, and one that
        // keeps its frame reports no change of it).
        if (e && e->type() == QEvent::WindowStateChange && !p.reported
            && !(p.handle->windowStates() & Qt::WindowMaximized)) {
            p.reported = true;
            p.frameDue = qel::Now() + std::chrono::milliseconds(FrameAnswerMs);
        }
        p.done = p.reported && (p.handle->frameMargins() != p.maximised || qel::Now() >= p.frameDue);
    };
    std::vector<QWindow*> handles;
    for (const Pending& p : pending)
        handles.push_back(p.handle);
    // Watched from before the requests, so that a quick answer counts.
    TWindowSystemWatch watch(handles, [&](QWindow* from, const QEvent* e) {
        for (Pending& p : pending)
            if (p.widget && p.handle == from)
                follow(p, e);
    });
    for (Pending& p : pending)
        if (p.handle->isExposed())
            ask(p);
    watch.Wait(MaxMs, [&] {
        bool all = true;
        for (Pending& p : pending) {
            follow(p, nullptr);
            all &= p.done;
        }
        return all;
    });
    for (Pending& p : pending) {
        if (!p.widget)
            continue;
        if (!p.asked) {
            // Never shown in time: normal without an answer.
            if (p.widget->isMaximized())
                p.widget->setWindowState(p.widget->windowState() & ~Qt::WindowMaximized);
            continue;
        }
        // The window system's own reading: the widget learns of the new
        // frame only with its next move or resize.
        result[p.index] = p.handle->frameMargins();
    }
    return result;
}

std::optional<QMargins> SetNormalBeforePlacing(QWidget* Window, int MaxMs)
{
    return SetNormalBeforePlacing(std::vector<QPointer<QWidget>>{Window}, MaxMs).front();
}
