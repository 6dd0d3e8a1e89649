#pragma once

// The noisy line that the late-answer soak and the line-cost benchmark
// play: four exchanges in ten clean, the others behind garbage or a stale
// copy, refused, with a broken block check, answered (or refused) 1.1 to
// 2.9 time-outs late, or ended early by noise ahead of a late answer.
// Reads and writes of two parameters, with and without service letter.
// The same seed gives the same exchanges on every line.

#include "sim/sim_fault.h"

#include <cstdint>
#include <random>

namespace qelsim {

struct SimNoisyExchange {
    uint16_t parAdr = 0;
    bool read = false;
    bool plain = false;  // service -1; otherwise the numbered parameter service
    int32_t value = 0;   // written (1..30000)
    SimFault fault;      // none for a clean exchange
};

SimNoisyExchange nextNoisyExchange(std::mt19937& rng, int timeOutMs);

} // namespace qelsim
