// The answer scan shared by the DIN 66019 II drivers: the echo of the own
// frame, and the receive buffer, held against the rule byte by byte
// (tests/comm/din_answer_scan_reference.h) for named cases and for seeded
// random streams, whatever the buffer size, the reads and how many reads
// come before one scan.

#include "comm/din_answer_scan.h"
#include "comm/din_codec.h"
#include "tests/comm/din_answer_scan_reference.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace din_answer_scan_test {

using namespace DinCodec;
using DinAnswerScan::TOutcome;
using DinAnswerScan::TParams;
using DinAnswerScanReference::TEnd;

std::vector<uint8_t> Bytes(const QByteArray& a)
{
    return {a.begin(), a.end()};
}

const char* OutcomeName(TOutcome o)
{
    switch (o) {
    case TOutcome::None: return "none";
    case TOutcome::Success: return "success";
    case TOutcome::Malformed: return "malformed";
    case TOutcome::Checksum: return "checksum";
    case TOutcome::Refused: return "refused";
    }
    return "?";
}

std::string Hex(const std::vector<uint8_t>& b)
{
    std::string s;
    char digits[4];
    for (const uint8_t c : b) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        s += digits;
    }
    return s;
}

std::string Describe(const TEnd& e)
{
    std::ostringstream s;
    s << OutcomeName(e.Outcome) << " error " << e.ErrorNumber << " data " << Hex({e.Data.Bytes(), e.Data.Bytes() + 12})
      << " left " << Hex(e.Left) << " echo pending " << e.EchoPending
      << (e.StoppedWithoutAnswer ? " (Append stopped without an answer)" : "");
    return s.str();
}

// A data answer: STX, letter and digit (none for service -1), payload, ETX, BCC.
std::vector<uint8_t> DataFrame(int Service, int Id, const QByteArray& Payload, bool GoodBcc = true)
{
    QByteArray f(1, char(STX));
    if (Service >= 0) {
        f += char('G' + Service);
        f += NibbleToHex(Id);
    }
    f += Payload;
    f += char(ETX);
    uint8_t bcc = AnswerBcc(reinterpret_cast<const uint8_t*>(f.constData()), 1, int(f.size()) - 1);
    f += char(GoodBcc ? bcc : uint8_t(bcc ^ 0x01));
    return Bytes(f);
}

TParams Write(int Id)
{
    TParams p;
    p.WantAck = true;
    p.AckId = p.ReqId = Id;
    p.Service = 0;
    return p;
}

// The answer scan: an echo of the own frame is taken out once, so an answer
// equal to the frame (service 48 without address part) is still found
// behind it, and one that arrives later too.
TEST(DinAnswerScan, EchoTakenOutOncePerFrame)
{
    TTelData d;
    d.SetU32(0, 0x11223344);
    d.SetU32(4, 0x55667788);
    uint8_t frame[DinCodec::MinTelBuffer];
    const int n = DinCodec::AnsiBuildTel(48, 3, -1, d, true, frame);
    ASSERT_GT(n, 0);

    bool echoPending = true;
    DinAnswerScan::TParams p;
    p.ReqId = 3;
    p.AckId = 3;
    p.Service = 48;
    p.WantAck = true;
    p.Echo = frame;
    p.EchoLen = n;
    p.EchoPending = &echoPending;

    // Echo and answer in one go.
    uint8_t buf[120];
    std::memcpy(buf, frame, size_t(n));
    std::memcpy(buf + n, frame, size_t(n));
    int count = 2 * n;
    TTelData got;
    int err = 0;
    EXPECT_EQ(DinAnswerScan::Scan(buf, count, p, got, err), DinAnswerScan::TOutcome::Success);
    EXPECT_EQ(got.GetU32(0), 0x11223344u);
    EXPECT_EQ(got.GetU32(4), 0x55667788u);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(echoPending);

    // Echo first, the answer in a later call.
    echoPending = true;
    got.Clear();
    std::memcpy(buf, frame, size_t(n));
    count = n;
    EXPECT_EQ(DinAnswerScan::Scan(buf, count, p, got, err), DinAnswerScan::TOutcome::None);
    EXPECT_EQ(count, 0);
    std::memcpy(buf, frame, size_t(n));
    count = n;
    EXPECT_EQ(DinAnswerScan::Scan(buf, count, p, got, err), DinAnswerScan::TOutcome::Success);
    EXPECT_EQ(got.GetU32(4), 0x55667788u);

    // A refusal for this request and one for another.
    const uint8_t refusals[] = {'2', '5', DinCodec::NAK, '3', '7', DinCodec::NAK};
    std::memcpy(buf, refusals, sizeof refusals);
    count = int(sizeof refusals);
    p.Echo = nullptr;
    EXPECT_EQ(DinAnswerScan::Scan(buf, count, p, got, err), DinAnswerScan::TOutcome::Refused);
    EXPECT_EQ(err, 7);
    EXPECT_EQ(count, 0);
}

