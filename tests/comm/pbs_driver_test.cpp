// The Profibus DP driver end to end against the simulated DP master card:
// opening (initialisation requests, parameter sets, operating modes,
// diagnoses, connections), requests through the protocol selector and the
// scheduler (parameter channel, process data, telegrams), time-outs,
// re-configuration and restart, the synchronous exchange and the card's
// faults.

#include "comm/card_driver_support.h"
#include "comm/pbs.h"
#include "comm/prot_sel.h"
#include "platform/virtual_clock.h"
#include "sim/cards/sim_pbs_card.h"
#include "sim/sim_zelk_telegram.h"
#include "tests/comm/card_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using cardtest::Fieldbus;
using cardtest::SchedReq;
using qelsim::SimFault;
using qelsim::SimPbsCard;

// Adjacent string literals in the callers join into one hex text before QByteArray::fromHex turns
// it into bytes, so long expected frames can be written in pieces.
QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

// Builds the request data of the parameter channel, service -1. The parameter number goes in
// ParAdr and the value in ParSet; every other field keeps its default. Answers to it carry the
// parameter in the U16 at byte 0 and the value in the U16 at byte 2.
TTelData Plain(uint16_t par, uint16_t value = 0)
{
    TTelData d;
    d.ParAdr = par;
    d.ParSet = value;
    return d;
}

// Each test gets its own temporary directory, the shared simulated card, a library scope whose
// registry file lives in that directory, and a virtual clock that drives the card. SetUp builds
// them in that order, because the scope needs the temporary path and the virtual time is built
// from the card.
class PbsDriver : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        // CardControl returns null when the simulated card library was not built. The ASSERT then
        // ends SetUp, and TearDown checks for the null card.
        card = cardtest::CardControl<SimPbsCard>("simpbs", "qelsim_pbs_card");
        ASSERT_NE(card, nullptr) << "simulated Profibus DP card not built";
        // The card is reset here and again in TearDown, so request logs, inverters and armed
        // faults from another test never reach this one.
        card->reset();
        // The registry maps PAPI.DLL to the simulated card library, so the driver loads the
        // simulator where it would load the card's library.
        scope = std::make_unique<cardtest::LibraryScope>(
            path("registry.reg"), std::map<QString, QString>{{"PAPI.DLL", cardtest::CardLibrary("simpbs")}});
        time = std::make_unique<cardtest::CardVirtualTime<SimPbsCard>>(card);
    }
    void TearDown() override
    {
        // The client was built from *sel and keeps using it, so it has to go first. The card is
        // reset while the library scope is still alive.
        client.reset();
        sel.reset();
        // The card is null only when the ASSERT in SetUp stopped the test.
        if (card)
            card->reset();
        scope.reset();
        time.reset();
    }

    // The selector with the addresses on Profibus (each one reopens the
    // driver with the longer list).
    tPBS& OpenSel(std::initializer_list<int> addrs)
    {
        // Each call makes a new selector, so earlier drivers and their settings do not carry over.
        // The returned reference lives only as long as sel.
        sel = std::make_unique<TProtSel>();
        auto* pbs = dynamic_cast<tPBS*>(sel->DriverOf(prPBS));
        // Each SetProtocol reopens the driver with the longer list, so only the last call leaves
        // the full list open.
        for (int a : addrs)
            sel->SetProtocol(a, prPBS);
        // Checked with EXPECT, so a failed open is reported while the test still goes on with the
        // reference.
        EXPECT_TRUE(pbs->IsOpen());
        return *pbs;
    }
    // Built on first use and bound to the selector current at that moment. It needs OpenSel to
    // have run first, because it dereferences sel.
    cardtest::SchedulerClient& Client()
    {
        if (!client)
            client = std::make_unique<cardtest::SchedulerClient>(*sel);
        return *client;
    }
    // Filters the card's whole log by service number and keeps the order of sending. Counts
    // therefore run from the last clearLog or reset.
    QList<SimPbsCard::Request> Sent(int service) const
    {
        QList<SimPbsCard::Request> out;
        for (const auto& r : card->requests())
            if (r.service == service)
                out << r;
        return out;
    }
    // Waits until every listed slave has its connection open.
    bool Connected(tPBS& pbs, int count)
    {
        // Uses waitUntil's default limit. Connections open on later ticks, not inside Open, so the
        // result has to be polled.
        return qeltest::waitUntil([&] {
            for (int i = 0; i < count; ++i)
                if (!pbs.Slave(i).ConnOpen)
                    return false;
            return true;
        });
    }

    // Owned by the card-control library, not by the fixture, so TearDown only resets it and never
    // deletes it.
    SimPbsCard* card = nullptr;
    std::unique_ptr<cardtest::LibraryScope> scope;
    // The card answers in this thread, on the same clock as the driver.
    std::unique_ptr<cardtest::CardVirtualTime<SimPbsCard>> time;
    std::unique_ptr<TProtSel> sel;
    // Depends on sel, which is why it is declared after sel and reset before it.
    std::unique_ptr<cardtest::SchedulerClient> client;
};

