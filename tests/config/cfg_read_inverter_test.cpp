// Reading a configuration from an inverter, end to end: the protocol
// selector's DIN 66019 II driver on a pseudo-terminal, the simulator
// playing an inverter described by a sample source. A configuration read
// and saved must equal the file the configuration tool builds from that
// source.

#include "tests/support/sim_virtual_time.h"
#include "comm/custom_qel_prot.h"
#include "comm/prot_sel.h"
#include "config/cfg_codes.h"
#include "config/cfg_file.h"
#include "config/cfg_list.h"
#include "config/cfg_read_inverter.h"
#include "config/value_conversion.h"
#include "sim/sim_din_pty_server.h"
#include "sim/sim_model.h"

#include "temp_dir.h"
#include "sample_inverter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>

using qelsim::SimDinPtyServer;
using qelsim::SimInverter;
using qelsim::SimModel;

namespace {

// Bus address of the simulated inverter, used for every read and every refusal case.
constexpr int kAddr = 1;

// Returns an empty array when the file can't be opened; the tests treat empty as a sample that was
// not built.
QByteArray readFile(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records what the upload shows and cancels when told to.
class ScriptedProgress : public IProgress {
public:
    // Lives in the fixture while the list owns the ScriptedProgress, so tests read and steer the
    // progress through this record.
    struct Log {
        QString title, cancelText;
        QStringList texts;
        int starts = 0, finishes = 0;
        bool cancel = false;
        // Called on every SetText while the upload runs, so a test can act at a chosen moment of
        // the read.
        std::function<void(const QString&)> onText;
    };
    // Keeps a reference, so the Log must outlive this object.
    explicit ScriptedProgress(Log& log) : log_(log) {}
    void Start(const QString& title, const QString& cancelText) override
    {
        ++log_.starts;
        log_.title = title;
        log_.cancelText = cancelText;
    }
    void SetText(const QString& text) override
    {
        log_.texts << text;
        if (log_.onText)
            log_.onText(text);
    }
    void SetMax(int) override {}
    void SetPosition(int) override {}
    // Read from the log, so a callback can set it in the middle of a read.
    bool Cancelled() const override { return log_.cancel; }
    void Finish() override { ++log_.finishes; }

private:
    Log& log_;
};

class CfgReadTest : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        QString error;
        // The simulator's terminal must exist before the driver opens its port.
        ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();
        // QEL_COM7 carries the simulator's terminal path before Com7 is chosen as the port.
        qputenv("QEL_COM7", sim.path().toLocal8Bit());
        sel = std::make_unique<TProtSel>();
        sel->Ansi()->SetComport(Com7);
        sel->Ansi()->SetTimeOut(2000);  // generous: other test programs may load the machine
        // The ANSI driver serves address kAddr; the assertion checks that its port opened.
        sel->SetProtocol(kAddr, prANSI);
        ASSERT_TRUE(sel->DriverOf(prANSI)->IsOpen());
        // Retry count 3 is the baseline the tests expect to find again after every read.
        sel->SetRetryCnt(3);
        list.ReadTitle = QStringLiteral("Reading");
        list.CancelText = QStringLiteral("Stop");
        list.GroupText = QStringLiteral("Group");
        // The list takes ownership; the fixture keeps only the Log that the object writes to.
        list.SetProgress(std::make_unique<ScriptedProgress>(progress));
    }
    void TearDown() override
    {
        sel.reset();
        qunsetenv("QEL_COM7");
        // HexDisplay is global and one test sets it, so it is reset after each test.
        HexDisplay = 0;
    }

    // An inverter of the sample type that reports the sample's own number.
    std::shared_ptr<SimInverter> addSample(int type)
    {
        auto inv = qeltest::sampleInverter(kAddr, type);
        // The inverter reports the configuration number its sample file carries, so a read can be
        // compared with that file.
        inv->setConfigNumber(inv->model().fileCfgId);
        sim.addInverter(inv);
        return inv;
    }
    static QString sampleFile(int type)
    {
        // Sample files come from the sample_configs target under the binary directory and are
        // named by BinFileName.
        return QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/configs/") + TVortalinCfgList::BinFileName(type));
    }
    // Different requests of a service the simulator received (a request
    // repeated after a late answer on a loaded machine counts once).
    int requests(int service) const
    {
        // A request is identified by its 8 data bytes, so a repeat with the same data is stored
        // once.
        std::set<std::array<uint8_t, 8>> seen;
        for (const auto& r : sim.inverter(kAddr)->handledRequests())
            if (r.service == service)
                seen.insert({r.data.b[0], r.data.b[1], r.data.b[2], r.data.b[3], r.data.b[4], r.data.b[5], r.data.b[6], r.data.b[7]});
        return int(seen.size());
    }

