#pragma once

// The request state that the DIN 66019 II drivers share (serial line and
// IP): one request at a time, request numbers 1..15 in turn, the address
// part left out after a good exchange with the same inverter, and the
// answer record with the outcome of the answer scan. Sending, the receive
// buffer, the time-out timer and what a line adds (echo, line errors) stay
// with each driver.

#include "comm/din_answer_scan.h"
#include "comm/tel_records.h"
#include "platform/clock.h"

#include <cstdint>
#include <functional>
#include <utility>

class TDinRequest {
public:
    // After opening: nothing pending; the next request carries the address
    // part and request number 2.
    void Reset();

    // Refuses a second request (-101) and an address outside 0..239 for a
    // read or 0..255 for a write (-103). Otherwise: a fresh answer record,
    // the next request number, and the frame built into Frame (at least
    // DinCodec::MinTelBuffer bytes), without address part after a good
    // exchange with this inverter. Returns the frame's length or a negative
    // result (the codec's own ones included).
    int Prepare(bool IsRead, int Addr, int Service, const TTelData& Data, uint8_t* Frame);
    // The prepared frame has gone out, or waits for a quiet line: the
    // request is pending.
    void Sent();

    // Ends the request with Status. Good: the exchange succeeded, so the
    // next request to this inverter leaves out the address part. A
    // time-out (-10, -1) makes the next write of service -1 wait for a
    // quiet line.
    void Finish(int Status, bool Good);
    // Drops the request without an exchange: the record and the
    // address-part rule stay as they are.
    void Abandon() { FPending = false; }

    // What to look for in the receive buffer. Where the drivers' lines
    // differ, the driver says: PollAcked, a poll (service -2) is answered by
    // an acknowledge; AllNegativeUnnumbered, the acknowledge and refusal of
    // every negative service carry request number 0 (otherwise only those
    // of service -1 do). No echo is set here.
    DinAnswerScan::TParams ScanParams(bool PollAcked, bool AllNegativeUnnumbered) const;
    // The Status of a conclusive scan outcome (Pending for None). Only
    // Success is a good exchange.
    static int StatusOf(DinAnswerScan::TOutcome Outcome, int ErrorNumber);

    // The prepared request is a write of service -1 to one inverter after
    // a time-out: the late answer of the request that timed out may still
    // be on its way, and an acknowledge or refusal of service -1 carries no
    // request number to tell it from this write's. Such a write goes out
    // only once the line has been quiet for one time-out (TDinQuietWait);
    // reads, searches and numbered services keep their timing.
    bool WaitsForQuietLine() const;
    // The line has been quiet for one time-out: what came late is gone.
    void LineQuiet() { FAfterTimeOut = false; }

    bool Pending() const { return FPending; }
    // A write to an address above 239: nobody answers it.
    bool IsBroadcast() const { return FRec.InvAdr > MaxInvAdr; }
    int ReqId() const { return FReqId; }
    // The answer record of the current (or last) request.
    TRecTel& Rec() { return FRec; }
    const TRecTel& Rec() const { return FRec; }

private:
    int FLastAdr = -1;
    bool FGoodExchange = false;
    int FReqId = 1;
    TRecTel FRec;
    bool FPending = false;
    int FPendingService = 0;
    uint16_t FExpectedParAdr = 0;
    bool FAfterTimeOut = false; // a request has timed out since the line was last quiet
};

// The wait for a quiet line before a write that WaitsForQuietLine. The
// driver holds the frame, drops what arrives meanwhile and, at the end of
// each window of one time-out, says whether anything did: the write then
// goes out, or the line gets another window. A line that is never quiet
// gives the write up after MaxWindows windows (no answer can be told
// apart on it).
class TDinQuietWait {
public:
    static constexpr int MaxWindows = 10;
    enum class TStep { Wait, Send, GiveUp };

    TDinQuietWait() { FTimer.setSingleShot(true); }
    // The driver connects its handler of a window's end here.
    qel::TTimer& Timer() { return FTimer; }

    void Start(int WindowMs);
    void Stop();
    // Stops, and forgets a result not taken yet.
    void Drop();
    bool Waiting() const { return FWaiting; }
    // A window has ended; Heard: bytes arrived during it. Wait: the next
    // window has started.
    TStep WindowOver(bool Heard);
    // The same, carried out for Req: on a quiet line Req hears so and Send
    // sends the held frame (0 or the sending error). Returns 0 while the
    // wait goes on or once the frame has gone out; otherwise the result
    // the write ends with unsent (-10 when the line was never quiet), kept
    // for the evaluation to take.
    int WindowOver(bool Heard, TDinRequest& Req, const std::function<int()>& Send);
    // The result a write ended with unsent, once; 0 when none.
    int TakeResult() { return std::exchange(FResult, 0); }

private:
    qel::TTimer FTimer;
    int FWindowMs = 0;
    int FWindows = 0;
    bool FWaiting = false;
    int FResult = 0;
};