TEST_F(PbsDriver, OpeningInitialisesTheCardAndTheBus)
{
    card->addInverter(5);
    card->addInverter(3);
    sel = std::make_unique<TProtSel>();
    // The bit rate is set through the selector's PBS accessor and the master address on the
    // driver, both before the explicit Open below.
    sel->PBS()->SetBaudRate(TPbsBaudRate::B_500K);
    sel->PBS()->SetMasteraddr(2);
    auto& pbs = *dynamic_cast<tPBS*>(sel->DriverOf(prPBS));
    pbs.SetSlaveList({"5", "3"});
    ASSERT_EQ(pbs.Open(), 0);
    // A second Open is refused and leaves the open driver as it is.
    EXPECT_EQ(pbs.Open(), QelResult::AlreadyOpen);
    EXPECT_TRUE(pbs.IsOpen());
    // Open returns only after both slaves are in data exchange.
    EXPECT_TRUE(pbs.InDataExchange(0) && pbs.InDataExchange(1));
    EXPECT_EQ(pbs.State(), tPBS::stOperate);
    EXPECT_EQ(pbs.Mode(), 0xC0);
    EXPECT_EQ(pbs.Slave(0).Addr, 3);
    EXPECT_EQ(pbs.Slave(1).Addr, 5);

    // Settings are not taken while open.
    pbs.SetSlaveList({"9"});
    // These setters are called while the driver is open. The getters below show that none of the
    // values were taken.
    pbs.SetMasteraddr(7);
    pbs.SetBaudrate(TPbsBaudRate::B_12M);
    EXPECT_EQ(pbs.GetSlaveList(), (QStringList{"3", "5"}));
    EXPECT_EQ(pbs.GetMasteraddr(), 2);
    EXPECT_EQ(pbs.GetBaudrate(), TPbsBaudRate::B_500K);

    // The initialisation requests in order, with their data.
    const auto log = card->requests();
    // The log is read once here, and later clearLog calls do not change this copy.
    ASSERT_GE(log.size(), 7);
    // Each pair is a layer and a service number, in the order of sending.
    const int expected[][2] = {{5, 27}, {11, 193}, {11, 225}, {11, 225}, {11, 225}, {11, 232}, {11, 232}, {11, 194}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(log[i].layer, expected[i][0]) << i;
        EXPECT_EQ(log[i].service, expected[i][1]) << i;
    }
    EXPECT_EQ(log[0].data.left(40),
              Hex("00FF0000" "0C00" "0001" "00000000000000000000000000000000000000000000" "7D1010" "06" "7701"
                  "4200" "4000"));
    EXPECT_EQ(log[1].data.left(40), Hex("02") + QByteArray(33, 0) + Hex("030000E0FF") + QByteArray(1, 0));
    EXPECT_EQ(log[2].data.left(6), Hex("4200007F0000"));
    // The card's bus parameters must match, byte for byte, the 66-byte set the driver builds for
    // 500 kbit/s and master address 2.
    EXPECT_EQ(card->busParams(), QByteArray(reinterpret_cast<const char*>(tPBS::BusParamSet(TPbsBaudRate::B_500K, 2).data()), 66));
    // Checks two bytes directly as well, so an error in BusParamSet shows up even though the line
    // above compares against that same function.
    EXPECT_EQ(card->busParams().mid(2, 2), Hex("0204"));
    EXPECT_EQ(log[3].data.left(6), Hex("340000030000"));
    const QByteArray slaveSet = Hex("0034E000000000000000000000000000000938013" "20B05EB000005B7A39300040000001200000000000000000000000000000000");
    // Both slaves get the same parameter set, because the driver uses one template for every
    // slave.
    EXPECT_EQ(card->paramSet(3), slaveSet);
    EXPECT_EQ(card->paramSet(5), slaveSet);
    EXPECT_EQ(log[5].data.left(2), Hex("0603"));
    EXPECT_EQ(log[7].data.left(3), Hex("008040"));
    EXPECT_EQ(pbs.Slave(1).InOfs, 32);
    EXPECT_EQ(pbs.Slave(1).InLen, 16);

    // Stop, Clear, Operate; then a connection to each slave with the send
    // time-out of the bit rate.
    const auto modes = Sent(194);
    ASSERT_EQ(modes.size(), 3);
    EXPECT_EQ(uint8_t(modes[1].data[2]), 0x80);
    EXPECT_EQ(uint8_t(modes[2].data[2]), 0xC0);
    // Open returns before the connections exist, because they are opened on later ticks. The wait
    // is needed before counting service 64.
    ASSERT_TRUE(Connected(pbs, 2));
    const auto connects = Sent(64);
    ASSERT_EQ(connects.size(), 2);
    // The ref of each connect is the slave slot, 0 for address 3 and 1 for address 5.
    EXPECT_EQ(connects[0].ref, 0);
    EXPECT_EQ(connects[0].data.left(16), Hex("03000000C800010000000000000200" "02"));
    EXPECT_EQ(connects[1].ref, 1);

    // Close aborts the connections and releases the card.
    card->clearLog();
    EXPECT_EQ(pbs.Close(), 0);
    EXPECT_FALSE(pbs.IsOpen());
    EXPECT_EQ(Sent(65).size(), 2);
    EXPECT_EQ(Sent(65)[0].data.left(2), Hex("0080"));
    EXPECT_GE(card->calls("profi_end"), 1);
    // Close resets the slot, so a later open starts from an empty slave table.
    EXPECT_EQ(pbs.Slave(0).Addr, 255);
    EXPECT_EQ(pbs.Close(), QelResult::NotOpen);
}

TEST_F(PbsDriver, OpenFailsWithoutAUsableLibrary)
{
    sel = std::make_unique<TProtSel>();
    auto& pbs = *dynamic_cast<tPBS*>(sel->DriverOf(prPBS));
    card->failCall("profi_get_versions", 1, 1);
    EXPECT_EQ(pbs.Open(), QelResult::ResourceMissing);
    EXPECT_FALSE(pbs.IsOpen());
    {
        // A library without the entry points.
        cardtest::LibraryScope other(path("other.reg"), {{"PAPI.DLL", cardtest::CardLibrary("simcan")}});
        // A fresh driver is built inside the inner scope, so it loads the library that this scope
        // maps, which lacks the card's entry points.
        tPBS fresh;
        EXPECT_EQ(fresh.Open(), QelResult::ResourceMissing);
    }
    {
        // The registry names no library at all.
        cardtest::LibraryScope none(path("none.reg"));
        tPBS fresh;
        EXPECT_EQ(fresh.Open(), QelResult::ResourceMissing);
    }
}

TEST_F(PbsDriver, ParameterChannelReadsAndWrites)
{
    auto inv = card->addInverter(4);
    inv->setValue(0x0123, 0x1234);
    // Arguments are slave address, variable index, sub-index and value bytes. The three values are
    // 1, 4 and 2 bytes long, matching the lengths expected below.
    card->setVariable(4, 0x6000, 2, Hex("AB"));
    card->setVariable(4, 0x6001, 0, Hex("12345678"));
    card->setVariable(4, 0x6002, 1, Hex("FFFE"));
    OpenSel({4});
    auto& c = Client();

    // RunOne takes the slave address, the service (-1 is the parameter channel), a read flag and
    // the request data, and returns the finished record.
    TRecTel r = c.RunOne({4, -1, true, Plain(0x0123)});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetU16(0), 0x0123);
    EXPECT_EQ(r.Data.GetU16(2), 0x1234);
    EXPECT_EQ(r.IsRead, 1);
    // Checks the first four bytes the card got on the channel for this read. The hex dump in the
    // message eases diagnosis.
    EXPECT_EQ(card->channelRequest(4).left(4), Hex("41002123")) << card->channelRequest(4).toHex().toStdString();

    // A write of 0xFFFF: length code 1, the value sign-extended.
    r = c.RunOne({4, -1, false, Plain(0x0123, 0xFFFF)});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.IsRead, 0);
    const QByteArray w = card->channelRequest(4);
    // Bit 0x40 of the first byte is the request toggle (see the test of stale inputs), which
    // alternates between requests, so it is masked out before the comparison.
    EXPECT_EQ(uint8_t(w[0]) & 0xBF, 0x12);
    EXPECT_EQ(w.mid(1), Hex("002123FFFF0000"));
    // Only the low 16 bits are compared, because the simulated inverter may hold the sign-extended
    // value.
    EXPECT_EQ(inv->value(0x0123) & 0xFFFF, 0xFFFF);

    // VarAcc: the answer's length and value, big-endian from byte 6.
    const struct {
        uint16_t index;
        uint8_t sub;
        int len;
        const char* value;
    } reads[] = {{0x6000, 2, 1, "AB"}, {0x6001, 0, 4, "12345678"}, {0x6002, 1, 2, "FFFE"}};
    for (const auto& rd : reads) {
        // Service 13 with Fieldbus(0, index, sub) reads a variable. The answer carries the index
        // in the U16 at byte 2, the sub-index at byte 4, the length at byte 5 and the value from
        // byte 6.
        r = c.RunOne({4, 13, true, Fieldbus(0, rd.index, rd.sub)});
        EXPECT_EQ(r.Status, 0) << rd.index;
        EXPECT_EQ(r.Data.GetU16(2), rd.index);
        EXPECT_EQ(r.Data.GetByte(4), rd.sub);
        EXPECT_EQ(r.Data.GetByte(5), rd.len);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.Data.Bytes() + 6), rd.len), Hex(rd.value));
    }
    // A four-byte write. The channel frame from its second byte onward holds the index and then
    // the value as given.
    r = c.RunOne({4, 13, false, Fieldbus(0, 0x6001, 0, 4, {0xCA, 0xFE, 0xBA, 0xBE})});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(card->variable(4, 0x6001, 0), Hex("CAFEBABE"));
    EXPECT_EQ(card->channelRequest(4).mid(1), Hex("006001CAFEBABE"));
    r = c.RunOne({4, 13, false, Fieldbus(0, 0x6000, 2, 1, {0x7F})});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(card->variable(4, 0x6000, 2), Hex("7F"));
    // A variable the slave does not have.
    r = c.RunOne({4, 13, true, Fieldbus(0, 0x7000, 0)});
    // A missing variable ends with status 13, not with a driver result.
    EXPECT_EQ(r.Status, 13);
}

