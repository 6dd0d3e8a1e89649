// The files and choices the start-up makes from the settings.
#include "platform/single_instance.h"
#include "mainwin/startup_files.h"

#include "config/lang_texts.h"
#include "dialogs/file_dlg.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Each test gets its own temporary directory from TempDirTest, and app() hands that directory to
// the choosers with a trailing slash, so every expected path is simply app() plus a file name.
class StartupFiles : public qeltest::TempDirTest {
protected:
    QString app() const { return dir() + u'/'; }
    void touch(const QString& name)
    {
        // Opening for writing creates an empty file, and only its presence matters to the
        // choosers; a failed open aborts this helper and marks the test failed.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(StartupFiles, LanguageFileFallsBackInTheFixedOrder)
{
    // Each case gives a program language, the language files present in the folder, and the file
    // that must be picked. For example, language 5 with lngprogd.srb and lngproge.srb both present
    // must pick lngproge.srb. Language 0 with no files present must return nothing.
    struct Case {
        int progLng;
        QStringList installed;
        QString chosen;  // empty: none
    } cases[] = {
        {3, {"lngproge.srb"}, "lngproge.srb"},
        {3, {"lngproga.srb"}, "lngproga.srb"},
        {3, {"lngprogf.srb", "lngproge.srb"}, "lngprogf.srb"},
        {1, {"lngprogi.srb", "lngprogs.srb"}, "lngprogi.srb"},
        {5, {"lngprogd.srb", "lngproge.srb"}, "lngproge.srb"},
        {0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progLng);
        // The folder is emptied before each case so that a file touched for an earlier case cannot
        // be picked in a later one.
        for (const QString& f : QDir(dir()).entryList(QDir::Files))
            QFile::remove(path(f));
        for (const QString& f : c.installed)
            touch(f);
        // An empty chosen means the chooser must return a null QString, not the folder path on its
        // own.
        EXPECT_EQ(ChooseLanguageFile(app(), c.progLng), c.chosen.isEmpty() ? QString() : app() + c.chosen);
    }
}

TEST_F(StartupFiles, HelpFileIsTheLanguagesOrTheEnglishOneOrNone)
{
    // Language 1 finds this file once it exists, while language 2 finds nothing at first and
    // returns a null string.
    touch(QStringLiteral("Halvornd.html"));
    EXPECT_EQ(ChooseHelpFile(app(), 1), app() + QStringLiteral("Halvornd.html"));
    EXPECT_EQ(ChooseHelpFile(app(), 2), QString());
    touch(QStringLiteral("Halvorne.html"));
    // Once Halvorne.html exists, language 2 falls back to it.
    EXPECT_EQ(ChooseHelpFile(app(), 2), app() + QStringLiteral("Halvorne.html"));
}

// Matching is case-sensitive and exact: only a lower-case .dw5 counts as a download list and only
// a lower-case .sc5 as a scope recording. .DW5, .SC5, .dwn, .op5 and .pr5 are all opened as
// projects, and an empty parameter is clNone.
TEST(CommandLine, OnlyTheExactDownloadAndScopeExtensionsAreNotProjects)
{
    struct Case {
        const char* param;
        TCmdLineKind kind;
    } cases[] = {
        {"", clNone},
        {"/d/list.dw5", clDownList},
        {"/d/list.DW5", clProject},
        {"/d/list.dwn", clProject},
        {"/d/params.op5", clProject},
        {"/d/rec.sc5", clScope},
        {"/d/rec.SC5", clProject},
        {"/d/plant.pr5", clProject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        EXPECT_EQ(ClassifyCommandLine(QString::fromLatin1(c.param)), c.kind);
    }
}

TEST(HelpMenu, NoAdvHelpMenuBitsHideEntriesAndSeparators)
{
    // Bit 1 hides miInhalt, bit 2 hides miHowTo, and bit 8 hides miInvManuals together with N9. N8
    // is hidden only when bits 1 and 2 are both set (3). Bits 11 (8+2+1) hide all five.
    struct Case {
        int bits;
        bool inhalt, howTo, n8, manuals, n9;
    } cases[] = {
        {0, true, true, true, true, true},   {1, false, true, true, true, true},
        {2, true, false, true, true, true},  {3, false, false, false, true, true},
        {8, true, true, true, false, false}, {11, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const THelpMenuVisibility v = HelpMenuVisibility(c.bits);
        EXPECT_EQ(v.miInhalt, c.inhalt);
        EXPECT_EQ(v.miHowTo, c.howTo);
        EXPECT_EQ(v.N8, c.n8);
        EXPECT_EQ(v.miInvManuals, c.manuals);
        EXPECT_EQ(v.N9, c.n9);
    }
}

TEST(OpenFilter, KeepsTheBarFormAndShowsAsQtFilters)
{
    // A TVortalinText with no file loaded answers with its built-in texts, which are the German
    // ones checked below.
    TVortalinText none; // no file: the built-in texts
    const QString filter = OpenDialogFilter(none);
    // Thirteen bars separate seven description|pattern pairs.
    EXPECT_EQ(filter.count(u'|'), 13);
    EXPECT_TRUE(filter.startsWith(
        QStringLiteral("Alle unterstützten Dateien (*.pr5;*.wr5;*.dw5;*.sc5)|*.pr5;*.wr5;*.dw5;*.sc5|")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral("Alle Dateien (*.*)|*.*")));
    // Each pair becomes one Qt filter whose patterns are separated by spaces, and *.* becomes *.
    const QStringList qt = QtNameFilters(filter);
    ASSERT_EQ(qt.size(), 7);
    EXPECT_EQ(qt[2], QStringLiteral("Parameterlisten (*.dw5 *.dwn *.op5)"));
    EXPECT_EQ(qt[6], QStringLiteral("Alle Dateien (*)"));
}

class SingleInstance : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        // Pointing XDG_RUNTIME_DIR at the temporary directory makes the lock file land there,
        // which is the path LockPath is checked against.
        qputenv("XDG_RUNTIME_DIR", dir().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }
};

TEST_F(SingleInstance, ASecondLockIsRefusedUntilTheFirstIsReleasedAndTheFileStays)
{
    // Two locks with the same name stand in for two program instances.
    TSingleInstanceLock first, second;
    ASSERT_EQ(first.Acquire(QStringLiteral("QEL_Vortalin_5")), TSingleInstanceLock::lrTaken);
    EXPECT_NE(first.Handle(), 0);
    EXPECT_EQ(TSingleInstanceLock::LockPath(QStringLiteral("QEL_Vortalin_5")), path(QStringLiteral("QEL_Vortalin_5.lock")));
    // While the first holds the lock, the second is refused and keeps a zero handle.
    EXPECT_EQ(second.Acquire(QStringLiteral("QEL_Vortalin_5")), TSingleInstanceLock::lrAlreadyExists);
    EXPECT_EQ(second.Handle(), 0);
    // A refused Acquire leaves the existing lock file in place.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("QEL_Vortalin_5.lock"))));
    first.Release();
    EXPECT_EQ(first.Handle(), 0);
    // After Release, the same name can be taken again by the second lock.
    EXPECT_EQ(second.Acquire(QStringLiteral("QEL_Vortalin_5")), TSingleInstanceLock::lrTaken);
}
