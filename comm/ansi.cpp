#include "comm/ansi.h"

#include "comm/din_codec.h"
#include "comm/line_trace.h"
#include "comm/modem_dialogue.h"
#include "comm/serial_com.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstring>

using namespace DinCodec;

namespace {

// Backstop of the wait in Close for an outstanding asynchronous request;
// the request itself ends at its time-out at the latest.
constexpr int CloseWaitBackstopMs = 20;

} // namespace

TAnsi::TAnsi(QObject* Owner)
    : tCustomSerialQelProt(Owner)
    , FPort(std::make_unique<TSerialCom>())
    , FEx(*this, {.PollAcked = true, .AllNegativeUnnumbered = true, .Echoes = true}, RingSize)
{
    FTimeOut = 100;
    FBaudrate = B_38400;
    FComport = Com1;
    FSendSlow = false;
    FEx.SetTimeOut(DinTimeOut::InUse(FTimeOut));
}

TAnsi::~TAnsi()
{
    FOnRspAvail = nullptr;
    Close();
}

QString TAnsi::GetVersion() const
{
    return QStringLiteral("DIN 66019 II Driver\r\nVersion: 1.6\r\nDate: 24.01.2002");
}

void TAnsi::SetTimeOut(int ms)
{
    FTimeOut = ms;
    FEx.SetTimeOut(DinTimeOut::InUse(ms));
}

void TAnsi::SetModemCMD(const QString& value)
{
    if (!IsOpen())
        FModemCMD = value.trimmed();
}

// ---------------------------------------------------------------- open/close

int TAnsi::Open()
{
    if (FPort->IsOpen()) {
        FClosed = false;
        return QelResult::AlreadyOpen;
    }
    const int bits = BaudRateBits(FBaudrate);
    const int r = FPort->Open(FComport, bits, 7, 'E');
    if (r != 0) {
        Close();
        return r;
    }
    FUseRts = FModemCMD.isEmpty();
    FCharTicks = TSerialCom::CharTicks(bits);
    FPort->SetHandler(EV_RXCHAR | EV_TXEMPTY, this, [this](uint32_t mask, void*) { OnLineEvent(mask); });
    FClosed = false;

    int result = QelResult::Ok;
    if (!FModemCMD.isEmpty()) {
        const std::shared_ptr<const bool> alive = AliveToken();
        result = DialModem();
        if (!*alive)
            return QelResult::OpenFailed;
    }

    FEx.Reset();
    FPort->Flush();
    {
        std::lock_guard lk(FLock);
        FSendLen = 0;
    }
    if (result != QelResult::Ok)
        Close();
    return result;
}

int TAnsi::Close()
{
    if (!FPort->IsOpen()) {
        FClosed = true;
        return QelResult::NotOpen;
    }
    FClosed = true;
    FPort->ClrDTR(); // hangs up a modem
    if (FDialLoop)
        FDialLoop->quit();

    const std::shared_ptr<const bool> alive = AliveToken();
    if (FEx.EndForClose()) {
        if (!*alive)
            return QelResult::Ok; // freed by the answer's handler
    } else {
        // A request on the line ends with its answer or its time-out.
        while (FEx.Pending() && FPort->IsOpen()) {
            QEventLoop loop;
            qel::TTimer backstop;
            backstop.setSingleShot(true);
            connect(&backstop, &qel::TTimer::timeout, &loop, &QEventLoop::quit);
            backstop.start(CloseWaitBackstopMs);
            FCloseLoop = &loop;
            loop.exec();
            if (!*alive)
                return QelResult::Ok; // freed (and closed) by a handler meanwhile
            FCloseLoop = nullptr;
        }
    }
    FPort->Close();
    FEx.Reset();
    {
        std::lock_guard lk(FLock);
        FSendLen = 0;
    }
    QCoreApplication::removePostedEvents(this, WakeEvent);
    return QelResult::Ok;
}

int TAnsi::DialModem()
{
    FDialling.store(true);
    SetSyncFlag(true); // keeps the line-event side off the port
    FPort->SetRTS();
    FPort->SetDTR();
    FPort->Flush();

    TModemDialogue dialogue(FModemCMD.toLatin1());
    const QByteArray at = dialogue.Start();
    FPort->Write(at.constData(), static_cast<int>(at.size()));

    // Polls every 10 ms in a local event loop, so that the program stays
    // responsive for the up to 60 s that a connection may take.
    int result = QelResult::OpenFailed;
    QEventLoop loop;
    qel::TTimer tick;
    tick.setInterval(TModemDialogue::PollMs);
    const std::shared_ptr<const bool> alive = AliveToken();
    connect(&tick, &qel::TTimer::timeout, &loop, [&] {
        if (!*alive) // freed by a handler run inside the loop
            return;
        if (FClosed || !FPort->IsOpen()) { // closed from inside the loop
            result = QelResult::OpenFailed;
            loop.quit();
            return;
        }
        QByteArray received;
        uint8_t buf[128];
        uint16_t n = 0;
        while (FPort->Read(buf, sizeof buf, n) == 0 && n > 0)
            received.append(reinterpret_cast<const char*>(buf), n);
        QByteArray toSend;
        switch (dialogue.Poll(received, toSend)) {
        case TModemDialogue::Action::Wait:
            break;
        case TModemDialogue::Action::SendCommand:
            FPort->Flush();
            FPort->Write(toSend.constData(), static_cast<int>(toSend.size()));
            break;
        case TModemDialogue::Action::Connected:
            result = QelResult::Ok;
            loop.quit();
            break;
        case TModemDialogue::Action::Failed:
            result = QelResult::OpenFailed;
            loop.quit();
            break;
        }
    });
    tick.start();
    FDialLoop = &loop;
    loop.exec();
    if (!*alive)
        return QelResult::OpenFailed;
    FDialLoop = nullptr;
    tick.stop();

    SetSyncFlag(false);
    FDialling.store(false);
    return result;
}