    // Addresses of the service-3 requests before the first group: the
    // defaults of the access and finish parameters.
    std::set<int> headerDefaults() const
    {
        std::set<int> out;
        for (const auto& r : sim.inverter(kAddr)->handledRequests()) {
            // The first service-10 request marks the start of the first group.
            if (r.service == 10)
                break;
            if (r.service == 3)
                out.insert(r.data.u16(0));
        }
        return out;
    }

    // Declared first, so it is constructed before the simulator and selector and destroyed after
    // them.
    qeltest::SimVirtualTime time;
    SimDinPtyServer sim;
    std::unique_ptr<TProtSel> sel;
    TVortalinCfgList list;
    ScriptedProgress::Log progress;
};

} // namespace

TEST_F(CfgReadTest, ReadAndSavedGivesTheBytesTheToolBuilds)
{
    // Types 21 and 25 each run a full read against a fresh simulated inverter.
    for (int type : {21, 25}) {
        SCOPED_TRACE(type);
        const QByteArray expected = readFile(sampleFile(type));
        ASSERT_FALSE(expected.isEmpty()) << "build the sample_configs target";
        // Any inverter from the previous round is removed before the next sample is added.
        sim.removeInverter(kAddr);
        addSample(type);

        int retriesSeen = 0;
        // Records the retry count while the upload runs; it must be 10 then and 3 again
        // afterwards.
        progress.onText = [&](const QString&) { retriesSeen = sel->GetRetryCnt(); };
        const int index = list.ReadFromInverter(kAddr, *sel, true);
        ASSERT_GE(index, 0) << "error " << list.LastError;
        EXPECT_EQ(list.LastError, 0);
        TCfgRec* cfg = list.GetCfg(index);
        EXPECT_EQ(cfg->CfgId, type);
        // A record read from an inverter has no file name until it is saved.
        EXPECT_TRUE(cfg->FileName.isEmpty());

        const QString out = path(QStringLiteral("read%1.bin").arg(type));
        ASSERT_EQ(cfg->SaveToFile(out).Code, 0);
        // The saved bytes must equal the tool's file built from the same source.
        EXPECT_EQ(readFile(out), expected);

        EXPECT_EQ(retriesSeen, 10);
        EXPECT_EQ(sel->GetRetryCnt(), 3);
        EXPECT_EQ(progress.title, QStringLiteral("Reading"));
        EXPECT_EQ(progress.cancelText, QStringLiteral("Stop"));
        // The first text is a single space, the second GroupText followed by the first group's
        // identifier.
        EXPECT_EQ(progress.texts.value(0), QStringLiteral(" "));
        EXPECT_EQ(progress.texts.value(1), QStringLiteral("Group iv"));
        // Every Start is matched by a Finish.
        EXPECT_EQ(progress.starts, progress.finishes);
        // Removed so the next round starts from an empty list.
        list.Delete(index);
    }
}

