#pragma once

// Finding the answer to the outstanding DIN 66019 II request in a receive
// buffer: the acknowledge, data and refusal checks in their fixed order,
// skipping old and foreign answers. Shared by the drivers that carry
// DIN 66019 II frames (serial line and IP); each says what it expects.

#include "comm/tel_records.h"

#include <cstdint>

namespace DinAnswerScan {

struct TParams {
    bool WantAck = false;      // an acknowledge answers the request
    int AckId = 0;             // request number for the acknowledge and refusal checks
    int ReqId = 0;             // request number for the data check
    int Service = 0;           // pending service
    bool IsRead = false;
    uint16_t ExpectedParAdr = 0; // service -1: the parameter read or written
    // The own frame as a two-wire line echoes it: wherever it stands it is
    // removed together with the bytes ahead of it, once per frame (an
    // answer can equal the frame byte for byte, services 48 and 49).
    // *EchoPending is cleared once it is out; the caller sets it when it
    // sends a frame. None on lines without echo.
    const uint8_t* Echo = nullptr;
    int EchoLen = 0;
    bool* EchoPending = nullptr;
    // While the echo is pending, bytes at the end of the buffer that may be
    // its opening EOT and what follows are kept from the checks (with a
    // stray byte ahead they would read as a refusal). Cleared for the last
    // look at the time-out, where no more echo can come.
    bool HoldEchoStart = true;
};

enum class TOutcome {
    None,      // nothing conclusive yet (what is left may still grow into an answer)
    Success,   // acknowledge or data frame (decoded into Data)
    Malformed, // -300
    Checksum,  // -11
    Refused,   // the inverter's error number is in ErrorNumber
};

// Works on the first Count bytes of Buffer and removes what it consumed.
TOutcome Scan(uint8_t* Buffer, int& Count, const TParams& P, TTelData& Data, int& ErrorNumber);

// The largest receive buffer Append takes.
inline constexpr int MaxSize = 256;

// Appends Len received bytes to a receive buffer of Size (at most MaxSize)
// bytes that holds Count, as the line delivered them one byte at a time:
// the oldest byte is dropped when the buffer is full, and after each byte
// dropped and each byte taken the buffer is looked at as Scan looks at it,
// old and foreign answers taken out as Scan takes them out. So what is
// found depends on the bytes alone, not on how they fell into reads nor
// on how many reads come before one Scan. The first look that finds the
// answer (a frame that ends, or a start byte that leaves the front and hid
// an acknowledge or refusal behind it) holds it: the buffer stays as that
// look found it, and later calls take nothing until Scan has handed it
// over. Noise that holds no frame end is
// never scanned away, so the answer behind it must still arrive whole.
// Expected is the outstanding request (none: nobody waits, the newest
// bytes stay). Returns the bytes taken.
int Append(uint8_t* Buffer, int& Count, int Size, const uint8_t* Bytes, int Len, const TParams* Expected);

} // namespace DinAnswerScan
