// The CAN driver end to end against the simulated CAN card: frames on the
// bus as the card logs them, answers through the protocol selector and the
// scheduler, the segmented telegram with its acknowledgements, aborts,
// process data, bus commands and the card's faults.

#include "comm/can.h"
#include "comm/prot_sel.h"
#include "sim/cards/sim_can_card.h"
#include "tests/comm/card_fixture.h"
#include "tests/comm/driver_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using cardtest::Fieldbus;
using cardtest::SchedReq;
using qelsim::SimCanCard;
using qelsim::SimCanFrame;

// Tests the CAN driver against the simulated CAN card, with the card's shared library registered
// in place of the real one. Each test checks what the card logs in both directions: frames the
// driver wrote and frames the card delivered. It covers parameter reads and writes, abort codes,
// segmented telegrams with acknowledgements, process data, bus commands, time-outs and the card's
// injected faults. Requests go through the protocol selector, its scheduler client, the selector's
// synchronous calls, or straight to the driver with its answer callback recorded. The fixture
// tears down the selector first so it can check that the card ends with its interface closed and
// its thread stopped.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

class CanDriver : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        // CardControl gives null when the simulated card's library cannot be found. The ASSERT
        // then ends SetUp, and TearDown skips the card checks.
        card = cardtest::CardControl<SimCanCard>("simcan", "qelsim_can_card");
        ASSERT_NE(card, nullptr) << "simulated CAN card not built";
        card->reset();
        // The registry file in the temporary directory points the driver's library name at the
        // simulated card, so any driver opened after this loads the simulation.
        scope = std::make_unique<cardtest::LibraryScope>(
            path("registry.reg"), std::map<QString, QString>{{"nican.DLL", cardtest::CardLibrary("simcan")}});
        // Built after the card exists because it is driven by the card's thread.
        time = std::make_unique<cardtest::CardVirtualTime<SimCanCard>>(card);
    }
    void TearDown() override
    {
        // Destroying the selector closes the driver. Only after that can the card be expected to
        // have no open interface and no running thread.
        sel.reset();
        if (card) {
            EXPECT_FALSE(card->interfaceOpen());
            EXPECT_FALSE(card->threadRunning());
            card->reset();
        }
        // The library mapping and the virtual clock are released only after the card has been
        // reset.
        scope.reset();
        time.reset();
    }

    // A selector with the CAN driver open for the given addresses.
    TCan& OpenSel(std::initializer_list<int> addrs, int timeOut = 200)
    {
        sel = std::make_unique<TProtSel>();
        // The time-out is set before any address is given the CAN protocol, and the driver is
        // expected to be open once an address is.
        sel->Can()->SetTimeOut(timeOut);
        for (int a : addrs)
            sel->SetProtocol(a, prCAN);
        // Once a CAN address is set, the selector's CAN driver must exist and be open; the EXPECT
        // reports it otherwise.
        auto* can = dynamic_cast<TCan*>(sel->DriverOf(prCAN));
        EXPECT_TRUE(can && can->IsOpen());
        return *can;
    }

    // Frames the driver wrote to one identifier.
    QList<SimCanFrame> WrittenTo(uint32_t id) const
    {
        QList<SimCanFrame> out;
        // Only frames the driver sent are in written(); frames the card answered with are in
        // delivered().
        for (const SimCanFrame& f : card->written())
            if (f.id == id)
                out << f;
        return out;
    }

    SimCanCard* card = nullptr;
    std::unique_ptr<cardtest::LibraryScope> scope;
    // The card's thread tells the clock what it has on its way.
    std::unique_ptr<cardtest::CardVirtualTime<SimCanCard>> time;
    std::unique_ptr<TProtSel> sel;
};

