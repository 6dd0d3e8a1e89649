#pragma once

// TAnsi: the DIN 66019 II driver on a serial line (7 data bits, even
// parity), point to point or on an RS-485 bus, optionally through a dial-up
// modem. One request at a time.
//
// Threads: the port's line-event thread runs OnLineEvent: it feeds the
// frame byte by byte in SendSlow mode, raises RTS one character after the
// last byte, hands received bytes to the exchange (TDinExchange, which
// keeps the receive ring) and posts the wake-up event (QEvent::User + 100)
// when they end a frame. Everything else, the evaluation of the answer
// included, runs in the GUI thread. The send state is guarded by FLock.

#include "comm/custom_serial_qel_prot.h"
#include "comm/din_exchange.h"
#include "platform/clock.h"

#include <QEvent>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class QEventLoop;
class TSerialCom;

class TAnsi : public tCustomSerialQelProt, private TDinLine {
    Q_OBJECT

public:
    // The wake-up message of the line-event thread (window message 1124).
    static constexpr QEvent::Type WakeEvent = static_cast<QEvent::Type>(QEvent::User + 100);
    static constexpr int RingSize = 120;
    static_assert(RingSize <= DinAnswerScan::MaxSize);

    explicit TAnsi(QObject* Owner = nullptr);
    ~TAnsi() override;

    QString GetVersion() const override;
    TProt GetProtType() const override { return prANSI; }
    bool IsOpen() const override { return !FClosed; }

    // Kept as given; in use, DinTimeOut::InUse of it.
    void SetTimeOut(int ms) override;
    int TimeOutInUse() const { return DinTimeOut::InUse(FTimeOut); }

    int Open() override;
    int Close() override;

    int ReadParaReq(int Addr, int Service, const TTelData& Data) override;
    int WriteParaReq(int Addr, int Service, const TTelData& Data) override;

    // Dial command; empty = no modem. Trimmed; taken only while closed.
    QString GetModemCMD() const { return FModemCMD; }
    void SetModemCMD(const QString& value);


protected:
    bool event(QEvent* e) override;
    bool SyncRequestPending() const override { return FEx.Pending(); }
    int SyncEvaluate(TRecTel& Rsp) override;

private:
    int Request(bool IsRead, int Addr, int Service, const TTelData& Data);
    void OnLineEvent(uint32_t mask);
    // Line-event thread, FLock held: hands what the port holds to the
    // exchange; true when one of the bytes ends a frame.
    bool DrainPortLocked();
    int DialModem();

    // The line's primitives for the exchange.
    bool LineOpen() const override;
    void LineFlush() override;
    int LineSend(bool IsRead, int Addr, const uint8_t* Frame, int Len) override;
    void LineCollect() override;
    int LineError() override;
    bool LineFrameOut() const override { return FSent.load(); }
    bool LineSync() const override { return SyncActive(); }
    void LineWake() override;
    void LineFinished(const TRecTel& Rec) override;

    std::unique_ptr<TSerialCom> FPort;
    QString FModemCMD;

    bool FClosed = true;
    std::atomic<bool> FDialling{false};
    TDinExchange FEx;
    int64_t FCharTicks = 0;
    QEventLoop* FCloseLoop = nullptr;
    QEventLoop* FDialLoop = nullptr;

    // Shared with the line-event thread.
    std::mutex FLock;
    uint8_t FSendBuf[DinCodec::MinTelBuffer] = {};
    int FSendLen = 0;
    int FSendPos = 0;           // last byte handed to the port
    uint32_t FSendGen = 0;      // counts frames, so a late event of an old one is told apart
    std::atomic<bool> FSent{false};
    bool FUseRts = true;        // RTS is switched only without a modem
};
