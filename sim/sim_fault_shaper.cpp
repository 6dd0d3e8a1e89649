/*
 * Turns one request's fault into an ordered list of timed chunks. The constructor queues leading
 * bytes and the echo with no wait, then any garbage. `answerer` and `carryOut` pick who handles
 * the request or refuse it. `answer` then alters the reply bytes and queues them. `add` gives the
 * pending delay to the first piece it queues.
 */
#include "sim/sim_fault_shaper.h"

namespace qelsim {

SimFaultShaper::SimFaultShaper(const SimFault& fault, int turnaroundMs, const QByteArray& request)
    : fault_(fault), firstDelay_(turnaroundMs + fault.delayMs)
{
    if (!fault_.leading.isEmpty())
        chunks_.push_back({0, fault_.leading});
    if (fault_.echo)
        chunks_.push_back({0, request});
    if (!fault_.garbage.isEmpty())
        add(fault_.garbage);
}

std::shared_ptr<SimInverter> SimFaultShaper::answerer(const SimServerBase& line,
                                                      const std::shared_ptr<SimInverter>& addressed) const
{
    if (fault_.foreignAddr)
        if (auto other = line.otherInverter(addressed->address()))
            return other;
    return addressed;
}

SimReply SimFaultShaper::carryOut(SimInverter& answerer, const SimRequest& req) const
{
    if (!fault_.refuse)
        return answerer.handle(req);
    SimReply reply;
    reply.status = fault_.refuse;
    return reply;
}

void SimFaultShaper::answer(QByteArray bytes, const QByteArray& foreign, bool checked)
{
    // Flips the check byte's lowest bit, so 0x5A goes out as 0x5B.
    if (fault_.badCheck && checked && !bytes.isEmpty())
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
    // The stale answer is queued ahead of this one, so it takes the pending delay.
    if (fault_.stale && !foreign.isEmpty())
        add(foreign);
    if (fault_.foreignId && !foreign.isEmpty())
        bytes = foreign;
    bytes += fault_.trailing;
    // Seven bytes split as three after the pending delay, then four after `splitGapMs`.
    if (fault_.splitGapMs > 0 && bytes.size() > 1) {
        const int half = int(bytes.size()) / 2;
        add(bytes.left(half));
        chunks_.push_back({fault_.splitGapMs, bytes.mid(half)});
    } else {
        add(bytes);
    }
}

// The first piece after the echo waits for the turnaround and the delay.
void SimFaultShaper::add(const QByteArray& bytes)
{
    chunks_.push_back({firstDelay_, bytes});
    // Later pieces follow at once.
    firstDelay_ = 0;
}

} // namespace qelsim