TEST_F(PbsDriver, RefusedRequestsAndRequestNumbers)
{
    card->addInverter(4);
    auto& pbs = OpenSel({4});
    const struct {
        bool read;
        int service;
        TTelData data;
    } refused[] = {
        {true, 13, Fieldbus(1, 0, 0)},         {true, 13, Fieldbus(4, 0, 0)},
        {true, 18, TTelData{}},                {true, 48, TTelData{}},
        {true, 49, TTelData{}},                {true, 50, TTelData{}},
        // VarAcc writes of a length the channel cannot carry.
        {false, 13, Fieldbus(0, 0x6000, 0, 3)}, {false, 13, Fieldbus(0, 0x6000, 0, 0)},
        {false, 13, Fieldbus(0, 0x6000, 0, 5)},
    };
    // Counts the refused calls. Each one still takes a request number, so this count predicts the
    // next id.
    int number = 0;
    for (const auto& c : refused) {
        const int r = c.read ? pbs.ReadParaReq(4, c.service, c.data) : pbs.WriteParaReq(4, c.service, c.data);
        EXPECT_EQ(r, QelResult::NotSupported) << c.service;
        // A refused request leaves nothing pending, so the next call is not turned away as busy.
        EXPECT_EQ(pbs.Busy(), 0);
        ++number;
    }
    // No refused request reached the slave's parameter channel.
    EXPECT_EQ(card->channelRequests(4), 0);
    // Each refusal used a number; the next request gets the one after.
    TRecTel answer;
    pbs.SetOnRspAvail([&](QObject*, TRecTel t) { answer = t; });
    const int id = pbs.ReadParaReq(4, 16, TTelData{});
    // Nine refusals used numbers 1 to 9, so the first accepted request gets 9 % 15 + 1 = 10.
    EXPECT_EQ(id, number % 15 + 1);
    // Busy refuses without a number; so does a closed driver.
    EXPECT_EQ(pbs.ReadParaReq(4, 16, TTelData{}), QelResult::DriverBusy);
    TRecTel rsp;
    // A synchronous call while an asynchronous request is pending is refused both in its return
    // value and in the record it fills.
    EXPECT_EQ(pbs.ReadPara(4, -1, Plain(1), rsp), QelResult::DriverBusy);
    EXPECT_EQ(rsp.Status, QelResult::DriverBusy);
    ASSERT_TRUE(qeltest::waitUntil([&] { return answer.ReqId == id; }));
    const int next = pbs.ReadParaReq(4, 16, TTelData{});
    // The refusals above took no number, so this id follows on directly: 10 % 15 + 1 = 11.
    EXPECT_EQ(next, id % 15 + 1);
    ASSERT_TRUE(qeltest::waitUntil([&] { return answer.ReqId == next; }));
    // Numbers run 1..15 and then 1 again.
    std::vector<int> ids;
    // Sixteen requests starting at 12 run 12, 13, 14, 15 and then 1 to 12, so the wrap from 15 to
    // 1 is covered.
    for (int i = 0; i < 16; ++i) {
        const int n = pbs.ReadParaReq(4, 16, TTelData{});
        ids.push_back(n);
        // Also waits for Busy() to drop to 0, so the next request is not refused as busy.
        ASSERT_TRUE(qeltest::waitUntil([&] { return answer.ReqId == n && pbs.Busy() == 0; }));
    }
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[i - 1] % 15 + 1);
}

TEST_F(PbsDriver, ProcessDataAndTelegrams)
{
    auto inv = card->addInverter(6);
    inv->setValue(0x0200, 4711, 0);
    auto& pbs = OpenSel({6});
    // Services 0 to 12 use the acyclic connection, which opens only after Open, so the test waits
    // for it.
    ASSERT_TRUE(Connected(pbs, 1));
    auto& c = Client();

    TTelData pd;
    pd.SetU32(0, 0x11223344);
    pd.SetU32(4, 0x55667788);
    TRecTel r = c.RunOne({6, 16, false, pd});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetU32(0), 0x11223344u); // a write leaves the request's data
    r = c.RunOne({6, 16, true, TTelData{}});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetU32(0), 0x11223344u);
    EXPECT_EQ(r.Data.GetU32(4), 0x55667788u);
    // Service 17 reads the same image as 16-bit words: word 0 is 0x1122 and word 3 is 0x7788, both
    // from the earlier 32-bit write.
    r = c.RunOne({6, 17, true, TTelData{}});
    EXPECT_EQ(r.Data.GetU16(0), 0x1122);
    EXPECT_EQ(r.Data.GetU16(6), 0x7788);
    TTelData pd16;
    for (int i = 0; i < 4; ++i)
        pd16.SetU16(2 * i, uint16_t(0xA000 + i));
    // Service 49 writes four words and returns the image it reads in the same exchange.
    r = c.RunOne({6, 49, false, pd16});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Data.GetU16(0), 0xA000); // read back in the same exchange
    EXPECT_EQ(r.Data.GetU16(6), 0xA003);

    // Services 0 to 12 travel as telegrams over the acyclic connection.
    TTelData q;
    q.ParAdr = 0x0200;
    q.ParSet = 1;
    r = c.RunOne({6, 0, true, q});
    EXPECT_EQ(r.Status, 0);
    // The answer carries the value set for 0x0200 before opening.
    EXPECT_EQ(r.Data.Value, 4711);
    q.Value = -5;
    r = c.RunOne({6, 0, false, q});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(inv->value(0x0200, 0), -5);
    // Telegrams travel as service 68 requests. The ref is the slave's slot and the first data byte
    // is its address, 6.
    ASSERT_FALSE(Sent(68).isEmpty());
    EXPECT_EQ(Sent(68)[0].ref, 0);
    EXPECT_EQ(uint8_t(Sent(68)[0].data[0]), 6);

    // Inverter refusals and negative confirmations.
    const struct {
        std::function<void()> fault;
        int status;
    } faults[] = {
        {[&] { inv->faults().push(SimFault{.refuse = 3}); }, 3},
        {[&] { card->pushNegativeTelegram(6, 0xC2); }, 6},
        {[&] { card->pushNegativeTelegram(6, 0xA9); }, 7},
        {[&] { card->pushNegativeTelegram(6, 0x11); }, 15},
        {[&] { inv->faults().push(SimFault{.badCheck = true}); }, QelResult::Checksum},
        {[&] { card->failCall("profi_snd_req_res", 23, 5); }, 0},
    };
    // Each fault is armed just before its own read, so only that read sees it. The last case makes
    // the send call return 23 five times; the driver sends again until the card takes it, and the
    // read still ends with 0.
    for (const auto& f : faults) {
        f.fault();
        r = c.RunOne({6, 0, true, q});
        EXPECT_EQ(r.Status, f.status);
    }
}

