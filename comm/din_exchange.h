#pragma once

// One DIN 66019 II exchange, the same on the serial line and on IP: the
// request, the settling of the line after a failure, the echo of the own
// frame, the answer scan and the order of the evaluation. A driver gives
// the primitives of its line (TDinLine: flush, send, take what arrived,
// line errors) and hands every received byte to Received.
//
// An answer is the request's own only by every field it carries and by
// time. After a request that ended without the inverter's own conclusive
// answer (time-out, malformed answer, wrong block check, line error), the
// line settles before the next request of any service goes out: what
// arrives is dropped until two time-outs have passed without a frame end
// (ACK, EOT, NAK, the byte after ETX), counted from the failure, so an
// answer up to two time-outs late is gone; a stray byte that ends no frame does not hold the line. A
// line that keeps carrying frame ends holds the request for at most
// SettleMaxTimeOuts time-outs; then it goes out. A request is never
// reported as failed without having gone out.
//
// Threads: Received may be called from the line's own thread; everything
// else runs in the GUI thread. The receive ring is guarded by a lock.

#include "comm/din_answer_scan.h"
#include "comm/din_codec.h"
#include "comm/din_request.h"
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

// The answer time-out of the DIN 66019 II serial driver (ms). The options
// dialog offers DialogMin..DialogMax; a stored value keeps its own, with
// no ceiling. Where it is used, anything below Floor (0, and values that
// read as negative) acts as Floor, so that requests cannot follow each
// other as fast as the CPU allows.
namespace DinTimeOut {
inline constexpr int DialogMin = 0;
inline constexpr int DialogMax = 1000;
inline constexpr int Floor = 10;
inline int InUse(int ms) { return std::max(ms, Floor); }
} // namespace DinTimeOut

// What a line gives the exchange.
class TDinLine {
public:
    virtual ~TDinLine() = default;
    virtual bool LineOpen() const = 0;
    // Drops what the line holds and stops taking bytes into the exchange
    // until the next frame is out (before a frame is sent).
    virtual void LineFlush() = 0;
    // Hands a request frame to the line: 0, or the sending error.
    virtual int LineSend(bool IsRead, int Addr, const uint8_t* Frame, int Len) = 0;
    // Hands what the line holds and has not handed over yet to Received.
    virtual void LineCollect() = 0;
    // A parity, framing or overrun error since the last call (-7, -8,
    // -9), or 0.
    virtual int LineError() { return 0; }
    // The whole frame has left the line.
    virtual bool LineFrameOut() const { return true; }
    // A synchronous exchange runs: its loop evaluates.
    virtual bool LineSync() const = 0;
    // Wakes the synchronous loop (and a Close waiting for the request).
    virtual void LineWake() = 0;
    // The request has ended; the record holds its result.
    virtual void LineFinished(const TRecTel& Rec) = 0;
};

class TDinExchange {
public:
    // A line that keeps carrying frame ends holds a request at most this
    // many time-outs.
    static constexpr int SettleMaxTimeOuts = 10;
    // Time-outs without a frame end that settle the line.
    static constexpr int SettleQuietTimeOuts = 2;

    struct TLineRules {
        bool PollAcked = false;             // a poll (service -2) is answered by an acknowledge
        bool AllNegativeUnnumbered = false; // every negative service goes without request number
        bool Echoes = false;                // the line may echo the own frame (two-wire)
    };

    TDinExchange(TDinLine& Line, TLineRules Rules, int RingSize);

    // After opening and closing: nothing pending, nothing to settle.
    void Reset();
    // The time-out in use (ms).
    void SetTimeOut(int ms) { FTimeOut = ms; }

    // A request: its request number, or a negative result (nothing sent).
    int Request(bool IsRead, int Addr, int Service, const TTelData& Data);

    // Any thread: received bytes. True when they end a frame while a
    // request waits for its answer: the driver wakes the evaluation.
    bool Received(const uint8_t* Bytes, int Len);
    // Any thread: a request waits for the line to settle.
    bool Settling() const { return FSettling.load(); }

    // The evaluation: the finished Status, or -400 while pending.
    int Evaluate();
    // The evaluation of a wake-up or time-out: by the synchronous loop
    // when one runs, here otherwise.
    void Wake();

    // Close: a request that has not gone out, or a synchronous exchange's
    // own, ends here with -100 (true); false when the request is on the
    // line and ends with its answer or time-out. May raise the answer
    // event (and so free the driver).
    bool EndForClose();

    bool Pending() const { return FDin.Pending(); }
    TRecTel& Rec() { return FDin.Rec(); }
    const TRecTel& Rec() const { return FDin.Rec(); }
    // The line must settle before the next request goes out.
    bool MustSettle() const { return FMustSettle; }

private:
    int Transmit();
    void OnTimeOut();
    void OnSettleWindow();
    int FinishWith(int Status, bool Good);
    DinAnswerScan::TParams ParamsLocked();
    void ClearRingLocked();
    // Notes frame ends in dropped bytes.
    void NoteDroppedLocked(const uint8_t* Bytes, int Len);

    TDinLine& FLine;
    const TLineRules FRules;
    const int FRingSize;
    TDinRequest FDin;
    int FTimeOut = 100;

    qel::TTimer FTimer;       // the answer time-out
    qel::TTimer FSettleTimer; // the next look at a settling line
    bool FTimedOut = false;
    bool FMustSettle = false;
    qel::TSteady::time_point FSettleStart{};
    int FUnsent = 0; // the sending error of a request that settled, for the evaluation

    // The request's frame (sent, or held while the line settles).
    uint8_t FFrame[DinCodec::MinTelBuffer] = {};
    int FFrameLen = 0;
    bool FFrameRead = false;
    int FFrameAddr = 0;

    // Shared with the line's thread.
    mutable std::mutex FLock;
    std::atomic<bool> FSettling{false};
    // The line has carried no frame end since (the failure, or the last
    // frame end dropped after it).
    qel::TSteady::time_point FQuietSince{};
    bool FDroppedEtx = false; // the last byte dropped was ETX
    bool FTaking = false;     // the frame is out: the ring takes bytes for its answer
    uint8_t FRing[DinAnswerScan::MaxSize] = {};
    int FRingPos = 0;
    bool FEtxFlag = false;
    bool FEchoPending = false;
    DinAnswerScan::TParams FExpected;
};
