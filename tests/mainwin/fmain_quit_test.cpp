// Quit when what it saves cannot be written: the modified project (the user
// chooses another name or to quit without it; closing is never refused) and
// changed settings (said once, with the store and the reason).
#include "config/lang_lookup.h"
#include "mainwin_fixture.h"

#include "platform/file_save.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "dialogs/message_dlg.h"
#include "mainwin/shared_objects.h"

#include "alt_letter.h"
#include "modal.h"
#include "platform/codepage.h"
#include "srb_builder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>

using namespace mwtest;

namespace {

QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class QuitTest : public MainWinTest {
protected:
    void TearDown() override
    {
        SetSaveFault({});
        MainWinTest::TearDown();
    }
    // The file system refuses every save of the file, as a read-only mount
    // does.
    static void readOnly(const QString& File)
    {
        SetSaveFault([File](const QString& f) { return f == File ? EROFS : 0; });
    }
    int count(const QStringList& Msg) const
    {
        return int(std::count_if(ui->messages.begin(), ui->messages.end(),
                                 [&](const ShownMessage& m) { return m.Msg == Msg; }));
    }
};

TEST_F(QuitTest, AProjectThatCouldNotBeWrittenIsSavedUnderAnotherNameOrLeftAsTheUserChooses)
{
    const struct {
        const char* name;
        std::deque<int> answers;      // save question, then each question after a failed save
        std::deque<QString> dialogs;  // the save dialog's answers
        int questions;                // of the project not written
        bool savedElsewhere;
    } cases[] = {
        {"quit without saving", {0, 1}, {}, 1, false},
        // A cancelled dialog leaves the project unsaved: the question again.
        {"another name", {0, 0, 0}, {QString(), QStringLiteral("other.pr5")}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = demoProject();
        const QString other = path(QStringLiteral("other.pr5"));
        QFile::remove(other);
        const QByteArray before = fileBytes(file);
        start(file);
        ASSERT_TRUE(main->Shown);
        readOnly(file);
        Project->PrjName = QStringLiteral("Renamed");
        Project->Modified = true;
        ui->messages.clear();
        ui->messageAnswers = c.answers;
        ui->prj->messages.clear();
        for (const QString& d : c.dialogs)
            ui->prj->saveAnswers.push_back(d.isEmpty() ? d : path(d));

        main->MenuQuit1->trigger();
        EXPECT_EQ(ui->terminated, std::vector<int>{0});
        EXPECT_EQ(count(*LangTexts->GetStrings(7, 47)), 1);
        const QStringList notSaved = *LangTexts->GetStrings(12, 1);
        EXPECT_EQ(count(notSaved), c.questions);
        const ShownMessage& q = ui->messages.back();
        EXPECT_EQ(q.Msg, notSaved);
        EXPECT_EQ(q.Buttons, (QStringList{QStringLiteral("3") + LangLookup::Text(LangTexts, 12, 2),
                                          QStringLiteral("4") + LangLookup::Text(LangTexts, 12, 3)}));
        // No cancel, so no close box; Escape saves under another name.
        EXPECT_EQ(q.Cancel, -1);
        EXPECT_EQ(q.Escape, 0);
        // The failed save said why.
        ASSERT_FALSE(ui->prj->messages.empty());
        EXPECT_EQ(ui->prj->messages[0].Msg.back(), LangLookup::Text(LangTexts, 11, 2));
        EXPECT_EQ(ui->prj->saveDialogs, int(c.dialogs.size()));
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(fileBytes(other).contains("NAME=Renamed"), c.savedElsewhere);
        endMain();
        SetSaveFault({});
        ui = std::make_shared<RecordingUi>();
    }
}

// The question in the real message dialog, answered as a user would: only
// "Quit without saving" (its click or its letter) leaves the project
// unsaved; Escape and closing the window choose another name.
TEST_F(QuitTest, OnlyQuitWithoutSavingDiscardsTheProject)
{
    const struct {
        const char* name;
        std::function<void(QDialog&)> act;
        bool savedElsewhere;
    } cases[] = {
        {"Escape",
         [](QDialog& d) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d.focusWidget(), &press);
         },
         true},
        {"closing the window", [](QDialog& d) { d.close(); }, true},
        {"Save project as...", [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("btn0"))->click(); }, true},
        {"Quit without saving", [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("btn1"))->click(); },
         false},
        {"the letter of Quit without saving",
         [](QDialog& d) {
             ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
             QTest::keyClick(&d, Qt::Key_Q, Qt::AltModifier);
             for (QPushButton* b : d.findChildren<QPushButton*>())
                 if (b->isDown())
                     d.done(b->objectName().mid(3).toInt());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = demoProject();
        const QString other = path(QStringLiteral("other.pr5"));
        QFile::remove(other);
        const QByteArray before = fileBytes(file);
        start(file);
        ASSERT_TRUE(main->Shown);
        ASSERT_EQ(LangLookup::Text(LangTexts, 12, 3), QStringLiteral("&Quit without saving"));
        readOnly(file);
        Project->PrjName = QStringLiteral("Renamed");
        Project->Modified = true;
        ui->realMessages = true;
        ui->prj->saveAnswers = {other};

        // "Save the project?" Yes; the save fails; then the question.
        const QString question = LangLookup::Lines(LangTexts, 12, 1).first();
        bool closeBox = true, minMax = true, captionShown = false;
        std::function<void(QDialog&)> answer = [&](QDialog& d) {
            const auto* text = d.findChild<QLabel*>(QStringLiteral("lblMessage"));
            if (!text || !text->text().startsWith(question)) {
                d.findChild<QPushButton*>(QStringLiteral("btn0"))->click();
                qeltest::onModal<QDialog>(answer, &d);
                return;
            }
            const Qt::WindowFlags f = d.windowFlags();
            closeBox = f.testFlag(Qt::WindowCloseButtonHint) || f.testFlag(Qt::WindowSystemMenuHint);
            minMax = f.testFlag(Qt::WindowMinimizeButtonHint) || f.testFlag(Qt::WindowMaximizeButtonHint);
            captionShown = d.findChild<QLabel*>(QStringLiteral("lblCaption")) != nullptr;
            QPointer<QDialog> guard(&d);
            c.act(d);
            if (guard)
                qeltest::failIfLeftOpen(*guard, "quit question");
        };
        qeltest::onModal<QDialog>(answer);
        main->MenuQuit1->trigger();

        EXPECT_EQ(ui->terminated, std::vector<int>{0});
        EXPECT_FALSE(closeBox);
        EXPECT_FALSE(minMax);
        EXPECT_TRUE(captionShown);
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(fileBytes(other).contains("NAME=Renamed"), c.savedElsewhere);
        EXPECT_EQ(ui->prj->saveDialogs, c.savedElsewhere ? 1 : 0);
        endMain();
        SetSaveFault({});
        ui = std::make_shared<RecordingUi>();
    }
}