TEST_F(PbsDriver, TelegramAnswersThatDoNotFitAreMalformed)
{
    auto inv = card->addInverter(6);
    auto& pbs = OpenSel({6});
    ASSERT_TRUE(Connected(pbs, 1));
    // The long time-out lets the injected answer arrive before the request times out.
    pbs.SetTimeOut(5500);
    TRecTel answer;
    bool got = false;
    // The comma operator makes one statement that stores the record and marks it received.
    pbs.SetOnRspAvail([&](QObject*, TRecTel t) { answer = t, got = true; });
    for (const char* what : {"another service", "too short"}) {
        // Silences the inverter, so the only answer is the telegram injected below.
        inv->faults().push(SimFault{.silence = true});
        got = false;
        TTelData q;
        q.ParAdr = 0x0200;
        const int id = pbs.ReadParaReq(6, 0, q);
        ASSERT_GT(id, 0);
        // A well-formed answer of service 1 with this request's number, or
        // two bytes.
        QByteArray tel = qelsim::zelk::buildAnswer(1, false, id, true, 0, qelsim::SimData{});
        // The second case keeps only two bytes of the built telegram.
        if (QByteArray(what) == "too short")
            tel = tel.left(2);
        // The check byte is recomputed over all but the last byte. The answer therefore fails on
        // its content and not on its checksum, which would give QelResult::Checksum.
        tel[tel.size() - 1] = char(qelsim::zelk::checkByte(tel, int(tel.size()) - 1));
        // Six bytes of header: byte 2 carries the slave address 6, as the driver's own telegram
        // requests do, and byte 5 the telegram's length.
        QByteArray d(6, 0);
        d[2] = 6;
        d[5] = char(tel.size());
        d.append(tel);
        card->inject(68, 1, 0, 0, d);
        ASSERT_TRUE(qeltest::waitUntil([&] { return got; })) << what;
        EXPECT_EQ(answer.Status, QelResult::Malformed) << what;
        // A malformed answer still ends the request it names, not some other one.
        EXPECT_EQ(answer.ReqId, id);
    }
}

TEST_F(PbsDriver, ErrorAnswersOfTheParameterChannel)
{
    auto inv = card->addInverter(2);
    OpenSel({2});
    auto& c = Client();
    const struct {
        int cls, code, add, status;
    } cases[] = {
        {6, 5, 1, 0}, // counts as success
        {6, 5, 0, 3},
        {8, 0, 34, 6},
        {5, 0, 0, 14},
        {6, 3, 48, 8},
        {8, 0, 77, 7}, // unknown: still a refusal
    };
    // Each error is pushed for exactly one read. The statuses show that error class, code and
    // additional code together choose the result.
    for (const auto& k : cases) {
        card->pushParamError(2, k.cls, k.code, k.add);
        const TRecTel r = c.RunOne({2, -1, true, Plain(0x10)});
        EXPECT_EQ(r.Status, k.status) << k.cls << "/" << k.code << "/" << k.add;
    }
    inv->faults().push(SimFault{.refuse = 4});
    EXPECT_EQ(c.RunOne({2, -1, false, Plain(0x10, 1)}).Status, 4);
    inv->faults().push(SimFault{.silence = true});
    // The silence ends this read by the time-out. The next read shows that the channel recovers.
    EXPECT_EQ(c.RunOne({2, -1, true, Plain(0x10)}).Status, QelResult::NoAnswer);
    // The channel answers again afterwards.
    EXPECT_EQ(c.RunOne({2, -1, true, Plain(0x10)}).Status, 0);
}

TEST_F(PbsDriver, TimeOutsCountTicksFromSending)
{
    auto inv = card->addInverter(2);
    auto& pbs = OpenSel({2});
    TRecTel answer;
    int answers = 0;
    pbs.SetOnRspAvail([&](QObject*, TRecTel t) {
        answer = t;
        ++answers;
    });
    // Each pair is a time-out in milliseconds and the number of ticks from sending to the
    // delivered answer.
    for (const auto& [timeout, ticks] : {std::pair{55, 2}, std::pair{550, 11}}) {
        pbs.SetTimeOut(timeout);
        inv->faults().push(SimFault{.silence = true});
        const int before = answers;
        // The tick is read right after the request is queued, so the difference counts ticks from
        // sending.
        ASSERT_GT(pbs.ReadParaReq(2, -1, Plain(0x20)), 0);
        const int sent = pbs.TickCount();
        // A longer limit than the default, because the 550 ms time-out takes eleven ticks.
        ASSERT_TRUE(qeltest::waitUntil([&] { return answers > before; }, 5000));
        EXPECT_EQ(answer.Status, QelResult::NoAnswer);
        EXPECT_EQ(pbs.LastAnswerTick() - sent, ticks) << timeout;
    }
    // An address outside the list ends by the time-out too.
    pbs.SetTimeOut(55);
    const int before = answers;
    // Address 9 is not in the list, so no slave answers and the request waits out its time-out
    // like any other.
    ASSERT_GT(pbs.ReadParaReq(9, 16, TTelData{}), 0);
    const int sent = pbs.TickCount();
    ASSERT_TRUE(qeltest::waitUntil([&] { return answers > before; }));
    EXPECT_EQ(answer.Status, QelResult::NoAnswer);
    EXPECT_EQ(pbs.LastAnswerTick() - sent, 2);
    // Process data complete at once and are delivered at the next tick.
    ASSERT_GT(pbs.ReadParaReq(2, 16, TTelData{}), 0);
    const int pdSent = pbs.TickCount();
    // before was taken ahead of the request to address 9, so this waits for the answer after that
    // one.
    ASSERT_TRUE(qeltest::waitUntil([&] { return answers > before + 1; }));
    EXPECT_EQ(answer.Status, 0);
    EXPECT_EQ(pbs.LastAnswerTick() - pdSent, 1);
}

