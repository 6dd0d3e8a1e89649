/*
 * Tests for TProgCfg, which reads the program's settings from a SettingsStore file, writes the
 * changeable ones back and runs an options dialog over them. Most tests start from seedFull's
 * complete store, change one value or key, and check the load result, the derived field values,
 * the clamping and the defaults. They also check which fields are left untouched when a load fails
 * part-way, which values a save writes, the messages for store failures, and how Execute applies a
 * fake dialog's edits. The fixture's SetUp points cfg.RegistryPath at the temp file, which must
 * happen before LoadFromRegistry or SaveToRegistry is called.
 */
#include "comm/ansi.h"
#include "comm/custom_qel_prot.h"
#include "comm/prot_sel.h"
#include "comm/to_prop.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "config/store_save.h"
#include "platform/file_save.h"
#include "platform/settings_store.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

namespace K = ProgCfgKeys;
using St = SettingsStore::Status;

// Converts a Latin-1 literal to QString; every key name and value in these tests is plain ASCII.
QString S(const char* s) { return QString::fromLatin1(s); }

// A store with every value the main program reads, as an installation
// leaves it.
void seedFull(SettingsStore& s)
{
    s.writeDword(K::DefPrj, S("MinInvAdr"), 1);
    s.writeDword(K::DefPrj, S("MaxInvAdr"), 31);
    s.writeDword(K::DefPrj, S("Ansi"), 1);
    s.writeDword(K::DefPrj, S("Zelk"), 0x100);  // low byte zero: off
    s.writeDword(K::DefPrj, S("IBS"), 0);
    // Only the low byte of a protocol flag counts: 0x101 turns IP on, just as Zelk's 0x100 stays
    // off.
    s.writeDword(K::DefPrj, S("IP"), 0x101);
    s.writeDword(K::DefPrj, S("CAN"), 0);
    s.writeDword(K::DefPrj, S("PBS"), 2);
    s.writeDword(K::DefPrj, S("Watchinterval"), 10);
    s.writeDword(K::PrjExpl, S("ShowPlainTextInfo"), 1);
    s.writeDword(K::PrjExpl, S("ShowParaInfo"), 0);
    s.writeDword(K::PrjExpl, S("ShowInvisible"), 0x100);  // whole value: on
    s.writeDword(K::PrjExpl, S("ShowSupervisor"), 0);
    s.writeString(K::Appl, S("ApplicationPath"), S("/opt/qel/"));
    s.writeString(K::Appl, S("BinPath"), S("/opt/qel/bin/"));
    s.writeString(K::Appl, S("DataPath"), S("/home/u/data/"));
    s.writeDword(K::Appl, S("lng"), 1);
    s.writeDword(K::Appl, S("CloseOnCancel"), 1);
    s.writeDword(K::Appl, S("CloseOnOK"), 0);
    s.writeDword(K::Appl, S("NoAdvHelpMenu"), 3);
    s.writeDword(K::Appl, S("ShowDecValue"), 1);
    s.writeDword(K::Appl, S("EnableFbsWindow"), 1);
    // Only the first character is kept, so this loads as "/".
    s.writeString(K::Appl, S("Separator"), S("/x"));
    s.writeDword(K::Appl, S("PtMode"), 77);
    s.writeDword(K::Appl, S("ProgLng"), 1);
    s.writeDword(K::Appl, S("SecondLng"), 2);
    s.writeString(K::Appl, S("AppName"), S("Halvorn"));
    // With this switch set, BinPath becomes AlternateBinPath, so the load test expects
    // "/alt/bin/".
    s.writeDword(K::Appl, S("EnableAltBinPath"), 1);
    s.writeString(K::Appl, S("AlternateBinPath"), S("/alt/bin/"));
    s.writeString(K::Appl, S("AlternateApplPath"), S("/alt/appl/"));  // switch off: unused
    // Both serial keys get the same values; CloseCom is present, so the baud index is taken as
    // stored (low byte 4 gives B_19200).
    for (const QString& key : {K::Din, K::Zelk}) {
        s.writeDword(key, S("SendSingle"), 0);
        s.writeDword(key, S("Baudrate"), 0x104);  // low byte 4
        // Comport is a zero-based index: 1 loads as Com2.
        s.writeDword(key, S("Comport"), 1);
        s.writeDword(key, S("TimeOut"), 200);
        s.writeDword(key, S("CloseCom"), 1);
    }
    s.writeString(K::Din, S("ModemCmd"), S("ATDT123"));
    s.writeString(K::IP, S("Host"), S("192.168.0.5"));
    s.writeDword(K::IP, S("Port"), 502);
    s.writeDword(K::IP, S("TimeOut"), 300);
    s.writeDword(K::IP, S("UDP"), 1);
    s.writeString(K::CAN, S("CardId"), S("CAN1"));
    s.writeDword(K::CAN, S("Baudrate"), 8);
    s.writeDword(K::CAN, S("TimeOut"), 150);
    s.writeDword(K::CAN, S("WaitTOut"), 1);
    // Only the low byte is used as the address, so the expected PBS config has address 2.
    s.writeDword(K::PBS, S("Masteraddress"), 0x102);
    s.writeDword(K::PBS, S("Baudrate"), 10);
    s.writeDword(K::PBS, S("TimeOut"), 400);
    s.writeString(K::Manual, S("Path"), S("/opt/qel/manual.pdf"));
}