// A full receive buffer drops its oldest bytes, but never the answer: it is
// kept when noise of any amount lies before it, behind it, or both, and when
// a stray start byte ahead hides an acknowledge or refusal until the bytes
// behind push the start byte out, however the bytes are cut into reads.
TEST(DinAnswerScan, FullBufferKeepsTheAnswerWhateverTheReads)
{
    const auto noise = [](int n) { return QByteArray("xyz?#", 5).repeated(n / 5 + 1).left(n); };
    const QByteArray stray = QByteArray(1, char(STX)) + noise(30);
    const QByteArray ack = QByteArray("5") + char(ACK);
    const QByteArray refusal = QByteArray("57") + char(NAK);
    QByteArray data = QByteArray(1, char(STX)) + "G5" + "00001234" + char(ETX);
    data += char(AnswerBcc(reinterpret_cast<const uint8_t*>(data.constData()), 1, int(data.size()) - 1));

    DinAnswerScan::TParams write;
    write.WantAck = true;
    write.AckId = write.ReqId = 5;
    DinAnswerScan::TParams read = write;
    read.WantAck = false;
    read.IsRead = true;

    const struct {
        const char* name;
        QByteArray bytes;
        const DinAnswerScan::TParams& expected;
        DinAnswerScan::TOutcome outcome;
    } cases[] = {
        {"acknowledge, noise before", noise(300) + ack, write, DinAnswerScan::TOutcome::Success},
        {"acknowledge, noise behind", ack + noise(300), write, DinAnswerScan::TOutcome::Success},
        {"acknowledge, noise around", noise(130) + ack + noise(300), write, DinAnswerScan::TOutcome::Success},
        {"acknowledge behind a stray start", stray + ack + noise(300), write, DinAnswerScan::TOutcome::Success},
        {"acknowledge behind noise and a stray start", noise(200) + stray + ack + noise(300), write,
         DinAnswerScan::TOutcome::Success},
        {"refusal behind a stray start", stray + refusal + noise(300), write, DinAnswerScan::TOutcome::Refused},
        {"data behind a stray start", stray + data + noise(300), read, DinAnswerScan::TOutcome::Success},
        {"data, noise around", noise(130) + data + noise(300), read, DinAnswerScan::TOutcome::Success},
        // Acknowledges of other requests answer nothing; taken out as the
        // buffer is looked at, they do not fill it.
        {"acknowledges of another request", (QByteArray("3") + char(ACK)).repeated(200), write,
         DinAnswerScan::TOutcome::None},
    };
    for (const auto& c : cases) {
        for (int readSize : {1, 7, 64, 100000}) {
            SCOPED_TRACE(testing::Message() << c.name << ", reads of " << readSize);
            uint8_t buf[120];
            int count = 0;
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.constData());
            for (int at = 0; at < c.bytes.size(); at += readSize) {
                const int len = std::min(readSize, int(c.bytes.size()) - at);
                const int taken = DinAnswerScan::Append(buf, count, int(sizeof buf), bytes + at, len, &c.expected);
                ASSERT_GE(taken, 0);
                ASSERT_LE(taken, len);
                ASSERT_LE(count, int(sizeof buf));
            }
            if (c.outcome == DinAnswerScan::TOutcome::None) {
                EXPECT_LT(count, int(sizeof buf));
            }
            TTelData got;
            int err = 0;
            EXPECT_EQ(DinAnswerScan::Scan(buf, count, c.expected, got, err), c.outcome);
            if (c.outcome == DinAnswerScan::TOutcome::Refused) {
                EXPECT_EQ(err, 7);
            }
            if (&c.expected == &read && c.outcome == DinAnswerScan::TOutcome::Success) {
                EXPECT_EQ(got.Value, 0x1234);
            }
        }
    }
}

