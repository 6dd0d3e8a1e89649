// A late answer never ends another request, on each line that carries
// DIN 66019 II frames: the serial driver and the IP driver over UDP and
// TCP, each with the simulator on one virtual clock. Service -1 carries no request number: a write
// is not ended by the data frame of another parameter, and after a request
// that ended without its own answer the line settles before the next
// request of any service, so a late acknowledge, data frame or refusal
// cannot end it. The simulator holds what the client was told.

#include "comm/ansi.h"
#include "comm/ip.h"
#include "sim/sim_din_frames.h"
#include "sim/sim_din_net_server.h"
#include "sim/sim_din_pty_server.h"
#include "sim/sim_noisy_mix.h"
#include "tests/comm/driver_fixture.h"
#include "tests/support/sim_virtual_time.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using drvtest::Fault;
using drvtest::Par;

namespace {

constexpr int kAddr = 1;
constexpr int kStart = 5; // every parameter's value before a test

enum class TLine { Serial, Udp, Tcp };

const char* LineName(TLine l)
{
    return l == TLine::Serial ? "Serial" : l == TLine::Udp ? "Udp" : "Tcp";
}

class LateAnswerTest : public ::testing::TestWithParam<TLine> {
protected:
    void SetUp() override
    {
        QString error;
        if (GetParam() == TLine::Serial) {
            pty = std::make_unique<qelsim::SimDinPtyServer>();
            sim = pty.get();
            ASSERT_TRUE(pty->start({}, &error)) << error.toStdString();
            qputenv("QEL_COM4", pty->path().toLocal8Bit());
            auto ansi = std::make_unique<TAnsi>();
            ansi->SetComport(Com4);
            drv = std::move(ansi);
            // The times of the line's own commprobe case.
            timeOut = 100;
            late = 150;
        } else {
            net = std::make_unique<qelsim::SimDinNetServer>();
            sim = net.get();
            auto ip = std::make_unique<TIp>();
            if (GetParam() == TLine::Udp) {
                ASSERT_TRUE(net->startUdp(0, {QStringLiteral("127.0.0.2")}, &error)) << error.toStdString();
                ip->SetUDP(true);
                ip->SetIpAddress(QStringLiteral("127.0.0.2"));
            } else {
                ASSERT_TRUE(net->startTcp(0, QStringLiteral("127.0.0.1"), &error)) << error.toStdString();
                ip->SetUDP(false);
                ip->SetIpAddress(QStringLiteral("127.0.0.1"));
            }
            ip->SetIpPort(net->port());
            drv = std::move(ip);
            // The late answer comes well after the time-out and well within
            // the next one.
            timeOut = 200;
            late = 300;
        }
        auto inv = sim->addInverter(kAddr);
        for (uint16_t par : {0x0101, 0x0102, 0x0106})
            inv->setValue(par, kStart);
        drv->SetTimeOut(timeOut);
        drv->SetRetryCnt(1);
        ASSERT_EQ(drv->Open(), 0);
        drvtest::RecordAnswers(*drv, answers);
    }

    void TearDown() override
    {
        drv.reset();
        pty.reset();
        net.reset();
        qunsetenv("QEL_COM4");
    }

    // One exchange of service -1, asynchronous or synchronous.
    TRecTel Exchange(bool sync, bool read, uint16_t par, int32_t value = 0)
    {
        TTelData d = Par(par);
        d.ParSet = uint16_t(value);
        if (!sync)
            return drvtest::AsyncExchange(*drv, answers, read, kAddr, QelService::Plain, d);
        TRecTel rsp;
        const int r = read ? drv->ReadPara(kAddr, QelService::Plain, d, rsp) : drv->WritePara(kAddr, QelService::Plain, d, rsp);
        EXPECT_EQ(r, 0);
        return rsp;
    }

    // The answer to the next request for `par` comes late.
    qelsim::SimFault Delayed(uint16_t par) const
    {
        qelsim::SimFault f;
        f.delayMs = late;
        f.parAdr = par;
        return f;
    }

