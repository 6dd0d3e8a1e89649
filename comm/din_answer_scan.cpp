#include "comm/din_answer_scan.h"

#include "comm/din_codec.h"

#include <cstring>
#include <vector>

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

bool HoldsOutcome(const uint8_t* Buffer, int Count, const TParams& P)
{
    std::vector<uint8_t> copy(Buffer, Buffer + Count);
    bool echoPending = P.EchoPending && *P.EchoPending;
    TParams p = P;
    p.EchoPending = &echoPending;
    TTelData data;
    int errorNumber = 0;
    return Scan(copy.data(), Count, p, data, errorNumber) != TOutcome::None;
}

int Append(uint8_t* Buffer, int& Count, int Size, const uint8_t* Bytes, int Len, const TParams* Expected)
{
    using namespace DinCodec;
    if (Len <= 0 || Size <= 0)
        return 0;
    // A frame may have ended since the buffer was last looked at: what it
    // held on entry has not been looked at here.
    bool unseen = Count > 0;
    for (int i = 0; i < Len; ++i) {
        if (Count >= Size) {
            if (unseen && Expected && HoldsOutcome(Buffer, Count, *Expected))
                return i; // the rest came after the answer
            unseen = false;
            std::memmove(Buffer, Buffer + 1, static_cast<size_t>(Size - 1));
            Count = Size - 1;
        }
        const uint8_t b = Bytes[i];
        unseen = unseen || b == ACK || b == EOT || b == NAK || (Count > 0 && Buffer[Count - 1] == ETX);
        Buffer[Count++] = b;
    }
    return Len;
}

} // namespace DinAnswerScan
