// The wake-up a card library's thread gives the GUI thread: signals from a
// foreign thread coalesce into one wake-up until it is taken, and a
// wake-up on its way holds a virtual clock until the GUI thread took it.

#include "comm/thread_wake.h"
#include "platform/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Signals n times from a thread of its own, which has ended on return.
void SignalFromThread(TThreadWake& wake, int n)
{
    std::thread t([&] {
        for (int i = 0; i < n; ++i)
            wake.Signal();
    });
    t.join();
}

TEST(ThreadWake, SignalsOfAnotherThreadCoalesceUntilTheWakeUpIsTaken)
{
    qel::TVirtualClock clock;
    int wakes = 0;
    TThreadWake wake([&] { ++wakes; });
    ASSERT_TRUE(wake.IsValid());

    SignalFromThread(wake, 50);
    // On its way until the GUI thread has taken it: the time holds.
    EXPECT_EQ(qel::LineInFlight(), 1);
    ASSERT_TRUE(qeltest::waitUntil([&] { return wakes > 0; }, 5000));
    EXPECT_EQ(qel::LineInFlight(), 0);
    qeltest::runEventLoopFor(50);
    EXPECT_EQ(wakes, 1);

    // Taken: the next signal wakes again.
    SignalFromThread(wake, 1);
    ASSERT_TRUE(qeltest::waitUntil([&] { return wakes > 1; }, 5000));
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(qel::LineInFlight(), 0);
}

TEST(ThreadWake, ACancelledWakeUpIsDroppedAndGivesTheTimeBack)
{
    qel::TVirtualClock clock;
    int wakes = 0;
    TThreadWake wake([&] { ++wakes; });
    SignalFromThread(wake, 3);
    wake.Cancel();
    EXPECT_EQ(qel::LineInFlight(), 0);
    qeltest::runEventLoopFor(50);
    EXPECT_EQ(wakes, 0);
}

// The case the class exists for: a live thread signalling while the GUI
// thread takes its wake-ups (and may be between taking the mark and
// reading the descriptor). The thread goes on until the GUI thread has
// woken many times; every item handed over is taken, in order, and once
// the thread is done nothing is left on its way.
TEST(ThreadWake, ALiveThreadSignallingWhileTheGuiThreadTakesHandsOverEveryItem)
{
    qel::TVirtualClock clock;
    constexpr int kWakes = 1000;
    std::mutex lock;
    std::vector<int> queue; // under lock
    int taken = 0;          // GUI thread, as are the two below
    int outOfPlace = 0;
    std::atomic<int> wakes{0};
    TThreadWake wake([&] {
        std::vector<int> got;
        {
            std::lock_guard l(lock);
            got.swap(queue);
        }
        for (int item : got)
            outOfPlace += item != taken++ ? 1 : 0;
        ++wakes;
    });
    ASSERT_TRUE(wake.IsValid());

    std::atomic<bool> stop{false};
    std::atomic<int> produced{-1}; // set when the thread is done
    std::thread producer([&] {
        // Bounded: a wake-up lost for good keeps the count down (and the
        // items it should have fetched stay untaken).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int n = 0;
        while (wakes.load() < kWakes && !stop && std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard l(lock);
                queue.push_back(n++);
            }
            wake.Signal();
        }
        produced = n;
    });
    const bool all = qeltest::waitUntil([&] { return produced.load() >= 0 && taken == produced.load(); }, 10000);
    stop = true;
    producer.join();
    ASSERT_TRUE(all) << taken << " of " << produced.load() << " items taken";
    EXPECT_EQ(outOfPlace, 0);

    // A last wake-up may still be on its way, with nothing left to take;
    // it is taken, and nothing stays booked.
    EXPECT_TRUE(qeltest::waitUntil([] { return qel::LineInFlight() == 0; }, 5000));
    qeltest::runEventLoopFor(20);
    EXPECT_EQ(qel::LineInFlight(), 0);
    EXPECT_EQ(taken, produced.load());
    std::lock_guard l(lock);
    EXPECT_TRUE(queue.empty());
}

} // namespace