// Cases where a shortcut and the rule part: each ends as the rule says, and
// Append with Scan ends the same, in reads of 1, 7 and 64 bytes, in one
// read and in the reads a case names, whether the driver scans after each
// read, after every two or once after all of them.
TEST(DinAnswerScan, AppendEndsAsTheRuleNamedCases)
{
    bool echoPendingUnused = true; // the runs keep their own flag
    const std::vector<uint8_t> x115(115, 'x');
    // A start byte hides a refusal of this request and its acknowledge
    // behind; once it leaves the front, the acknowledge is looked for first.
    std::vector<uint8_t> hiddenAck = {STX, '3', '5', NAK, '3', ACK};
    hiddenAck.insert(hiddenAck.end(), x115.begin(), x115.end());
    // Another service's data frame carries "F ACK" inside; once the frame is
    // taken out, its bytes must not come back as an acknowledge of request 15.
    std::vector<uint8_t> consumedAck = DataFrame(1, 15, QByteArray(1, char(ACK)) + "123");
    consumedAck.insert(consumedAck.end(), 113, 'x');
    // A network inverter sends noise, its refusal and an acknowledge, each
    // in a datagram of its own.
    const std::vector<uint8_t> threeDatagrams = {'x', 'y', 'z', '?', '#', '2', 'D', NAK, '2', ACK};
    // A two-wire line: the own frame comes back first, cut anywhere; a
    // part of it waits for the rest. A service 48 write is answered by
    // bytes equal to its frame.
    TTelData d;
    d.SetU32(0, 0x11223344);
    d.SetU32(4, 0x55667788);
    uint8_t write[MinTelBuffer];
    uint8_t set48[MinTelBuffer];
    const int writeLen = AnsiBuildTel(0, 3, 1, d, true, write);
    const int set48Len = AnsiBuildTel(48, 3, -1, d, true, set48);
    ASSERT_GT(writeLen, 0);
    ASSERT_GT(set48Len, 0);
    TParams echoedWrite = Write(3);
    echoedWrite.Echo = write;
    echoedWrite.EchoLen = writeLen;
    echoedWrite.EchoPending = &echoPendingUnused;
    std::vector<uint8_t> writeEchoed(write, write + writeLen);
    writeEchoed.insert(writeEchoed.end(), {'3', ACK});
    TParams echoed48 = echoedWrite;
    echoed48.Service = 48;
    echoed48.Echo = set48;
    echoed48.EchoLen = set48Len;
    std::vector<uint8_t> set48Twice(set48, set48 + set48Len);
    set48Twice.insert(set48Twice.end(), set48, set48 + set48Len);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        TParams request;
        TOutcome outcome;
        int errorNumber;
        std::vector<int> reads; // besides the sizes every case is cut into
    } cases[] = {
        {"acknowledge behind a refusal, both behind a start byte", hiddenAck, Write(3), TOutcome::Success, 0, {}},
        {"an acknowledge inside a consumed frame", consumedAck, Write(15), TOutcome::None, 0, {}},
        // The refusal is whole on the line before any acknowledge.
        {"refusal, then another request's acknowledge", {'3', '5', NAK, 'x', ACK}, Write(3), TOutcome::Refused, 5,
         {3, 2}},
        {"refusal, then the request's own acknowledge", {'3', '5', NAK, '3', ACK}, Write(3), TOutcome::Refused, 5,
         {3, 2}},
        {"noise, refusal and acknowledge in three datagrams", threeDatagrams, Write(2), TOutcome::Refused, 13,
         {5, 3, 2}},
        {"the own frame echoed, then its acknowledge", writeEchoed, echoedWrite, TOutcome::Success, 0, {}},
        {"a service 48 frame echoed, then its answer, equal to it", set48Twice, echoed48, TOutcome::Success, 0, {}},
    };
    for (const auto& c : cases) {
        const bool echo = c.request.Echo != nullptr;
        const TEnd rule = DinAnswerScanReference::Reference(c.bytes, 120, c.request, echo);
        EXPECT_EQ(rule.Outcome, c.outcome) << c.name << ": " << Describe(rule);
        EXPECT_EQ(rule.ErrorNumber, c.errorNumber) << c.name;
        EXPECT_FALSE(rule.EchoPending) << c.name;
        std::vector<std::vector<int>> cuts;
        for (const int readSize : {1, 7, 64})
            cuts.push_back(DinAnswerScanReference::Cut(int(c.bytes.size()), {readSize}));
        cuts.push_back(DinAnswerScanReference::Cut(int(c.bytes.size()), {}));
        if (!c.reads.empty())
            cuts.push_back(c.reads);
        for (const std::vector<int>& reads : cuts) {
            for (const std::vector<int>& scanAfter : {std::vector<int>{1}, std::vector<int>{2}, std::vector<int>{}}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << reads.size() << " reads, "
                                                << (scanAfter.empty() ? 0 : scanAfter[0]) << " a scan (0: one)");
                const TEnd got = DinAnswerScanReference::ThroughAppend(
                    c.bytes, reads, DinAnswerScanReference::Cut(int(reads.size()), scanAfter), 120, c.request, echo);
                EXPECT_TRUE(got == rule) << "rule: " << Describe(rule) << "\nAppend: " << Describe(got);
            }
        }
    }
}

