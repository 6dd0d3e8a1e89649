#include "comm/din_exchange.h"

#include <chrono>
#include <cstring>
#include <utility>

using namespace DinCodec;

namespace {

bool EndsFrame(uint8_t b, bool afterEtx)
{
    return b == ACK || b == EOT || b == NAK || afterEtx;
}

// Results that say nothing about what the inverter still sends: its own
// refusal and a good answer end the exchange on the line; a broadcast, a
// closed driver and a sending error leave nothing on the way.
bool LeavesLineUnsettled(int status)
{
    return status == QelResult::NoAnswer || status == QelResult::SendTimeOut || status == QelResult::Checksum
        || status == QelResult::Malformed || status == QelResult::Parity || status == QelResult::Framing
        || status == QelResult::Overrun;
}

} // namespace

TDinExchange::TDinExchange(TDinLine& Line, TLineRules Rules, int RingSize)
    : FLine(Line)
    , FRules(Rules)
    , FRingSize(std::min(RingSize, DinAnswerScan::MaxSize))
{
    FTimer.setSingleShot(true);
    FSettleTimer.setSingleShot(true);
    QObject::connect(&FTimer, &qel::TTimer::timeout, &FTimer, [this] { OnTimeOut(); });
    QObject::connect(&FSettleTimer, &qel::TTimer::timeout, &FSettleTimer, [this] { OnSettleWindow(); });
}

void TDinExchange::Reset()
{
    FDin.Reset();
    FTimer.stop();
    FSettleTimer.stop();
    FTimedOut = false;
    FMustSettle = false;
    FUnsent = 0;
    std::lock_guard lk(FLock);
    FSettling.store(false);
    FTaking = false;
    ClearRingLocked();
}

void TDinExchange::ClearRingLocked()
{
    FRingPos = 0;
    FEtxFlag = false;
}

DinAnswerScan::TParams TDinExchange::ParamsLocked()
{
    DinAnswerScan::TParams p = FDin.ScanParams(FRules.PollAcked, FRules.AllNegativeUnnumbered);
    if (FRules.Echoes && FFrameLen > 0) {
        p.Echo = FFrame;
        p.EchoLen = FFrameLen;
        p.EchoPending = &FEchoPending;
    }
    return p;
}

// ------------------------------------------------------------------ request

int TDinExchange::Request(bool IsRead, int Addr, int Service, const TTelData& Data)
{
    uint8_t frame[MinTelBuffer];
    const int n = FDin.Prepare(IsRead, Addr, Service, Data, frame);
    if (n < 0)
        return n;
    std::memcpy(FFrame, frame, size_t(n));
    FFrameLen = n;
    FFrameRead = IsRead;
    FFrameAddr = Addr;
    FTimedOut = false;
    FUnsent = 0;

    // Nobody answers a broadcast: nothing late can be taken for its answer.
    if (FMustSettle && !FDin.IsBroadcast()) {
        const auto now = qel::Now();
        qel::TSteady::time_point quietSince;
        {
            std::lock_guard lk(FLock);
            quietSince = FQuietSince;
        }
        const auto quietFor = std::chrono::milliseconds(int64_t(FTimeOut) * SettleQuietTimeOuts);
        if (now - quietSince < quietFor) {
            {
                std::lock_guard lk(FLock);
                FTaking = false;
                ClearRingLocked();
                FSettling.store(true);
            }
            FSettleStart = now;
            FDin.Sent(); // pending from now on: the request goes out later
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(quietSince + quietFor - now);
            FSettleTimer.start(int(std::max<int64_t>(wait.count(), 1)));
            return FDin.ReqId();
        }
    }
    const int r = Transmit();
    return r == QelResult::Ok ? FDin.ReqId() : r;
}

int TDinExchange::Transmit()
{
    FSettling.store(false);
    FLine.LineFlush();
    {
        std::lock_guard lk(FLock);
        ClearRingLocked();
        FEchoPending = FRules.Echoes;
        FExpected = ParamsLocked();
        FTaking = true;
    }
    const int r = FLine.LineSend(FFrameRead, FFrameAddr, FFrame, FFrameLen);
    if (r != QelResult::Ok) {
        std::lock_guard lk(FLock);
        FTaking = false;
        return r;
    }
    // What was late is gone with the flush: the line has settled (a
    // broadcast, sent without settling, leaves the state as it is).
    if (!FDin.IsBroadcast())
        FMustSettle = false;
    FDin.Sent();
    FTimedOut = false;
    FTimer.start(FTimeOut);
    return QelResult::Ok;
}

void TDinExchange::OnSettleWindow()
{
    if (!FSettling.load())
        return;
    // What the line holds and has not handed over counts as well.
    FLine.LineCollect();
    FLine.LineError();
    const auto now = qel::Now();
    qel::TSteady::time_point quietSince;
    {
        std::lock_guard lk(FLock);
        quietSince = FQuietSince;
    }
    const auto quietFor = std::chrono::milliseconds(int64_t(FTimeOut) * SettleQuietTimeOuts);
    const auto holdAtMost = std::chrono::milliseconds(int64_t(FTimeOut) * SettleMaxTimeOuts);
    if (now - quietSince < quietFor && now - FSettleStart < holdAtMost) {
        const auto next = std::min(quietSince + quietFor, FSettleStart + holdAtMost);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
        FSettleTimer.start(int(std::max<int64_t>(wait.count(), 1)));
        return;
    }
    const int r = Transmit();
    if (r == QelResult::Ok)
        return;
    // Not sent: the evaluation delivers the sending error.
    FUnsent = r;
    Wake();
}

