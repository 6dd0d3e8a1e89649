// The Zelk receive over bytes in memory: stray bytes that look like a
// header ahead of an answer, and the search after a telegram that fails
// its check, measured on random telegrams against the rule that keeps the
// bytes beyond the failed telegram's length.

#include "comm/zelk_receive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

using namespace BinCodec;

namespace zelk_rx_test {

using Bytes = std::vector<uint8_t>;

// A line whose bytes have all arrived and whose inverter has stopped
// sending: nothing more comes, so every wait runs to its deadline (it is
// counted, not waited out).
class MemoryLine : public ZelkRxLine {
public:
    explicit MemoryLine(Bytes bytes) : bytes_(std::move(bytes)) {}

    int Read(uint8_t* buffer, int room) override
    {
        int n = 0;
        while (n < room && pos_ < bytes_.size())
            buffer[n++] = bytes_[pos_++];
        return n;
    }
    bool WaitForInput(std::chrono::steady_clock::time_point) override
    {
        ++Waits;
        return false;
    }
    bool Sending() override { return false; }
    bool Stopped() override { return true; }
    void DropInput() override { pos_ = bytes_.size(); }
    void Handover(const uint8_t* telegram, int length) override { Handed.emplace_back(telegram, telegram + length); }

    std::vector<Bytes> Handed;
    int Waits = 0;

private:
    Bytes bytes_;
    size_t pos_ = 0;
};

MemoryLine ReceiveAll(const Bytes& bytes, ZelkResync rule)
{
    MemoryLine line(bytes);
    ZelkRxBuffer rx;
    ZelkReceive(rx, line, rule);
    return line;
}

Bytes WithCheck(Bytes t)
{
    t.push_back(Xor(t.data(), static_cast<int>(t.size())));
    return t;
}

// A telegram of any kind and service with a length, a request number in
// either nibble, a text length of 0 to 24 where the service has one, the
// rest random.
Bytes RandomTelegram(std::mt19937& rng)
{
    auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (;;) {
        const auto kind = static_cast<TelKind>(below(4));
        const int service = below(64);
        const uint16_t entry = LengthTable(kind)[service];
        if (entry == 0)
            continue;
        uint8_t t[TelBufferSize];
        for (uint8_t& b : t)
            b = static_cast<uint8_t>(rng());
        const int number = 1 + below(15);
        t[0] = static_cast<uint8_t>(below(2) ? number << 4 : number);
        t[1] = static_cast<uint8_t>(service | (kind == TelKind::ReadRsp || kind == TelKind::WriteRsp ? AnswerBit : 0)
                                    | (kind == TelKind::WriteRsp || kind == TelKind::WriteReq ? WriteBit : 0));
        if (entry >= 256)
            t[entry / 256] = static_cast<uint8_t>(below(MaxTelText + 1));
        const int n = TelLength(t, TelBufferSize);
        if (t[1] & AnswerBit)
            t[n - 2] = static_cast<uint8_t>(below(16));
        return WithCheck(Bytes(t, t + n - 1));
    }
}

struct ResyncCount {
    int GoodLost = 0;
    int FalsePassed = 0;
    int Waits = 0;
};

// `n` random telegrams with one bit flipped, each followed by a good one.
ResyncCount MeasureResync(ZelkResync rule, int n)
{
    std::mt19937 rng(20261213);
    ResyncCount c;
    for (int i = 0; i < n; ++i) {
        Bytes bytes = RandomTelegram(rng);
        const unsigned bit = rng() % static_cast<unsigned>(bytes.size() * 8);
        bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        const Bytes good = RandomTelegram(rng);
        bytes.insert(bytes.end(), good.begin(), good.end());

        const MemoryLine line = ReceiveAll(bytes, rule);
        bool found = false;
        for (const Bytes& t : line.Handed) {
            if (t == good)
                found = true;
            else
                ++c.FalsePassed;
        }
        c.GoodLost += found ? 0 : 1;
        c.Waits += line.Waits;
    }
    return c;
}

} // namespace zelk_rx_test

using namespace zelk_rx_test;

// Stray bytes that look like a header ahead of an answer cost no answer,
// also where the header claims more bytes than follow, and the answer is
// taken without waiting for the rest the stray header claims.
TEST(ZelkReceive, AnswerBehindAStrayHeader)
{
    const Bytes readAnswer = WithCheck({0x10, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00});
    const Bytes writeAnswer = WithCheck({0x10, 0xC0, 0x00});
    struct Case {
        const char* name;
        Bytes stray;
        Bytes answer;
    };
    const Case cases[] = {
        {"header of a longer answer before a read's answer", {0x41, 0x81}, readAnswer},
        {"header of a read's answer before a read's answer", {0x01, 0x80}, readAnswer},
        {"header claiming more than follows, before a write's answer", {0x01, 0x80}, writeAnswer},
        {"text header claiming 29 bytes, before a write's answer", {0x01, 0x86, 0x18}, writeAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.stray;
        bytes.insert(bytes.end(), c.answer.begin(), c.answer.end());
        const MemoryLine line = ReceiveAll(bytes, ZelkResync::Confirmed);
        ASSERT_EQ(line.Handed.size(), 1u);
        EXPECT_EQ(line.Handed[0], c.answer);
        EXPECT_EQ(line.Waits, 0);
    }

    // Answers back to back behind a stray header are all taken.
    Bytes two = {0x01, 0x80};
    two.insert(two.end(), writeAnswer.begin(), writeAnswer.end());
    two.insert(two.end(), readAnswer.begin(), readAnswer.end());
    const MemoryLine line = ReceiveAll(two, ZelkResync::Confirmed);
    ASSERT_EQ(line.Handed.size(), 2u);
    EXPECT_EQ(line.Handed[0], writeAnswer);
    EXPECT_EQ(line.Handed[1], readAnswer);
}

// On telegrams with one bit flipped, each with a good one right behind, the
// rule of the line loses no more good telegrams, lets no more false ones
// pass and waits no more often than the rule that keeps the bytes beyond
// the failed telegram's length; both run through the same receive.
TEST(ZelkReceive, ResyncAfterACorruptTelegram)
{
    constexpr int n = 1000000;
    const ResyncCount confirmed = MeasureResync(ZelkResync::Confirmed, n);
    const ResyncCount keepRest = MeasureResync(ZelkResync::KeepRest, n);
    std::printf("resync: good lost %.1f %% (Part's rule %.1f %%), false passed %d (Part's rule %d) of %d\n",
                100.0 * confirmed.GoodLost / n, 100.0 * keepRest.GoodLost / n, confirmed.FalsePassed,
                keepRest.FalsePassed, n);
    EXPECT_LE(confirmed.GoodLost, keepRest.GoodLost);
    EXPECT_LE(confirmed.FalsePassed, keepRest.FalsePassed);
    EXPECT_LE(confirmed.Waits, keepRest.Waits);
}