class ProgCfgTest : public qeltest::TempDirTest {
protected:
    // The file sits in a subfolder of the temp dir, so saving must create that folder.
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        file = path(S("reg/registry.reg"));
        cfg.RegistryPath = file;
    }
    // Returns an unsaved, in-memory store: LoadFromStore reads it directly, while tests that use
    // LoadFromRegistry must call save() first.
    SettingsStore seeded() const
    {
        SettingsStore s(file);
        seedFull(s);
        return s;
    }
    QString file;
    TProgCfg cfg;
};

TEST_F(ProgCfgTest, LoadsEveryValueWithItsRules)
{
    SettingsStore s = seeded();
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(cfg.LoadFromRegistry());

    EXPECT_EQ(cfg.MinInvAdr, 1);
    EXPECT_EQ(cfg.MaxInvAdr, 31);
    // Ansi 1, IP 0x101 and PBS 2 are on; Zelk 0x100 and CAN 0 are off; IBS has no bit here.
    EXPECT_EQ(cfg.DefProts, ProtBit(prANSI) | ProtBit(prIP) | ProtBit(prPBS));
    EXPECT_EQ(cfg.Watchinterval, 10);
    EXPECT_TRUE(cfg.ShowPlainTextInfo);
    EXPECT_FALSE(cfg.ShowParaInfo);
    EXPECT_TRUE(cfg.ShowInvisible);
    EXPECT_EQ(cfg.ApplicationPath, S("/opt/qel/"));
    EXPECT_EQ(cfg.BinPath, S("/alt/bin/"));
    EXPECT_EQ(cfg.DataPath, S("/home/u/data/"));
    EXPECT_EQ(cfg.lng, 1);
    EXPECT_TRUE(cfg.CloseOnCancel);
    EXPECT_FALSE(cfg.CloseOnOK);
    EXPECT_EQ(cfg.NoAdvHelpMenu, 3);
    EXPECT_TRUE(cfg.ShowDecValue);
    // ChangeDownloadProperties, DwnHighPriority and Vendor are never seeded, so they keep their
    // defaults.
    EXPECT_FALSE(cfg.ChangeDownloadProperties);
    EXPECT_TRUE(cfg.EnableFbsWindow);
    EXPECT_FALSE(cfg.DwnHighPriority);
    EXPECT_EQ(cfg.Separator, S("/"));
    EXPECT_EQ(cfg.PtMode, 77);
    EXPECT_EQ(cfg.ProgLng, 1);
    EXPECT_EQ(cfg.SecondLng, 2);
    EXPECT_EQ(cfg.AppName, S("Halvorn"));
    EXPECT_TRUE(cfg.Vendor.isEmpty());
    EXPECT_EQ(cfg.Din.Baudrate, B_19200);
    EXPECT_EQ(cfg.Din.Comport, Com2);
    EXPECT_EQ(cfg.Din.TimeOut, 200);
    EXPECT_TRUE(cfg.Din.CloseCom);
    EXPECT_EQ(cfg.Din.ModemCmd, S("ATDT123"));
    EXPECT_EQ(cfg.Zelk.Baudrate, B_19200);
    // ModemCmd is written only under the Din key, so Zelk's stays empty.
    EXPECT_TRUE(cfg.Zelk.ModemCmd.isEmpty());
    EXPECT_EQ(cfg.Ip, (TIpDrvCfg{S("192.168.0.5"), 502, 300, true}));
    EXPECT_EQ(cfg.Can, (TCanDrvCfg{S("CAN1"), 8, 150, true}));
    EXPECT_EQ(cfg.Pbs, (TPbsDrvCfg{2, 10, 400}));
    EXPECT_EQ(cfg.ManualPath, S("/opt/qel/manual.pdf"));
}