// ---------------------------------------------------------------- receiving

void TDinExchange::NoteDroppedLocked(const uint8_t* Bytes, int Len)
{
    for (int i = 0; i < Len; ++i) {
        if (EndsFrame(Bytes[i], FDroppedEtx))
            FQuietSince = qel::Now();
        FDroppedEtx = Bytes[i] == ETX;
    }
}

bool TDinExchange::Received(const uint8_t* Bytes, int Len)
{
    if (Len <= 0)
        return false;
    std::lock_guard lk(FLock);
    if (!FTaking) {
        // Nothing waits for these bytes: late, stray or while the line
        // settles. Dropped; their frame ends hold the next request back.
        NoteDroppedLocked(Bytes, Len);
        return false;
    }
    bool wake = false;
    for (int i = 0; i < Len; ++i) {
        if (EndsFrame(Bytes[i], FEtxFlag))
            wake = true;
        FEtxFlag = Bytes[i] == ETX;
    }
    DinAnswerScan::Append(FRing, FRingPos, FRingSize, Bytes, Len, &FExpected);
    return wake;
}

// --------------------------------------------------------------- evaluation

void TDinExchange::OnTimeOut()
{
    FTimer.stop();
    FTimedOut = true;
    Wake();
}

void TDinExchange::Wake()
{
    if (FLine.LineSync())
        FLine.LineWake();
    else
        Evaluate();
}

int TDinExchange::FinishWith(int Status, bool Good)
{
    FTimer.stop();
    FSettleTimer.stop();
    FSettling.store(false);
    {
        std::lock_guard lk(FLock);
        FTaking = false;
        FDroppedEtx = false;
        if (LeavesLineUnsettled(Status) && !FDin.IsBroadcast()) {
            FMustSettle = true;
            FQuietSince = qel::Now();
        }
    }
    FDin.Finish(Status, Good);
    FLine.LineWake();
    FLine.LineFinished(FDin.Rec()); // may free the driver
    return Status;
}

int TDinExchange::Evaluate()
{
    // 1. The line is closed: no answer can come. The record says so, so
    //    that no earlier success is read from it; no event is raised.
    if (!FLine.LineOpen()) {
        FTimer.stop();
        FSettleTimer.stop();
        FSettling.store(false);
        FDin.Abandon();
        FDin.Rec().Status = QelResult::DriverClosed;
        return QelResult::DriverClosed;
    }
    // 2. Nothing pending.
    if (!FDin.Pending()) {
        if (FLine.LineSync()) {
            FDin.Rec().Status = QelResult::NotSupported;
            return QelResult::NotSupported;
        }
        return QelResult::Pending;
    }
    // 3. A broadcast write: no answer is waited for.
    if (FDin.IsBroadcast())
        return FinishWith(QelResult::Ok, false);
    // The request waits for the line to settle, or could not be sent
    // after it.
    if (FUnsent != 0)
        return FinishWith(std::exchange(FUnsent, 0), false);
    if (FSettling.load()) {
        FDin.Rec().Status = QelResult::Pending;
        return QelResult::Pending;
    }

    // 4. Take what the line holds; a line error spoils what is in the ring.
    FLine.LineCollect();
    const int lineError = FLine.LineError();
    if (lineError != 0) {
        std::lock_guard lk(FLock);
        ClearRingLocked();
    }
    if (lineError != 0 && !FLine.LineSync())
        return FinishWith(lineError, false);

    // 5. Look for the answer: past the echo of the own frame (once per
    //    frame: an answer can be byte for byte the frame) and past old or
    //    foreign answers. At the time-out the last look takes everything.
    DinAnswerScan::TOutcome outcome;
    int errorNumber = 0;
    {
        std::lock_guard lk(FLock);
        DinAnswerScan::TParams p = ParamsLocked();
        p.HoldEchoStart = !FTimedOut;
        outcome = DinAnswerScan::Scan(FRing, FRingPos, p, FDin.Rec().Data, errorNumber);
    }
    if (outcome != DinAnswerScan::TOutcome::None)
        return FinishWith(TDinRequest::StatusOf(outcome, errorNumber), outcome == DinAnswerScan::TOutcome::Success);

    // 6. Time-out; while the frame is still going out, that is said apart.
    if (FTimedOut)
        return FinishWith(FLine.LineFrameOut() ? QelResult::NoAnswer : QelResult::SendTimeOut, false);
    FDin.Rec().Status = QelResult::Pending;
    return QelResult::Pending;
}

bool TDinExchange::EndForClose()
{
    if (!FDin.Pending())
        return false;
    if (FLine.LineSync()) {
        // The synchronous exchange's own request: its loop is suspended
        // below the caller, so waiting for it would never end.
        FTimer.stop();
        FSettleTimer.stop();
        FSettling.store(false);
        {
            std::lock_guard lk(FLock);
            FTaking = false;
        }
        FDin.Finish(QelResult::DriverClosed, false);
        FLine.LineWake();
        return true;
    }
    if (FSettling.load()) {
        // Not sent yet: it ends here rather than after the settling.
        FinishWith(QelResult::DriverClosed, false);
        return true;
    }
    return false;
}
