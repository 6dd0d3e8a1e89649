#pragma once

// The windows of one kind that open below the main bar, ten at most: each
// holds a slot from its creation until it is freed. A new window takes the
// first free slot and cascades below the bar by it; a kind that keeps one
// window per inverter first looks for that window by its own rule. Windows
// still there when the table goes are freed with it.

#include <QPoint>
#include <QPointer>
#include <QRect>

#include <array>

inline constexpr int kWindowSlotCount = 10;

// How a kind looks for the window it already has open.
enum class TSlotSearch {
    None,           // no search: every window is a new one
    AllSlots,       // every slot, also behind a free one
    UpToFirstFree,  // the slots in order up to the first free one
};

// The window found (Found), else the first free slot; Slot -1 when neither.
struct TSlotChoice {
    int Slot = -1;
    bool Found = false;
};

// Top left corner of the window in Slot below the bar's frame (an empty
// one: the screen's top): 25 pixels right and down per slot.
inline QPoint WindowSlotPlace(const QRect& BarFrame, int Slot)
{
    const int step = 25 * (Slot + 1);
    return {step, BarFrame.top() + BarFrame.height() + step};
}

template <class W>
class TWindowSlots {
public:
    using const_iterator = typename std::array<QPointer<W>, kWindowSlotCount>::const_iterator;

    TWindowSlots() = default;
    ~TWindowSlots()
    {
        for (const QPointer<W>& w : slots_)
            delete w.data();
    }
    TWindowSlots(const TWindowSlots&) = delete;
    TWindowSlots& operator=(const TWindowSlots&) = delete;

    // The window in slot i; null while the slot is free.
    const QPointer<W>& operator[](int i) const { return slots_[size_t(i)]; }
    const_iterator begin() const { return slots_.begin(); }
    const_iterator end() const { return slots_.end(); }

    // Where a window goes: the open window IsIt(W&) accepts, searched
    // by Search, else the first free slot.
    template <class Match>
    TSlotChoice Choose(TSlotSearch Search, Match IsIt) const
    {
        int free = -1;
        for (int i = 0; i < kWindowSlotCount; ++i) {
            W* w = slots_[size_t(i)].data();
            if (!w) {
                if (free < 0)
                    free = i;
                if (Search == TSlotSearch::UpToFirstFree)
                    break;
            } else if (Search != TSlotSearch::None && IsIt(*w)) {
                return {i, true};
            }
        }
        return {free, false};
    }
    // The first free slot; -1 when all ten are held.
    int FirstFree() const
    {
        return Choose(TSlotSearch::None, [](W&) { return false; }).Slot;
    }
    // Window holds Slot until it is freed.
    void Put(int Slot, W* Window)
    {
        if (Slot >= 0 && Slot < kWindowSlotCount)
            slots_[size_t(Slot)] = Window;
    }

private:
    std::array<QPointer<W>, kWindowSlotCount> slots_;
};