// One change to the full store and whether loading still succeeds.
struct LoadCase {
    const char* what;
    std::function<void(SettingsStore&)> change;
    bool loads;
};

// A key for IP, CAN, PBS or Manual may be missing as a whole, and a missing string such as
// ApplicationPath, Separator, ModemCmd or Host is allowed. Inside a present key, a missing dword
// or a value of the wrong type fails the load.
TEST_F(ProgCfgTest, MissingAndMistypedValues)
{
    // Each helper returns a closure that applies one change; an ASSERT inside it returns only from
    // the closure, and its failure still marks the test as failed.
    const auto del = [](const QString& key, const char* name) {
        return [key, name](SettingsStore& s) { ASSERT_EQ(s.deleteValue(key, S(name)), St::Ok); };
    };
    const auto str = [](const QString& key, const char* name) {
        return [key, name](SettingsStore& s) { s.writeString(key, S(name), S("1")); };
    };
    const auto dw = [](const QString& key, const char* name) {
        return [key, name](SettingsStore& s) { s.writeDword(key, S(name), 1); };
    };
    const auto dropKey = [](const QString& key) {
        return [key](SettingsStore& s) { ASSERT_EQ(s.deleteKey(key), St::Ok); };
    };
    const LoadCase cases[] = {
        {"nothing changed", [](SettingsStore&) {}, true},
        {"DefPrj key missing", dropKey(K::DefPrj), false},
        {"PrjExpl key missing", dropKey(K::PrjExpl), false},
        {"Appl key missing", dropKey(K::Appl), false},
        {"Din key missing", dropKey(K::Din), false},
        {"Zelk key missing", dropKey(K::Zelk), false},
        {"IP key missing", dropKey(K::IP), true},
        {"CAN key missing", dropKey(K::CAN), true},
        {"PBS key missing", dropKey(K::PBS), true},
        {"Manual key missing", dropKey(K::Manual), true},
        {"MinInvAdr missing", del(K::DefPrj, "MinInvAdr"), false},
        {"Zelk flag a string", str(K::DefPrj, "Zelk"), false},
        {"Watchinterval missing", del(K::DefPrj, "Watchinterval"), false},
        {"ShowSupervisor missing", del(K::PrjExpl, "ShowSupervisor"), false},
        {"lng a string", str(K::Appl, "lng"), false},
        {"PtMode missing", del(K::Appl, "PtMode"), false},
        {"SecondLng missing", del(K::Appl, "SecondLng"), false},
        {"ApplicationPath missing", del(K::Appl, "ApplicationPath"), true},
        {"ApplicationPath a dword", dw(K::Appl, "ApplicationPath"), false},
        {"NoAdvHelpMenu missing", del(K::Appl, "NoAdvHelpMenu"), true},
        {"NoAdvHelpMenu a string", str(K::Appl, "NoAdvHelpMenu"), false},
        {"Separator missing", del(K::Appl, "Separator"), true},
        {"Din TimeOut missing", del(K::Din, "TimeOut"), false},
        {"Din ModemCmd missing", del(K::Din, "ModemCmd"), true},
        {"Din CloseCom missing", del(K::Din, "CloseCom"), true},
        {"Din CloseCom a string", str(K::Din, "CloseCom"), false},
        {"Zelk Comport a string", str(K::Zelk, "Comport"), false},
        {"IP Port missing", del(K::IP, "Port"), false},
        {"IP Host missing", del(K::IP, "Host"), true},
        {"IP UDP a string", str(K::IP, "UDP"), false},
        {"CAN WaitTOut missing", del(K::CAN, "WaitTOut"), false},
        {"PBS TimeOut missing", del(K::PBS, "TimeOut"), false},
        {"Manual Path a dword", dw(K::Manual, "Path"), false},
    };
    // Each case gets a fresh store and a fresh TProgCfg, so no change carries over from one case
    // to the next.
    for (const LoadCase& c : cases) {
        SettingsStore s = seeded();
        c.change(s);
        TProgCfg fresh;
        EXPECT_EQ(fresh.LoadFromStore(s), c.loads) << c.what;
    }
}

