// The work-list manager: slots, captions and positions, finding a file
// already open, a file that fails to load, and settings and texts that
// reach windows opened before and after.

#include "lists/fwrk_list.h"
#include "lists/wrk_lists.h"
#include "fake_main_form.h"
#include "wrk_fixture.h"

#include "../dialogs/choice_dlg_support.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using namespace listtest;

namespace {

// Each test gets a fresh temporary folder and a manager whose windows report to the scripted ui.
class WrkListsTest : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        // Setting the interaction here, before any OpenList, lets messages raised while opening,
        // such as a failed load, land in ui->messages.
        mgr.SetInteraction(ui);
    }
    void TearDown() override
    {
        // The manager does not delete its windows (see the lifetime test), so every window still
        // held in a slot is deleted here. An empty slot gives nullptr, and deleting nullptr is
        // harmless.
        for (int i = 0; i < TWrkLists::MaxLists; ++i)
            delete mgr.Window(i);
    }
    // A valid work-list file at `name`.
    QString listFile(const QString& name)
    {
        const QString p = path(name);
        // An empty list saved from a throwaway window gives a file that OpenList can load without
        // a message.
        TFWrkList w(0);
        EXPECT_EQ(w.SaveToFile(p), 0);
        return p;
    }
    TWrkLists mgr;
    std::shared_ptr<ScriptedListUi> ui = std::make_shared<ScriptedListUi>();
};

TEST_F(WrkListsTest, SlotsCaptionsAndPositions)
{
    qeltest::TFakeMainForm mainForm;
    mainForm.Bar = QRect(10, 0, 800, 60);
    auto tools = std::make_shared<TWindowTools>();
    tools->MainForm = &mainForm;
    mgr.SetTools(tools);
    std::vector<TFWrkList*> w;
    for (int i = 0; i < 3; ++i)
        w.push_back(mgr.OpenList(QString()));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(w[size_t(i)], nullptr);
        EXPECT_EQ(w[size_t(i)]->WindowNo(), i);
        EXPECT_EQ(w[size_t(i)]->windowTitle(), QStringLiteral("Neue Arbeitsliste %1").arg(i + 1));
    }
    const QRect frame = mainForm.Bar;
    // The expectations place slot n at x = 25*n and at y = the bar's bottom edge plus 25*n. Slot 2
    // under a bar at top 0 with height 60 lands at (50, 110); the bar's left of 10 is not added.
    // In the second case, slot 3 under (0,5,100,40) gives (75, 45+75).
    EXPECT_EQ(w[2]->pos(), QPoint(50, frame.top() + frame.height() + 50));
    EXPECT_EQ(WrkListPosition(QRect(0, 5, 100, 40), 3), QPoint(75, 120));

    // Deleting a window gives its slot back, and FindFreeSlot returns the lowest empty slot.
    delete w[1];
    EXPECT_EQ(mgr.Window(1), nullptr);
    EXPECT_EQ(mgr.FindFreeSlot(), 1);
    TFWrkList* again = mgr.OpenList(QString());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->WindowNo(), 1);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Neue Arbeitsliste 2"));
    // With slots 0 to 2 filled again, the next free slot is 3.
    EXPECT_EQ(mgr.FindFreeSlot(), 3);

    // Slot numbers outside 0..31 are ignored.
    mgr.ReleaseSlot(-1);
    mgr.ReleaseSlot(32);
    // The ignored releases left slot 0 holding its window.
    EXPECT_EQ(mgr.Window(0), w[0]);
}

TEST_F(WrkListsTest, TheThirtyThirdOpenGivesNothing)
{
    for (int i = 0; i < TWrkLists::MaxLists; ++i)
        ASSERT_NE(mgr.OpenList(QString()), nullptr) << i;
    EXPECT_EQ(mgr.FindFreeSlot(), -1);
    // At the limit, both a new list and a file to open give nullptr.
    EXPECT_EQ(mgr.OpenList(QString()), nullptr);
    EXPECT_EQ(mgr.OpenList(listFile(QStringLiteral("a.wr5"))), nullptr);
    // Freeing a slot in the middle makes it the next one used.
    delete mgr.Window(17);
    TFWrkList* w = mgr.OpenList(QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->WindowNo(), 17);
}