TEST_F(PbsDriver, InputsWithoutTheRequestsToggleAreWaitedOut)
{
    auto inv = card->addInverter(2);
    inv->setValue(0x0102, 0x1234);
    auto& pbs = OpenSel({2});
    // A time-out of twenty 55 ms periods leaves room for the 300 ms delay below.
    pbs.SetTimeOut(20 * 55);
    TRecTel answer;
    int answers = 0;
    pbs.SetOnRspAvail([&](QObject*, TRecTel t) {
        answer = t;
        ++answers;
    });
    inv->faults().push(SimFault{.delayMs = 300});
    ASSERT_GT(pbs.ReadParaReq(2, -1, Plain(0x0102)), 0);
    const QByteArray sent = card->channelRequest(2);
    ASSERT_FALSE(sent.isEmpty());
    // The toggle the driver put in this request's first byte.
    const char toggle = char(sent[0] & 0x40);
    // Before the answer: garbage that still carries the old toggle, and a
    // read with the request's toggle that is longer than the input image.
    QByteArray stale(16, char(0x55));
    // The stale input carries the opposite toggle, sets bit 0x10 and fills the rest with 0x55. The
    // driver must wait past it.
    stale[0] = char((toggle ^ 0x40) | 0x10);
    QByteArray tooLong(20, 0);
    // This one carries the request's toggle but is 20 bytes, longer than the input image, so it
    // must not be taken as the answer.
    tooLong[0] = toggle;
    // Stale, too long and stale again come ahead of the delayed real answer. The final status and
    // value show that none of them ended the request.
    card->pushInput(2, stale);
    card->pushInput(2, tooLong);
    card->pushInput(2, stale);
    ASSERT_TRUE(qeltest::waitUntil([&] { return answers > 0; }, 5000));
    EXPECT_EQ(answer.Status, 0);
    EXPECT_EQ(answer.Data.GetU16(2), 0x1234);
}

TEST_F(PbsDriver, SynchronousExchange)
{
    auto inv = card->addInverter(3);
    inv->setValue(0x0040, 321);
    auto& pbs = OpenSel({3});
    TRecTel rsp;
    EXPECT_EQ(sel->ReadPara(3, -1, Plain(0x40), rsp), 0);
    EXPECT_EQ(rsp.Status, 0);
    EXPECT_EQ(rsp.Data.GetU16(2), 321);
    // A finished synchronous exchange leaves the driver idle.
    EXPECT_EQ(pbs.Busy(), 0);

    // Failed tries are repeated up to RetryCnt times.
    pbs.SetRetryCnt(3);
    // Two silent tries out of three allowed, so the third try answers.
    inv->faults().push(SimFault{.silence = true, .count = 2});
    EXPECT_EQ(sel->ReadPara(3, -1, Plain(0x40), rsp), 0);
    EXPECT_EQ(rsp.Status, 0);
    inv->faults().push(SimFault{.silence = true, .count = 3});
    // Three silences use up all three tries. The call itself returns 0 and reports NoAnswer in the
    // record.
    EXPECT_EQ(sel->WritePara(3, -1, Plain(0x40, 5), rsp), 0);
    EXPECT_EQ(rsp.Status, QelResult::NoAnswer);

    // From inside an answer handler.
    int inner = 99;
    TRecTel innerRsp;
    // Starts a synchronous read from inside the answer handler. It must not be refused as busy,
    // because the asynchronous request has already ended.
    sel->OnRspAvail = [&](QObject*, TRecTel) { inner = sel->ReadPara(3, -1, Plain(0x40), innerRsp); };
    ASSERT_GT(sel->ReadParaReq(3, 16, TTelData{}), 0);
    ASSERT_TRUE(qeltest::waitUntil([&] { return inner != 99; }));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(innerRsp.Status, 0);
    EXPECT_EQ(innerRsp.Data.GetU16(2), 321);

    // A second one from inside a synchronous exchange is refused, its record
    // saying so, and the first ends with its answer.
    sel->OnRspAvail = nullptr;
    int nested = 99;
    TRecTel nestedRsp;
    // The timer fires while the outer ReadPara waits in the event loop, so this nested call starts
    // during a synchronous exchange.
    qel::TTimer::singleShot(10, &pbs, [&] { nested = pbs.ReadPara(3, -1, Plain(0x40), nestedRsp); });
    EXPECT_EQ(sel->ReadPara(3, -1, Plain(0x40), rsp), 0);
    EXPECT_EQ(nested, QelResult::DriverBusy);
    EXPECT_EQ(nestedRsp.Status, QelResult::DriverBusy);
    EXPECT_EQ(rsp.Status, 0);
    EXPECT_EQ(rsp.Data.GetU16(2), 321);
}

// An asynchronous answer delivered by a tick, whose event is still queued
// when a synchronous exchange starts, reaches its client all the same.
TEST_F(PbsDriver, AsynchronousAnswerQueuedBeforeASynchronousExchange)
{
    auto inv = card->addInverter(3);
    inv->setValue(0x0040, 321);
    auto& pbs = OpenSel({3});
    std::vector<TRecTel> answers;
    pbs.SetOnRspAvail([&](QObject*, TRecTel rec) { answers.push_back(rec); });

    // Holds the answer's event back, queues it again and starts the
    // exchange before it comes round.
    struct THoldBack : QObject {
        // Armed for one answer event only.
        std::function<void(const TRecTel&)> OnAnswer;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Passes every other event through, including this event type once OnAnswer has been
            // used.
            if (e->type() != tPBS::AnswerEvent || !OnAnswer)
                return false;
            const TRecTel rec = static_cast<TCardAnswerEvent*>(e)->Rec;
            // The callback is moved out and cleared before the call, so the reposted event passes
            // the filter the next time instead of being caught again without end.
            auto once = std::move(OnAnswer);
            OnAnswer = nullptr;
            once(rec);
            return true;
        }
    } holdBack;
    int sync = 99;
    TRecTel rsp;
    holdBack.OnAnswer = [&](const TRecTel& rec) {
        // Queues the same record again, then starts the synchronous exchange before that event is
        // handled. The reposted answer must still reach the handler afterwards.
        QCoreApplication::postEvent(&pbs, new TCardAnswerEvent(tPBS::AnswerEvent, rec));
        sync = pbs.ReadPara(3, -1, Plain(0x40), rsp);
    };
    pbs.installEventFilter(&holdBack);
    const int id = pbs.ReadParaReq(3, 16, TTelData{});
    ASSERT_GT(id, 0);
    ASSERT_TRUE(qeltest::waitUntil([&] { return sync != 99; }));
    pbs.removeEventFilter(&holdBack);
    EXPECT_EQ(sync, 0);
    EXPECT_EQ(rsp.Data.GetU16(2), 321);
    // Exactly one answer arrives: the held event was neither lost nor delivered twice.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ReqId, id);
}