// Without a wake-up for the card's notifications (no descriptor left) the
// driver does not open, and says why: no answer could ever be taken. With
// one, the same card opens.
TEST_F(CanDriver, OpenFailsWhenTheWakeUpCannotBeMade)
{
    // Static because only a lambda without captures converts to the QtMessageHandler function
    // pointer, so the handler cannot capture a local list.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtWarningMsg)
            warnings << m;
    });
    // The second argument makes the wake-up fail as if no file descriptor were left, with errno
    // set to EMFILE.
    TCan can(nullptr, [] {
        errno = EMFILE;
        return -1;
    });
    const int opened = can.Open();
    // The previous handler is restored before any assertion, so a failing ASSERT cannot leave the
    // capturing handler installed.
    qInstallMessageHandler(before);
    EXPECT_EQ(opened, QelResult::ResourceMissing);
    EXPECT_FALSE(can.IsOpen());
    EXPECT_FALSE(card->interfaceOpen());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("CAN driver"))) << warnings[0].toStdString();
    // The warning must carry the system's text for the errno, not only the driver's name.
    EXPECT_TRUE(warnings[0].contains(QString::fromLocal8Bit(std::strerror(EMFILE)))) << warnings[0].toStdString();

    // Built with the default wake-up, the same card opens, so the earlier failure comes from the
    // wake-up alone.
    TCan withWake;
    EXPECT_EQ(withWake.Open(), 0);
    EXPECT_TRUE(card->interfaceOpen());
    EXPECT_EQ(withWake.Close(), 0);
}

TEST_F(CanDriver, PlainReadIsAnSdoUploadThroughTheScheduler)
{
    // Address 4 is node 5, so the request goes to identifier 0x605 and the answer comes on 0x585.
    card->addInverter(4)->setValue(0x0102, 0x1234);
    OpenSel({4});
    cardtest::SchedulerClient client(*sel);
    TTelData d;
    d.ParAdr = 0x0102;
    // RunOne goes through the scheduler, so this checks the whole path from selector to card and
    // back.
    const TRecTel rsp = client.RunOne({4, QelService::Plain, true, d});
    EXPECT_EQ(rsp.Status, 0);
    EXPECT_EQ(rsp.InvAdr, 4);
    // The 16-bit value sits at offset 2 of the answer data.
    EXPECT_EQ(rsp.Data.GetU16(2), 0x1234);

    ASSERT_EQ(WrittenTo(0x605).size(), 1);
    EXPECT_EQ(WrittenTo(0x605)[0].data, Hex("4002210000000000"));
    ASSERT_FALSE(card->delivered().isEmpty());
    EXPECT_EQ(card->delivered().back().id, 0x585u);
    EXPECT_TRUE(card->delivered().back().data.startsWith(Hex("4B0221003412")));
}

TEST_F(CanDriver, PlainWriteIsTakenOnlyWithTheEchoedValue)
{
    auto inv = card->addInverter(0);
    TCan& can = OpenSel({0});
    std::vector<TRecTel> answers;
    drvtest::RecordAnswers(can, answers);
    TTelData d;
    d.ParAdr = 0x0010;
    d.ParSet = 0xBEEF;
    // A write to address 0 goes to node 1, identifier 0x601. The value 0xBEEF appears low byte
    // first in the frame.
    TRecTel rsp = drvtest::AsyncExchange(can, answers, false, 0, QelService::Plain, d);
    EXPECT_EQ(rsp.Status, 0);
    EXPECT_EQ(uint16_t(inv->value(0x0010)), 0xBEEF);
    EXPECT_EQ(WrittenTo(0x601).back().data, Hex("2B102000EFBE0000"));

    // The inverter echoes another value: not accepted, time-out.
    card->pushReply(0, Hex("6B102000EEBE0000"));
    rsp = drvtest::AsyncExchange(can, answers, false, 0, QelService::Plain, d);
    EXPECT_EQ(rsp.Status, QelResult::NoAnswer);
}

struct AbortCase {
    const char* bytes4to7;
    int result;
};