TEST_F(WrkListsTest, AFileAlreadyOpenGivesItsWindow)
{
    const QString file = listFile(QStringLiteral("List.wr5"));
    const QString other = listFile(QStringLiteral("list.wr5"));  // another file on this file system
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("sub/link.wr5"))));

    TFWrkList* w = mgr.OpenList(file);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Core().FileName, file);
    EXPECT_EQ(w->windowTitle(), file);
    EXPECT_TRUE(ui->messages.empty());
    // The exact path, a path through "..", a symlink and a path with "/./" all resolve to the open
    // file. Each returns the same window without showing a message.
    for (const QString& same : {file, path(QStringLiteral("sub/../List.wr5")), path(QStringLiteral("sub/link.wr5")),
                                QDir(dir()).relativeFilePath(file).prepend(dir() + QStringLiteral("/./"))}) {
        SCOPED_TRACE(same.toStdString());
        EXPECT_EQ(mgr.OpenList(same), w);
    }
    // None of the repeated opens used a new slot.
    EXPECT_EQ(mgr.FindFreeSlot(), 1);

    TFWrkList* second = mgr.OpenList(other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, w);
    EXPECT_EQ(second->Core().FileName, other);

    // SameListFile resolves ".." even for files that do not exist, but compares letters
    // case-sensitively, so "Gone" and "gone" differ.
    EXPECT_TRUE(SameListFile(path(QStringLiteral("x/../gone.wr5")), path(QStringLiteral("gone.wr5"))));
    EXPECT_FALSE(SameListFile(path(QStringLiteral("Gone.wr5")), path(QStringLiteral("gone.wr5"))));
    EXPECT_FALSE(SameListFile(file, path(QStringLiteral("gone.wr5"))));
}

TEST_F(WrkListsTest, AFileThatFailsToLoadIsReportedAndKeepsTheNewListState)
{
    // The built-in German texts: the message, then the file's name.
    const QString missing = path(QStringLiteral("missing.wr5"));
    TFWrkList* w = mgr.OpenList(missing);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].Msg,
              (QStringList{QStringLiteral("Die Arbeitsliste konnte nicht geöffnet werden."), missing}));
    EXPECT_EQ(ui->messages[0].Title, QStringLiteral("Öffnen"));
    // After the failed load, the window keeps the caption and the empty file name of a new list.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Neue Arbeitsliste 1"));
    EXPECT_TRUE(w->Core().FileName.isEmpty());
    // Saving asks for a name.
    EXPECT_FALSE(w->Save());
    // Save with no file name went through ChooseSaveFile. The scripted empty answer made it fail,
    // and no file was written.
    EXPECT_EQ(ui->saveOptions.size(), 1u);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(WrkListsTest, DefHeaderRenamesOnlyWindowsWithoutAFile)
{
    TFWrkList* a = mgr.OpenList(QString());
    TFWrkList* b = mgr.OpenList(listFile(QStringLiteral("b.wr5")));
    TFWrkList* c = mgr.OpenList(QString());
    TVortalinText t;
    choicetest::loadKeyTexts(t);  // (4,7) reads "4.7"
    mgr.SetTexts(t, QStringLiteral("Halvorn"), QStringLiteral("5"));
    // The caption is DefHeader "4.7" followed by slot number plus one: slot 0 gives "4.71", slot 2
    // gives "4.73" and the next new window in slot 3 gives "4.74". b has a file, so it keeps its
    // path as title.
    EXPECT_EQ(a->windowTitle(), QStringLiteral("4.71"));
    EXPECT_EQ(a->Core().Caption, QStringLiteral("4.71"));
    EXPECT_EQ(b->windowTitle(), path(QStringLiteral("b.wr5")));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("4.73"));
    EXPECT_EQ(mgr.OpenList(QString())->windowTitle(), QStringLiteral("4.74"));
}

