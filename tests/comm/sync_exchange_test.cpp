// The synchronous exchange of every driver, one table over all seven, each
// against its simulator: a second exchange started inside the first is
// refused in its own record, a failed try is tried again up to RetryCnt
// times, error 6 starts fresh rounds of tries (on the Zelk line it is a
// failed try like any other), and a driver closed meanwhile ends the
// exchange with -100. The offline driver answers at once instead.

#include "comm/ansi.h"
#include "comm/can.h"
#include "comm/ibs.h"
#include "comm/ip.h"
#include "comm/offline.h"
#include "comm/pbs.h"
#include "comm/prot_sel.h"
#include "comm/zelk.h"
#include "sim/cards/sim_can_card.h"
#include "sim/cards/sim_ibs_card.h"
#include "sim/cards/sim_pbs_card.h"
#include "sim/sim_din_net_server.h"
#include "sim/sim_din_pty_server.h"
#include "sim/sim_zelk_pty.h"
#include "tests/comm/card_fixture.h"
#include "tests/comm/driver_fixture.h"
#include "tests/support/sim_virtual_time.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kAddr = 3;
constexpr uint16_t kPar = 0x0040;
constexpr uint16_t kValue = 321;

TTelData PlainRead()
{
    TTelData d;
    d.ParAdr = kPar;
    return d;
}

// One driver, open, with an inverter at kAddr whose parameter kPar holds
// kValue.
class TSyncRig {
public:
    virtual ~TSyncRig() = default;
    virtual tCustomQelProt& Driver() = 0;
    // The faults the inverter's next requests take; none for offline.
    virtual qelsim::SimFaultQueue* Faults() { return nullptr; }
};

class TOfflineRig : public TSyncRig {
public:
    TOfflineRig() { EXPECT_EQ(FDrv.Open(), 0); }
    tCustomQelProt& Driver() override { return FDrv; }

private:
    tOffline FDrv;
};

// A serial driver on a pseudo-terminal, with the simulator on one virtual
// clock.
template <class Sim, class Drv> class TSerialRig : public TSyncRig {
public:
    TSerialRig(TComPort Port, const char* Env)
        : FEnv(Env)
    {
        if constexpr (std::is_same_v<Sim, qelsim::SimZelkPty>)
            FSim.setMaster(false);
        QString error;
        EXPECT_TRUE(FSim.start({}, &error)) << error.toStdString();
        qputenv(FEnv, FSim.path().toLocal8Bit());
        FSim.addInverter(kAddr)->setValue(kPar, kValue);
        FDrv = std::make_unique<Drv>();
        FDrv->SetComport(Port);
        FDrv->SetTimeOut(150);
        EXPECT_EQ(FDrv->Open(), 0);
    }
    ~TSerialRig() override
    {
        FDrv.reset();
        FSim.stop();
        qunsetenv(FEnv);
    }
    tCustomQelProt& Driver() override { return *FDrv; }
    qelsim::SimFaultQueue* Faults() override { return &FSim.faults(); }

private:
    const char* FEnv;
    qeltest::SimVirtualTime FTime;
    Sim FSim;
    std::unique_ptr<Drv> FDrv;
};

// The IP driver over UDP, with the simulator on one virtual clock.
class TIpRig : public TSyncRig {
public:
    TIpRig()
    {
        FSim.addInverter(kAddr)->setValue(kPar, kValue);
        QString error;
        EXPECT_TRUE(FSim.startUdp(0, {QStringLiteral("127.0.0.2")}, &error)) << error.toStdString();
        FDrv.SetUDP(true);
        FDrv.SetIpAddress(QStringLiteral("127.0.0.2"));
        FDrv.SetIpPort(FSim.port());
        FDrv.SetTimeOut(150);
        EXPECT_EQ(FDrv.Open(), 0);
    }
    tCustomQelProt& Driver() override { return FDrv; }
    qelsim::SimFaultQueue* Faults() override { return &FSim.faults(); }

private:
    qeltest::SimVirtualTime FTime;
    qelsim::SimDinNetServer FSim;
    TIp FDrv;
};

