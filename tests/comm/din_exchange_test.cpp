// The settling of a DIN 66019 II line after a failure, on a line of the
// test's own making and the virtual clock: when the next request goes out,
// what holds it and what does not, and that it always goes out.

#include "comm/din_exchange.h"
#include "platform/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace din_exchange_test {

using namespace DinCodec;

constexpr int kTimeOut = 100;

// A line that answers nothing by itself: the test hands bytes to the
// exchange at the times it chooses, and sees when frames go out.
class TestLine : public TDinLine {
public:
    bool LineOpen() const override { return true; }
    void LineFlush() override {}
    int LineSend(bool, int, const uint8_t* Frame, int Len) override
    {
        sent.push_back(clock.Elapsed().count());
        frames.emplace_back(Frame, Frame + Len);
        return 0;
    }
    void LineCollect() override {}
    bool LineSync() const override { return false; }
    void LineWake() override {}
    void LineFinished(const TRecTel& Rec) override { ended.push_back(Rec); }

    qel::TVirtualClock& clock;
    std::vector<long long> sent; // ms since the clock started
    std::vector<std::vector<uint8_t>> frames;
    std::vector<TRecTel> ended;

    explicit TestLine(qel::TVirtualClock& c) : clock(c) {}
};

struct Fixture {
    qel::TVirtualClock clock;
    TestLine line{clock};
    TDinExchange ex{line, {.PollAcked = true, .AllNegativeUnnumbered = true, .Echoes = true}, 120};

    Fixture() { ex.SetTimeOut(kTimeOut); }

    // Bytes arriving At ms after the clock started.
    void ArriveAt(int At, std::vector<uint8_t> Bytes)
    {
        const int in = At - int(clock.Elapsed().count());
        qel::TTimer::singleShot(std::max(in, 0), &clock, [this, Bytes] {
            ex.Received(Bytes.data(), int(Bytes.size()));
        });
    }
    // A read of service -1 that ends without its own answer.
    void FailARead()
    {
        TTelData d;
        d.ParAdr = 0x0101;
        ASSERT_GE(ex.Request(true, 1, QelService::Plain, d), 0);
        ASSERT_TRUE(qeltest::waitUntil([&] { return !ex.Pending(); }, 60000));
        ASSERT_EQ(line.ended.back().Status, QelResult::NoAnswer);
    }
    // When the next request (a numbered read) goes out, in ms after the
    // failure; -1 when it did not within 20 time-outs.
    long long NextSentAfter(long long failedAt)
    {
        TTelData d;
        d.ParAdr = 0x0102;
        const size_t before = line.sent.size();
        if (ex.Request(true, 1, 0, d) < 0)
            return -2;
        if (!qeltest::waitUntil([&] { return line.sent.size() > before; }, 20 * kTimeOut))
            return -1;
        return line.sent.back() - failedAt;
    }
};

TEST(DinExchange, TheLineSettlesAfterAFailureUntilTwoTimeOutsWithoutAFrameEnd)
{
    const std::vector<uint8_t> lateAnswer = {STX, '0', '1', '0', '1', '0', '0', '0', '5', ETX, 0x20};
    struct Case {
        const char* name;
        // Bytes in ms after the failure.
        std::vector<std::pair<int, std::vector<uint8_t>>> arrivals;
        long long sentAfter; // ms after the failure
    };
    std::vector<Case> cases = {
        {"a quiet line", {}, 2 * kTimeOut},
        {"a late answer 1.5 time-outs after the failure", {{150, lateAnswer}}, 150 + 2 * kTimeOut},
        {"a late acknowledge", {{120, {ACK}}}, 120 + 2 * kTimeOut},
        {"a late refusal", {{50, {'3', NAK}}}, 50 + 2 * kTimeOut},
        {"stray bytes that end no frame", {{40, {0x00}}, {90, {0xFF}}, {140, {0x7F}}, {190, {'?'}}}, 2 * kTimeOut},
    };
    Case endless{"frame ends every half time-out", {}, 10 * kTimeOut};
    for (int t = 50; t < 15 * kTimeOut; t += 50)
        endless.arrivals.push_back({t, {EOT}});
    cases.push_back(endless);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.FailARead();
        const long long failedAt = f.clock.Elapsed().count();
        for (const auto& [at, bytes] : c.arrivals)
            f.ArriveAt(int(failedAt) + at, bytes);
        EXPECT_EQ(f.NextSentAfter(failedAt), c.sentAfter);
        // The request went out and waits for its own answer.
        EXPECT_TRUE(f.ex.Pending());
        EXPECT_EQ(f.line.ended.size(), 1u);
    }
}

// The ends that say nothing about the line leave it as it is: a good
// answer and the inverter's own refusal let the next request go at once.
TEST(DinExchange, NoSettlingAfterAnAnswerOrARefusal)
{
    for (const std::vector<uint8_t>& answer : {std::vector<uint8_t>{'2', ACK}, std::vector<uint8_t>{'2', '4', NAK}}) {
        Fixture f;
        ASSERT_EQ(f.ex.Request(false, 1, 0, TTelData{}), 2);
        f.ex.Received(answer.data(), int(answer.size()));
        f.ex.Evaluate();
        ASSERT_FALSE(f.ex.Pending());
        EXPECT_FALSE(f.ex.MustSettle());
        EXPECT_EQ(f.NextSentAfter(f.clock.Elapsed().count()), 0);
    }
    // After a failure, the request that goes out after settling and gets
    // its answer leaves nothing to settle.
    Fixture f;
    f.FailARead();
    EXPECT_TRUE(f.ex.MustSettle());
    EXPECT_EQ(f.NextSentAfter(f.clock.Elapsed().count()), 2 * kTimeOut);
    EXPECT_FALSE(f.ex.MustSettle());
}

// Closing while the line settles ends the request with -100, unsent.
TEST(DinExchange, CloseWhileSettlingEndsTheRequestUnsent)
{
    Fixture f;
    f.FailARead();
    ASSERT_GE(f.ex.Request(false, 1, QelService::Plain, TTelData{}), 1);
    EXPECT_TRUE(f.ex.Settling());
    EXPECT_TRUE(f.ex.EndForClose());
    ASSERT_EQ(f.line.ended.size(), 2u);
    EXPECT_EQ(f.line.ended.back().Status, QelResult::DriverClosed);
    qeltest::runEventLoopFor(5 * kTimeOut);
    EXPECT_EQ(f.line.sent.size(), 1u);
}

} // namespace din_exchange_test
