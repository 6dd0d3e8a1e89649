#include "comm/din_answer_scan.h"

#include "comm/din_codec.h"

#include <algorithm>
#include <cstring>

namespace DinAnswerScan {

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
        // Decoded aside: an old answer taken out leaves nothing in Data, so
        // the record holds the answer's data or what it held before.
        TTelData decoded = Data;
        int r = DinCodec::AnsiCheckData(Buffer, Count, P.ReqId, decoded, P.Service);
        if (r == 1) {
            // Service -1 names no request number: an answer for another
            // parameter is an old one (a late read's, also while a write
            // waits for its acknowledge).
            if (P.Service == QelService::Plain && decoded.ParAdr != P.ExpectedParAdr)
                continue;
            Data = decoded;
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

namespace {

// One look at the buffer, as Scan takes it, on a copy. When it finds
// nothing, the buffer and the echo flag are left as the look leaves them
// (old and foreign answers taken out stay out). When it finds something,
// the buffer keeps the bytes the look went through up to the end of what
// it found and none behind, and the echo flag stays as it was: the
// driver's Scan then finds the same, and later bytes cannot push it out.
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
    if (Scan(copy, left, p, data, error) != TOutcome::None) {
        Count -= left;
        return true;
    }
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
