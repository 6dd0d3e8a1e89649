// The Quintel program's start-up, identification, bus scan and periodic
// re-identification against simulated inverters.

#include "config/lang_lookup.h"
#include "q2_fixture.h"

#include "comm/custom_qel_prot.h"
#include "comm/ansi.h"

using q2::ProgramTest;

namespace {

class ProgramStartupTest : public ProgramTest {};

// `prepare` edits the fresh store before it is saved. The last four fields are checked only when
// `starts` is true.
struct StartCase {
    const char* name;
    std::function<void(SettingsStore&)> prepare;
    bool starts;
    const char* errorBox;  // part of the error box text, "" none
    int proglng, baud, port, protocol;
};

// The key that holds every program setting in the store.
const QString kKey = QString::fromLatin1(TCpSettings::Key);

TEST_F(ProgramStartupTest, StartUpCases)
{
    const StartCase cases[] = {
        {"installed values", [](SettingsStore&) {}, true, "", 0, 3, 5, 1},
        {"time-out missing: registry error",
         [](SettingsStore& s) { s.deleteValue(kKey, QStringLiteral("TimeOut")); }, false,
         "Error reading registry.\nProgram not properly installed.", 0, 3, 5, 1},
        {"key missing", [](SettingsStore& s) { s.deleteKey(kKey); }, false, "Error reading registry", 0, 3, 5, 1},
        {"protocol missing: DIN 66019 II",
         [](SettingsStore& s) {
             // Writing and then deleting the value leaves it absent whatever the install step
             // wrote. The case expects protocol 1.
             s.writeDword(kKey, QStringLiteral("Protocol"), 2);
             s.deleteValue(kKey, QStringLiteral("Protocol"));
         },
         true, "", 0, 3, 5, 1},
        {"language 9: cpe.srb without a message",
         [](SettingsStore& s) { s.writeDword(kKey, QStringLiteral("Proglng"), 9); }, true, "", 9, 3, 5, 1},
        {"language 3 without cpf.srb: one message, then English",
         [](SettingsStore& s) { s.writeDword(kKey, QStringLiteral("Proglng"), 3); }, true,
         "Quintel\nError reading language file\n", 0, 3, 5, 1},
        {"no English file: the program ends",
         [](SettingsStore& s) { s.writeString(kKey, QStringLiteral("ApplicationPath"), QStringLiteral("/nonexistent/")); },
         false, "Programm is terminating.", 0, 3, 5, 1},
        {"tables clamped, protocol 5 taken as 1",
         [](SettingsStore& s) {
             // The expected values 7, 8 and 1 show these being read as Baudrate 7, Comport 8 and
             // Protocol 1.
             s.writeDword(kKey, QStringLiteral("Baudrate"), 12);
             s.writeDword(kKey, QStringLiteral("Comport"), 40);
             s.writeDword(kKey, QStringLiteral("Protocol"), 5);
         },
         true, "", 0, 7, 8, 1},
    };
    int n = 0;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store file and a new ScriptUi, so no value, message or error box
        // carries over from an earlier case.
        freshStore(QStringLiteral("case%1.reg").arg(++n));
        c.prepare(*store);
        ASSERT_TRUE(store->save());
        ui = q2::ScriptUi();
        create();
        EXPECT_EQ(prog->FirstShow(), c.starts);
        // The program must call EndProgram exactly when FirstShow fails.
        EXPECT_EQ(ui.ended, !c.starts);
        if (*c.errorBox) {
            ASSERT_EQ(ui.errorBoxes.size(), 1u);
            EXPECT_TRUE(ui.errorBoxes[0].contains(QString::fromUtf8(c.errorBox))) << ui.errorBoxes[0].toStdString();
        } else {
            EXPECT_TRUE(ui.errorBoxes.empty());
        }
        if (c.starts) {
            EXPECT_EQ(prog->Settings.Proglng, c.proglng);
            EXPECT_EQ(prog->Settings.Baudrate, c.baud);
            EXPECT_EQ(prog->Settings.Comport, c.port);
            EXPECT_EQ(prog->Settings.Protocol, c.protocol);
            EXPECT_EQ(prog->Mode(), TQuintelProgram::cmStartUp);
            EXPECT_TRUE(prog->Timer1.isActive());
            EXPECT_EQ(LangLookup::Text(&prog->Texts, 0, 22), QStringLiteral("Offline"));
        }
        // Destroys the program before the next freshStore replaces the store it was given.
        prog.reset();
    }
}

