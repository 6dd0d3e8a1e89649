#include "comm/din_answer_scan.h"

#include "comm/din_codec.h"

#include <algorithm>
#include <cstring>

namespace DinAnswerScan {

namespace {

using namespace DinCodec;

// The bytes Append looks at: the buffer's, then the read's, as one stream.
struct TStream {
    const uint8_t* Old;
    int OldCount;
    const uint8_t* New;
    uint8_t operator[](int k) const { return k < OldCount ? Old[k] : New[k - OldCount]; }
};

// Scan, run on a window of the stream that takes one byte at its end and,
// once full, drops one at its front, without copying the window and in a
// time linear in the stream: a byte is looked at when it arrives, and once
// more at most when the start byte ahead of it is dropped (an acknowledge
// or a refusal that the start byte hid may show then). The checks and their
// order are Scan's; a step is one pass of Scan's loop, and what a step has
// consumed stays consumed when the front moves on.
class TProbe {
public:
    TProbe(const TParams& P, const TStream& T)
        : P_(P), T_(T), echoPending_(P.Echo && P.EchoLen > 0 && P.EchoPending && *P.EchoPending)
    {
    }

    // The byte at k joins the window; true when it ends an outcome, which
    // is then the stream's bytes StepStart() .. StepEnd().
    bool Arrive(int k)
    {
        end_ = k + 1;
        return Feed(k);
    }

    // The window's oldest byte is dropped; true when that shows an outcome.
    bool DropFront()
    {
        const int k = front_++;
        if (k < p_)
            return false; // a step consumed it already
        p_ = front_;
        afterNak_ = false;
        if (TakeEcho())
            return Rescan(p_);
        if (T_[k] != STX)
            return false; // what the step did not find from k, it does not find from here
        // The start byte hid what follows it up to the next one. Behind that
        // one the checks stay as they were, and no data frame is whole.
        const int last = lastStx_;
        firstStx_ = lastStx_ = -1;
        const int rescans = rescans_;
        int k2 = p_;
        for (; k2 < end_ && T_[k2] != STX; ++k2) {
            if (Feed(k2))
                return true;
            if (rescans_ != rescans)
                return false; // the echo came out and the window was looked at anew
        }
        if (k2 < end_) {
            firstStx_ = k2;
            lastStx_ = last;
        }
        return false;
    }

    int Front() const { return front_; }
    int StepStart() const { return p_; }
    int StepEnd() const { return outcomeEnd_; }
    bool EchoTaken() const { return echoTaken_; }

private:
    bool Feed(int k)
    {
        const uint8_t b = T_[k];
        if (echoPending_ && k + 1 - p_ == P_.EchoLen && EchoAt(p_)) {
            echoPending_ = false;
            echoTaken_ = true;
            return Restart(k + 1, false);
        }
        if (b == ACK && P_.WantAck && firstStx_ < 0) {
            // First in its step, only a request without number owns it;
            // right behind a refusal, the byte ahead is that refusal's end.
            const bool mine = k > p_ ? T_[k - 1] == NumberDigit() : !afterNak_ && P_.AckId == 0;
            return mine ? Found(k) : Restart(k + 1, false);
        }
        if (k >= 1 && T_[k - 1] == ETX && lastStx_ >= p_ && lastStx_ < k - 1)
            return DataFrame(k);
        if (b == STX) {
            if (firstStx_ < 0)
                firstStx_ = k;
            lastStx_ = k;
            return false;
        }
        if ((b == NAK || b == EOT) && firstStx_ < 0 && k > p_) {
            if (k == p_ + 1 ? P_.AckId != 0 : T_[k - 2] != NumberDigit())
                return Restart(k + 1, true); // another request's
            return Found(k);
        }
        return false;
    }

    uint8_t NumberDigit() const { return uint8_t(NibbleToHex(P_.AckId & 0x0F)); }

    bool EchoAt(int at) const
    {
        for (int i = 0; i < P_.EchoLen; ++i)
            if (T_[at + i] != P_.Echo[i])
                return false;
        return true;
    }

    void StartStep(int at, bool afterNak)
    {
        p_ = at;
        firstStx_ = lastStx_ = -1;
        afterNak_ = afterNak;
    }

    // At a step's start the whole echo of the own frame comes out (once).
    bool TakeEcho()
    {
        if (!echoPending_ || end_ - p_ < P_.EchoLen || !EchoAt(p_))
            return false;
        echoPending_ = false;
        echoTaken_ = true;
        p_ += P_.EchoLen;
        return true;
    }

    bool Restart(int at, bool afterNak)
    {
        StartStep(at, afterNak);
        return TakeEcho() && Rescan(p_);
    }

    // Looks at the window from `at` anew (after the echo came out).
    bool Rescan(int at)
    {
        ++rescans_;
        StartStep(at, false);
        for (int k = at; k < end_; ++k)
            if (Feed(k))
                return true;
        return false;
    }