// ------------------------------------------------------------------ requests

int TAnsi::ReadParaReq(int Addr, int Service, const TTelData& Data)
{
    return Request(true, Addr, Service, Data);
}

int TAnsi::WriteParaReq(int Addr, int Service, const TTelData& Data)
{
    return Request(false, Addr, Service, Data);
}

int TAnsi::Request(bool IsRead, int Addr, int Service, const TTelData& Data)
{
    if (FClosed)
        return QelResult::DriverClosed;
    // While the modem dials, and while a synchronous exchange waits for
    // the driver to become idle, nothing new is taken.
    if (FDialling.load() || SyncWaitingForIdle())
        return QelResult::DriverBusy;
    return FEx.Request(IsRead, Addr, Service, Data);
}

// ------------------------------------------------------------ line primitives

bool TAnsi::LineOpen() const
{
    return FPort->IsOpen();
}

void TAnsi::LineFlush()
{
    std::lock_guard lk(FLock);
    // The line-event thread takes nothing until the next frame is out.
    FSent.store(false);
    FSendLen = 0;
    FPort->Flush();
}

int TAnsi::LineSend(bool, int, const uint8_t* Frame, int n)
{
    LineTrace::Now(TLineStage::RequestHanded);
    {
        std::lock_guard lk(FLock);
        std::memcpy(FSendBuf, Frame, static_cast<size_t>(n));
        FSendLen = n;
        FSendPos = FSendSlow ? 0 : n - 1;
        ++FSendGen;
        FSent.store(false);
    }
    if (FUseRts)
        FPort->ClrRTS();
    const int written = FPort->Write(Frame, FSendSlow ? 1 : n);
    if (written <= 0) {
        std::lock_guard lk(FLock);
        FSendLen = 0;
        return QelResult::OpenFailed;
    }
    return QelResult::Ok;
}

void TAnsi::LineCollect()
{
    std::lock_guard lk(FLock);
    uint8_t buf[RingSize];
    uint16_t n = 0;
    if (FPort->Read(buf, sizeof buf, n) == 0 && n > 0)
        FEx.Received(buf, n);
}

int TAnsi::LineError()
{
    return FPort->GetError();
}

void TAnsi::LineWake()
{
    SyncWake();
    if (FCloseLoop)
        FCloseLoop->quit();
}

void TAnsi::LineFinished(const TRecTel& Rec)
{
    LineTrace::Now(TLineStage::AnswerEvaluated);
    RaiseRspAvail(Rec); // not while synchronous
}

// --------------------------------------------------------- line-event thread

bool TAnsi::DrainPortLocked()
{
    bool wake = false;
    uint8_t buf[64];
    uint16_t n = 0;
    do {
        if (FPort->Read(buf, sizeof buf, n) != 0)
            break;
        wake = FEx.Received(buf, n) || wake;
        // A short read has taken everything there was; what comes later
        // is a new line event (asking again would only cost a system call).
    } while (n == sizeof buf);
    return wake;
}

void TAnsi::OnLineEvent(uint32_t mask)
{
    if (FDialling.load())
        return;

    bool lastByteOut = false;
    uint32_t gen = 0;
    {
        std::lock_guard lk(FLock);
        if ((mask & EV_TXEMPTY) && FSendLen > 0 && !FSent.load() && FSendPos < FSendLen) {
            ++FSendPos;
            if (FSendPos < FSendLen)
                FPort->Write(&FSendBuf[FSendPos], 1); // SendSlow: one byte per event
            else
                lastByteOut = true;
        }
        gen = FSendGen;
    }
    if (lastByteOut) {
        // Release the RS-485 bus only after the stop bit of the last
        // character: one character time after the transmitter became
        // empty. An absolute sleep on the monotonic clock with the port
        // thread's small timer slack is exact enough, so nothing spins.
        const auto until = FPort->TxEmptyTime() + std::chrono::steady_clock::duration(FCharTicks);
        LineTrace::At(TLineStage::RtsDeadline, until);
        TSerialCom::SleepUntil(until);
        std::lock_guard lk(FLock);
        // A new request in the meantime has started its own frame.
        if (gen == FSendGen && FSendLen > 0) {
            if (FUseRts)
                FPort->SetRTS();
            LineTrace::Now(TLineStage::RtsRaised);
            FSent.store(true);
        }
    }
    // While a frame goes out its echo stays in the port; while the line
    // settles, what comes is taken (and dropped) to see its frame ends.
    if (!FSent.load() && !FEx.Settling())
        return;
    bool wake;
    {
        std::lock_guard lk(FLock);
        wake = DrainPortLocked();
    }
    if (wake) {
        LineTrace::Now(TLineStage::AnswerPosted);
        QCoreApplication::postEvent(this, new QEvent(WakeEvent));
    }
}

// ---------------------------------------------------------------- GUI thread

bool TAnsi::event(QEvent* e)
{
    if (e->type() == WakeEvent) {
        FEx.Wake();
        return true;
    }
    return tCustomSerialQelProt::event(e);
}

int TAnsi::SyncEvaluate(TRecTel& Rsp)
{
    const int status = FEx.Evaluate();
    Rsp = FEx.Rec();
    return status;
}