TEST_F(WrkListsTest, SettersReachWindowsOpenedBeforeAndAfter)
{
    TVortalinPrj prj;
    TFWrkList* before = mgr.OpenList(QString());
    // These setters run after `before` opened and before `after` did. The loop below checks that
    // both windows end up with the same values.
    mgr.SetSeparator(u',');
    mgr.SetShowDecValue(true);
    mgr.SetLanguage(1);
    mgr.SetProject(&prj);
    mgr.SetDataPath(QStringLiteral("/data/lists"));
    // Every (s,i) reads "s.i"; the save question has two lines.
    qeltest::SrbBuilder b;
    // Eight sections of 60 entries each give every key a readable "s.i" text, so each expectation
    // shows which key it came from.
    for (int sec = 0; sec < 8; ++sec)
        for (int i = 0; i < 60; ++i)
            b.sections[sec].push_back({QByteArray::number(sec) + '.' + QByteArray::number(i)});
    // Entry (4,16) becomes two lines. AskForSaveMsgText returns them as two list items, not
    // joined.
    b.sections[4][16] = {"Changed:", "save?"};
    TVortalinText t;
    // The version is set before LoadFromBytes so that the built bytes are read as version 5.
    t.SetVersion(5);
    ASSERT_TRUE(t.LoadFromBytes(b.build()));
    mgr.SetTexts(t, QStringLiteral("Halvorn"), QStringLiteral("5"));
    mgr.SetOnGetErrorText([](int code) { return QStringLiteral("E%1").arg(code); });
    TFWrkList* after = mgr.OpenList(QString());
    for (TFWrkList* w : {before, after}) {
        SCOPED_TRACE(w->WindowNo());
        const TWrkListCore& c = w->Core();
        EXPECT_EQ(c.Separator, u',');
        EXPECT_TRUE(c.ShowDecValue);
        EXPECT_EQ(c.Language, 1);
        EXPECT_EQ(c.Project, &prj);
        EXPECT_EQ(c.SaveDlgInitialDir, QStringLiteral("/data/lists"));
        EXPECT_EQ(c.Model().Caption(5), QStringLiteral("4.5"));
        EXPECT_EQ(c.Model().Caption(0), QStringLiteral("4.0"));
        EXPECT_EQ(c.Texts, &t);  // also the words of a failed save
        EXPECT_EQ(c.UnknownInverterText(), QStringLiteral("4.10"));
        EXPECT_EQ(c.YesBtnText(), QStringLiteral("0.8"));
        // The three save buttons come from keys (3,8), (4,9) and (1,7), in that order.
        EXPECT_EQ(c.SaveButtons(), (QStringList{QStringLiteral("30.8"), QStringLiteral("40.9"), QStringLiteral("10.7")}));
        EXPECT_EQ(c.AskForSaveMsgText(), (QStringList{QStringLiteral("Changed:"), QStringLiteral("save?")}));
        EXPECT_EQ(c.AskForOverrideHeaderText(), QStringLiteral("4.17"));
        // The filter pairs text (5,17) with *.wr5 and text (5,15) with *.*, separated by '|'.
        EXPECT_EQ(c.SaveDlgFilter(), QStringLiteral("5.17 (*.wr5)|*.wr5|5.15 (*.*)|*.*"));
        EXPECT_EQ(c.AppNameText, QStringLiteral("Halvorn"));
        ASSERT_TRUE(c.OnGetErrorText);
        EXPECT_EQ(c.OnGetErrorText(-10), QStringLiteral("E-10"));
    }

    // A window's save-as folder becomes everyone's.
    ui->saveAnswers = {path(QStringLiteral("saved.wr5"))};
    ASSERT_TRUE(after->SaveAs());
    // After SaveAs, the folder of the chosen file is the manager's DataPath and also `before`'s
    // initial save folder. QDir comparison tolerates different spellings of the same path.
    EXPECT_EQ(QDir(mgr.DataPath()), QDir(dir()));
    EXPECT_EQ(QDir(before->Core().SaveDlgInitialDir), QDir(dir()));
}

