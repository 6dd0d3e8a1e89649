#include "sim/sim_din_responder.h"

#include "sim/sim_fault_shaper.h"

namespace qelsim {

using namespace din;

namespace {

// The same answer as it would look for another request: another number
// digit, or for service -1 another parameter address; empty where the
// request has neither.
QByteArray foreignAnswer(const Frame& frame, const SimRequest& req, const SimReply& reply, const QByteArray& out)
{
    if (frame.digit) {
        QByteArray foreign = out;
        const char other = hexDigit((frame.req.reqId % 15) + 1);
        const int pos = foreign.startsWith(STX) ? 2 : 0;
        if (pos < foreign.size())
            foreign[pos] = other;
        if (foreign.startsWith(STX))
            foreign[foreign.size() - 1] = blockCheck(foreign.mid(1, foreign.size() - 2));
        return foreign;
    }
    if (req.service == -1 && !req.isWrite && reply.status == 0) {
        SimReply r2 = reply;
        r2.data.setU16(0, uint16_t(req.data.u16(0) + 1));
        return answer(-1, false, 0, r2);
    }
    return {};
}

} // namespace

std::vector<SimChunk> SimDinResponder::respond(const Frame& frame)
{
    if (frame.hasAddress)
        selected_ = frame.address;
    const int addr = selected_;
    if (addr < 0)
        return {};
    SimRequest req = frame.req;
    req.address = addr;
    const bool intact = frame.checkOk && frame.layoutOk && frame.known;

    // Broadcast: every inverter carries out the write, none answers.
    if (addr >= 240) {
        if (req.isWrite && intact)
            for (const auto& inv : bus_.allInverters())
                inv->handle(req);
        return {};
    }
    auto inv = bus_.inverter(addr);
    if (!inv)
        return {};

    const SimFault fault = bus_.takeFault(addr, parameterOf(req));
    SimFaultShaper shaper(fault, bus_.turnaroundMs(), frame.raw);
    if (shaper.silent())
        return shaper.chunks();

    SimReply reply;
    if (!frame.checkOk || !frame.layoutOk)
        reply.status = ErrGarbled;
    else if (!frame.known)
        reply.status = ErrService;
    else
        reply = shaper.carryOut(*shaper.answerer(bus_, inv), req);

    const QByteArray out = answer(req.service, req.isWrite, frame.digit, reply);
    shaper.answer(out, foreignAnswer(frame, req, reply, out), out.startsWith(STX));
    return shaper.chunks();
}

} // namespace qelsim