TEST_F(PbsDriver, RepeatsOnBusyButNotForEver)
{
    qel::TVirtualClock* clock = &time->Clock();
    auto inv = card->addInverter(3);
    OpenSel({3});
    // Error 6 asks for the request again: repeated with a fresh count of
    // tries, then the repeats end after the shared limit.
    inv->faults().push(SimFault{.refuse = 6, .count = 0});
    TRecTel rsp;
    // The clock is virtual, so the elapsed time measures the driver's waits exactly.
    const auto start = clock->Elapsed().count();
    // The read refused with error 6 is repeated inside this one call until the repeat limit ends
    // it.
    EXPECT_EQ(sel->ReadPara(3, -1, Plain(0x40), rsp), 0);
    // The last repeat began before the limit and ends within a few ticks.
    const auto took = clock->Elapsed().count() - start;
    EXPECT_GE(took, tCustomQelProt::RepeatOnBusyLimitMs);
    // The last repeat began before the limit and ends within twenty ticks of it.
    EXPECT_LT(took, tCustomQelProt::RepeatOnBusyLimitMs + 20 * tPBS::TickMs);
    EXPECT_EQ(rsp.Status, 6);
    // More than five requests reached the channel, so the request really was repeated.
    EXPECT_GT(card->channelRequests(3), 5);
    // The fault with count 0 was still active after all those requests, so it is cleared before
    // the last read.
    inv->faults().clear();
    EXPECT_EQ(sel->ReadPara(3, -1, Plain(0x40), rsp), 0);
    EXPECT_EQ(rsp.Status, 0);
}

TEST_F(PbsDriver, ProcessDataOfASlaveOutOfDataExchange)
{
    auto inv = card->addInverter(3);
    auto& pbs = OpenSel({3});
    auto& c = Client();
    TTelData pd;
    pd.SetU16(0, 0x1234);
    // The written word comes back through the inverter's loopback while the slave is in data
    // exchange.
    ASSERT_EQ(c.RunOne({3, 17, false, pd}).Status, 0);
    ASSERT_EQ(c.RunOne({3, 17, true, TTelData{}}).Data.GetU16(0), 0x1234);
    // Not in data exchange: neither read nor written; the last image.
    card->setNeverReady(3, true);
    ASSERT_TRUE(qeltest::waitUntil([&] { return !pbs.InDataExchange(0); }));
    pd.SetU16(0, 0x9999);
    // Accepted with status 0 even though the slave is out of data exchange, as the next checks
    // show.
    EXPECT_EQ(c.RunOne({3, 17, false, pd}).Status, 0);
    // With the loopback off, the read below cannot show the slave's image, only whatever the
    // driver keeps.
    inv->setProcessLoopback(false);
    const TRecTel r = c.RunOne({3, 17, true, TTelData{}});
    EXPECT_EQ(r.Status, 0);
    // The driver hands back the last image it read, 0x1234, not the rejected 0x9999.
    EXPECT_EQ(r.Data.GetU16(0), 0x1234);
    EXPECT_EQ(inv->processOut()[1], 0x12); // 0x9999 never reached the slave
    // The parameter channel gets no answer while the slave is out of data exchange.
    EXPECT_EQ(c.RunOne({3, -1, true, Plain(1)}).Status, QelResult::NoAnswer);
}

TEST_F(PbsDriver, ConfigurationFaultReconfiguresAndRestarts)
{
    card->addInverter(4);
    card->addInverter(8);
    // Slave 8 carries another process data layout than the template.
    card->setSlaveConfig(8, Hex("B7A595"));
    // Slave 8's configuration differs from the template, so opening hits the configuration fault.
    auto& pbs = OpenSel({4, 8});
    EXPECT_TRUE(pbs.InDataExchange(0));
    EXPECT_TRUE(pbs.InDataExchange(1));
    // Both slaves' configurations were read, then the bus restarted with
    // the template taken from slave 8.
    const auto reads = Sent(2);
    ASSERT_EQ(reads.size(), 2);
    // The first data byte of each configuration read is the slave address, 4 and then 8.
    EXPECT_EQ(uint8_t(reads[0].data[0]), 4);
    EXPECT_EQ(uint8_t(reads[1].data[0]), 8);
    // (one open for 4, one for 4 and 8, the restart)
    EXPECT_EQ(Sent(27).size(), 3);
    // The template now ends in slave 8's three configuration bytes.
    EXPECT_EQ(pbs.TemplateCfg(), (std::vector<uint8_t>{0x00, 0x05, 0xB7, 0xA5, 0x95}));
    EXPECT_EQ(card->paramSet(8).mid(25, 5), Hex("0005B7A595"));
    EXPECT_EQ(card->paramSet(4).mid(25, 5), Hex("0005B7A393"));
    // The re-configuration began after the fault showed in four ticks.
    const auto log = card->requests();
    // Finds the first Operate mode request (byte 2 is 0xC0, as in the opening test) and the first
    // configuration read.
    int operate = -1, read = -1;
    for (int i = 0; i < log.size(); ++i) {
        if (log[i].service == 194 && uint8_t(log[i].data[2]) == 0xC0 && operate < 0)
            operate = i;
        if (log[i].service == 2 && read < 0)
            read = i;
    }
    // The configuration reads began only after the bus had reached Operate.
    EXPECT_LT(operate, read);
    EXPECT_TRUE(pbs.IsOpen());
}

TEST_F(PbsDriver, ParameterFaultTakesTheSlavesIdent)
{
    card->addInverter(4);
    // The slave reports another ident than the driver's default.
    card->setSlaveIdent(4, 0x1234);
    auto& pbs = OpenSel({4});
    EXPECT_TRUE(pbs.InDataExchange(0));
    // After the parameter fault, the slave's parameter set carries the ident the slave reported,
    // at bytes 22 and 23.
    EXPECT_EQ(card->paramSet(4).mid(22, 2), Hex("1234"));
    // Two sends of service 27, counted as one per open: the first open and the restart.
    EXPECT_EQ(Sent(27).size(), 2);
    // Only ident 0x05EB gets a connection: none in the next ten ticks.
    const int t = pbs.TickCount();
    // Waits ten ticks on the virtual clock. No connect request (service 64) may go out in that
    // time.
    ASSERT_TRUE(qeltest::waitUntil([&] { return pbs.TickCount() >= t + 10; }));
    EXPECT_TRUE(Sent(64).isEmpty());
}

TEST_F(PbsDriver, UnusableConfigurationAnswerLeavesTheTemplate)
{
    card->addInverter(4);
    auto& pbs = OpenSel({4});
    // The log is cleared after opening, so the counts below cover only the reaction to the new
    // diagnosis.
    card->clearLog();
    card->setSlaveConfig(4, Hex("B7A39300")); // length 6
    card->setStatusBits(4, 0);                  // a new diagnosis: configuration fault
    // Waits for the restart, which follows the read whether or not the answer was used.
    ASSERT_TRUE(qeltest::waitUntil([&] { return Sent(27).size() >= 1; }));
    EXPECT_EQ(Sent(2).size(), 1);
    // The template keeps its default bytes and the default ident 0x05EB, because the four-byte
    // answer was not used.
    EXPECT_EQ(pbs.TemplateCfg(), (std::vector<uint8_t>{0x00, 0x05, 0xB7, 0xA3, 0x93}));
    EXPECT_EQ(pbs.TemplateIdent(), 0x05EB);
}

