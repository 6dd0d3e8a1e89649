// Placement of windows that open in the screen centre, clear of the bar.
#include "desktop/window_place.h"

#include "desktop/max_placement.h"
#include "wait_until.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <limits>

TEST(CentredFrame, CentresOnTheWorkAreaAndKeepsClearOfTheBar)
{
    // With this work area a 400 x 300 frame centres at x = (1280 - 400) / 2 = 440 and y = 24 +
    // (976 - 300) / 2 = 362, which is what the first two cases expect.
    const QRect work(0, 24, 1280, 976);  // a panel of 24 above, none below
    // Its bottom edge is y = 104, and a frame whose centred top lies above it is pushed down to
    // 104: an 850-high frame centres at 24 + 63 = 87 and ends up at 104.
    const QRect bar(0, 24, 1280, 80);    // the main bar along the top of the work area
    struct Case {
        const char* name;
        QRect bar;
        QSize frame;
        QRect want;
    } cases[] = {
        {"small window: the work area's centre, below the bar anyway", bar, {400, 300}, {440, 362, 400, 300}},
        {"no bar: the work area's centre", {}, {400, 300}, {440, 362, 400, 300}},
        {"tall window would cover the bar: moved down to its bottom edge", bar, {400, 850}, {440, 104, 400, 850}},
        {"taller than the room below the bar: hangs off the bottom", bar, {400, 960}, {440, 104, 400, 960}},
        {"bar only at the left: a window beside it stays centred", QRect(0, 24, 300, 80), {400, 960},
         {440, 32, 400, 960}},
        {"wider than the work area: left edge on the work area's", bar, {1400, 300}, {0, 362, 1400, 300}},
        {"odd sizes: centred to the pixel", bar, {401, 301}, {439, 361, 401, 301}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Halves round down: a 401-wide frame gives (1280 - 401) / 2 = 439.5, placed at 439, and a
        // 301-high one gives 24 + 337 = 361. A 1400-wide frame would centre at -60 and is set to
        // the left edge 0 instead.
        const QRect r = CentredFrame(work, c.bar, c.frame);
        EXPECT_EQ(r, c.want);
        // An empty bar stands for no bar, so the cover check applies only when a bar is given. The
        // case that hangs off the bottom still passes, because it is kept below the bar and not
        // inside the bottom.
        if (!c.bar.isEmpty() && r.intersects(c.bar))
            ADD_FAILURE() << "covers the bar";
    }
}

TEST(CentredFrame, OverTheWindowItServesInsideTheWorkAreaAndClearOfTheBar)
{
    const QRect work(0, 24, 1280, 976);
    const QRect bar(0, 24, 1280, 80);
    struct Case {
        const char* name;
        QRect over;
        QSize frame;
        QRect want;
    } cases[] = {
        {"over a window in the middle: its centre", {300, 300, 600, 400}, {400, 300}, {400, 350, 400, 300}},
        {"over a window at the right edge: inside the work area", {1000, 400, 280, 200}, {600, 400},
         {680, 300, 600, 400}},
        {"over a window at the left edge: inside the work area", {0, 400, 200, 200}, {600, 400}, {0, 300, 600, 400}},
        {"over a window just below the bar: not over the bar", {100, 104, 600, 100}, {400, 300},
         {200, 104, 400, 300}},
        {"over a window low down: up to the work area's bottom", {100, 900, 600, 100}, {400, 300},
         {200, 700, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is centred on the window it serves and then shifted into the area below the
        // bar. At the right edge x = 1000 - 160 = 840 would end at 1440, so it moves to 1280 - 600
        // = 680. Just below the bar y = 4 would cover the bar and becomes 104. Low down y = 800
        // would end at 1100 and rises to 700.
        EXPECT_EQ(CentredFrameOver(work, bar, c.over, c.frame), c.want);
    }
}

// A window restored from a record: kept where it lies inside the work area
// below the bar, cut to that area, moved the least way into it.
TEST(RestoredFrame, BringsTheRecordIntoTheWorkAreaBelowTheBar)
{
    const QRect work(0, 0, 1280, 1024);
    const QRect bar(0, 0, 1280, 90);
    // The record's left and top are the frame's own corner, so a record that fits below the bar,
    // inside (0, 90, 1280, 934), gives a 602 x 429 frame at exactly those coordinates.
    const QMargins m(1, 23, 1, 6);  // a frame around a 600 x 400 inside: 602 x 429
    // The extreme values stand for damaged records, and the expected frames show each one clamped
    // into the area. A negative inside size becomes one pixel, which gives a frame of 1 + 2 = 3 by
    // 1 + 29 = 30.
    constexpr int Min = std::numeric_limits<int>::min();
    constexpr int Max = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        QRect bar;
        int left, top, width, height;
        QRect want;
    } cases[] = {
        {"inside: where the record says", bar, 0, 140, 600, 400, {0, 140, 602, 429}},
        {"from a bigger screen: moved in at its size", bar, 2200, 1300, 600, 400, {678, 595, 602, 429}},
        {"over the bar: moved below it", bar, 100, 10, 600, 400, {100, 90, 602, 429}},
        {"partly off the left edge", bar, -300, 140, 600, 400, {0, 140, 602, 429}},
        {"taller than the room below the bar: cut to it", bar, 50, 140, 600, 2000, {50, 90, 602, 934}},
        {"wider than the work area: cut to it", bar, 50, 140, 5000, 400, {0, 140, 1280, 429}},
        {"damaged: the smallest left, a huge height", bar, Min, 140, 600, 999999999, {0, 90, 602, 934}},
        {"damaged: the largest values", bar, Max, Max, Max, Max, {0, 90, 1280, 934}},
        {"damaged: a negative size keeps an inside of one pixel", bar, 10, 140, -5, Min, {10, 140, 3, 30}},
        {"no bar: the whole work area", QRect(), 2200, 1300, 600, 400, {678, 595, 602, 429}},
        {"no bar, at the top", QRect(), 0, 0, 600, 400, {0, 0, 602, 429}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A record from a larger screen at 2200, 1300 moves the least way, to 1280 - 602 = 678 and
        // 1024 - 429 = 595, and keeps its size.
        const QRect r = RestoredFrame(work, c.bar, c.left, c.top, c.width, c.height, m);
        EXPECT_EQ(r, c.want);
        // Every result must lie inside the work area, including the ones built from extreme
        // values.
        EXPECT_TRUE(work.contains(r));
        if (!c.bar.isEmpty() && r.intersects(c.bar))
            ADD_FAILURE() << "covers the bar";
    }
}

// A restored window placed with estimated decorations is checked again once
// it is framed: a frame past the work area below the bar is moved or cut
// into it, one inside stays; a hidden window is checked when it is shown.
TEST(RecheckRestoredFrame, BringsTheRealFrameIntoTheWorkAreaBelowTheBar)
{
    QWidget bar;
    bar.setGeometry(0, 0, 400, 60);
    bar.show();
    SetMaxPlacementBar(&bar);
    // The test waits until the bar is exposed, so that its frame geometry is the one the window
    // system reports before the area below it is worked out.
    ASSERT_TRUE(qeltest::waitUntil([&] { return bar.windowHandle()->isExposed(); }));
    // A restored frame must stay in the same area that a maximise request fills: the work area
    // below the bar.
    const QRect area = MaxPlacementFrame(QGuiApplication::primaryScreen()->availableGeometry(), bar.frameGeometry());
    struct Case {
        const char* name;
        bool hiddenFirst;
        QRect frame;  // where the estimate put it
        QRect want;
    } cases[] = {
        {"its bottom edge past the screen's: moved up", false,
         {area.left() + 50, area.bottom() - 295, 300, 300}, {area.left() + 50, area.bottom() - 299, 300, 300}},
        {"the same, checked when shown", true,
         {area.left() + 50, area.bottom() - 295, 300, 300}, {area.left() + 50, area.bottom() - 299, 300, 300}},
        {"taller than the area: cut to it", true,
         {area.left(), area.top(), 300, area.height() + 4}, {area.left(), area.top(), 300, area.height()}},
        {"inside: where it is", false, {area.left() + 10, area.top() + 20, 300, 300},
         {area.left() + 10, area.top() + 20, 300, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget w;
        w.setGeometry(0, 0, 100, 100);
        w.show();
        // FrameMargins needs a framed window, so each case first shows w and waits for it to be
        // exposed. The margins are then real decorations, which the next assertion requires to be
        // not all zero.
        ASSERT_TRUE(qeltest::waitUntil([&] { return w.windowHandle()->isExposed(); }));
        const QMargins m = FrameMargins(&w);
        ASSERT_FALSE(m.isNull());
        if (c.hiddenFirst)
            w.hide();
        // With the margins removed from the inside, the frame lands exactly on the estimated
        // c.frame. In the first case the frame's bottom is then area.bottom() + 4, so the check
        // has to move it up by 4.
        w.setGeometry(c.frame.marginsRemoved(m));
        RecheckRestoredFrame(&w);
        if (c.hiddenFirst) {
            // While the window is hidden the recheck has not moved it yet; the change comes once
            // it is shown.
            EXPECT_EQ(w.frameGeometry(), c.frame) << "checked before it is shown";
            w.show();
        }
        EXPECT_TRUE(qeltest::waitUntil([&] { return w.frameGeometry() == c.want; }))
            << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width() << " x "
            << w.frameGeometry().height();
    }
    // Cleared so that no later test sees this local bar after it has been destroyed.
    SetMaxPlacementBar(nullptr);
}
