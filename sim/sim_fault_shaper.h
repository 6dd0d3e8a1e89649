#pragma once

// How a fault shapes what answers one request, alike on every line: the
// request's echo and garbage first, the answer after the turnaround and
// the fault's delay, carried out by another inverter or refused, then with
// a broken check, behind a stale answer, replaced by a foreign one, or in
// two halves. The line builds the answer's bytes; this puts them in order.

#include "sim/sim_server_base.h"

#include <memory>
#include <vector>

namespace qelsim {

class SimFaultShaper {
public:
    // `request`: the request's bytes, echoed when the fault says so.
    SimFaultShaper(const SimFault& fault, int turnaroundMs, const QByteArray& request);

    // No answer at all: what is collected so far is all that goes out.
    bool silent() const { return fault_.silence; }
    // The inverter that answers in place of `addressed` (another one of
    // the line for a foreign address).
    std::shared_ptr<SimInverter> answerer(const SimServerBase& line,
                                          const std::shared_ptr<SimInverter>& addressed) const;
    // The request carried out by `answerer`, or refused without it.
    SimReply carryOut(SimInverter& answerer, const SimRequest& req) const;
    // The answer's bytes; `foreign` is the same answer as it would look
    // for another request (empty: there is none); `checked`: the last byte
    // is a check that a bad-check fault breaks.
    void answer(QByteArray bytes, const QByteArray& foreign, bool checked);

    const std::vector<SimChunk>& chunks() const { return chunks_; }

private:
    void add(const QByteArray& bytes);

    const SimFault fault_;
    std::vector<SimChunk> chunks_;
    int firstDelay_;
};

} // namespace qelsim