// A card driver opened by the protocol selector for kAddr, with the
// simulated card of the build tree on one virtual clock.
template <class Card> class TCardRig : public TSyncRig {
public:
    TCardRig(const char* Library, const char* Symbol, const char* Dll, TProt Kind)
    {
        FCard = cardtest::CardControl<Card>(Library, Symbol);
        if (!FCard) {
            ADD_FAILURE() << "simulated card " << Library << " not built";
            return;
        }
        FCard->reset();
        FInv = FCard->addInverter(kAddr);
        FInv->setValue(kPar, kValue);
        FScope.emplace(FDir.filePath(QStringLiteral("registry.reg")),
                       std::map<QString, QString>{{QString::fromLatin1(Dll), cardtest::CardLibrary(Library)}});
        FTime.emplace(FCard);
        FSel = std::make_unique<TProtSel>();
        if (Kind == prCAN)
            FSel->Can()->SetTimeOut(200);
        FSel->SetProtocol(kAddr, Kind);
        FDrv = FSel->DriverOf(Kind);
        EXPECT_TRUE(FDrv && FDrv->IsOpen());
    }
    ~TCardRig() override
    {
        FSel.reset();
        FTime.reset();
        FScope.reset();
        if (FCard)
            FCard->reset();
    }
    tCustomQelProt& Driver() override { return *FDrv; }
    qelsim::SimFaultQueue* Faults() override { return &FInv->faults(); }

private:
    QTemporaryDir FDir;
    Card* FCard = nullptr;
    std::shared_ptr<qelsim::SimInverter> FInv;
    std::optional<cardtest::LibraryScope> FScope;
    std::optional<cardtest::CardVirtualTime<Card>> FTime;
    std::unique_ptr<TProtSel> FSel;
    tCustomQelProt* FDrv = nullptr;
};

struct TSyncRow {
    const char* Name;
    std::function<std::unique_ptr<TSyncRig>()> Make;
    // Error 6 starts a fresh round of tries; false: it is a failed try.
    bool RoundsOnError6 = true;
};

std::ostream& operator<<(std::ostream& os, const TSyncRow& row) { return os << row.Name; }

const TSyncRow kRows[] = {
    {"Offline", [] { return std::make_unique<TOfflineRig>(); }},
    {"DinSerial", [] { return std::make_unique<TSerialRig<qelsim::SimDinPtyServer, TAnsi>>(Com4, "QEL_COM4"); }},
    {"Zelk", [] { return std::make_unique<TSerialRig<qelsim::SimZelkPty, tZelk>>(Com6, "QEL_COM6"); }, false},
    {"Ip", [] { return std::make_unique<TIpRig>(); }},
    {"Interbus",
     [] { return std::make_unique<TCardRig<qelsim::SimIbsBoard>>("simibs", "qelsim_ibs_board", "IBDDIWNT.DLL", prIBS); }},
    {"Can", [] { return std::make_unique<TCardRig<qelsim::SimCanCard>>("simcan", "qelsim_can_card", "nican.DLL", prCAN); }},
    {"ProfibusDp",
     [] { return std::make_unique<TCardRig<qelsim::SimPbsCard>>("simpbs", "qelsim_pbs_card", "PAPI.DLL", prPBS); }},
};

class SyncExchangeOfEveryDriver : public ::testing::TestWithParam<TSyncRow> {
protected:
    void SetUp() override
    {
        rig = GetParam().Make();
        ASSERT_TRUE(rig && rig->Driver().IsOpen());
        drv = &rig->Driver();
        faults = rig->Faults();
    }
    void TearDown() override { rig.reset(); }

    void Push(const char* fault) { faults->push(drvtest::Fault(fault)); }
    int Read(TRecTel& rsp) { return drv->ReadPara(kAddr, QelService::Plain, PlainRead(), rsp); }

    std::unique_ptr<TSyncRig> rig;
    tCustomQelProt* drv = nullptr;
    qelsim::SimFaultQueue* faults = nullptr;
};

