#pragma once

// The receive of the Zelk line: cuts telegrams out of the bytes that
// arrive while the inverter sends (CTS on). The length comes from the
// telegram's first bytes (the length tables of the binary codec), the rest
// is waited for up to ZelkRestWaitMs, and each telegram that passes its check
// is handed over. Runs in the port's line-event thread; the line is an
// interface so that the same code runs headless over bytes in memory.
//
// After a telegram that fails its check, the search for the next one
// follows a rule (ZelkResync). The tZelk driver uses Confirmed; KeepRest is
// the plain rule of the binary line, kept to measure the other against.

#include "comm/bin_codec.h"

#include <chrono>
#include <cstdint>

// What the receive reads from and hands to.
class ZelkRxLine {
public:
    virtual ~ZelkRxLine() = default;
    // Takes up to `room` bytes that have arrived, without waiting.
    virtual int Read(uint8_t* buffer, int room) = 0;
    // Waits until a byte has arrived or the deadline has passed; true when
    // one has.
    virtual bool WaitForInput(std::chrono::steady_clock::time_point deadline) = 0;
    // CTS: the inverter is sending.
    virtual bool Sending() = 0;
    // The inverter has stopped sending: CTS is off, or the line has been
    // quiet for longer than a pause inside a telegram.
    virtual bool Stopped() = 0;
    // Drops what has arrived and is not read yet.
    virtual void DropInput() = 0;
    // A telegram that passed its check.
    virtual void Handover(const uint8_t* telegram, int length) = 0;
};

enum class ZelkResync {
    // The next telegram starts right behind the length the failed one
    // claimed, as for one that passed.
    KeepRest,
    // Out of step after a failure, a telegram is taken only when it is
    // sound: it passes its check, byte 0 holds a request number in one
    // nibble (the other 0), and an answer's status is 0 to 15. When no
    // sound telegram starts right behind the failed one, its length may
    // be the broken field: the bytes at hand are searched for a confirmed
    // chain, sound telegrams from a start inside the failed one (or behind
    // it) up to the last byte at hand, and the first such start is taken.
    // The same search meets a header of a service without telegram before
    // the burst is dropped, and a header whose rest does not come once the
    // inverter has stopped sending. Nothing that starts inside a failed
    // telegram is waited for, and none of it makes the receive drop what
    // follows.
    Confirmed,
};

struct ZelkRxBuffer {
    uint8_t Bytes[BinCodec::TelBufferSize] = {};
    int Count = 0;
};

// How long the receive waits for the rest of a telegram.
inline constexpr int ZelkRestWaitMs = 200;

// Receives what the line holds, one burst: returns when the bytes at hand
// are used up, or when what is left waits for a rest that has not come.
void ZelkReceive(ZelkRxBuffer& rx, ZelkRxLine& line, ZelkResync rule = ZelkResync::Confirmed);