TEST_F(CanDriver, AbortCodesGiveTheInvertersErrorNumbers)
{
    card->addInverter(4);
    // Every answer here is pushed before its request, so only the last case
    // waits out the time-out; a generous one keeps a late answer on a loaded
    // machine from being taken for the next request's.
    TCan& can = OpenSel({4}, 1500);
    std::vector<TRecTel> answers;
    drvtest::RecordAnswers(can, answers);
    // Each case pairs bytes 4 to 7 of an abort frame with the result the driver must report for
    // it.
    const AbortCase cases[] = {
        {"00000106", 4},  {"10000106", 8},  {"11000106", 14}, {"00000206", 2},  {"00000406", 13},
        {"01000406", 3},  {"00000606", 1},  {"00000706", 3},  {"12000906", 12}, {"30000906", 3},
        {"00000906", 11}, {"00000506", 7},  {"22000008", 6},  {"37000008", 15}, {"00000008", 3},
        {"00000005", 7},
    };
    TTelData d;
    d.ParAdr = 0x0102;
    for (const AbortCase& c : cases) {
        // The first four bytes are the same for every case and match the index of the read at
        // 0x0102. Only the abort code varies.
        card->pushReply(4, Hex("80022100") + Hex(c.bytes4to7));
        const TRecTel rsp = drvtest::AsyncExchange(can, answers, true, 4, QelService::Plain, d);
        EXPECT_EQ(rsp.Status, c.result) << c.bytes4to7;
    }
    // An abort for another index is not this request's.
    card->pushReply(4, Hex("8003210000000206"));
    EXPECT_EQ(drvtest::AsyncExchange(can, answers, true, 4, QelService::Plain, d).Status, QelResult::NoAnswer);
}

// The request segments of the telegrams the driver wrote to one node.
QList<QList<SimCanFrame>> RequestSegments(const QList<SimCanFrame>& tel)
{
    QList<QList<SimCanFrame>> out;
    QList<SimCanFrame> cur;
    for (const SimCanFrame& f : tel) {
        // Byte 1 tells the frame kind: 0 for request segments, 1 for answer segments and 3 for
        // acknowledgements, as the test below separates them.
        if (uint8_t(f.data[1]) != 0)
            continue;
        cur << f;
        // Byte 3 counts the segments still to follow, so 0 closes a telegram.
        if (uint8_t(f.data[3]) == 0) {
            out << cur;
            cur.clear();
        }
    }
    return out;
}

TEST_F(CanDriver, TelegramTravelsInAcknowledgedSegments)
{
    auto inv = card->addInverter(2);
    OpenSel({2});
    cardtest::SchedulerClient client(*sel);
    // A write of service 3 is a telegram of 9 bytes: three segments, the
    // last with one byte.
    client.RunOne({2, QelService::Inv3, false, drvtest::Par(0x0101, 0, 1)});
    // Address 2 is node 3, and segmented telegrams travel on identifier 0x7EB.
    QList<QList<SimCanFrame>> tels = RequestSegments(WrittenTo(0x7EB));
    ASSERT_EQ(tels.size(), 1);
    // With four data bytes per segment (bytes 4 to 7), the 9 bytes split as 4 + 4 + 1, which gives
    // three segments.
    ASSERT_EQ(tels[0].size(), 3);
    EXPECT_EQ(uint8_t(tels[0][0].data[0]), 0x23);
    // The remaining-count bytes run 2, 1, 0.
    EXPECT_EQ(uint8_t(tels[0][0].data[3]), 2);
    EXPECT_EQ(uint8_t(tels[0][1].data[3]), 1);
    EXPECT_EQ(uint8_t(tels[0][2].data[3]), 0);
    // The first byte of the last segment differs with the telegram: 0x2F here and 0x2B for the
    // 10-byte telegram below (4 + 4 + 2).
    EXPECT_EQ(uint8_t(tels[0][2].data[0]), 0x2F);
    for (const SimCanFrame& f : tels[0])
        EXPECT_EQ(uint8_t(f.data[2]), 3); // node = address + 1
    // Clears the log so the next write's segments and acknowledgements are counted alone.
    card->clearLog();

    // A write of service 0 (10 bytes) and its answer.
    const TRecTel w = client.RunOne({2, QelService::ParaSet, false, drvtest::Par(0x0101, 1, 123456)});
    EXPECT_EQ(w.Status, 0);
    // The value reached the inverter's parameter set 1, not just the bus.
    EXPECT_EQ(inv->value(0x0101, 0), 123456);
    const QList<SimCanFrame> tel = WrittenTo(0x7EB);
    tels = RequestSegments(tel);
    ASSERT_EQ(tels.size(), 1);
    ASSERT_EQ(tels[0].size(), 3);
    EXPECT_EQ(uint8_t(tels[0][2].data[0]), 0x2B);
    QList<SimCanFrame> acks;
    for (const SimCanFrame& f : tel)
        if (uint8_t(f.data[1]) == 3)
            acks << f;
    // Every answer segment is acknowledged with its count and data echoed.
    QList<SimCanFrame> answerSegs;
    // The inverter's answer segments are the delivered frames on the same identifier with kind
    // byte 1.
    for (const SimCanFrame& f : card->delivered())
        if (f.id == 0x7EB && uint8_t(f.data[1]) == 1)
            answerSegs << f;
    ASSERT_FALSE(answerSegs.isEmpty());
    // Each answer segment needs exactly one acknowledgement, in the same order.
    ASSERT_EQ(acks.size(), answerSegs.size());
    for (int i = 0; i < acks.size(); ++i) {
        EXPECT_EQ(uint8_t(acks[i].data[0]), 0x60);
        EXPECT_EQ(uint8_t(acks[i].data[1]), 3);
        EXPECT_EQ(acks[i].data[3], answerSegs[i].data[3]);
        EXPECT_EQ(acks[i].data.mid(4), answerSegs[i].data.mid(4));
    }

    const TRecTel r = client.RunOne({2, QelService::ParaSet, true, drvtest::Par(0x0101, 1)});
    EXPECT_EQ(r.Status, 0);
    // Reading it back through service 0 returns the value written above.
    EXPECT_EQ(r.Data.Value, 123456);

    // An error number in the answer telegram.
    inv->setRefusal(0x0101, qelsim::SimInverter::kAnyService, 3);
    EXPECT_EQ(client.RunOne({2, QelService::ParaSet, true, drvtest::Par(0x0101, 1)}).Status, 3);
}