// A synchronous exchange started from inside another one of the same
// driver is refused with -101, which its own record carries; the first
// ends with its own answer.
TEST_P(SyncExchangeOfEveryDriver, NestedExchangeIsRefusedInItsOwnRecord)
{
    if (!faults) {
        // The offline driver answers inside the call: no event is handled
        // meanwhile, so nothing can start a second exchange.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        TRecTel rsp;
        EXPECT_EQ(drv->WritePara(kAddr, QelService::Plain, PlainRead(), rsp), 0);
        EXPECT_FALSE(ran);
        EXPECT_EQ(rsp.Status, QelResult::Offline);
        EXPECT_EQ(rsp.ReqId, -1);
        EXPECT_EQ(rsp.InvAdr, kAddr);
        EXPECT_EQ(rsp.Service, QelService::Plain);
        EXPECT_EQ(rsp.IsRead, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
        return;
    }
    // The first try gets no answer, so the exchange waits past the nested
    // call; the second try is answered.
    Push("silence");
    int nested = 0;
    TRecTel nestedRsp;
    nestedRsp.Status = 0;
    QObject context;
    qel::TTimer::singleShot(10, &context, [&] { nested = Read(nestedRsp); });
    TRecTel rsp;
    EXPECT_EQ(Read(rsp), 0);
    EXPECT_EQ(nested, QelResult::DriverBusy);
    EXPECT_EQ(nestedRsp.Status, QelResult::DriverBusy);
    EXPECT_EQ(rsp.Status, 0);
    EXPECT_EQ(rsp.InvAdr, kAddr);
    EXPECT_EQ(rsp.Data.GetU16(2), kValue);
    // The refusal left nothing behind: the next exchange runs.
    EXPECT_EQ(Read(rsp), 0);
    EXPECT_EQ(rsp.Status, 0);
}

// Failed tries (no answer) are tried again; the third try's refusal 3
// ends the exchange. With two tries the third is never sent.
TEST_P(SyncExchangeOfEveryDriver, FailedTriesAreTriedAgainUpToRetryCnt)
{
    TRecTel rsp;
    if (!faults) {
        drv->SetRetryCnt(3);
        EXPECT_EQ(Read(rsp), 0);
        EXPECT_EQ(rsp.Status, QelResult::Offline);
        EXPECT_EQ(static_cast<tOffline*>(drv)->PendingCount(), 0) << "no request was placed";
        return;
    }
    drv->SetRetryCnt(3);
    Push("silence*2");
    Push("refuse=3");
    EXPECT_EQ(Read(rsp), 0);
    EXPECT_EQ(rsp.Status, 3);
    EXPECT_EQ(rsp.InvAdr, kAddr);
    EXPECT_TRUE(faults->empty());

    drv->SetRetryCnt(2);
    Push("silence*2");
    Push("refuse=3");
    EXPECT_EQ(Read(rsp), 0);
    EXPECT_EQ(rsp.Status, QelResult::NoAnswer);
    EXPECT_FALSE(faults->empty()) << "a third try was sent";
    faults->clear();
    EXPECT_EQ(Read(rsp), 0);
    EXPECT_EQ(rsp.Status, 0);
    EXPECT_EQ(rsp.Data.GetU16(2), kValue);
}

// Error 6 asks for the request again: the common loop starts a fresh round
// of tries for each 6, so three of them pass with two tries a round; on
// the Zelk line a 6 is a failed try, and two tries end with it.
TEST_P(SyncExchangeOfEveryDriver, ErrorSixRounds)
{
    TRecTel rsp;
    drv->SetRetryCnt(2);
    if (!faults) {
        EXPECT_EQ(Read(rsp), 0);
        EXPECT_EQ(rsp.Status, QelResult::Offline);
        return;
    }
    Push("busy*3");
    EXPECT_EQ(Read(rsp), 0);
    if (GetParam().RoundsOnError6) {
        EXPECT_EQ(rsp.Status, 0);
        EXPECT_EQ(rsp.Data.GetU16(2), kValue);
        EXPECT_TRUE(faults->empty());
    } else {
        EXPECT_EQ(rsp.Status, QelResult::InvErrRepeat);
        EXPECT_FALSE(faults->empty()) << "a third try was sent";
    }
}

// A driver closed while the exchange waits ends it with -100, in the
// result and in the record, also when the close falls into the last try
// (no further request is refused for it).
TEST_P(SyncExchangeOfEveryDriver, DriverClosedDuringTheExchange)
{
    TRecTel rsp;
    drv->SetRetryCnt(1);
    if (faults) {
        Push("silence*always");
        int closed = 99;
        QObject context;
        qel::TTimer::singleShot(10, &context, [&] { closed = drv->Close(); });
        rsp.Status = 0;
        EXPECT_EQ(Read(rsp), QelResult::DriverClosed);
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(rsp.Status, QelResult::DriverClosed);
        EXPECT_EQ(rsp.InvAdr, kAddr);
        EXPECT_FALSE(drv->IsOpen());
    } else {
        // Nothing happens during the offline driver's exchange; closed
        // before it, it answers -100 the same.
        ASSERT_EQ(drv->Close(), 0);
    }
    rsp.Status = 0;
    EXPECT_EQ(Read(rsp), QelResult::DriverClosed);
    EXPECT_EQ(rsp.Status, QelResult::DriverClosed);
    EXPECT_EQ(rsp.InvAdr, kAddr);
}

INSTANTIATE_TEST_SUITE_P(AllDrivers, SyncExchangeOfEveryDriver, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TSyncRow>& info) { return std::string(info.param.Name); });

} // namespace
