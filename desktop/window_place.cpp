#include "desktop/window_place.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "desktop/max_placement.h"
#include "desktop/text_fit.h"

namespace {

// Set once a window has been given its place; text fit reads it.
constexpr char kKeepPlace[] = "windowKeepsPlace";

} // namespace

void KeepPlace(QWidget* Window)
{
    if (Window)
        Window->setProperty(kKeepPlace, true);
}

bool PlaceKept(const QWidget* Window)
{
    return Window && Window->property(kKeepPlace).toBool();
}

QRect CentredFrame(const QRect& WorkArea, const QRect& BarFrame, const QSize& FrameSize)
{
    return CentredFrameOver(WorkArea, BarFrame, WorkArea, FrameSize);
}

QRect CentredFrameOver(const QRect& WorkArea, const QRect& BarFrame, const QRect& Over, const QSize& FrameSize)
{
    QRect r(QPoint(0, 0), FrameSize);
    r.moveCenter(Over.center());
    // Past the work area's right edge (over a window near it): back inside;
    // wider than the work area: its left edge stays visible.
    if (r.right() > WorkArea.right())
        r.moveRight(WorkArea.right());
    if (r.left() < WorkArea.left())
        r.moveLeft(WorkArea.left());
    const bool besideBar = BarFrame.isEmpty() || r.right() < BarFrame.left() || r.left() > BarFrame.right();
    int top = r.top();
    if (!besideBar && top <= BarFrame.bottom())
        top = BarFrame.bottom() + 1;
    // Too low now: up as far as the work area's bottom allows, never back
    // over the bar; a window taller than the room left hangs off the bottom.
    const int floor = besideBar ? WorkArea.top() : std::max(WorkArea.top(), BarFrame.bottom() + 1);
    top = std::max(floor, std::min(top, WorkArea.bottom() + 1 - r.height()));
    r.moveTop(top);
    return r;
}

namespace {

// Start and size along one axis of a frame restored into the span
// [AreaStart, AreaStart + AreaSize): the size cut to the span (at least
// Least), the start moved the least way into it.
std::pair<int, int> fitSpan(qint64 Start, qint64 Size, qint64 Least, int AreaStart, int AreaSize)
{
    Size = std::max(Least, std::min(Size, qint64(AreaSize)));
    Start = std::max(qint64(AreaStart), std::min(Start, qint64(AreaStart) + AreaSize - Size));
    return {int(Start), int(Size)};
}

} // namespace

QRect RestoredFrame(const QRect& WorkArea, const QRect& BarFrame, int Left, int Top, int Width, int Height,
                    const QMargins& Frame)
{
    const QRect area = MaxPlacementFrame(WorkArea, BarFrame);
    const qint64 across = qint64(Frame.left()) + Frame.right();
    const qint64 down = qint64(Frame.top()) + Frame.bottom();
    const auto [x, w] = fitSpan(Left, qint64(Width) + across, across + 1, area.left(), area.width());
    const auto [y, h] = fitSpan(Top, qint64(Height) + down, down + 1, area.top(), area.height());
    return QRect(x, y, w, h);
}

namespace {

// Window placed with its inside at Inside: the frame its real margins give
// that place, kept inside the work area below the bar of its screen.
void keepFrameInWorkArea(QWidget* Window, const QRect& Inside)
{
    if (!Window->isVisible() || Window->isMinimized() || Window->isMaximized() || Window->isFullScreen())
        return;
    const QMargins m = FrameMargins(Window);
    const QRect frame = Inside.marginsAdded(m);
    QScreen* s = QGuiApplication::screenAt(frame.topLeft());
    if (!s)
        s = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The bar counts only on its own screen.
    QWidget* bar = MaxPlacementBar();
    const QRect barFrame =
        bar && bar != Window && bar->isVisible() && bar->screen() == s ? bar->frameGeometry() : QRect();
    const QRect placed = RestoredFrame(s->availableGeometry(), barFrame, frame.left(), frame.top(), Inside.width(),
                                       Inside.height(), m);
    if (placed != frame)
        Window->setGeometry(placed.marginsRemoved(m));
}

// Waits for the window's exposure, then checks its place once and goes.
class FramedCheck : public QObject {
public:
    FramedCheck(QWidget* Window, const QRect& Inside) : QObject(Window), window_(Window), inside_(Inside)
    {
        setObjectName(QStringLiteral("FramedCheck"));
        Window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && window_->windowHandle()->isExposed() && !queued_) {
            // After the window system's reports that came with the exposure.
            queued_ = true;
            QMetaObject::invokeMethod(this, [this] {
                keepFrameInWorkArea(window_, inside_);
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* window_;
    // The place asked for: the window system may report the window where
    // it was mapped before that request has been answered.
    QRect inside_;
    bool queued_ = false;
};

} // namespace

void RecheckRestoredFrame(QWidget* Window)
{
    if (!Window || !Window->isWindow())
        return;
    Window->winId();
    if (Window->isVisible() && Window->windowHandle()->isExposed()) {
        keepFrameInWorkArea(Window, Window->geometry());
        return;
    }
    // One check awaited at a time: the latest place is what counts.
    delete Window->findChild<QObject*>(QStringLiteral("FramedCheck"), Qt::FindDirectChildrenOnly);
    new FramedCheck(Window, Window->geometry());
}

QMargins FrameMargins(const QWidget* Window)
{
    const QRect f = Window->frameGeometry();
    const QRect c = Window->geometry();
    return QMargins(c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom());
}

QMargins EstimatedFrameMargins(const QWidget* Window)
{
    const QMargins own = FrameMargins(Window);
    QWidget* bar = MaxPlacementBar();
    if (own.isNull() && bar && bar != Window && bar->isVisible())
        return FrameMargins(bar);
    return own;
}

void CentreOnWorkArea(QWidget* Window)
{
    if (!Window || MaxPlacementBar() == Window)
        return;
    // Centred at the size it opens with: polished, laid out as show() would
    // and its texts fitted.
    Window->ensurePolished();
    if (Window->layout())
        Window->layout()->activate();
    if (!Window->isVisible() && !Window->testAttribute(Qt::WA_Resized))
        Window->adjustSize();
    FitTexts(Window);
    PlaceCentredOver(Window, nullptr);
}

void PlaceCentredOver(QWidget* Window, const QWidget* Over)
{
    if (!Window)
        return;
    QWidget* bar = MaxPlacementBar();
    if (bar == Window)
        return;
    QScreen* screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize frameSize = Window->size().grownBy(EstimatedFrameMargins(Window));
    const QRect barFrame = bar && bar->isVisible() ? bar->frameGeometry() : QRect();
    const QRect work = screen->availableGeometry();
    const bool overWindow = Over && Over != bar && Over != Window && Over->isVisible() && !Over->isMinimized();
    MoveFrameTo(Window, CentredFrameOver(work, barFrame, overWindow ? Over->frameGeometry() : work, frameSize).topLeft());
}

void MoveFrameTo(QWidget* Window, const QPoint& Corner)
{
    if (!Window)
        return;
    // move() places a top-level window by its frame's top-left corner, but
    // of a window that exists in the window system and has no frame yet it
    // places the inside, and the window manager puts the frame around that.
    const bool insideOnly = FrameMargins(Window).isNull() && Window->testAttribute(Qt::WA_WState_Created);
    const QMargins m = EstimatedFrameMargins(Window);
    Window->move(insideOnly ? Corner + QPoint(m.left(), m.top()) : Corner);
}