TEST_F(CanDriver, SynchronousExchangesPollAndGiveUpTheirObjectAfterATimeOut)
{
    auto inv = card->addInverter(1);
    inv->setValue(0x0200, 77);
    // Address 1 is node 2, identifier 0x602. A short time-out keeps the silent case quick.
    TCan& can = OpenSel({1}, 100);
    sel->SetRetryCnt(2);
    TRecTel rsp;
    TTelData d;
    d.ParAdr = 0x0200;
    // ReadPara returns 0 even when no answer comes; the outcome is carried in rsp.Status.
    EXPECT_EQ(sel->ReadPara(1, QelService::Plain, d, rsp), 0);
    EXPECT_EQ(rsp.Status, 0);
    EXPECT_EQ(rsp.Data.GetU16(2), 77);
    // After a plain read the driver holds two objects: the telegram object and one for the plain
    // read.
    EXPECT_EQ(can.Objects().size(), 2u);

    inv->faults().push(drvtest::Fault("silence*always"));
    EXPECT_EQ(sel->ReadPara(1, QelService::Plain, d, rsp), 0);
    EXPECT_EQ(rsp.Status, QelResult::NoAnswer);
    // The count of 3 includes the frame from the successful read above.
    EXPECT_EQ(WrittenTo(0x602).size(), 3); // one try, then the retry
    // Only the telegram object stays; the card has the interface and it.
    EXPECT_EQ(can.Objects().size(), 1u);
    EXPECT_EQ(card->openObjects(), 2);
    inv->faults().clear();
    // Once the fault is cleared, the driver reads again, so giving up the object did not stop
    // plain reads.
    EXPECT_EQ(sel->ReadPara(1, QelService::Plain, d, rsp), 0);
    EXPECT_EQ(rsp.Status, 0);
}

TEST_F(CanDriver, AddressesAbove127SendNothingAndTimeOut)
{
    // No inverter is added. Address 130 is refused before anything reaches the bus, and the short
    // time-out gives the NoAnswer quickly.
    TCan& can = OpenSel({130}, 50);
    std::vector<TRecTel> answers;
    drvtest::RecordAnswers(can, answers);
    TTelData d;
    EXPECT_EQ(drvtest::AsyncExchange(can, answers, true, 130, QelService::Plain, d).Status, QelResult::NoAnswer);
    EXPECT_TRUE(card->written().isEmpty());
}