// Streams of acknowledges, refusals and data frames of this and other
// requests (good and bad block checks), stray start bytes, echoes and
// noise, long enough to overflow the buffer.
class TStreams {
public:
    explicit TStreams(uint32_t Seed) : rng_(Seed) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    // One of the requests the drivers wait for: a write, a read of service
    // 0, a read of service -1, a poll, a parameter-set command; on a serial
    // line with its echo.
    TParams Request(uint8_t* Frame, bool& WithEcho)
    {
        TParams p;
        const int id = Chance(30) ? 15 : Pick(1, 15);
        p.ReqId = id;
        p.AckId = id;
        switch (Pick(0, 4)) {
        case 0: p = Write(id); break;
        case 1: p.IsRead = true; p.Service = 0; break;
        case 2:
            p.IsRead = true;
            p.Service = QelService::Plain;
            p.AckId = Chance(50) ? 0 : id;
            p.ExpectedParAdr = 0x0203;
            break;
        case 3:
            p.IsRead = true;
            p.Service = QelService::Poll;
            p.WantAck = true;
            p.AckId = 0;
            break;
        default: p.IsRead = true; p.Service = QelService::ParaSetCmd; p.WantAck = true; break;
        }
        WithEcho = Chance(25);
        if (WithEcho) {
            TTelData d;
            d.ParAdr = 0x0203;
            const int n = AnsiBuildTel(p.Service, p.ReqId, Chance(50) ? -1 : 1, d, !p.IsRead, Frame);
            if (n > 0) {
                p.Echo = Frame;
                p.EchoLen = n;
            } else {
                WithEcho = false;
            }
        }
        return p;
    }

    std::vector<uint8_t> Stream(const TParams& P, int Size)
    {
        std::vector<uint8_t> s;
        const int target = Pick(Size / 2, 3 * Size + 40);
        while (int(s.size()) < target) {
            const std::vector<uint8_t> piece = Piece(P);
            s.insert(s.end(), piece.begin(), piece.end());
        }
        return s;
    }

    // Read sizes for one stream: 1, 1 to 7, 1 to 64 bytes, or one read.
    std::vector<int> Reads(int Mode, int Total)
    {
        std::vector<int> sizes;
        for (int at = 0; Mode && at < Total;) {
            sizes.push_back(Mode == 1 ? 1 : Pick(1, Mode == 2 ? 7 : 64));
            at += sizes.back();
        }
        return DinAnswerScanReference::Cut(Total, sizes);
    }

    // How many reads a driver appends before each scan: one, 1 to 6 (a
    // drain of several port reads, datagrams queued before a wake), or all.
    std::vector<int> Scans(int Mode, int Reads)
    {
        std::vector<int> runs;
        for (int at = 0; Mode != 2 && at < Reads;) {
            runs.push_back(Mode == 0 ? 1 : Pick(1, 6));
            at += runs.back();
        }
        return DinAnswerScanReference::Cut(Reads, runs);
    }

private:
    uint8_t Digit(int Id)
    {
        return uint8_t(NibbleToHex(Chance(50) ? Id : Pick(0, 15)));
    }