TEST_F(ProgramStartupTest, SecondInstanceIsRefused)
{
    ASSERT_TRUE(start());
    q2::ScriptUi ui2;
    // Uses the same store and the same LockDir as the running program, so its lock is already
    // taken.
    TQuintelProgram second(ui2, *store);
    second.LockDir = dir();
    EXPECT_FALSE(second.FirstShow());
    EXPECT_TRUE(ui2.ended);
    ASSERT_EQ(ui2.messages.size(), 1u);
    EXPECT_EQ(ui2.messages[0].text(), QStringLiteral("Quintel is already running."));
}

TEST_F(ProgramStartupTest, IdentifyRefinesAndLoadsOnlyOnChange)
{
    auto inv = addInverter(1, 26);  // reports 12 and has no 0x0B08: error 2
    ASSERT_TRUE(start());
    // Stopping Timer1 keeps the test's own Identify calls from running alongside timer-driven
    // ones.
    prog->Timer1.stop();
    prog->ApplySettings();
    // 1 means a new configuration was loaded. A second call with the same type returns 0 and keeps
    // the same Cfg object and one configuration.
    EXPECT_EQ(prog->Identify(), 1);
    EXPECT_EQ(prog->CurCfgId, 26);
    EXPECT_EQ(prog->StaticText1, QStringLiteral("26:VX-260"));
    const TCfgRec* first = prog->Cfg.get();
    EXPECT_EQ(prog->Identify(), 0);
    EXPECT_EQ(prog->Cfg.get(), first);
    EXPECT_EQ(prog->Configurations.Count(), 1);

    // Another failure of the variant read counts as no answer.
    inv->setRefusal(0x0B08, -1, 4);
    prog->CurCfgId = -1;
    // -1 means no answer. CurCfgId stays at the -1 the test set.
    EXPECT_EQ(prog->Identify(), -1);
    EXPECT_EQ(prog->CurCfgId, -1);

    // A number without a configuration file drops the old configuration.
    din.removeInverter(1);
    din.addInverter(1, 77);
    // -2 means the number has no configuration file. CurCfgId takes the number, and repeating the
    // call gives -2 again.
    EXPECT_EQ(prog->Identify(), -2);
    EXPECT_EQ(prog->CurCfgId, 77);
    EXPECT_FALSE(prog->Cfg);
    EXPECT_EQ(prog->Identify(), -2);
}

TEST_F(ProgramStartupTest, NoAnswerDeclinedThenTheInverterAppears)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->Mode() == TQuintelProgram::cmRunning; }, 10000));
    // No answers are queued, so the no-answer question gets its cancel button, the program runs on
    // and the table stays empty.
    EXPECT_EQ(ui.count(QStringLiteral("Inverter 1 does not answer")), 1);
    EXPECT_EQ(prog->Rows.Count(), 0);
    addInverter(1, 21);
    // Type 21 gives nine rows, and type 3 gives four.
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 30000));
    EXPECT_EQ(prog->CurCfgId, 21);
}

TEST_F(ProgramStartupTest, ReIdentificationFollowsANewTypeAndAnUnknownNumber)
{
    addInverter(1, 21);
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 30000));

    din.removeInverter(1);
    addInverter(1, 3);
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->CurCfgId == 3 && tableRead(4); }, 30000));
    EXPECT_EQ(prog->Rows.Count(), 4);

    // An unknown number: the table goes, its message comes once, nothing
    // polls the new inverter with the old table.
    din.removeInverter(1);
    auto unknown = din.addInverter(1, 77);
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->CurCfgId == 77; }, 30000));
    // The message must come once even while identifications go on.
    ASSERT_TRUE(qeltest::waitUntil([&] { return ui.count(QStringLiteral("configuration 77")) == 1; }));
    EXPECT_EQ(prog->Rows.Count(), 0);
    // Two more identifications.
    const size_t seen = unknown->handledRequests().size();
    ASSERT_TRUE(qeltest::waitUntil([&] { return unknown->handledRequests().size() >= seen + 2; }, 20000));
    EXPECT_EQ(ui.count(QStringLiteral("configuration 77")), 1);
    const auto handled = unknown->handledRequests();
    // Every request handled after `seen` starts with 0x160F, the same word that `identifications`
    // counts, so nothing else was sent to this inverter.
    for (size_t k = seen; k < handled.size(); ++k)
        EXPECT_EQ(handled[k].data.u16(0), 0x160F);

    din.removeInverter(1);
    addInverter(1, 21);
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 30000));
    EXPECT_EQ(ui.count(QStringLiteral("configuration 77")), 1);
}