TEST_F(CanDriver, WaitToutHoldsTheAnswerUntilTheTimerTicks)
{
    card->addInverter(0)->setValue(0x0001, 5);
    sel = std::make_unique<TProtSel>();
    // With WaitTout set, the driver keeps an answer that has already arrived until its time-out
    // timer fires, instead of passing it on at once.
    sel->Can()->SetWaitTout(true);
    sel->Can()->SetTimeOut(3000);
    sel->SetProtocol(0, prCAN);
    auto& can = *dynamic_cast<TCan*>(sel->DriverOf(prCAN));
    std::vector<TRecTel> answers;
    drvtest::RecordAnswers(can, answers);
    TTelData d;
    d.ParAdr = 1;
    ASSERT_GE(can.ReadParaReq(0, QelService::Plain, d), 1);
    // Holding shows the answer is in hand while the recorded list is still empty. The wait allows
    // more than the 3000 ms time-out.
    ASSERT_TRUE(qeltest::waitUntil([&] { return can.Holding(); }));
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(qeltest::waitUntil([&] { return !answers.empty(); }, 10000));
    EXPECT_EQ(answers[0].Status, 0);
    EXPECT_EQ(answers[0].Data.GetU16(2), 5);
}

TEST_F(CanDriver, LateAnswersInsideTheTimeOutAreRead)
{
    // Each answer comes a few milliseconds of card time after its request;
    // the time must not run on to the time-out between the card waking for
    // the answer and handing it over.
    auto inv = card->addInverter(2);
    inv->setValue(0x0102, 0x1234);
    TCan& can = OpenSel({2});
    std::vector<TRecTel> answers;
    drvtest::RecordAnswers(can, answers);
    TTelData d;
    d.ParAdr = 0x0102;
    // Each pass delays the answer one millisecond more, up to 60 ms, all inside the default 200 ms
    // time-out.
    for (int delay = 1; delay <= 60; ++delay) {
        qelsim::SimFault late;
        late.delayMs = delay;
        inv->faults().push(late);
        const TRecTel rsp = drvtest::AsyncExchange(can, answers, true, 2, QelService::Plain, d);
        ASSERT_EQ(rsp.Status, 0) << "answer " << delay << " ms late";
        EXPECT_EQ(rsp.Data.GetU16(2), 0x1234);
    }
}

TEST_F(CanDriver, FieldbusVariablesNodeStateAndBusCommands)
{
    card->addInverter(5);
    // The inverter at address 5 gets a variable at index 0x6000, sub-index 1, holding 0x0102 in 2
    // bytes.
    card->setVariable(5, 0x6000, 1, 0x0102, 2);
    OpenSel({5});
    cardtest::SchedulerClient client(*sel);

    TRecTel r = client.RunOne({5, QelService::Fieldbus, true, Fieldbus(fbVarAcc, 0x6000, 1, 2)});
    EXPECT_EQ(r.Status, 0);
    // The answer carries the length at byte 5 and the value high byte first from byte 6: 0x01,
    // 0x02.
    EXPECT_EQ(r.Data.GetByte(5), 2);
    EXPECT_EQ(r.Data.GetByte(6), 0x01);
    EXPECT_EQ(r.Data.GetByte(7), 0x02);

    r = client.RunOne({5, QelService::Fieldbus, false, Fieldbus(fbVarAcc, 0x6000, 1, 2, {0xAB, 0xCD})});
    EXPECT_EQ(r.Status, 0);
    // The bytes AB CD become the value 0xABCD, which goes on the bus low byte first as CD AB.
    EXPECT_EQ(card->variable(5, 0x6000, 1), 0xABCDu);
    EXPECT_EQ(WrittenTo(0x606).back().data, Hex("2B006001CDAB0000"));
    // Unknown variable: the card aborts with "does not exist".
    EXPECT_EQ(client.RunOne({5, QelService::Fieldbus, true, Fieldbus(fbVarAcc, 0x6001, 0, 1)}).Status, 2);

    // Bus info gives the node state at byte 6: 0x05 here, and 0x04 after the stop below.
    r = client.RunOne({5, QelService::Fieldbus, true, Fieldbus(fbCanBusInfo, 0, 0)});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetByte(5), 1);
    EXPECT_EQ(r.Data.GetByte(6), 0x05);
    // NMT stop for this node: no answer, result 0 at the time-out.
    r = client.RunOne({5, QelService::Fieldbus, false, Fieldbus(fbControlBus, 4, 0, 1, {0x02})});
    EXPECT_EQ(r.Status, 0);
    // The bus command goes to identifier 0 as two bytes: the given command byte 0x02, then node 6
    // for address 5.
    EXPECT_EQ(WrittenTo(0).back().data, Hex("0206"));
    EXPECT_EQ(client.RunOne({5, QelService::Fieldbus, true, Fieldbus(fbCanBusInfo, 0, 0)}).Data.GetByte(6), 0x04);
}