TEST_F(CfgReadTest, SelectorHeaderInverterReadsThroughParameterFour)
{
    // The selector type's file keeps a Quintel value parameter that an
    // inverter does not report; reading leaves QuintelSel at -1.
    TVortalinCfgList ref;
    const int refIndex = ref.LoadFromFile(sampleFile(22), false);
    ASSERT_GE(refIndex, 0) << "build the sample_configs target";
    TCfgRec* expected = ref.GetCfg(refIndex);
    // The reference is set to the one value the read leaves at -1.
    expected->QuintelSel = -1;

    addSample(22);
    const int index = list.ReadFromInverter(kAddr, *sel, false);
    ASSERT_GE(index, 0) << "error " << list.LastError;
    // Compared as built bytes, so every field counts.
    EXPECT_EQ(BuildCfgFile(*list.GetCfg(index)), BuildCfgFile(*expected));
    EXPECT_EQ(list.GetCfg(index)->QuintelCount, 37);
    // Every header value went through the selector: parameter 4 written,
    // the classic header parameters never read.
    std::set<int32_t> selectors;
    int classicReads = 0;
    for (const auto& r : sim.inverter(kAddr)->handledRequests()) {
        if (r.isWrite && r.data.u16(0) == 4)
            selectors.insert(r.data.i32(4));
        // A service-0 read of parameter 8 or 42 counts as a classic header read.
        classicReads += !r.isWrite && r.service == 0 && (r.data.u16(0) == 8 || r.data.u16(0) == 42) ? 1 : 0;
    }
    EXPECT_EQ(selectors, (std::set<int32_t>{0, 1, 2, 3, 5, 6, 11}));
    EXPECT_EQ(classicReads, 0);
    // ShowProgress false, so no progress is started.
    EXPECT_EQ(progress.starts, 0);
}

TEST_F(CfgReadTest, AQuintelCountTheConfigurationFileCannotHoldMeansNoQuintelMode)
{
    // The count is the selector's upper limit + 1, kept in 16 bits by the
    // configuration file. At the edge: 65534 still fits; 65535 would be 0
    // there, so the configuration is read without Quintel mode.
    const struct {
        int32_t upper;
        int count;
    } cases[] = {{65535, 0}, {65534, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upper);
        sim.removeInverter(kAddr);
        SimModel model = qeltest::sampleInverter(kAddr, 22)->model();
        // As in addSample, the inverter reports the sample file's number.
        model.cfgId = model.fileCfgId;
        // In the model the selector parameter sits at address -quintelBase; its upper limit sets
        // the count.
        model.params.at(uint16_t(-model.quintelBase)).upper = c.upper;
        sim.addInverter(std::make_shared<SimInverter>(kAddr, model));
        const int index = list.ReadFromInverter(kAddr, *sel, false);
        ASSERT_GE(index, 0) << "error " << list.LastError;
        // 65535 + 1 does not fit in 16 bits, so the count is 0; 65534 + 1 = 65535 still fits.
        EXPECT_EQ(list.GetCfg(index)->QuintelCount, c.count);
        // Everything else is the configuration the tool builds.
        TVortalinCfgList ref;
        const int refIndex = ref.LoadFromFile(sampleFile(22), false);
        ASSERT_GE(refIndex, 0) << "build the sample_configs target";
        TCfgRec* expected = ref.GetCfg(refIndex);
        expected->QuintelSel = -1;
        // The reference takes the case's count and selector limit, so only those two values may
        // differ from the file.
        expected->QuintelCount = c.count;
        if (TParaRec* selector = expected->FindPara(uint16_t(-model.quintelBase)))
            selector->UpperLim = c.upper;
        EXPECT_EQ(BuildCfgFile(*list.GetCfg(index)), BuildCfgFile(*expected));
        // Deleted, so that the next case's read, with the same number, is not answered from this
        // record.
        list.Delete(index);
    }
}

TEST_F(CfgReadTest, TypeNameIgnoresTheHexadecimalDisplay)
{
    addSample(21);
    // HexDisplay is a global display switch; the read must neither follow it nor change it.
    HexDisplay = 1;
    const int index = list.ReadFromInverter(kAddr, *sel, false);
    ASSERT_GE(index, 0) << "error " << list.LastError;
    EXPECT_EQ(list.GetCfg(index)->TypeName, QStringLiteral("VX-210"));
    EXPECT_EQ(HexDisplay, 1);
}

TEST_F(CfgReadTest, AlreadyLoadedNumberTakesExactlyOneRequest)
{
    auto known = std::make_shared<TCfgRec>();
    known->CfgId = 21;
    // An empty record at index 0, then one with number 21 at index 1.
    list.Append(std::make_shared<TCfgRec>());
    list.Append(known);
    addSample(21);
    // Clears the log so only this read's traffic is counted.
    sim.clearLog();
    // The known number returns index 1 after a single plain request for the configuration number.
    EXPECT_EQ(list.ReadFromInverter(kAddr, *sel, true), 1);
    EXPECT_EQ(sim.requestCount(), 1);
    ASSERT_EQ(sim.inverter(kAddr)->handledRequests().size(), 1u);
    EXPECT_EQ(sim.inverter(kAddr)->handledRequests()[0].service, QelService::Plain);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(progress.starts, 0);
    // A read that stops at the number starts no progress and leaves the retry count alone.
    EXPECT_EQ(sel->GetRetryCnt(), 3);
}