    bool Found(int k)
    {
        outcomeEnd_ = k + 1;
        return true;
    }

    bool DataFrame(int k)
    {
        uint8_t frame[MaxSize];
        const int n = k - lastStx_ + 1;
        if (n > MaxSize)
            return Restart(k + 1, false);
        for (int i = 0; i < n; ++i)
            frame[i] = T_[lastStx_ + i];
        int count = n;
        TTelData data;
        const int r = AnsiCheckData(frame, count, P_.ReqId, data, P_.Service);
        if (r == 1 && P_.IsRead && P_.Service == QelService::Plain && data.ParAdr != P_.ExpectedParAdr)
            return Restart(k + 1, false); // an old answer for another parameter
        return r == 1 || r < 0 ? Found(k) : Restart(k + 1, false);
    }

    const TParams& P_;
    const TStream& T_;
    bool echoPending_;
    bool echoTaken_ = false;
    int rescans_ = 0;
    int front_ = 0;         // the window's oldest byte
    int end_ = 0;           // one past its newest
    int p_ = 0;             // where the current step began
    int firstStx_ = -1;     // the first and the last start byte in [p_, end_)
    int lastStx_ = -1;
    bool afterNak_ = false; // the step began right behind another request's refusal
    int outcomeEnd_ = 0;
};

} // namespace

TOutcome Scan(uint8_t* Buffer, int& Count, const TParams& P, TTelData& Data, int& ErrorNumber)
{
    while (Count > 0) {
        if (P.Echo && P.EchoLen > 0 && P.EchoPending && *P.EchoPending && Count >= P.EchoLen
            && std::memcmp(Buffer, P.Echo, static_cast<size_t>(P.EchoLen)) == 0) {
            std::memmove(Buffer, Buffer + P.EchoLen, static_cast<size_t>(Count - P.EchoLen));
            Count -= P.EchoLen;
            *P.EchoPending = false;
            continue;
        }
        if (P.WantAck) {
            const int r = DinCodec::AnsiCheckAck(Buffer, Count, P.AckId);
            if (r == 1)
                return TOutcome::Success;
            if (r == 2)
                continue; // an old or foreign acknowledge, removed
        }
        int r = DinCodec::AnsiCheckData(Buffer, Count, P.ReqId, Data, P.Service);
        if (r == 1) {
            // Service -1 names no request number: an answer for another
            // parameter is an old one.
            if (P.IsRead && P.Service == QelService::Plain && Data.ParAdr != P.ExpectedParAdr)
                continue;
            return TOutcome::Success;
        }
        if (r == 2)
            continue;
        if (r == -2)
            return TOutcome::Malformed;
        if (r == -1)
            return TOutcome::Checksum;
        r = DinCodec::AnsiCheckNak(Buffer, Count, ErrorNumber, P.AckId);
        if (r == 1)
            return TOutcome::Refused;
        if (r == 2)
            continue;
        if (r == -2)
            return TOutcome::Malformed;
        break; // nothing (yet)
    }
    return TOutcome::None;
}

int Append(uint8_t* Buffer, int& Count, int Size, const uint8_t* Bytes, int Len, const TParams* Expected)
{
    if (Len <= 0 || Size <= 0)
        return 0;
    if (Count + Len <= Size) {
        std::memcpy(Buffer + Count, Bytes, size_t(Len));
        Count += Len;
        return Len;
    }
    const int total = Count + Len;
    if (Expected) {
        const TStream t{Buffer, Count, Bytes};
        TProbe probe(*Expected, t);
        for (int k = 0; k < total; ++k) {
            if ((k - probe.Front() == Size && probe.DropFront()) || probe.Arrive(k)) {
                // Keep the step that holds the answer and nothing behind it,
                // so that Scan finds what the probe found.
                const int from = probe.StepStart();
                const int to = probe.StepEnd();
                if (from < Count)
                    std::memmove(Buffer, Buffer + from, size_t(std::min(to, Count) - from));
                if (to > Count)
                    std::memcpy(Buffer + std::max(0, Count - from), Bytes + std::max(0, from - Count),
                                size_t(to - std::max(from, Count)));
                const int taken = std::max(0, to - Count);
                Count = to - from;
                if (probe.EchoTaken() && Expected->EchoPending)
                    *Expected->EchoPending = false; // it lay ahead of what is kept
                return taken;
            }
        }
    }
    // No answer in any window: the newest Size bytes stay.
    const int keepOld = std::max(0, Size - Len);
    std::memmove(Buffer, Buffer + (Count - keepOld), size_t(keepOld));
    std::memcpy(Buffer + keepOld, Bytes + (Len - (Size - keepOld)), size_t(Size - keepOld));
    Count = Size;
    return Len;
}

} // namespace DinAnswerScan
