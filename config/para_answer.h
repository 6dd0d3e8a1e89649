#pragma once

// Reading parameter values and description fields out of an answer's data
// area. Every window that reads parameters takes its values from here, so
// a value reads alike in the lists, the explorer, the scope and the Quintel
// mode.

#include "comm/tel_records.h"

#include <cstdint>

class TParaRec;
class TProtSel;

// The parameter in which every inverter reports its configuration number.
inline constexpr uint16_t kCfgIdPar = 0x160F;

// The 16-bit value of a plain access (service -1), at byte 2, sign-extended.
int32_t PlainValue(const TTelData& Data);

// The 32-bit value at byte 4 (services 0 and 1, and the description
// services that answer one value).
int32_t LongValue(const TTelData& Data);

// The value of a parameter read with `Service`: for service -1 the 16-bit
// value, sign-extended, but cut to 0..65535 when there is a description
// without the signed attribute; for services 0 and 1 the 32-bit value; for
// any other service 0.
int32_t ParaValue(int Service, const TTelData& Data, const TParaRec* Para);
inline int32_t ParaValue(const TRecTel& Rsp, const TParaRec* Para)
{
    return ParaValue(Rsp.Service, Rsp.Data, Para);
}

// Description answers of a parameter: service 4 gives the attribute word at
// byte 4 and the flag word at byte 8; service 5 the divisor, multiplier,
// offset and format word at bytes 2, 4, 6 and 8.
void TakeAttrFlags(const TTelData& Data, TParaRec& Para);
void TakeScaling(const TTelData& Data, TParaRec& Para);

// Reads parameter `Par` synchronously with service -1 (set word 0). Result:
// the driver's refusal when it could not run the exchange, else the answer's
// status. Rsp is cleared first, so a refused read leaves no stale status.
int ReadPlain(TProtSel& ProtSel, int InvAdr, uint16_t Par, TRecTel& Rsp);