TEST_F(PbsDriver, ConfigurationAnswerMarkedInvalidStillAdvances)
{
    card->addInverter(4);
    auto& pbs = OpenSel({4});
    card->clearLog();
    // The card withholds the confirmation of one configuration read, so the frame injected below
    // is the one the driver gets.
    card->dropConfirmation(2, 1);
    card->setSlaveConfig(4, Hex("B7A595"));
    card->setStatusBits(4, 0);
    ASSERT_TRUE(qeltest::waitUntil([&] { return Sent(2).size() == 1; }));
    // Byte 0 set to 1 marks the answer invalid. The bytes from 5 on copy the layout of a
    // configuration answer with slave 4's new configuration.
    QByteArray d(10, 0);
    d[0] = 1; // not valid
    d[5] = 5;
    d[6] = char(0xB7);
    d[7] = char(0xA5);
    d[8] = char(0x95);
    card->inject(2, 1, 0, 0, d);
    // The read is over: the restart follows (its template untouched).
    ASSERT_TRUE(qeltest::waitUntil([&] { return Sent(27).size() == 1; }));
    // The invalid answer still ends the read: no second read is sent before the restart.
    EXPECT_EQ(Sent(2).size(), 1);
    // The restart keeps the default template, because the invalid answer was not taken.
    EXPECT_EQ(card->paramSet(4).mid(25, 5), Hex("0005B7A393"));
    // The fault stays, so the next read takes the slave's configuration.
    ASSERT_TRUE(qeltest::waitUntil([&] { return pbs.InDataExchange(0) && Sent(27).size() == 2; }, 10000));
    EXPECT_EQ(pbs.TemplateCfg(), (std::vector<uint8_t>{0x00, 0x05, 0xB7, 0xA5, 0x95}));
}

TEST_F(PbsDriver, RestartWaitsForTheOutstandingRequest)
{
    auto inv = card->addInverter(4);
    auto& pbs = OpenSel({4});
    pbs.SetTimeOut(550);
    TRecTel answer;
    bool got = false;
    int restartsAtAnswer = -1;
    pbs.SetOnRspAvail([&](QObject*, TRecTel t) {
        answer = t;
        got = true;
        // Counts the restarts at the moment the answer arrives, to show that the restart waited
        // for the pending request.
        restartsAtAnswer = int(Sent(27).size());
    });
    // Clearing the log first makes Sent(27) count only restarts caused by this test.
    card->clearLog();
    inv->faults().push(SimFault{.silence = true});
    ASSERT_GT(pbs.ReadParaReq(4, -1, Plain(1)), 0);
    // The fault is raised while the silenced request is still on the bus.
    card->setSlaveConfig(4, Hex("B7A595"));
    card->setStatusBits(4, 0);
    ASSERT_TRUE(qeltest::waitUntil([&] { return got; }));
    EXPECT_EQ(answer.Status, QelResult::NoAnswer);
    EXPECT_EQ(restartsAtAnswer, 0); // the restart had not begun
    ASSERT_TRUE(qeltest::waitUntil([&] { return Sent(27).size() == 1 && pbs.IsOpen() && pbs.InDataExchange(0); }));
    EXPECT_EQ(pbs.State(), tPBS::stOperate);
}

TEST_F(PbsDriver, CardFaultsResetTheMaster)
{
    card->addInverter(4);
    sel = std::make_unique<TProtSel>();
    auto& pbs = *dynamic_cast<tPBS*>(sel->DriverOf(prPBS));
    pbs.SetSlaveList({"4"});
    const struct {
        int result;
        bool reset;
    } defaults[] = {{31, true}, {10, true}, {11, true}, {28, true}, {5, false}};
    for (const auto& d : defaults) {
        card->clearLog();
        card->failCall("profi_set_default", d.result, 1);
        // Set for every case, but only result 31 makes the driver ask for the last error, as the
        // check below shows.
        card->setLastError(77);
        ASSERT_EQ(pbs.Open(), 0);
        EXPECT_TRUE(pbs.InDataExchange(0)) << d.result;
        // Two calls: the failed one and the retry that succeeds.
        EXPECT_EQ(card->calls("profi_set_default"), 2) << d.result;
        EXPECT_EQ(card->calls("profi_end"), d.reset ? 1 : 0) << d.result;
        EXPECT_EQ(card->calls("profi_get_last_error"), d.result == 31 ? 1 : 0);
        // Closed after each case, so the next case's Open starts from a closed driver.
        EXPECT_EQ(pbs.Close(), 0);
    }

    // Receive result 7 while running: the fault area is read, the master
    // reset, the request on the bus ended, and the bus initialised again.
    ASSERT_EQ(pbs.Open(), 0);
    card->inverter(4)->faults().push(SimFault{.silence = true});
    // A long time-out, so the request ends because of the reset and not because its time ran out.
    pbs.SetTimeOut(5500);
    TRecTel answer;
    bool got = false;
    pbs.SetOnRspAvail([&](QObject*, TRecTel t) { answer = t, got = true; });
    // Clearing the log makes the restart count below cover only what this reset causes.
    card->clearLog();
    ASSERT_GT(pbs.ReadParaReq(4, -1, Plain(1)), 0);
    // One receive call returns 7 while the request is on the bus.
    card->failCall("profi_rcv_con_ind", 7, 1);
    ASSERT_TRUE(qeltest::waitUntil([&] { return got; }));
    EXPECT_EQ(answer.Status, QelResult::NoAnswer);
    EXPECT_GE(card->calls("profi_end"), 1);
    ASSERT_TRUE(qeltest::waitUntil([&] { return pbs.InDataExchange(0); }));
    EXPECT_TRUE(pbs.IsOpen());
    // A single restart brings the bus back.
    EXPECT_EQ(Sent(27).size(), 1);
}

TEST_F(PbsDriver, ResetEndsAWaitingSynchronousExchange)
{
    auto inv = card->addInverter(4);
    auto& pbs = OpenSel({4});
    // A time-out far beyond the 200 ms timer, so the reset ends the exchange, and one try means no
    // repeat follows it.
    pbs.SetTimeOut(5500);
    pbs.SetRetryCnt(1);
    inv->faults().push(SimFault{.silence = true});
    // A local QObject ties the timer to this test's scope.
    QObject context;
    qel::TTimer::singleShot(200, &context, [&] { card->failCall("profi_rcv_con_ind", 7, 1); });
    TRecTel rsp;
    // The synchronous call returns 0 and reports the ended request as NoAnswer in its record.
    EXPECT_EQ(pbs.ReadPara(4, -1, Plain(1), rsp), 0);
    EXPECT_EQ(rsp.Status, QelResult::NoAnswer);
    EXPECT_EQ(pbs.Busy(), 0);
}

TEST_F(PbsDriver, UnconfirmedInitialisationStartsAgain)
{
    card->addInverter(4);
    // Withholds one confirmation of the first initialisation request (service 193).
    card->dropConfirmation(193, 1);
    auto& pbs = OpenSel({4});
    EXPECT_TRUE(pbs.InDataExchange(0));
    // The unconfirmed initialisation is sent a second time, after the master was ended.
    EXPECT_EQ(Sent(193).size(), 2);
    EXPECT_GE(card->calls("profi_end"), 1);
}