namespace {

// A refusal of the sample inverter: the parameter and service it refuses,
// with what error, and the read's LastError (0: the read succeeds).
struct Refusal {
    // Becomes the test name, so it holds letters only, as gtest names require.
    const char* name;
    // Parameter address the inverter refuses.
    uint16_t par;
    int service;
    // Error code the simulator answers with.
    int error;
    int lastError;
};

// Error 2 on a group or on the type name, and error 13 on a parameter's limits, are skipped; the
// other refusals end the read with the refused error as LastError.
const Refusal kRefusals[] = {
    {"ParameterInTheMiddleRefusesItsAttributes", 0x0203, 4, 5, 5},
    {"GroupAnswersError5", 0x0300, 10, 5, 5},
    {"GroupNotAvailableIsSkipped", 0x0300, 10, 2, 0},
    {"ParameterNotAvailableIsSkipped", 0x0105, 2, 13, 0},
    {"ConfigurationNumberRefused", 0x160F, QelService::Plain, 4, 4},
    {"TypeNameNotAvailable", 0x0002, 0, 2, 0},
};

// Each refusal reads a whole configuration over the line: a case of its
// own, so that they run side by side.
class CfgRefusalTest : public CfgReadTest, public ::testing::WithParamInterface<Refusal> {};

} // namespace

TEST_P(CfgRefusalTest, FailsOrIsSkippedWhereAllowed)
{
    const Refusal& c = GetParam();
    auto inv = addSample(21);
    // The sample answers the given service for that parameter with the given error.
    inv->setRefusal(c.par, c.service, c.error);
    const int index = list.ReadFromInverter(kAddr, *sel, true);
    // Whether the read fails or succeeds, the retry count is restored and progress is finished.
    EXPECT_EQ(sel->GetRetryCnt(), 3);
    EXPECT_EQ(progress.starts, progress.finishes);
    if (c.lastError != 0) {
        EXPECT_EQ(index, -1);
        EXPECT_EQ(list.LastError, c.lastError);
        // A failed read adds no record.
        EXPECT_EQ(list.Count(), 0);
        return;
    }
    ASSERT_GE(index, 0) << "error " << list.LastError;
    const TCfgRec* cfg = list.GetCfg(index);
    if (c.service == 10) {
        // A skipped group is absent from the record.
        EXPECT_EQ(cfg->GrpList.FindGroup(0x0300), nullptr);
    }
    if (c.service == 2) {
        // A parameter that refuses service 2 is absent.
        EXPECT_EQ(cfg->FindPara(c.par), nullptr);
    }
    if (c.par == 0x0002 && c.service == 0) {
        // Without the type name the fallback "No Type" is used.
        EXPECT_EQ(cfg->TypeName, QStringLiteral("No Type"));
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, CfgRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST_F(CfgReadTest, AccessHeaderValueAndItsDefault)
{
    // Not available: no default is asked for.
    auto inv = addSample(21);
    inv->setRefusal(0x0005, 0, 2);  // the classic access header parameter
    int index = list.ReadFromInverter(kAddr, *sel, false);
    ASSERT_GE(index, 0) << "error " << list.LastError;
    EXPECT_EQ(list.GetCfg(index)->AccessParAdr, -1);
    EXPECT_EQ(headerDefaults(), (std::set<int>{0x0007}));  // the finish default only
    list.Delete(index);

    // An access parameter without a default gets 683.
    sim.removeInverter(kAddr);
    inv = addSample(21);
    // The access header parameter now points at 0x0070, a parameter without a default.
    inv->setValue(0x0005, 0x0070);
    index = list.ReadFromInverter(kAddr, *sel, false);
    ASSERT_GE(index, 0) << "error " << list.LastError;
    EXPECT_EQ(list.GetCfg(index)->AccessParAdr, 0x0070);
    EXPECT_EQ(list.GetCfg(index)->AccessValue, 683);
    // Defaults are asked for both the access target 0x0070 and the finish parameter 0x0007.
    EXPECT_EQ(headerDefaults(), (std::set<int>{0x0070, 0x0007}));
}

TEST_F(CfgReadTest, CancelInTheFirstGroupStopsBeforeTheSecond)
{
    addSample(21);
    // Cancels at the first group text, while the first group is being read.
    progress.onText = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("Group")))
            progress.cancel = true;
    };
    EXPECT_EQ(list.ReadFromInverter(kAddr, *sel, true), kErrCancelled);
    EXPECT_EQ(list.Count(), 0);
    // Only one group request was sent.
    EXPECT_EQ(requests(10), 1);
    // Finish still runs after a cancel.
    EXPECT_EQ(progress.finishes, 1);
    EXPECT_EQ(sel->GetRetryCnt(), 3);
}

