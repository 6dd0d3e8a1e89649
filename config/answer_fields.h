#pragma once

// The answers that carry several fields of their own rather than one
// parameter value: the fast scope read, process data and the fieldbus
// card service. Their windows show or store the fields; the byte positions
// are read here only.

#include "comm/tel_records.h"

#include <QByteArray>

#include <array>
#include <cstdint>

// Service 18: the inverter's time stamp in milliseconds at byte 0, then
// channels A and B (32 bits at 4 and 8) and C and D (16 bits at 12 and 14,
// sign-extended). Bytes 2 and 3 are no part of it.
struct TFastScopeRead {
    uint16_t Stamp = 0;
    std::array<int32_t, 4> Values{};
};
TFastScopeRead FastScopeRead(const TTelData& Data);

// Process data read back: two 32-bit words for services 16 and 48, four
// 16-bit words for any other (17, 49); Count says which.
struct TProcDataIn {
    int Count = 0;
    std::array<uint32_t, 4> Words{};
};
TProcDataIn ProcDataIn(int Service, const TTelData& Data);

// The fieldbus card service 13: function byte at 0, index at 2, subindex
// at 4, length at 5 and the data bytes from 6; Bytes holds as many of them
// as the length says and the data area has.
struct TFieldbusAnswer {
    uint8_t Func = 0;
    uint16_t Index = 0;
    uint8_t Subindex = 0;
    uint8_t Length = 0;
    QByteArray Bytes;
};
inline constexpr int kFieldbusDataPos = 6;
inline constexpr int kFieldbusMaxData = TTelData::Size - kFieldbusDataPos;
TFieldbusAnswer FieldbusAnswer(const TTelData& Data);