TEST_F(CanDriver, RefusedRequestsSendNothing)
{
    card->addInverter(5);
    TCan& can = OpenSel({5});
    // Each entry is a service 13 request the driver must refuse before it sends anything.
    const struct {
        bool read;
        TTelData data;
    } refused[] = {
        {false, Fieldbus(fbVarAcc, 0x6000, 1, 3, {1, 2, 3})},
        {false, Fieldbus(fbVarAcc, 0x6000, 1, 0)},
        {true, Fieldbus(fbIdentify, 0, 0)},
        {false, Fieldbus(fbControlBus, 3, 0, 1, {1})},
        {true, Fieldbus(fbIbsBusInfo, 0, 0)},
    };
    for (const auto& c : refused)
        EXPECT_EQ(c.read ? can.ReadParaReq(5, 13, c.data) : can.WriteParaReq(5, 13, c.data),
                  QelResult::NotSupported);
    // An out-of-range scope service is refused too. The empty log proves that no refusal reached
    // the bus.
    EXPECT_EQ(can.ReadParaReq(5, QelService::ScopeRead + 30, TTelData{}), QelResult::NotSupported);
    EXPECT_TRUE(card->written().isEmpty());
}

TEST_F(CanDriver, ProcessDataInBothDirections)
{
    auto inv = card->addInverter(3);
    OpenSel({3});
    cardtest::SchedulerClient client(*sel);
    TTelData out;
    // Eight output bytes 0x10 to 0x17 go out in one frame on identifier 0x204, from node 4 for
    // address 3.
    for (int i = 0; i < 8; ++i)
        out.SetByte(i, uint8_t(0x10 + i));
    EXPECT_EQ(client.RunOne({3, QelService::ProcData16, false, out}).Status, 0);
    EXPECT_EQ(inv->processOut()[7], 0x17);
    EXPECT_EQ(WrittenTo(0x204).back().data, Hex("1011121314151617"));

    // Without loopback the inverter's inputs differ from the outputs just sent, so the read below
    // must return the set inputs.
    inv->setProcessLoopback(false);
    inv->setProcessIn({1, 2, 3, 4, 5, 6, 7, 8});
    TRecTel r = client.RunOne({3, QelService::ProcData32, true, TTelData{}});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetByte(0), 1);
    EXPECT_EQ(r.Data.GetByte(7), 8);
    // Inputs are asked for with a remote frame on 0x184.
    EXPECT_TRUE(WrittenTo(0x184).back().remote);

    // The read-write service sends the outputs and returns the inputs in the same exchange.
    r = client.RunOne({3, QelService::ProcData16RW, false, out});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetByte(0), 1);
    EXPECT_EQ(inv->processOut()[0], 0x10);
}

TEST_F(CanDriver, OpeningRetriesTheConfigurationAndClosingStopsTheCardThread)
{
    sel = std::make_unique<TProtSel>();
    auto& can = *dynamic_cast<TCan*>(sel->DriverOf(prCAN));
    // The first five configuration calls fail. The open still succeeds on the sixth call.
    card->failConfig(5);
    EXPECT_EQ(can.Open(), 0);
    EXPECT_EQ(card->configCalls(), 6);
    EXPECT_TRUE(card->threadRunning());
    // Open takes two objects: the interface and then the telegram object named after it.
    EXPECT_EQ(card->openNames(), (QList<QByteArray>{"CAN0", "CAN0::STD2027"}));
    EXPECT_EQ(can.Open(), QelResult::AlreadyOpen);
    EXPECT_EQ(can.Close(), 0);
    // A second Close reports NotOpen, and all card objects and the thread are gone.
    EXPECT_EQ(can.Close(), QelResult::NotOpen);
    EXPECT_EQ(card->openObjects(), 0);
    EXPECT_FALSE(card->threadRunning());

    // With six failures every attempt fails, so Open gives up and nothing stays open.
    card->failConfig(6);
    EXPECT_EQ(can.Open(), QelResult::OpenFailed);
    EXPECT_EQ(card->openObjects(), 0);

    // Without its telegram object the driver does not open, and the
    // interface it opened is closed again.
    card->failOpen("CAN0::STD2027", 1);
    EXPECT_EQ(can.Open(), QelResult::OpenFailed);
    EXPECT_FALSE(can.IsOpen());
    EXPECT_EQ(card->openObjects(), 0);
    EXPECT_FALSE(card->threadRunning());
}

