// The project model: entries and their configurations, linked files, the
// add-file question, settings and saved windows.

#include "prj_fixture.h"
#include "srb_builder.h"

#include "config/lang_texts.h"
#include "project/prj_edit_rows.h"

#include <gtest/gtest.h>

#include <QPointer>

using namespace prjtest;

namespace {

using PrjModelTest = PrjTest;

// Each refused AddInv returns a negative code and leaves the project untouched. It gives -1 for an
// address already in use, and -2 both for a second prZelk entry and for out-of-range addresses,
// here -1, 240 and 1000.
TEST_F(PrjModelTest, AddInvRefusalsFireNothing)
{
    makeCfgFile(8);
    ASSERT_EQ(prj.AddInv(5, 8, QStringLiteral("Z"), prZelk, false), 0);
    // Records and pending bits from the accepted add are cleared, so only the refusals are
    // checked.
    protChanges.clear();
    prj.PendingChanges = 0;
    EXPECT_EQ(prj.AddInv(5, 8, QStringLiteral("again"), prANSI, false), -1);
    EXPECT_EQ(prj.AddInv(6, 8, QStringLiteral("Z2"), prZelk, false), -2);
    for (int adr : {-1, 240, 1000})
        EXPECT_EQ(prj.AddInv(adr, 8, QStringLiteral("out"), prANSI, false), -2) << adr;
    EXPECT_TRUE(protChanges.empty());
    EXPECT_EQ(prj.PendingChanges, 0u);
    EXPECT_EQ(prj.GetInv(5)->Name, QStringLiteral("Z"));
    EXPECT_EQ(prj.GetInv(-1), nullptr);
    EXPECT_EQ(prj.GetInv(240), nullptr);
}

// Two entries asking for configuration 8 share one loaded configuration, so Count, which here
// follows the number of loaded configurations, is 1.
TEST_F(PrjModelTest, AddInvAttachesLoadedOrFileConfigurationAndCutsTheName)
{
    makeCfgFile(8);
    // A 30-character name is cut to kInvNameLen.
    ASSERT_EQ(prj.AddInv(1, 8, QString(30, u'n'), prANSI, false), 0);
    ASSERT_EQ(prj.AddInv(2, 8, QStringLiteral("B"), prIP, false), 0);
    const TPrjInvRec* a = prj.GetInv(1);
    EXPECT_EQ(a->Name.size(), kInvNameLen);
    EXPECT_EQ(a->InvAdr, 1);
    EXPECT_EQ(a->State, -1);
    EXPECT_EQ(a->Cfg, prj.GetInv(2)->Cfg);  // one configuration, shared
    EXPECT_EQ(prj.Count(), 1);
    EXPECT_EQ(prj.PendingChanges, pcInvAdded);
    // Each add reports its protocol at once, while the project change event is left to the caller.
    EXPECT_EQ(protChanges, (std::vector<std::pair<int, TProt>>{{1, prANSI}, {2, prIP}}));
    EXPECT_TRUE(changes.empty());  // the caller fires
}

TEST_F(PrjModelTest, AddInvWithoutConfigurationGivesTheAddressUp)
{
    // Not on disk; the choice offers another number, which loads.
    makeCfgFile(5);
    // ChooseCfg is answered with 5, whose file exists.
    ui->cfgAnswers = {5};
    ASSERT_EQ(prj.AddInv(3, 9, QStringLiteral("A"), prANSI, false), 0);
    EXPECT_EQ(prj.GetInv(3)->CfgId, 5);
    EXPECT_EQ(prj.GetInv(3)->PrjCfgId, 9);  // the file keeps the number given
    // Cancelled choice: entry dropped, address reported offline, bit 2
    // taken back when it was not set before.
    prj.PendingChanges = 0;
    protChanges.clear();
    // cfgAnswers is now empty, so ChooseCfg returns -1 and the add is dropped with -2. The address
    // was first reported with prANSI, then with prOffline.
    EXPECT_EQ(prj.AddInv(4, 9, QStringLiteral("B"), prANSI, false), -2);
    EXPECT_EQ(prj.GetInv(4), nullptr);
    EXPECT_EQ(protChanges, (std::vector<std::pair<int, TProt>>{{4, prANSI}, {4, prOffline}}));
    EXPECT_EQ(prj.PendingChanges, 0u);
    // Bit 2 set before stays.
    prj.PendingChanges = pcInvAdded;
    // PendingChanges is restored to what it held before, not cleared.
    EXPECT_EQ(prj.AddInv(4, 9, QStringLiteral("B"), prANSI, false), -2);
    EXPECT_EQ(prj.PendingChanges, pcInvAdded);
    // Number 0 without a protocol selector goes to the choice as well.
    ui->cfgChoices.clear();
    // The empty queue makes this choice cancel as well. The record shows ChooseCfg was asked for
    // address 6 with AllowAuto false.
    EXPECT_EQ(prj.AddInv(6, 0, QStringLiteral("C"), prANSI, true), -2);
    EXPECT_EQ(ui->cfgChoices, (std::vector<std::pair<int, bool>>{{6, false}}));
}

// Configurations are found by CfgId, not by file number. Para0009.bin holds CfgId 8, so adding 8
// reuses the loaded one, although Para0008.bin was never written.
TEST_F(PrjModelTest, ConfigurationIsFreedOnlyWhenNoEntryHoldsIt)
{
    // Para0009.bin describes configuration 8: the entry asking for 9 holds
    // configuration 8, which a second entry then shares by its number.
    makeCfgFile(9, 8);
    makeCfgFile(5);
    ASSERT_EQ(prj.AddInv(1, 9, QStringLiteral("A"), prANSI, false), 0);
    ASSERT_EQ(prj.AddInv(2, 8, QStringLiteral("B"), prANSI, false), 0);
    ASSERT_EQ(prj.AddInv(3, 5, QStringLiteral("C"), prANSI, false), 0);
    ASSERT_EQ(prj.GetInv(1)->Cfg, prj.GetInv(2)->Cfg);
    EXPECT_EQ(prj.Count(), 2);

    // Removing entry 2 keeps configuration 8 alive through entry 1. Removing entry 1 then frees
    // it, and removing entry 3 frees 5, leaving Count at 0.
    prj.RemoveInv(2);
    EXPECT_EQ(prj.GetInv(2), nullptr);
    EXPECT_EQ(prj.PendingChanges & pcInvRemoved, pcInvRemoved);
    ASSERT_NE(prj.FindCfg(8), nullptr);  // entry 1 still holds it
    EXPECT_EQ(prj.FindCfg(8), prj.GetInv(1)->Cfg.get());

    prj.RemoveInv(1);
    EXPECT_EQ(prj.FindCfg(8), nullptr);
    prj.RemoveInv(3);
    EXPECT_EQ(prj.Count(), 0);
    EXPECT_EQ(prj.InvCount(), 0);
    EXPECT_TRUE(changes.empty());  // the caller fires
}

TEST_F(PrjModelTest, ClearInvsKeepsConfigurationsAndStateEvents)
{
    makeCfgFile(8);
    ASSERT_EQ(prj.AddInv(1, 8, QStringLiteral("A"), prANSI, false), 0);
    ASSERT_EQ(prj.AddInv(2, 8, QStringLiteral("Z"), prZelk, false), 0);
    // OnInvStateChanged fires only on a real change to an existing entry.
    prj.SetInvState(1, -2);
    prj.SetInvState(1, -2);  // unchanged: no event
    prj.SetInvState(7, -3);  // no entry
    EXPECT_EQ(stateChanges, (std::vector<std::pair<int, int>>{{1, -2}}));
    EXPECT_EQ(prj.GetInv(1)->State, -2);
    // A project-wide linked file, which ClearInvs removes along with the entries.
    prj.AddFile(QStringLiteral("/g.wr5"), -1);
    prj.PendingChanges = 0;
    prj.ClearInvs();
    // pcInvRemoved is set only when there were entries to free, so the second call on an empty
    // project sets nothing.
    EXPECT_EQ(prj.PendingChanges, pcInvRemoved);
    prj.PendingChanges = 0;
    prj.ClearInvs();  // nothing freed
    EXPECT_EQ(prj.PendingChanges, 0u);
    EXPECT_EQ(prj.InvCount(), 0);
    EXPECT_TRUE(prj.WorkFiles.isEmpty());
    // The loaded configuration outlives its entries.
    EXPECT_EQ(prj.Count(), 1);
}

TEST_F(PrjModelTest, ReleaseFreesTheProjectItsOwnerHolds)
{
    makeCfgFile(8);
    QObject owner;
    // A heap project with a QObject owner, watched by QPointer so that its deletion can be seen.
    QPointer<TVortalinPrj> p = new TVortalinPrj(&owner);
    p->BinPath = prj.BinPath;
    ASSERT_EQ(p->AddInv(1, 8, QStringLiteral("A"), prANSI, false), 0);
    // A window may still hold the configuration of an entry.
    const std::shared_ptr<TCfgRec> held = p->GetInv(1)->Cfg;
    p->Release();
    // Release deletes the project: the pointer reads null and the owner has no children left.
    EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(owner.children().isEmpty());
    EXPECT_EQ(held->CfgId, 8);
}

// Where a linked file lands by its extension.
TEST_F(PrjModelTest, LinkedFileKindFollowsTheExtensionInAnyCase)
{
    makeCfgFile(8);
    ASSERT_EQ(prj.AddInv(4, 8, QStringLiteral("A"), prANSI, false), 0);
    struct Case {
        const char* name;
        int kind;  // 0 work, 1 down, 2 scope, 3 notes
    };
    // Only the last extension of the file name counts, compared without case. A directory such as
    // l.wr5, a backslash path with .sco in a folder name, or a trailing .bak all fall to notes.
    const Case cases[] = {
        {"/l/a.wr5", 0}, {"/l/B.TRC", 0},     {"/l/c.dw5", 1},        {"/l/d.DWN", 1},
        {"/l/e.Op5", 1}, {"/l/f.SCO", 2},     {"/l/g.sc5", 2},        {"/l/h.txt", 3},
        {"/l/noext", 3}, {"/l.wr5/inside", 3}, {"C:\\l.sco\\plain", 3}, {"/l/x.wr5.bak", 3},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        ASSERT_GE(prj.AddFile(name, 4), 0);
        const TPrjInvRec* inv = prj.GetInv(4);
        const QStringList* lists[] = {&inv->WorkFiles, &inv->DownFiles, &inv->ScopeFiles, &inv->RemFiles};
        // Each name lands in exactly one of the four lists.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(lists[k]->contains(name), k == c.kind) << k;
    }
}

TEST_F(PrjModelTest, AddFindRemoveFileComparesWithoutCase)
{
    makeCfgFile(8);
    ASSERT_EQ(prj.AddInv(9, 8, QStringLiteral("A"), prANSI, false), 0);
    ASSERT_EQ(prj.AddInv(3, 8, QStringLiteral("B"), prANSI, false), 0);
    changes.clear();
    // AddFile returns the index within the list the file joined: 0 and 1 in the project's
    // WorkFiles, and 0 in each inverter's DownFiles. Each success fires pcFiles and sets Modified.
    EXPECT_EQ(prj.AddFile(QStringLiteral("/P/One.wr5"), -1), 0);
    EXPECT_EQ(prj.AddFile(QStringLiteral("/P/Two.wr5"), -1), 1);
    EXPECT_EQ(prj.AddFile(QStringLiteral("/P/Three.dw5"), 9), 0);
    EXPECT_EQ(prj.AddFile(QStringLiteral("/P/Four.dw5"), 3), 0);
    EXPECT_EQ(changes, std::vector<TPrjChanges>(4, pcFiles));
    EXPECT_TRUE(prj.Modified);

    prj.Modified = false;
    prj.PendingChanges = pcInvAdded;
    changes.clear();
    // Already linked anywhere, also in other case; no such inverter.
    EXPECT_EQ(prj.AddFile(QStringLiteral("/p/ONE.WR5"), 3), -2);
    EXPECT_EQ(prj.AddFile(QStringLiteral("/P/three.dw5"), -1), -2);
    EXPECT_EQ(prj.AddFile(QStringLiteral("/P/New.wr5"), 7), -1);
    EXPECT_EQ(prj.AddFile(QStringLiteral("/P/New.wr5"), -2), -1);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(prj.Modified);

    // FindFile gives the owner: -1 for the project, the inverter's address, or -2 when no name
    // matches. A name without its extension does not match.
    EXPECT_EQ(prj.FindFile(QStringLiteral("/p/two.WR5")), -1);
    EXPECT_EQ(prj.FindFile(QStringLiteral("/P/THREE.dw5")), 9);
    EXPECT_EQ(prj.FindFile(QStringLiteral("/P/Four.dw5")), 3);
    EXPECT_EQ(prj.FindFile(QStringLiteral("/P/Two")), -2);

    // RemoveFile returns the owner it removed the file from, or -2 when nothing matched.
    EXPECT_EQ(prj.RemoveFile(QStringLiteral("/p/three.DW5")), 9);
    EXPECT_TRUE(prj.GetInv(9)->DownFiles.isEmpty());
    EXPECT_EQ(prj.RemoveFile(QStringLiteral("/P/one.wr5")), -1);
    EXPECT_EQ(prj.WorkFiles, QStringList{QStringLiteral("/P/Two.wr5")});
    EXPECT_EQ(prj.RemoveFile(QStringLiteral("/P/one.wr5")), -2);
    // Bit 8 exactly, whatever was pending.
    EXPECT_EQ(changes, std::vector<TPrjChanges>(2, pcFiles));
    // PendingChanges ends at 0 although pcInvAdded was set before these calls.
    EXPECT_EQ(prj.PendingChanges, 0u);
    EXPECT_TRUE(prj.Modified);
}

TEST_F(PrjModelTest, AskAddFileOffersTheProjectAndEveryInverter)
{
    makeCfgFile(8);
    ASSERT_EQ(prj.AddInv(123, 8, QStringLiteral("Big"), prANSI, false), 0);
    ASSERT_EQ(prj.AddInv(7, 8, QStringLiteral("Small"), prANSI, false), 0);
    // Answers are taken in order: -2 cancels, -1 links the file to the project, and 7 links it to
    // inverter 7.
    ui->addFileAnswers = {-2, -1, 7, 7};
    EXPECT_FALSE(prj.AskAddFile(QStringLiteral("/f/A.wr5")));
    ASSERT_EQ(ui->addFileQuestions.size(), 1u);
    EXPECT_EQ(ui->addFileQuestions[0].first, QStringLiteral("/f/A.wr5"));
    // Choices start with the project at -1, then list inverters by ascending address. Each address
    // is padded to four characters: "-1" plus two spaces, "7" plus three, "123" plus one.
    EXPECT_EQ(ui->addFileQuestions[0].second,
              (QStringList{QStringLiteral("-1  Global im Projekt"), QStringLiteral("7   Small"),
                           QStringLiteral("123 Big")}));
    EXPECT_EQ(prj.FindFile(QStringLiteral("/f/A.wr5")), -2);
    EXPECT_TRUE(prj.AskAddFile(QStringLiteral("/f/A.wr5")));
    EXPECT_EQ(prj.FindFile(QStringLiteral("/f/A.wr5")), -1);
    EXPECT_TRUE(prj.AskAddFile(QStringLiteral("/f/B.wr5")));
    EXPECT_EQ(prj.FindFile(QStringLiteral("/f/B.wr5")), 7);
    // A case variant of a name already linked returns false.
    EXPECT_FALSE(prj.AskAddFile(QStringLiteral("/F/b.WR5")));  // already linked
}

TEST_F(PrjModelTest, SettingsReadAndWriteAsText)
{
    // Remarks are split on both CRLF and LF and joined back with LF only. An empty string gives an
    // empty list, not one empty line.
    prj.SetPrjRemarks(QStringLiteral("one\r\ntwo\nthree"));
    EXPECT_EQ(prj.Remarks, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(prj.PrjRemarks(), QStringLiteral("one\ntwo\nthree"));
    prj.SetPrjRemarks(QString());
    EXPECT_TRUE(prj.Remarks.isEmpty());

    // The watch interval defaults to 5 seconds. WatchIntervalDays divides by 86400, so 86400
    // seconds reads as 1.0 day.
    EXPECT_EQ(prj.WatchInterval(), 5);
    EXPECT_DOUBLE_EQ(prj.WatchIntervalDays(), 5 / 86400.0);
    prj.SetWatchInterval(86400);
    EXPECT_DOUBLE_EQ(prj.WatchIntervalDays(), 1.0);

    // The built-in German texts until the language texts are given.
    EXPECT_EQ(prj.MsgErrWrToFileText(), QStringLiteral("Datei @P1\nkonnte nicht geschrieben werden"));
    EXPECT_EQ(prj.MsgErrWrToFile().size(), 2);
    EXPECT_EQ(prj.YesNoButtons(), (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    EXPECT_EQ(prj.MsgNotOnDiscCancelText(), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(prj.MsgOldIdText(), QStringLiteral("&Alte CFG-ID beibehalten"));
    EXPECT_EQ(prj.DefInvName(), QStringLiteral("Umrichter"));

    // Then every text, and the dialog rows', is the language's entry.
    qeltest::SrbBuilder b;
    for (int sec = 0; sec < 7; ++sec)
        b.sections[sec] = {};  // present, so the offsets of section 7 hold
    for (int i = 0; i < 60; ++i)
        b.sections[7].push_back({"7." + QByteArray::number(i)});
    // A two-line entry, matching the two lines of the message.
    b.sections[7][58] = {"File @P1", "could not be written"};
    TVortalinText t;
    t.SetVersion(5);
    ASSERT_TRUE(t.LoadFromBytes(b.build()));
    // Rows fetched before SetTexts and checked afterwards, to show they read the new texts too.
    const TPrjEditRows& before = prj.PrjEdit();
    prj.SetTexts(&t);
    EXPECT_EQ(prj.MsgErrWrToFile(), (QStringList{QStringLiteral("File @P1"), QStringLiteral("could not be written")}));
    EXPECT_EQ(prj.YesNoButtons(), (QStringList{QStringLiteral("7.41"), QStringLiteral("7.42")}));
    EXPECT_EQ(prj.NotOnDiscButtons(), (QStringList{QStringLiteral("7.57"), QStringLiteral("7.10")}));
    EXPECT_EQ(prj.MsgNoCfgText(), QStringLiteral("7.49"));
    EXPECT_EQ(before.ButtonText(7), QStringLiteral("7.36"));
    EXPECT_EQ(before.InvColText(3), QStringLiteral("7.20"));
    // A key the loaded file lacks reads "???", not the built-in German.
    EXPECT_EQ(prj.MsgCancelText(), QStringLiteral("???"));
}

TEST_F(PrjModelTest, SavedWindowsByIndex)
{
    // AddWdw returns the index of the new, zeroed record.
    EXPECT_EQ(prj.AddWdw(), 0);
    EXPECT_EQ(prj.AddWdw(), 1);
    const TSavedWdwRec& fresh = *prj.GetWdw(1);
    EXPECT_EQ(fresh.WdwType, 0);
    EXPECT_EQ(fresh.Left, 0);
    EXPECT_TRUE(fresh.FileName.isEmpty());
    prj.GetWdw(1)->InvNr = 9;
    EXPECT_EQ(prj.GetWdw(2), nullptr);
    // An index past the end is ignored, leaving two records. Deleting 0 then moves the former
    // record 1 down, as its InvNr shows.
    prj.DeleteWdw(5);
    prj.DeleteWdw(0);
    ASSERT_EQ(prj.WdwCount(), 1);
    EXPECT_EQ(prj.GetWdw(0)->InvNr, 9);
}

}  // namespace