TEST_F(ProgCfgTest, MissingOptionalKeysLeaveDriversEmptyAndDefaultsApply)
{
    SettingsStore s = seeded();
    s.deleteKey(K::IP);
    s.deleteKey(K::CAN);
    s.deleteKey(K::PBS);
    // An empty separator loads as the default "+", the same as a missing one would.
    s.writeString(K::Appl, S("Separator"), QString());
    s.deleteValue(K::Appl, S("NoAdvHelpMenu"));
    ASSERT_TRUE(cfg.LoadFromStore(s));
    EXPECT_EQ(cfg.Ip, TIpDrvCfg{});
    EXPECT_EQ(cfg.Can, TCanDrvCfg{});
    EXPECT_EQ(cfg.Pbs, TPbsDrvCfg{});
    EXPECT_EQ(cfg.Separator, S("+"));
    EXPECT_EQ(cfg.NoAdvHelpMenu, 0);
}

TEST_F(ProgCfgTest, IndexesAreClampedToTheirTables)
{
    struct Case {
        const char* what;
        quint32 stored;
        bool closeCom;
        int expected;
    };
    // Din baud rate: the +3 rule for a missing CloseCom, clamped.
    const Case baud[] = {
        {"no CloseCom, 2", 2, false, B_38400},
        {"no CloseCom, 5", 5, false, B_115200},
        {"no CloseCom, 255", 0xFF, false, B_115200},
        {"CloseCom, 9", 9, true, B_115200},
        {"CloseCom, low byte 2", 0x302, true, B_4800},
    };
    // Without CloseCom, 3 is added to the stored index before clamping: 2 becomes 5 (B_38400), and
    // 5 becomes 8, which is clamped to B_115200. With CloseCom the low byte is taken as is: 0x302
    // gives 2 (B_4800).
    for (const Case& c : baud) {
        SettingsStore s = seeded();
        s.writeDword(K::Din, S("Baudrate"), c.stored);
        if (!c.closeCom)
            s.deleteValue(K::Din, S("CloseCom"));
        TProgCfg fresh;
        ASSERT_TRUE(fresh.LoadFromStore(s)) << c.what;
        EXPECT_EQ(fresh.Din.Baudrate, c.expected) << c.what;
        EXPECT_EQ(fresh.Din.CloseCom, c.closeCom) << c.what;
    }

    SettingsStore s = seeded();
    // Values past the end of a table clamp to its last entry. Port 100000 clamps to 65535.
    s.writeDword(K::Zelk, S("Comport"), 20);
    s.writeDword(K::CAN, S("Baudrate"), 99);
    s.writeDword(K::PBS, S("Baudrate"), 11);
    s.writeDword(K::IP, S("Port"), 100000);
    ASSERT_TRUE(cfg.LoadFromStore(s));
    EXPECT_EQ(cfg.Zelk.Comport, Com9);
    EXPECT_EQ(cfg.Can.Baudrate, kCanBaudCount - 1);
    EXPECT_EQ(cfg.Pbs.Baudrate, kPbsBaudCount - 1);
    EXPECT_EQ(cfg.Ip.Port, 65535);
    // 0xFFFFFFFB clamps to 0, not to 65535.
    s.writeDword(K::IP, S("Port"), quint32(-5));
    ASSERT_TRUE(cfg.LoadFromStore(s));
    EXPECT_EQ(cfg.Ip.Port, 0);
}

// A stored DIN time-out reaches the driver as stored; 0 and 0xFFFFFFFF act
// as 10 ms, so that it never sends request after request without a pause,
// and a long one has no ceiling.
TEST_F(ProgCfgTest, StoredDinTimeOutReachesTheDriverAsStored)
{
    // One selector is shared by every case; each case sets the time-out again, so nothing left
    // from the previous case counts.
    TProtSel sel;
    struct Case {
        quint32 stored;
        int kept;
        int inUse;
    };
    // 0xFFFFFFFF is kept as -1, so GetTimeOut reports the stored value while the time-out actually
    // used is 10.
    const Case cases[] = {{0, 0, 10}, {0xFFFFFFFF, -1, 10}, {250, 250, 250}, {20000, 20000, 20000}};
    for (const auto& [stored, kept, inUse] : cases) {
        SettingsStore s = seeded();
        s.writeDword(K::Din, S("TimeOut"), stored);
        TProgCfg fresh;
        ASSERT_TRUE(fresh.LoadFromStore(s)) << stored;
        sel.Ansi()->SetTimeOut(fresh.Din.TimeOut);
        EXPECT_EQ(sel.DriverOf(prANSI)->GetTimeOut(), kept) << stored;
        // The cast checks that DriverOf(prANSI) is the same TAnsi object that Ansi() configured.
        auto* ansi = dynamic_cast<TAnsi*>(sel.DriverOf(prANSI));
        ASSERT_NE(ansi, nullptr);
        EXPECT_EQ(ansi->TimeOutInUse(), inUse) << stored;
    }
}