    qeltest::SimVirtualTime time; // before the simulators
    std::unique_ptr<qelsim::SimDinPtyServer> pty;
    std::unique_ptr<qelsim::SimDinNetServer> net;
    qelsim::SimServerBase* sim = nullptr;
    std::unique_ptr<tCustomQelProt> drv;
    std::vector<TRecTel> answers;
    int timeOut = 0;
    int late = 0;
};

// A service -1 data frame of parameter 0x0106, as a late read's answer.
QByteArray DataFrameOf0106()
{
    qelsim::SimReply r;
    r.data.setU16(0, 0x0106);
    r.data.setU16(2, 0x4321);
    return qelsim::din::answer(QelService::Plain, false, 0, r);
}

TEST_P(LateAnswerTest, ServicePlainWritesTakeOnlyTheirOwnAnswer)
{
    struct Step {
        bool read;
        uint16_t par;
        int32_t value;
        int status;
    };
    struct Case {
        const char* name;
        std::vector<qelsim::SimFault> faults;
        std::vector<Step> steps;
        int value0101; // what the inverter holds in the end
        int value0102;
    };
    qelsim::SimFault foreignFrame = Fault("refuse=3@0x0101");
    foreignFrame.garbage = DataFrameOf0106();
    // Answers that come after the request has ended: two and a half
    // time-outs after it, with the inverter's refusal, or behind noise
    // that ended the request (a refusal with a digit that is none) while
    // the next request would wait for its own.
    const int veryLate = timeOut * 5 / 2;
    qelsim::SimFault lateRefusal = Delayed(0x0106);
    lateRefusal.delayMs = veryLate;
    lateRefusal.refuse = 3;
    qelsim::SimFault veryLateRead = Delayed(0x0101);
    veryLateRead.delayMs = veryLate;
    qelsim::SimFault noiseThenLateAck = Fault("lead=7f15@0x0101");
    noiseThenLateAck.delayMs = timeOut / 2;
    qelsim::SimFault staleCopy = Fault("stale@0x0101");
    const Case cases[] = {
        {"a late read answer does not end a refused write",
         {Delayed(0x0106), Fault("refuse=3@0x0101")},
         {{true, 0x0106, 0, QelResult::NoAnswer}, {false, 0x0101, 600, 3}, {true, 0x0101, 0, 0}},
         kStart, kStart},
        {"a late acknowledge does not confirm the next write",
         {Delayed(0x0101), Fault("refuse=3@0x0102")},
         {{false, 0x0101, 600, QelResult::NoAnswer}, {false, 0x0102, 10, 3}, {true, 0x0102, 0, 0}},
         600, kStart},
        {"a write after a time-out is carried out",
         {Delayed(0x0106)},
         {{true, 0x0106, 0, QelResult::NoAnswer}, {false, 0x0101, 600, 0}, {true, 0x0101, 0, 0}},
         600, kStart},
        {"another parameter's data frame ahead of the refusal",
         {foreignFrame},
         {{false, 0x0101, 600, 3}, {true, 0x0101, 0, 0}},
         kStart, kStart},
        {"a read's answer far too late does not confirm a refused write of its parameter",
         {veryLateRead, Fault("refuse=4@0x0101")},
         {{true, 0x0101, 0, QelResult::NoAnswer}, {false, 0x0101, 600, 4}, {true, 0x0101, 0, 0}},
         kStart, kStart},
        {"a late refusal does not end the next read",
         {lateRefusal},
         {{true, 0x0106, 0, QelResult::NoAnswer}, {true, 0x0101, 0, 0}},
         kStart, kStart},
        {"the late acknowledge of a write ended by noise does not confirm the next write",
         {noiseThenLateAck, Fault("silence@0x0102")},
         {{false, 0x0101, 600, QelResult::Malformed}, {false, 0x0102, 10, QelResult::NoAnswer}, {true, 0x0102, 0, 0}},
         600, kStart},
        {"a stale copy ahead of the answer",
         {staleCopy},
         {{false, 0x0101, 600, 0}, {true, 0x0101, 0, 0}},
         600, kStart},
    };
    for (const bool sync : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (sync ? ", synchronous" : ""));
            auto inv = sim->inverter(kAddr);
            for (uint16_t par : {0x0101, 0x0102})
                inv->setValue(par, kStart);
            sim->faults().clear();
            for (const auto& f : c.faults)
                sim->faults().push(f);
            for (const Step& s : c.steps) {
                const TRecTel r = Exchange(sync, s.read, s.par, s.value);
                EXPECT_EQ(r.Status, s.status) << std::hex << s.par;
                if (s.read && s.status == 0) {
                    EXPECT_EQ(r.Data.ParAdr, s.par);
                    EXPECT_EQ(r.Data.ParSet, s.par == 0x0101 ? c.value0101 : c.value0102);
                }
            }
            EXPECT_EQ(inv->value(0x0101), c.value0101);
            EXPECT_EQ(inv->value(0x0102), c.value0102);
            // The late answers are through before the next case.
            sim->faults().clear();
            EXPECT_EQ(Exchange(sync, true, 0x0106, 0).Status, 0);
        }
    }
}