TEST_F(PbsDriver, OversizedIoDescriptionIsNeitherReadNorWritten)
{
    card->addInverter(4);
    // Input and output lengths of 20 bytes each. The driver neither reads nor writes data for this
    // slave.
    card->setIoLength(4, 20, 20);
    OpenSel({4});
    auto& c = Client();
    // With no image exchanged, the parameter channel cannot answer, so the read runs into the
    // time-out.
    EXPECT_EQ(c.RunOne({4, -1, true, Plain(1)}).Status, QelResult::NoAnswer);
    EXPECT_EQ(card->calls("profi_set_data"), 0);
    EXPECT_EQ(card->calls("profi_get_data"), 0);
}

TEST_F(PbsDriver, ConnectionServicesNamingNoListedSlaveAreIgnored)
{
    card->addInverter(4);
    auto& pbs = OpenSel({4});
    ASSERT_TRUE(Connected(pbs, 1));
    // The refs are 77, 200, 1 and 300. None of them names slot 0, the only listed slave.
    card->inject(64, 1, 77, 0, {});
    card->inject(65, 2, 200, 0, {});
    card->inject(64, 1, 1, 0, {});
    card->inject(68, 1, 300, 0, {});
    // One indication is read per tick: eight ticks read all four.
    const int t = pbs.TickCount();
    // Waits eight ticks, enough for all four indications at one per tick.
    ASSERT_TRUE(qeltest::waitUntil([&] { return pbs.TickCount() >= t + 8; }));
    EXPECT_TRUE(pbs.Slave(0).ConnOpen);
    // The indication with ref 1 opened nothing, because slot 1 holds no listed slave.
    EXPECT_FALSE(pbs.Slave(1).ConnOpen);
    // The connection of the listed slave closes on its own indication.
    card->inject(65, 2, 0, 0, {});
    ASSERT_TRUE(qeltest::waitUntil([&] { return !pbs.Slave(0).ConnOpen; }));
    // ... and is opened again.
    ASSERT_TRUE(Connected(pbs, 1));
}

TEST_F(PbsDriver, RefusedDiagnosisRequestIsSentAgain)
{
    card->addInverter(4);
    auto& pbs = OpenSel({4});
    ASSERT_TRUE(Connected(pbs, 1));
    card->clearLog();
    // An indication announcing one more diagnosis while the card answers
    // busy for longer than the driver tries.
    QByteArray d(14, 0);
    d[2] = 4;
    d[4] = 1;
    d[11] = 0;
    d[12] = char(0x05);
    d[13] = char(0xEB);
    card->failCall("profi_snd_req_res", 23, tPBS::BusyCalls);
    card->inject(229, 2, 0, 0, d);
    ASSERT_TRUE(qeltest::waitUntil([&] {
        const auto sent = Sent(229);
        // Done once the last diagnosis request sent was accepted by the card.
        return !sent.isEmpty() && sent.last().result == 0;
    }));
    const auto sent = Sent(229);
    EXPECT_EQ(sent.size(), tPBS::BusyCalls + 1);
    EXPECT_EQ(sent.first().result, 23);
    EXPECT_TRUE(pbs.InDataExchange(0));
}

TEST_F(PbsDriver, CloseWaitsForTheRequestOnTheBus)
{
    auto inv = card->addInverter(4);
    auto& pbs = OpenSel({4});
    // A 275 ms time-out that Close waits out while the silenced request is on the bus.
    pbs.SetTimeOut(275);
    inv->faults().push(SimFault{.silence = true});
    TRecTel answer;
    bool got = false;
    pbs.SetOnRspAvail([&](QObject*, TRecTel t) { answer = t, got = true; });
    ASSERT_GT(pbs.ReadParaReq(4, -1, Plain(1)), 0);
    int second = 0;
    // Runs while the first Close waits in the event loop. That second Close is refused with
    // ResourceMissing.
    QTimer::singleShot(0, [&] { second = pbs.Close(); });
    EXPECT_EQ(pbs.Close(), 0);
    EXPECT_EQ(second, QelResult::ResourceMissing);
    EXPECT_FALSE(pbs.IsOpen());
    // The pending request still gets its answer after Close returned: NoAnswer.
    ASSERT_TRUE(qeltest::waitUntil([&] { return got; }));
    EXPECT_EQ(answer.Status, QelResult::NoAnswer);
    // A closed driver refuses new requests with DriverClosed.
    EXPECT_EQ(pbs.ReadParaReq(4, -1, Plain(1)), QelResult::DriverClosed);
}

TEST_F(PbsDriver, SelectorKeepsTheDriverOpenForAnUnchangedList)
{
    card->addInverter(4);
    auto& pbs = OpenSel({4});
    card->clearLog();
    // 130 is no Profibus address: the normalised list is the same.
    sel->SetProtocol(130, prPBS);
    // No service 27 is sent: the unchanged list keeps the driver open without reopening it.
    sel->UpdateDrivers();
    EXPECT_TRUE(Sent(27).isEmpty());
    EXPECT_TRUE(pbs.IsOpen());
    EXPECT_EQ(pbs.GetSlaveList(), QStringList{"4"});
    // A new address reopens it with the new list.
    card->addInverter(6);
    // The new address reopens the driver once (one send of service 27) with the sorted list.
    sel->SetProtocol(6, prPBS);
    EXPECT_EQ(Sent(27).size(), 1);
    EXPECT_EQ(pbs.GetSlaveList(), (QStringList{"4", "6"}));
}

TEST_F(PbsDriver, ASlaveThatNeverExchangesDataEndsTheOpenWait)
{
    card->addInverter(4);
    card->addInverter(5);
    // Slave 5 never enters data exchange, so the open wait can only end by its tick count.
    card->setNeverReady(5, true);
    qel::TVirtualClock* clock = &time->Clock();
    sel = std::make_unique<TProtSel>();
    auto& pbs = *dynamic_cast<tPBS*>(sel->DriverOf(prPBS));
    pbs.SetSlaveList({"4", "5"});
    const int before = pbs.TickCount();
    const auto start = clock->Elapsed().count();
    // Open still succeeds while slave 5 stays out of data exchange.
    ASSERT_EQ(pbs.Open(), 0);
    EXPECT_TRUE(pbs.IsOpen());
    EXPECT_TRUE(pbs.InDataExchange(0));
    EXPECT_FALSE(pbs.InDataExchange(1));
    // The wait ends after its ticks, before the 20 s limit.
    EXPECT_EQ(pbs.TickCount() - before, tPBS::OpenWaitTicks);
    const auto took = clock->Elapsed().count() - start;
    // The wait lasts at least OpenWaitTicks ticks of TickMs each, and less than OpenWaitMs.
    EXPECT_GE(took, tPBS::OpenWaitTicks * tPBS::TickMs);
    EXPECT_LT(took, tPBS::OpenWaitMs);
}

} // namespace