// Loading stops at the first missing value and undoes nothing: fields read before it keep their
// new values, and fields after it keep their defaults.
TEST_F(ProgCfgTest, FailureKeepsWhatWasReadBefore)
{
    SettingsStore s = seeded();
    s.deleteValue(K::Appl, S("ProgLng"));
    ASSERT_FALSE(cfg.LoadFromStore(s));
    EXPECT_EQ(cfg.MaxInvAdr, 31);    // key before
    EXPECT_EQ(cfg.lng, 1);           // same key, before the gap
    EXPECT_EQ(cfg.SecondLng, 0);     // after the gap
    EXPECT_EQ(cfg.Din.TimeOut, 0);   // later key
}

TEST_F(ProgCfgTest, FailureLeavesTheValuesBehindItUnread)
{
    SettingsStore s = seeded();
    s.deleteValue(K::Appl, S("lng"));
    // Non-default values are set first, so "unread" can be told apart from "reset to the default".
    cfg.NoAdvHelpMenu = 9;
    cfg.EnableFbsWindow = true;
    cfg.Separator = S(";");
    cfg.AppName = S("old");
    cfg.Din.ModemCmd = S("ATZ");
    ASSERT_FALSE(cfg.LoadFromStore(s));
    EXPECT_EQ(cfg.DataPath, S("/home/u/data/"));  // before the gap
    EXPECT_EQ(cfg.NoAdvHelpMenu, 9);
    EXPECT_TRUE(cfg.EnableFbsWindow);
    EXPECT_EQ(cfg.Separator, S(";"));
    EXPECT_EQ(cfg.AppName, S("old"));
    EXPECT_EQ(cfg.Din.ModemCmd, S("ATZ"));
}

TEST_F(ProgCfgTest, SaveWritesTheChangeableValuesAndNotTheInstallationOnes)
{
    SettingsStore s = seeded();
    // Removing CloseCom while storing 2 makes the load apply the +3 rule, which gives index 5
    // (B_38400).
    s.deleteValue(K::Din, S("CloseCom"));
    s.writeDword(K::Din, S("Baudrate"), 2);
    s.deleteKey(K::IP);
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(cfg.LoadFromRegistry());
    EXPECT_EQ(cfg.Din.Baudrate, B_38400);

    // Values the dialog cannot change are never written back.
    cfg.ApplicationPath = S("/changed/");
    cfg.AppName = S("Changed");
    cfg.EnableFbsWindow = false;
    cfg.ManualPath = S("/changed.pdf");
    cfg.Watchinterval = 99;
    cfg.Separator = S("#");
    ASSERT_TRUE(cfg.SaveToRegistry());

    SettingsStore r(file);
    ASSERT_TRUE(r.load());
    quint32 d = 0;
    QString text;
    EXPECT_EQ(r.readDword(K::Din, S("CloseCom"), d), St::Ok);
    // The save writes CloseCom as 0 and the index as 5, so reloading with the +3 rule off gives
    // the same baud rate.
    EXPECT_EQ(d, 0u);
    EXPECT_EQ(r.readDword(K::Din, S("Baudrate"), d), St::Ok);
    EXPECT_EQ(d, 5u);
    // The name is written in another case and still reads Ok, so value names are matched without
    // regard to case; Watchinterval is among the saved values.
    EXPECT_EQ(r.readDword(K::DefPrj, S("WATCHINTERVAL"), d), St::Ok);
    EXPECT_EQ(d, 99u);
    EXPECT_EQ(r.readDword(K::DefPrj, S("Zelk"), d), St::Ok);
    EXPECT_EQ(d, 0u);  // written as 1 or 0
    // IP was stored as 0x101 and is written back as 1, because it is normalised like Zelk.
    EXPECT_EQ(r.readDword(K::DefPrj, S("IP"), d), St::Ok);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(r.readString(K::Appl, S("ApplicationPath"), text), St::Ok);
    EXPECT_EQ(text, S("/opt/qel/"));
    EXPECT_EQ(r.readString(K::Appl, S("AppName"), text), St::Ok);
    EXPECT_EQ(text, S("Halvorn"));
    EXPECT_EQ(r.readDword(K::Appl, S("EnableFbsWindow"), d), St::Ok);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(r.readString(K::Manual, S("Path"), text), St::Ok);
    EXPECT_EQ(text, S("/opt/qel/manual.pdf"));
    EXPECT_TRUE(r.keyExists(K::IP));  // driver keys are written even when they were absent

    // Saved and reloaded: every written value is the same.
    TProgCfg again;
    again.RegistryPath = file;
    ASSERT_TRUE(again.LoadFromRegistry());
    // Din is compared on its own first so that a mismatch is shown field by field; after that, a
    // default TOptChanges means no option value differs.
    EXPECT_EQ(again.OptValues().Din, cfg.Din);
    const TOptChanges none;
    EXPECT_EQ(compareOptValues(again.OptValues(), cfg.OptValues()), none);
    // PtMode and Separator also survive the save-and-reload round trip.
    EXPECT_EQ(again.PtMode, 77);
    EXPECT_EQ(again.Separator, S("#"));
}