TEST_F(CanDriver, RepeatedErrorStatesResetTheInterface)
{
    card->addInverter(0)->setValue(7, 9);
    OpenSel({0});
    cardtest::SchedulerClient client(*sel);
    TTelData d;
    d.ParAdr = 7;
    // Five error states leave the interface alone and every read still succeeds. One more then
    // leads to exactly one reset.
    card->setErrorStates(5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(client.RunOne({0, QelService::Plain, true, d}).Status, 0);
    EXPECT_EQ(card->resets(), 0);
    card->setErrorStates(1);
    client.RunOne({0, QelService::Plain, true, d});
    EXPECT_EQ(card->resets(), 1);
    EXPECT_EQ(client.RunOne({0, QelService::Plain, true, d}).Status, 0);
}

TEST_F(CanDriver, AnAnswerHandlerMayRunASynchronousExchange)
{
    card->addInverter(0)->setValue(3, 33);
    TCan& can = OpenSel({0});
    TTelData d;
    d.ParAdr = 3;
    std::vector<TRecTel> inner;
    // The callback runs a synchronous read while the driver is still delivering an asynchronous
    // answer. The driver must serve it rather than block.
    can.SetOnRspAvail([&](QObject*, TRecTel) {
        TRecTel rsp;
        EXPECT_EQ(can.ReadPara(0, QelService::Plain, d, rsp), 0);
        inner.push_back(rsp);
    });
    ASSERT_GE(can.ReadParaReq(0, QelService::Plain, d), 1);
    ASSERT_TRUE(qeltest::waitUntil([&] { return !inner.empty(); }));
    EXPECT_EQ(inner[0].Status, 0);
    EXPECT_EQ(inner[0].Data.GetU16(2), 33);
}

TEST_F(CanDriver, AFailedWriteGivesNoAnswer)
{
    card->addInverter(0);
    TCan& can = OpenSel({0}, 50);
    std::vector<TRecTel> answers;
    drvtest::RecordAnswers(can, answers);
    // The next frame write to the card fails. That request then ends with NoAnswer and counts one
    // error, and the following exchange succeeds.
    card->failWrite(1);
    EXPECT_EQ(drvtest::AsyncExchange(can, answers, true, 0, QelService::Plain, TTelData{}).Status,
              QelResult::NoAnswer);
    EXPECT_EQ(can.ErrorCount(), 1);
    EXPECT_EQ(drvtest::AsyncExchange(can, answers, true, 0, QelService::Plain, TTelData{}).Status, 0);
}

TEST_F(CanDriver, LateAnswerOfAnotherRequestIsNotTaken)
{
    auto inv = card->addInverter(0);
    inv->setValue(1, 11);
    inv->setValue(2, 22);
    TCan& can = OpenSel({0}, 100);
    std::vector<TRecTel> answers;
    drvtest::RecordAnswers(can, answers);
    TTelData d;
    d.ParAdr = 1;
    // The answer is delayed 300 ms, past the 100 ms time-out, so it arrives while the next request
    // is running.
    inv->faults().push(drvtest::Fault("delay=300"));
    EXPECT_EQ(drvtest::AsyncExchange(can, answers, true, 0, QelService::Plain, d).Status, QelResult::NoAnswer);
    // The late answer for 1 arrives while 2 is asked: the index tells them apart.
    d.ParAdr = 2;
    const TRecTel r = drvtest::AsyncExchange(can, answers, true, 0, QelService::Plain, d);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetU16(2), 22);
}

} // namespace
