// The window-slot table of the kinds that keep up to ten windows: the
// search of each kind, the first free slot, the cascade below the bar.
#include "dialogs/window_slots.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

struct SlotWin : QObject {
    explicit SlotWin(int adr) : Adr(adr) {}
    int Adr;
};

using Slots = TWindowSlots<SlotWin>;

// Fills the slots with windows of the addresses given; -1 leaves one free.
void fill(Slots& s, const std::array<int, kWindowSlotCount>& adrs)
{
    for (int i = 0; i < kWindowSlotCount; ++i)
        if (adrs[size_t(i)] >= 0)
            s.Put(i, new SlotWin(adrs[size_t(i)]));
}

TEST(WindowSlots, EachKindFindsItsWindowByItsOwnRule)
{
    using S = TSlotSearch;
    const std::array<int, kWindowSlotCount> none{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const std::array<int, kWindowSlotCount> behind{-1, 5, -1, -1, -1, -1, -1, -1, -1, -1};
    const std::array<int, kWindowSlotCount> gaps{1, 2, -1, 4, -1, -1, -1, -1, -1, 9};
    const std::array<int, kWindowSlotCount> full{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* name;
        S search;
        std::array<int, kWindowSlotCount> adrs;
        int adr, slot;
        bool found;
    };
    const Case cases[] = {
        // Operator windows: every slot, as a closed one may leave a window behind a free slot.
        {"all: none open, the first slot", S::AllSlots, none, 5, 0, false},
        {"all: found behind a free slot", S::AllSlots, behind, 5, 1, true},
        {"all: found in the last slot", S::AllSlots, gaps, 9, 9, true},
        {"all: not open, the first free slot", S::AllSlots, gaps, 7, 2, false},
        {"all: ten others open", S::AllSlots, full, 10, -1, false},
        {"all: found among ten", S::AllSlots, full, 0, 0, true},
        // Quintel-mode windows: the search stops at the first free slot.
        {"up to free: found before it", S::UpToFirstFree, gaps, 2, 1, true},
        {"up to free: behind a free slot, a new one", S::UpToFirstFree, behind, 5, 0, false},
        {"up to free: behind the first free slot, a new one", S::UpToFirstFree, gaps, 9, 2, false},
        {"up to free: ten others open", S::UpToFirstFree, full, 10, -1, false},
        {"up to free: found in the last of ten", S::UpToFirstFree, full, 9, 9, true},
        // Download lists: no search, numbered by the first free slot.
        {"none: an open address is not looked for", S::None, gaps, 1, 2, false},
        {"none: the first slot of an empty table", S::None, none, 0, 0, false},
        {"none: ten open", S::None, full, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slots s;
        fill(s, c.adrs);
        const TSlotChoice got = s.Choose(c.search, [&c](SlotWin& w) { return w.Adr == c.adr; });
        EXPECT_EQ(got.Slot, c.slot);
        EXPECT_EQ(got.Found, c.found);
    }
}

TEST(WindowSlots, AFreedWindowFreesItsSlotAndTheTableFreesTheRest)
{
    QPointer<SlotWin> kept;
    {
        Slots s;
        fill(s, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(s.FirstFree(), -1);
        delete s[3].data();
        EXPECT_TRUE(s[3].isNull());
        EXPECT_EQ(s.FirstFree(), 3);
        kept = s[7];
        ASSERT_FALSE(kept.isNull());
    }
    EXPECT_TRUE(kept.isNull());
}

TEST(WindowSlots, WindowsCascadeBelowTheBar)
{
    EXPECT_EQ(WindowSlotPlace(QRect(0, 10, 800, 60), 0), QPoint(25, 95));
    EXPECT_EQ(WindowSlotPlace(QRect(0, 10, 800, 60), 9), QPoint(250, 320));
    EXPECT_EQ(WindowSlotPlace(QRect(0, 0, 800, 61), 0), QPoint(25, 86));
    EXPECT_EQ(WindowSlotPlace(QRect(0, 0, 800, 61), 9), QPoint(250, 311));
    EXPECT_EQ(WindowSlotPlace(QRect(), 3), QPoint(100, 100));  // no bar: from the top
}

}  // namespace