TEST_F(ProgCfgTest, LoadAndSaveReportStoreFailures)
{
    // The file does not exist yet, so no key is found and the load fails.
    EXPECT_FALSE(cfg.LoadFromRegistry());  // no file: no keys
    ASSERT_TRUE(QDir().mkpath(file));      // a folder in place of the file
    EXPECT_FALSE(cfg.LoadFromRegistry());
    // SaveError is reset first, so EISDIR must come from this failed save.
    cfg.SaveError = 0;
    EXPECT_FALSE(cfg.SaveToRegistry());
    // The message says what the system said of the folder, not a made-up
    // input/output error.
    EXPECT_EQ(cfg.SaveError, EISDIR);
    TVortalinText english;
    english.SetVersion(5);
    // Loads the English text file from the build tree. Without a file argument, the first line
    // keeps its @P1 placeholder.
    ASSERT_TRUE(english.LoadFromFile(QDir(qeltest::binaryDir()).filePath(S("data/lang/lngproge.srb"))));
    EXPECT_EQ(SettingsNotSavedLines(&english, cfg.SaveError),
              (QStringList{S("The settings could not be written to @P1."), S("The name is that of a folder."),
                           S("Settings changed in this run are lost.")}));
}

// A store whose last save was interrupted is not written over its copy:
// the message names the copy.
TEST_F(ProgCfgTest, AStoreWithACopyLeftByAnInterruptedSaveNamesTheCopy)
{
    SettingsStore s = seeded();
    ASSERT_TRUE(s.save());
    // A file next to the store, with ".save-copy" added to its name, marks an interrupted save and
    // makes SaveToRegistry fail with kSysCopyLeft.
    const QString copy = file + S(".save-copy");
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(cfg.LoadFromRegistry());
    EXPECT_FALSE(cfg.SaveToRegistry());
    EXPECT_EQ(cfg.SaveError, kSysCopyLeft);
    TVortalinText english;
    english.SetVersion(5);
    ASSERT_TRUE(english.LoadFromFile(QDir(qeltest::binaryDir()).filePath(S("data/lang/lngproge.srb"))));
    // Given the store's path, the second line names the copy's full path.
    EXPECT_EQ(SettingsNotSavedLines(&english, cfg.SaveError, file).value(1),
              S("A copy of the file's old contents, left by an interrupted save, is still at ") + copy
                  + S(": move or remove it first."));
}

// Stands in for the options dialog: run decides the edits and the OK or Cancel result, and version
// keeps whatever driver-version function cfg passes in.
class FakeDlg : public TOptDlgIface {
public:
    std::function<bool(TOptValues&)> run;
    TDriverVersionFn version;
    void SetDriverVersion(const TDriverVersionFn& fn) override { version = fn; }
    bool RunOptions(TOptValues& v) override { return run(v); }
};