TEST_F(WrkListsTest, DefaultsAndLanguageTexts)
{
    EXPECT_EQ(mgr.DefHeader(), QStringLiteral("Neue Arbeitsliste "));
    // The default separator is the null character.
    EXPECT_EQ(mgr.Separator(), QChar(u'\0'));
    // The built-in German texts, multi-line ones joined.
    EXPECT_EQ(mgr.InsBlankMenuText(), QStringLiteral("Leerzeile einfügen"));
    EXPECT_EQ(mgr.EditRemMenuText(), QStringLiteral("Bemerkung bearbeiten"));
    EXPECT_EQ(mgr.AskForOverrideMsgText(),
              QStringLiteral("Die Datei @P1 existiert bereits.\nSoll sie überschrieben werden?"));
    EXPECT_EQ(mgr.PrintDateText(), QStringLiteral("Druckdatum"));
    EXPECT_EQ(mgr.CancelBtnText(), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(mgr.AppNameText(), QStringLiteral("Unbekannte Applikation"));

    TVortalinText t;
    choicetest::loadKeyTexts(t);  // (s,i) reads "s.i"
    TFWrkList* w = mgr.OpenList(QString());
    // The version string is passed through unchanged, as VersionText shows.
    mgr.SetTexts(t, QStringLiteral("Halvorn"), QStringLiteral("Version 5.4"));
    EXPECT_EQ(mgr.InvColText(), QStringLiteral("4.0"));
    EXPECT_EQ(w->Core().Model().Caption(0), QStringLiteral("4.0"));
    EXPECT_EQ(mgr.InsBlankMenuText(), QStringLiteral("2.8"));
    EXPECT_EQ(mgr.AskForSaveMsgText(), QStringLiteral("4.16"));
    EXPECT_EQ(mgr.YesBtnText(), QStringLiteral("0.8"));
    EXPECT_EQ(mgr.SaveDlgAllText(), QStringLiteral("5.15"));
    EXPECT_EQ(mgr.LoadErrorHeaderText(), QStringLiteral("5.10"));
    EXPECT_EQ(mgr.AppNameText(), QStringLiteral("Halvorn"));
    EXPECT_EQ(mgr.VersionText(), QStringLiteral("Version 5.4"));
    EXPECT_EQ(mgr.DefHeader(), QStringLiteral("4.7"));
    EXPECT_EQ(mgr.LoadErrorMsgText(), QStringLiteral("4.21"));
    // A window opened before SetTexts is renamed too, using slot 0's "1".
    EXPECT_EQ(w->windowTitle(), QStringLiteral("4.71"));
    EXPECT_EQ(w->Core().AskForSaveMsgText(), QStringList{QStringLiteral("4.16")});
}

TEST(WrkListsLifetime, WindowsFreedAfterTheManagerLeaveItAlone)
{
    auto* mgr = new TWrkLists;
    // The QPointer becomes null once the window is destroyed, so the test can observe the
    // deletion.
    QPointer<TFWrkList> w = mgr->OpenList(QString());
    ASSERT_TRUE(w);
    int released = -1;
    // This wraps the window's release callback so the slot number is recorded while the original
    // callback still runs.
    w->OnReleaseSlot = [&released, release = w->OnReleaseSlot](int no) {
        released = no;
        release(no);
    };
    delete mgr;
    ASSERT_TRUE(w);  // the manager does not take its windows along
    delete w.data();  // would call into the freed manager
    EXPECT_FALSE(w);
    EXPECT_EQ(released, 0);  // the slot was given back, to no manager
}

}  // namespace