TEST_F(QuitTest, SettingsThatCouldNotBeWrittenAreSaidOnceWithTheStoreAndTheReason)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    const QByteArray before = registryBytes();
    readOnly(registryPath());
    ProgCfg->Din.TimeOut = 300;
    ProgCfg->Modified = true;
    ui->messages.clear();

    main->MenuQuit1->trigger();
    EXPECT_EQ(ui->terminated, std::vector<int>{0});
    ASSERT_EQ(ui->messages.size(), 1u);
    const ShownMessage& m = ui->messages[0];
    QStringList lines = *LangTexts->GetStrings(12, 0);
    lines.insert(1, LangLookup::Text(LangTexts, 11, 2));  // the file system is read-only
    EXPECT_EQ(m.Msg, lines);
    EXPECT_EQ(m.P1, registryPath());
    EXPECT_EQ(m.Icon, int(icError));
    endMain();
    EXPECT_EQ(registryBytes(), before);
}

// An older translation without the texts of the Quit (section 12): every
// text of both messages is what the one lookup gives, the missing ones "???"
// as the caption beside them in English, never the built-in German.
TEST_F(QuitTest, AMissingSectionReadsQuestionMarksInEveryTextOfBothMessages)
{
    const QString lng = appPath() + QStringLiteral("lngproge.srb");
    TVortalinText full;
    full.SetVersion(5);
    ASSERT_TRUE(full.LoadFromFile(lng));
    qeltest::SrbBuilder older;
    for (int s = 0; s < 12; ++s)
        for (int i = 0; i < full.SectionSize(s); ++i) {
            qeltest::SrbBuilder::Entry e;
            for (const QString& line : *full.GetStrings(s, i))
                e.push_back(toCodePage(line, CodePage::Cp1252));
            older.sections[s].push_back(e);
        }
    QFile f(lng);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(older.build());
    f.close();

    const QString file = demoProject();
    start(file);
    ASSERT_TRUE(main->Shown);
    ASSERT_FALSE(LangTexts->HasSection(12));
    readOnly(file);
    SetSaveFault([file, this](const QString& f) { return f == file || f == registryPath() ? EROFS : 0; });
    ProgCfg->Din.TimeOut = 300;
    ProgCfg->Modified = true;
    Project->Modified = true;
    ui->messages.clear();
    ui->messageAnswers = {0, 0, 1};  // settings: OK; save: Yes; the question: quit without saving

    main->MenuQuit1->trigger();
    ASSERT_EQ(ui->messages.size(), 3u);
    const QString none = QStringLiteral("???");
    const ShownMessage& settings = ui->messages[0];
    EXPECT_EQ(settings.Msg, (QStringList{none, LangLookup::Text(LangTexts, 11, 2)}));
    const ShownMessage& q = ui->messages[2];
    EXPECT_EQ(q.Msg, QStringList{none});
    EXPECT_EQ(q.Buttons, (QStringList{QStringLiteral("3???"), QStringLiteral("4???")}));
    EXPECT_EQ(q.Title, QStringLiteral("Save project"));
    endMain();
}

} // namespace
