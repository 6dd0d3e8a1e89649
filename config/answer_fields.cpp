/*
 * Reads the fields of three answer kinds out of a telegram's data area at fixed byte positions.
 * Each function fills and returns a fresh record and keeps no state.
 */
#include "config/answer_fields.h"

#include <algorithm>

TFastScopeRead FastScopeRead(const TTelData& Data)
{
    TFastScopeRead r;
    r.Stamp = Data.GetU16(0);
    r.Values = {Data.GetI32(4), Data.GetI32(8), Data.GetI16(12), Data.GetI16(14)};
    return r;
}

TProcDataIn ProcDataIn(int Service, const TTelData& Data)
{
    TProcDataIn r;
    if (Service == QelService::ProcData32 || Service == QelService::ProcData32RW) {
        r.Count = 2;
        r.Words = {Data.GetU32(0), Data.GetU32(4), 0, 0};
    } else {
        r.Count = 4;
        r.Words = {Data.GetU16(0), Data.GetU16(2), Data.GetU16(4), Data.GetU16(6)};
    }
    return r;
}

TFieldbusAnswer FieldbusAnswer(const TTelData& Data)
{
    TFieldbusAnswer r;
    r.Func = Data.GetByte(0);
    r.Index = Data.GetU16(2);
    r.Subindex = Data.GetByte(4);
    r.Length = Data.GetByte(5);
    // The length byte may claim more than the data area holds, so the copy is capped at
    // kFieldbusMaxData bytes from position 6.
    const int n = std::min<int>(r.Length, kFieldbusMaxData);
    r.Bytes = QByteArray(reinterpret_cast<const char*>(Data.Bytes()) + kFieldbusDataPos, n);
    return r;
}