TEST_F(CfgReadTest, SecondUploadWhileOneRunsIsRefusedWithoutTraffic)
{
    addSample(21);
    int nestedResult = 0, nestedError = 0, trafficDuring = -1;
    // Starts a nested read from inside the outer read's progress callback, at the text of group
    // "dr".
    progress.onText = [&](const QString& text) {
        if (text != QStringLiteral("Group dr"))
            return;
        const int before = sim.requestCount();
        nestedResult = list.ReadFromInverter(kAddr, *sel, true);
        nestedError = list.LastError;
        // Requests sent during the nested call, which must be zero.
        trafficDuring = sim.requestCount() - before;
    };
    const int index = list.ReadFromInverter(kAddr, *sel, true);
    EXPECT_EQ(nestedResult, -1);
    // The busy driver refuses the nested read with DriverBusy.
    EXPECT_EQ(nestedError, QelResult::DriverBusy);
    EXPECT_EQ(trafficDuring, 0);
    // The outer read finishes normally, with a single progress run.
    EXPECT_GE(index, 0);
    EXPECT_EQ(list.LastError, 0);
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.finishes, 1);
}

TEST_F(CfgReadTest, AddressOutsideTheRangeSendsNothing)
{
    addSample(21);
    // 240 is outside the address range, and the check comes before anything is sent.
    EXPECT_EQ(list.ReadFromInverter(240, *sel, true), -1);
    EXPECT_EQ(list.LastError, QelResult::AddrRange);
    // -1 is refused too; neither call sent a request or changed the retry count.
    EXPECT_EQ(list.ReadFromInverter(-1, *sel, true), -1);
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(sel->GetRetryCnt(), 3);
}