TEST_F(ProgCfgTest, ExecuteTakesOverChangesAndFiresOnlyForImmediateOnes)
{
    SettingsStore s = seeded();
    ASSERT_TRUE(cfg.LoadFromStore(s));
    int fired = 0;
    // Counts the change notifications and checks that the sender is this configuration.
    cfg.OnPrgCfgChanged = [&](TProgCfg* sender) {
        EXPECT_EQ(sender, &cfg);
        ++fired;
    };
    auto dlg = std::make_unique<FakeDlg>();
    FakeDlg* fake = dlg.get();
    // cfg now owns the dialog; fake stays valid as long as cfg exists.
    cfg.SetOptionDlg(std::move(dlg));

    struct Case {
        const char* what;
        std::function<void(TOptValues&)> edit;
        bool ok;
        bool modified;
        bool fires;
    };
    // Only the DIN time-out, an emptied separator, the CAN card and the parameter language notify
    // at once. Program language, address range and default protocols only set Modified. A longer
    // separator with the same first character counts as no change.
    const Case cases[] = {
        {"cancel", [](TOptValues& v) { v.ProgLng = 3; v.Din.TimeOut = 1; }, false, false, false},
        {"nothing changed", [](TOptValues&) {}, true, false, false},
        {"program language only", [](TOptValues& v) { v.ProgLng = 4; }, true, true, false},
        {"default-project range", [](TOptValues& v) { v.MaxInvAdr = 200; }, true, true, false},
        {"default protocols", [](TOptValues& v) { v.DefProts ^= ProtBit(prCAN); }, true, true, false},
        {"DIN time-out", [](TOptValues& v) { v.Din.TimeOut = 999; }, true, true, true},
        {"separator, same first character", [](TOptValues& v) { v.Separator = v.Separator + S("zz"); }, true, false, false},
        {"separator emptied", [](TOptValues& v) { v.Separator.clear(); }, true, true, true},
        {"CAN card", [](TOptValues& v) { v.Can.CardId = S("CAN3"); }, true, true, true},
        {"parameter language", [](TOptValues& v) { v.lng = 0; }, true, true, true},
    };
    for (const Case& c : cases) {
        // cfg is reused, so each case resets Modified and the counter and starts from the previous
        // case's values.
        cfg.Modified = false;
        fired = 0;
        TOptValues expected;
        // Captures c and expected by reference, which is valid because run is called inside
        // Execute during this iteration.
        fake->run = [&](TOptValues& v) {
            c.edit(v);
            expected = v;
            return c.ok;
        };
        const TOptValues before = cfg.OptValues();
        cfg.Execute();
        EXPECT_EQ(cfg.Modified, c.modified) << c.what;
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.what;
        const TOptValues after = cfg.OptValues();
        // After OK, cfg must hold exactly what the dialog returned; after Cancel, it must hold
        // what it held before.
        if (c.ok)
            EXPECT_FALSE(compareOptValues(after, expected).Modified) << c.what;
        else
            EXPECT_FALSE(compareOptValues(after, before).Modified) << c.what;
    }
    // No case after the emptying one touches the separator, so the default "+" is still in place.
    EXPECT_EQ(cfg.Separator, S("+"));  // the emptied separator
}

TEST_F(ProgCfgTest, DialogAsksTheProtocolSelectorForDriverVersions)
{
    auto dlg = std::make_unique<FakeDlg>();
    FakeDlg* fake = dlg.get();
    cfg.SetOptionDlg(std::move(dlg));
    fake->run = [](TOptValues&) { return false; };
    cfg.Execute();
    // Without a ProtSel, the dialog has no usable version function.
    EXPECT_FALSE(fake->version);  // no selector: the buttons do nothing

    TProtSel sel;
    cfg.ProtSel = &sel;
    cfg.Execute();
    ASSERT_TRUE(fake->version);
    EXPECT_EQ(fake->version(prANSI), sel.Ansi()->GetVersion());
    EXPECT_FALSE(fake->version(prANSI).isEmpty());
    EXPECT_EQ(fake->version(prZelk), sel.Zelk()->GetVersion());
    EXPECT_EQ(fake->version(prIP), sel.Ip()->GetVersion());
    EXPECT_EQ(fake->version(prCAN), sel.Can()->GetVersion());
    EXPECT_EQ(fake->version(prPBS), sel.PBS()->GetVersion());
    // Offline has no driver, so its version text is empty.
    EXPECT_TRUE(fake->version(prOffline).isEmpty());
}

} // namespace