TEST_F(ProgramStartupTest, ScanFindsTheInverterAtAnotherAddress)
{
    addInverter(5, 21);
    ui.answers = {0};  // scan: yes
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 60000));
    EXPECT_EQ(prog->CurAdr, 5);
    EXPECT_EQ(prog->InvBtnCaption, QStringLiteral("Inverter:5"));
    // A separate store reads the file, proving that the scan saved address 5 and protocol 1.
    SettingsStore check(store->filePath());
    ASSERT_TRUE(check.load());
    quint32 v = 0;
    check.readDword(kKey, QStringLiteral("Inverter"), v);
    EXPECT_EQ(v, 5u);
    check.readDword(kKey, QStringLiteral("Protocol"), v);
    EXPECT_EQ(v, 1u);
}

TEST_F(ProgramStartupTest, ScanGoesRoundTheRatesOnceThenReports)
{
    // From a stored 57600 the scan tries it, then 1200 to 38400 once each.
    const std::pair<int, QStringList> cases[] = {
        {3, {"COM6 9600", "COM6 19200", "COM6 38400", "COM6 1200", "COM6 2400", "COM6 4800", "COM6 9600"}},
        {6, {"COM6 57600", "COM6 1200", "COM6 2400", "COM6 4800", "COM6 9600", "COM6 19200", "COM6 38400",
             "COM6 57600"}},
    };
    // The pair holds a stored Baudrate index and the captions expected in order. Index 3 starts at
    // 9600 and index 6 at 57600, and each list ends back at its starting rate.
    int n = 0;
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        freshStore(QStringLiteral("scan%1.reg").arg(++n));
        // A short time-out keeps each failed rate brief.
        setValue("TimeOut", 20);
        setValue("Baudrate", stored);
        ui = q2::ScriptUi();
        ui.answers = {0};
        QStringList rates;
        create();
        prog->OnViewChanged = [&] {
            // Only changes of the caption are recorded, so repeated updates at one rate appear
            // once.
            if (!prog->ComBtnCaption.isEmpty() && (rates.isEmpty() || rates.back() != prog->ComBtnCaption))
                rates << prog->ComBtnCaption;
        };
        ASSERT_TRUE(prog->FirstShow());
        ASSERT_TRUE(qeltest::waitUntil([&] { return ui.count(QStringLiteral("No inverter was found on COM6")) == 1; }, 60000));
        EXPECT_EQ(rates, expected);
        // After the failed scan, the program keeps address 1 and goes on running.
        EXPECT_EQ(prog->CurAdr, 1);
        EXPECT_EQ(prog->Mode(), TQuintelProgram::cmRunning);
        prog.reset();
    }
}

TEST_F(ProgramStartupTest, ScanFindsZelkAtAddressZero)
{
    qelsim::SimZelkPty zelk;
    QString error;
    ASSERT_TRUE(zelk.start({}, &error)) << error.toStdString();
    zelk.addInverter(q2::sampleInverter(0, 21));
    // This overrides the mapping SetUp made, so COM6 now reaches the Zelk simulator instead of the
    // DIN server.
    qputenv("QEL_COM6", zelk.path().toLocal8Bit());
    setValue("TimeOut", 300);
    ui.answers = {0};
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 60000));
    EXPECT_EQ(prog->CurAdr, 0);
    // The scan leaves the program on protocol 2, with prZelk active for address 0.
    EXPECT_EQ(prog->Settings.Protocol, 2);
    EXPECT_EQ(prog->ProtSelect->GetActiveProtocol(0), prZelk);
}

}  // namespace

namespace {

// The DIN 66019 II driver, refusing the next writes it is asked to send.
class RefusingAnsi : public TAnsi {
public:
    int refuseWrites = 0;
    int refused = 0;
    // While refuseWrites is positive, each call returns -101 and sends nothing. After that, calls
    // pass through to TAnsi.
    int WriteParaReq(int Addr, int Service, const TTelData& Data) override
    {
        if (refuseWrites > 0) {
            --refuseWrites;
            ++refused;
            return -101;
        }
        return TAnsi::WriteParaReq(Addr, Service, Data);
    }
};

TEST_F(ProgramStartupTest, ARefusedSendIsBuiltAgainAndPollingGoesOn)
{
    auto inv = addInverter(1, 21);
    RefusingAnsi* driver = nullptr;
    // Only prANSI gets the refusing driver; for any other kind the factory returns nullptr. The
    // raw pointer stays valid for as long as prog owns the driver.
    create([&](TProt kind) -> std::unique_ptr<tCustomQelProt> {
        if (kind != prANSI)
            return nullptr;
        auto d = std::make_unique<RefusingAnsi>();
        driver = d.get();
        return d;
    });
    // The factory must have been called for prANSI when the program was created.
    ASSERT_TRUE(driver);
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 30000));
    driver->refuseWrites = 2;
    ui.onEdit = [](const std::shared_ptr<TParaRec>&, const QString&, int32_t& v) {
        v = 550;
        return true;
    };
    prog->SelectedRow = 1;
    prog->EditReq = true;
    // Reaching 550 with exactly two refusals shows the write was sent again after each refusal.
    ASSERT_TRUE(qeltest::waitUntil([&] { return inv->value(0x101, 0) == 550; }, 10000));
    EXPECT_EQ(driver->refused, 2);
    inv->setValue(0x103, 750);
    // A new value on row 3 still arrives, shown as "7.50 s" for 750, so polling went on. No
    // message was shown for the refusals.
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->Rows.Row(3).ValueText == QStringLiteral("7.50 s"); }));
    EXPECT_TRUE(ui.messages.empty());
}