    std::vector<uint8_t> Noise()
    {
        static const char kText[] = "0123456789ABCDEFGHxyz ";
        std::vector<uint8_t> n(size_t(Chance(50) ? Pick(0, 8) : Pick(10, 140)));
        const bool raw = Chance(30);
        for (auto& b : n)
            b = raw ? uint8_t(Pick(0, 255)) : uint8_t(kText[Pick(0, int(sizeof kText) - 2)]);
        return n;
    }

    std::vector<uint8_t> Piece(const TParams& P)
    {
        switch (Pick(0, 9)) {
        case 0: // an acknowledge, of this request or another, or bare
            if (Chance(20))
                return {ACK};
            return {Digit(P.AckId), ACK};
        case 1: { // a refusal, maybe malformed
            const uint8_t error = Chance(85) ? uint8_t(NibbleToHex(Pick(1, 15))) : uint8_t(Chance(50) ? '0' : 'x');
            const uint8_t end = Chance(70) ? NAK : EOT;
            if (Chance(15))
                return {error, end};
            return {Digit(P.AckId), error, end};
        }
        case 2: { // a data frame of this service or another, with good or bad block check
            const bool plain = P.Service == QelService::Plain ? Chance(70) : Chance(10);
            QByteArray payload;
            if (plain) {
                payload = Chance(60) ? "0203" : "0204";
                payload += "1234";
            } else {
                payload = Chance(80) ? "00001234" : "12";
            }
            const int service = plain ? -1 : (Chance(70) ? std::max(P.Service, 0) : Pick(0, 5));
            return DataFrame(service, Chance(70) ? P.ReqId : Pick(1, 15), payload, Chance(80));
        }
        case 3: // a stray start byte
            return {STX};
        case 4: { // a frame cut short
            std::vector<uint8_t> f = DataFrame(std::max(P.Service, 0), P.ReqId, "00001234");
            f.resize(size_t(Pick(1, int(f.size()) - 1)));
            return f;
        }
        case 5: // the own frame echoed
            if (P.Echo)
                return {P.Echo, P.Echo + P.EchoLen};
            return Noise();
        default:
            return Noise();
        }
    }

    std::mt19937 rng_;
};

// Over seeded random streams, every buffer size from 4 to 120, reads of 1,
// 1 to 7, 1 to 64 bytes and all at once, and a scan after each read, after
// runs of 1 to 6 reads or once after all, Append and Scan end as the rule
// does: the same outcome, error number and data, and when nothing is found
// the same bytes left in the buffer and the same echo flag.
TEST(DinAnswerScan, AppendEndsAsTheRuleOnRandomStreams)
{
    constexpr int kStreams = 3000;
    TStreams gen(20240557);
    int differ = 0;
    std::string first;
    for (int i = 0; i < kStreams; ++i) {
        uint8_t frame[MinTelBuffer] = {};
        bool withEcho = false;
        const TParams request = gen.Request(frame, withEcho);
        const int size = gen.Chance(30) ? 120 : 4 + i % 117;
        const std::vector<uint8_t> bytes = gen.Stream(request, size);
        const TEnd rule = DinAnswerScanReference::Reference(bytes, size, request, withEcho);
        bool streamDiffers = false;
        for (int readMode = 0; readMode < 4; ++readMode) {
            const std::vector<int> reads = gen.Reads(readMode, int(bytes.size()));
            for (int scanMode = 0; scanMode < 3; ++scanMode) {
                const std::vector<int> scans = gen.Scans(scanMode, int(reads.size()));
                const TEnd got = DinAnswerScanReference::ThroughAppend(bytes, reads, scans, size, request, withEcho);
                if (got == rule)
                    continue;
                if (first.empty()) {
                    std::ostringstream s;
                    s << "stream " << i << " (size " << size << ", service " << request.Service << ", request "
                      << request.ReqId << ", read mode " << readMode << ", scan mode " << scanMode
                      << "): " << Hex(bytes) << "\nrule: " << Describe(rule) << "\nAppend: " << Describe(got);
                    first = s.str();
                }
                streamDiffers = true;
            }
        }
        differ += streamDiffers ? 1 : 0;
    }
    EXPECT_EQ(differ, 0) << differ << " of " << kStreams << " streams end otherwise; the first:\n" << first;
}

} // namespace din_answer_scan_test