TEST_F(CfgReadTest, GroupEndsTablesSharedAndGroupOrder)
{
    // Group "aa" (index 5) ends once it holds LastPara + 1 = 4 parameters,
    // before 0x010C; "bb" (index 2) never gets its 11 and ends after offset
    // 100, before 0x0265; "cc" (index 5 again) keeps its place after "aa".
    // A0 and A1 share plain-text table 9.
    const char* source = R"({
      "cfgId": 77, "newStyle": true, "info": null,
      "plainTexts": [ { "textId": 9, "defs": [ { "mask": 3, "name": "Mode",
          "values": [ {"value": 0, "name": "Off"}, {"value": 1, "name": "On"} ] } ] } ],
      "groups": [
        { "index": 5, "idChar": "aa", "baseAddr": "0x0100", "lastPara": 3, "params": [
            {"addr": "0x0100", "name": "A0", "textId": 9}, {"addr": "0x0101", "name": "A1", "textId": 9},
            {"addr": "0x0107", "name": "A7"}, {"addr": "0x0109", "name": "A9"}, {"addr": "0x010C", "name": "A12"} ] },
        { "index": 2, "idChar": "bb", "baseAddr": "0x0200", "lastPara": 10, "params": [
            {"addr": "0x0200", "name": "B0"}, {"addr": "0x0264", "name": "B100"}, {"addr": "0x0265", "name": "B101"} ] },
        { "index": 5, "idChar": "cc", "baseAddr": "0x0300", "params": [ {"addr": "0x0305", "name": "C5"} ] }
      ] })";
    SimModel model;
    QString error;
    // The inverter model comes from the JSON source instead of a sample.
    ASSERT_TRUE(SimModel::fromJson(source, model, &error)) << error.toStdString();
    auto inv = std::make_shared<SimInverter>(kAddr, model);
    sim.addInverter(inv);

    const int index = list.ReadFromInverter(kAddr, *sel, true);
    ASSERT_GE(index, 0) << "error " << list.LastError;
    const TCfgRec* cfg = list.GetCfg(index);

    ASSERT_EQ(cfg->GrpList.Count(), 3);
    // Groups are ordered by index: "bb" (2) first, then "aa" and "cc" (both 5) in source order.
    const char* order[] = {"bb", "aa", "cc"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cfg->GrpList.GetItem(i)->IdText(), QLatin1String(order[i]));
    auto addrs = [](const TGrpRec* g) {
        std::vector<int> out;
        for (const auto& p : g->ParaList)
            out.push_back(p->Addr);
        return out;
    };
    EXPECT_EQ(addrs(cfg->GrpList.GetItem(1)), (std::vector<int>{0x0100, 0x0101, 0x0107, 0x0109}));
    EXPECT_EQ(addrs(cfg->GrpList.GetItem(0)), (std::vector<int>{0x0200, 0x0264}));
    // Offset 100 (0x64) gives the identifier "bb00", offset 7 gives "aa07".
    EXPECT_EQ(cfg->FindPara(0x0264)->GetIdText(), QStringLiteral("bb00"));
    EXPECT_EQ(cfg->FindPara(0x0107)->GetIdText(), QStringLiteral("aa07"));

    // Limit requests (service 2) are grouped by the address's high byte, with any byte above 3
    // counted under 3, keeping the low byte as the offset.
    std::set<int> limitsAsked[4];
    for (const auto& r : inv->handledRequests())
        if (r.service == 2)
            limitsAsked[std::min(r.data.u16(0) >> 8, 3)].insert(r.data.u16(0) & 0xFF);
    EXPECT_EQ(limitsAsked[1].size(), 10u);   // offsets 0..9
    EXPECT_EQ(limitsAsked[2].size(), 101u);  // offsets 0..100
    EXPECT_EQ(*limitsAsked[2].rbegin(), 100);
    EXPECT_EQ(limitsAsked[3].size(), 6u);    // offsets 0..5

    // Table 9 is fetched with one service-12 request, though two parameters use it.
    EXPECT_EQ(requests(12), 1);
    EXPECT_EQ(requests(9), 2);
    ASSERT_EQ(cfg->PlainTexts.Count(), 1);
    // Both parameters point at the single table in PlainTexts.
    EXPECT_EQ(cfg->FindPara(0x0100)->PlainText.get(), cfg->PlainTexts.GetItem(0));
    EXPECT_EQ(cfg->FindPara(0x0101)->PlainText.get(), cfg->PlainTexts.GetItem(0));
    EXPECT_EQ(cfg->FindPara(0x0100)->ValueToText(1, 0, QLatin1Char('+'), false), QStringLiteral("On"));

    // Nothing of the header is described: every fall-back.
    EXPECT_EQ(cfg->CfgId, 77);
    EXPECT_EQ(cfg->NewStyle, 1);
    EXPECT_EQ(cfg->GroupName, QStringLiteral("No Group"));
    EXPECT_EQ(cfg->TypeName, QStringLiteral("No Type"));
    EXPECT_EQ(cfg->AccessParAdr, -1);
    EXPECT_EQ(cfg->SetPtrParAdr, -1);
    EXPECT_EQ(cfg->ActSetParAdr, -1);
    EXPECT_EQ(cfg->FinishParAdr, -1);
    // The type parameter falls back to 2 and its value to the configuration number 77.
    EXPECT_EQ(cfg->TypeParAdr, 2);
    EXPECT_EQ(cfg->TypeValue, 77);
    EXPECT_EQ(cfg->MaxSet, 0);
    EXPECT_EQ(cfg->ScopeBase, -1);
    EXPECT_EQ(cfg->QuintelCount, 0);
    EXPECT_EQ(cfg->QuintelSel, -1);
    EXPECT_EQ(requests(3), 4 + 2 + 1);  // descriptions only: no access or finish default
    EXPECT_TRUE(headerDefaults().empty());
}