// The periodic identification reads the table again while it cannot be
// read; its message comes once per fault: again only after the table was
// read and a new reading failed.
TEST_F(ProgramStartupTest, UnreadableDefinitionsAreReportedOncePerFault)
{
    const QString failed = QStringLiteral("could not be read");
    auto identifications = [](const qelsim::SimInverter& inv) {
        int n = 0;
        for (const auto& r : inv.handledRequests())
            n += !r.isWrite && r.data.u16(0) == 0x160F;
        return n;
    };
    // Four periodic identifications (ten seconds of the cycle) at once.
    auto identifyFourTimes = [&](const qelsim::SimInverter& inv) {
        for (int k = 0; k < 4; ++k) {
            const int seen = identifications(inv);
            // Setting the counter to IdentifyEvery makes the next cycle identify at once instead
            // of waiting.
            prog->CycleCount = TQuintelProgram::IdentifyEvery;
            ASSERT_TRUE(qeltest::waitUntil([&] { return identifications(inv) > seen; }, 10000));
            // Each round waits for Engine.Status to leave -2 before forcing the next one.
            ASSERT_TRUE(qeltest::waitUntil([&] { return prog->Engine.Status != -2; }, 10000));
        }
    };
    auto inv = addInverter(1, 21);
    inv->setRefusal(0x0E00, -1, 4);
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return ui.count(failed) == 1; }, 30000));
    identifyFourTimes(*inv);
    EXPECT_EQ(ui.count(failed), 1);

    // Recovery, then another inverter that refuses: a new fault.
    inv->setRefusal(0x0E00, -1, 0);
    prog->CycleCount = TQuintelProgram::IdentifyEvery;
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 30000));
    din.removeInverter(1);
    auto other = addInverter(1, 3);
    other->setRefusal(0x0E00, -1, 4);
    prog->CycleCount = TQuintelProgram::IdentifyEvery;
    // The new inverter refusing after a successful reading counts as a new fault, so the message
    // count goes to 2.
    ASSERT_TRUE(qeltest::waitUntil([&] { return ui.count(failed) == 2; }, 30000));
    identifyFourTimes(*other);
    EXPECT_EQ(ui.count(failed), 2);
}

TEST_F(ProgramStartupTest, UnreadableDefinitionsAreReportedOnceAndReadAgain)
{
    auto inv = addInverter(1, 21);
    inv->setRefusal(0x0E00, -1, 4);
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return ui.count(QStringLiteral("could not be read")) == 1; }, 30000));
    EXPECT_EQ(prog->Rows.Count(), 0);
    inv->setRefusal(0x0E00, -1, 0);
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 30000));
    // The message is not repeated when the reading later succeeds.
    EXPECT_EQ(ui.count(QStringLiteral("could not be read")), 1);
}

}  // namespace

namespace {

TEST_F(ProgramStartupTest, ScanFindsTheInverterAtItsOwnRate)
{
    // The simulated line answers only at 19200 bit/s; the stored rate is 9600.
    din.setLineRate(19200);
    addInverter(1, 21);
    setValue("TimeOut", 200);
    ui.answers = {0};  // scan: yes
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 60000));
    // The first attempt at the stored 9600 gets no answer, which brings up the question that the
    // queued 0 answers with yes.
    EXPECT_EQ(ui.count(QStringLiteral("Inverter 1 does not answer")), 1);
    EXPECT_EQ(prog->ComBtnCaption, QStringLiteral("COM6 19200"));
    SettingsStore check(store->filePath());
    ASSERT_TRUE(check.load());
    quint32 v = 0;
    check.readDword(kKey, QStringLiteral("Baudrate"), v);
    // The scan stored index 4: in its order 9600 is index 3 and 57600 is index 6, so 19200 is 4.
    EXPECT_EQ(v, 4u);
    check.readDword(kKey, QStringLiteral("Inverter"), v);
    EXPECT_EQ(v, 1u);
}

}  // namespace
