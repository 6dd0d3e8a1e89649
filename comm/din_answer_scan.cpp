#include "comm/din_answer_scan.h"

#include "comm/din_codec.h"

#include <algorithm>
#include <cstring>

namespace DinAnswerScan {

namespace {

bool EchoPending(const TParams& P)
{
    return P.Echo && P.EchoLen > 0 && P.EchoPending && *P.EchoPending;
}

// Where the whole echo starts in the buffer; -1 when it is not there.
int FindEcho(const uint8_t* Buffer, int Count, const TParams& P)
{
    for (int at = 0; at + P.EchoLen <= Count; ++at)
        if (std::memcmp(Buffer + at, P.Echo, size_t(P.EchoLen)) == 0)
            return at;
    return -1;
}

// The bytes at the end of the buffer that may still grow into the echo,
// where its opening EOT would otherwise read as the end of a refusal with
// a stray byte ahead of it. No other part of a request frame ends a frame
// before the frame's last byte, so nothing else is held.
int EchoStartHeld(const uint8_t* Buffer, int Count, const TParams& P)
{
    if (!P.HoldEchoStart || P.Echo[0] != DinCodec::EOT)
        return 0;
    for (int from = std::max(0, Count - (P.EchoLen - 1)); from < Count; ++from)
        if (std::memcmp(Buffer + from, P.Echo, size_t(Count - from)) == 0)
            return Count - from;
    return 0;
}

enum class TStep { Found, Again, Stop };

// One round of the three checks in their order on the first Count bytes.
TStep Checks(uint8_t* Buffer, int& Count, const TParams& P, TTelData& Data, int& ErrorNumber, TOutcome& Outcome)
{
    if (P.WantAck) {
        const int r = DinCodec::AnsiCheckAck(Buffer, Count, P.AckId);
        if (r == 1) {
            Outcome = TOutcome::Success;
            return TStep::Found;
        }
        if (r == 2)
            return TStep::Again; // an old or foreign acknowledge, removed
    }
    // Decoded aside: an old answer taken out leaves nothing in Data, so
    // the record holds the answer's data or what it held before.
    TTelData decoded = Data;
    int r = DinCodec::AnsiCheckData(Buffer, Count, P.ReqId, decoded, P.Service);
    if (r == 1) {
        // Service -1 names no request number: an answer for another
        // parameter is an old one (a late read's, also while a write
        // waits for its acknowledge).
        if (P.Service == QelService::Plain && decoded.ParAdr != P.ExpectedParAdr)
            return TStep::Again;
        Data = decoded;
        Outcome = TOutcome::Success;
        return TStep::Found;
    }
    if (r == 2)
        return TStep::Again;
    if (r == -2 || r == -1) {
        Outcome = r == -2 ? TOutcome::Malformed : TOutcome::Checksum;
        return TStep::Found;
    }
    r = DinCodec::AnsiCheckNak(Buffer, Count, ErrorNumber, P.AckId);
    if (r == 1 || r == -2) {
        Outcome = r == 1 ? TOutcome::Refused : TOutcome::Malformed;
        return TStep::Found;
    }
    return r == 2 ? TStep::Again : TStep::Stop;
}

} // namespace

TOutcome Scan(uint8_t* Buffer, int& Count, const TParams& P, TTelData& Data, int& ErrorNumber)
{
    while (Count > 0) {
        int held = 0;
        if (EchoPending(P)) {
            // The own frame is never the answer: wherever it stands, it
            // goes with the bytes ahead of it (stray bytes at the line's
            // turn-around, answers that came too late).
            const int at = FindEcho(Buffer, Count, P);
            if (at >= 0) {
                const int cut = at + P.EchoLen;
                std::memmove(Buffer, Buffer + cut, size_t(Count - cut));
                Count -= cut;
                *P.EchoPending = false;
                continue;
            }
            held = EchoStartHeld(Buffer, Count, P);
        }
        const int checked = Count - held;
        if (checked == 0)
            break;
        int left = checked;
        TOutcome outcome = TOutcome::None;
        const TStep step = Checks(Buffer, left, P, Data, ErrorNumber, outcome);
        if (left != checked)
            std::memmove(Buffer + left, Buffer + checked, size_t(held));
        Count = left + held;
        if (step == TStep::Found)
            return outcome;
        if (step == TStep::Stop)
            break;
    }
    return TOutcome::None;
}

namespace {

// One look at the buffer, as Scan takes it, on a copy. When it finds
// nothing, the buffer and the echo flag are left as the look leaves them
// (old and foreign answers taken out stay out). When it finds something,
// the buffer and the echo flag stay as they were: the driver's Scan then
// finds the same (bytes held as the echo's start stay held), and later
// bytes cannot push it out.
bool Look(uint8_t* Buffer, int& Count, const TParams& P)
{
    uint8_t copy[MaxSize];
    std::memcpy(copy, Buffer, size_t(Count));
    int left = Count;
    bool echoPending = P.EchoPending && *P.EchoPending;
    TParams p = P;
    if (P.EchoPending)
        p.EchoPending = &echoPending;
    TTelData data;
    int error = 0;
    if (Scan(copy, left, p, data, error) != TOutcome::None)
        return true;
    std::memcpy(Buffer, copy, size_t(left));
    Count = left;
    if (P.EchoPending)
        *P.EchoPending = echoPending;
    return false;
}

} // namespace

int Append(uint8_t* Buffer, int& Count, int Size, const uint8_t* Bytes, int Len, const TParams* Expected)
{
    if (Len <= 0 || Size <= 0)
        return 0;
    Size = std::min(Size, MaxSize);
    if (!Expected) {
        // Nobody waits: the newest Size bytes stay.
        if (Count + Len <= Size) {
            std::memcpy(Buffer + Count, Bytes, size_t(Len));
            Count += Len;
            return Len;
        }
        const int keepOld = std::max(0, Size - Len);
        std::memmove(Buffer, Buffer + (Count - keepOld), size_t(keepOld));
        std::memcpy(Buffer + keepOld, Bytes + (Len - (Size - keepOld)), size_t(Size - keepOld));
        Count = Size;
        return Len;
    }
    // An answer found by an earlier call is held until Scan takes it; a
    // look at a buffer that the last look or Scan left without one changes
    // nothing.
    if (Look(Buffer, Count, *Expected))
        return 0;
    // Byte by byte: a read appended whole and scanned once would let a
    // later byte of it decide (the acknowledge check comes first), so a
    // refusal followed by another request's acknowledge would be lost.
    for (int i = 0; i < Len; ++i) {
        while (Count >= Size) {
            --Count;
            std::memmove(Buffer, Buffer + 1, size_t(Count));
            if (Look(Buffer, Count, *Expected))
                return i;
        }
        Buffer[Count++] = Bytes[i];
        if (Look(Buffer, Count, *Expected))
            return i + 1;
    }
    return Len;
}

} // namespace DinAnswerScan
