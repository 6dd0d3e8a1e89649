/*
 * Draws one exchange of the noisy line from the generator: address, direction, service and value
 * first, then a clean return in four of ten draws, otherwise one of seven faults.
 */
#include "sim/sim_noisy_mix.h"

namespace qelsim {

SimNoisyExchange nextNoisyExchange(std::mt19937& rng, int timeOutMs)
{
    const auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    SimNoisyExchange e;
    e.parAdr = uint16_t(0x0101 + rng() % 2);
    e.read = chance(50);
    e.plain = chance(50);
    e.value = int32_t(1 + rng() % 30000);
    if (chance(40))
        return e;
    SimFault& f = e.fault;
    // This is 1.1 to 2.9 time-outs: with timeOutMs 400, the remainder 0..180 gives 440 to 1160 ms.
    const int late = int(timeOutMs * (110 + rng() % 181) / 100);
    switch (rng() % 7) {
    case 0: f.garbage = QByteArray("\x7f?#\xff", 4); break;
    case 1: f.stale = true; break;
    case 2: f.refuse = 4; break;
    case 3: f.badCheck = true; break;
    case 4: f.delayMs = late; break;
    case 5: f.delayMs = late; f.refuse = 4; break;
    default: f.leading = QByteArray("\x7f\x15", 2); f.delayMs = timeOutMs / 2; break; // noise ends it early
    }
    return e;
}

} // namespace qelsim