// Closing ends a request that waits for the line to settle at once, unsent.
TEST_P(LateAnswerTest, CloseEndsARequestHeldWhileTheLineSettles)
{
    sim->faults().push(Fault("silence"));
    EXPECT_EQ(Exchange(false, true, 0x0106).Status, QelResult::NoAnswer);
    const int before = sim->requestCount();
    const int id = drv->WriteParaReq(kAddr, QelService::Plain, Par(0x0101));
    ASSERT_GE(id, 1);
    EXPECT_EQ(drv->ReadParaReq(kAddr, QelService::Plain, Par(0x0101)), QelResult::DriverBusy);
    EXPECT_EQ(drv->Close(), 0);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].ReqId, id);
    EXPECT_EQ(answers[1].Status, QelResult::DriverClosed);
    qeltest::runEventLoopFor(2 * timeOut);
    EXPECT_EQ(sim->requestCount(), before);
    EXPECT_EQ(answers.size(), 2u);
}

// A noisy line (sim/sim_noisy_mix.h). Whatever ends with 0 is what the inverter holds: no read
// hands over another request's value, no write is reported done that the
// inverter did not carry out. The serial line at 9600 and 115200 bit/s.
TEST_P(LateAnswerTest, NoisyMixGivesNoWrongValue)
{
    std::vector<std::pair<TBaudRate, int>> rates = {{B_38400, 0}};
    if (GetParam() == TLine::Serial)
        rates = {{B_9600, 9600}, {B_115200, 115200}};
    else
        drv->SetTimeOut(TIp::MinTimeOut);
    const int t = drv->GetTimeOut();
    const int exchanges = GetParam() == TLine::Serial ? 300 : 100;
    std::mt19937 rng(69);
    for (const auto& [rate, bps] : rates) {
        SCOPED_TRACE(testing::Message() << "bit rate " << bps);
        if (bps) {
            drv->Close();
            static_cast<TAnsi*>(drv.get())->SetBaudrate(rate);
            sim->setBaudRate(bps);
            ASSERT_EQ(drv->Open(), 0);
        }
        auto inv = sim->inverter(kAddr);
        int wrong = 0;
        int done = 0;
        for (int i = 0; i < exchanges; ++i) {
            const qelsim::SimNoisyExchange e = qelsim::nextNoisyExchange(rng, t);
            const uint16_t par = e.parAdr;
            const bool read = e.read;
            const int service = e.plain ? QelService::Plain : QelService::ParaSet;
            const int32_t value = e.value;
            sim->faults().clear();
            sim->faults().push(e.fault);
            TTelData d = Par(par, 0, value);
            if (service == QelService::Plain)
                d.ParSet = uint16_t(value);
            const TRecTel r = drvtest::AsyncExchange(*drv, answers, read, kAddr, service, d);
            if (r.Status != 0)
                continue;
            ++done;
            const int32_t got = service == QelService::Plain ? r.Data.ParSet : r.Data.Value;
            if (read ? (got != inv->value(par) || (service == QelService::Plain && r.Data.ParAdr != par))
                     : inv->value(par) != value)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "of " << done << " exchanges that ended with 0";
        EXPECT_GT(done, exchanges / 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LateAnswerTest, ::testing::Values(TLine::Serial, TLine::Udp, TLine::Tcp),
                         [](const testing::TestParamInfo<TLine>& i) { return LineName(i.param); });

} // namespace
