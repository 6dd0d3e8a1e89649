// When a dialog or message box closes, the keyboard comes back to the window
// the user works in, with its focused control: the window that was active
// when it opened, or, where that was the bar, the window last active before.
#include "program_fixture.h"

#include "dialogs/file_dlg.h"
#include "dialogs/glyph_button.h"
#include "dialogs/message_dlg.h"
#include "dialogs/opt_dlg.h"
#include "dialogs/progress_window.h"
#include "lists/fwrk_list.h"
#include "lists/fwrk_list_view.h"
#include "lists/wrk_lists.h"
#include "modal.h"
#include "wait_until.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QtTest/QTest>

using namespace mwtest;

namespace {

class KeyboardReturn : public ProgramTest {
protected:
    // The demo work list, opened through File, Open, with its third row
    // selected and the keyboard in its rows.
    TFWrkList* openWorkList()
    {
        const QString file = path(QStringLiteral("prefix/data/demo.wr5"));
        EXPECT_TRUE(QFile::copy(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.wr5")), file));
        ui->openAnswers = {file};
        main->MenuOpen1->trigger();
        TFWrkList* w = WrkLists->Window(0);
        if (!w)
            return nullptr;
        w->List()->selectRow(2);
        activate(w);
        w->List()->setFocus();
        return w;
    }
    static void activate(QWidget* w)
    {
        w->raise();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
    }
    // Waits until Window is active with Focus focused.
    static bool hasKeyboard(QWidget* Window, QWidget* Focus)
    {
        return qeltest::waitUntil(
            [&] { return QApplication::activeWindow() == Window && QApplication::focusWidget() == Focus; });
    }
    static QString describeKeyboard()
    {
        const QWidget* a = QApplication::activeWindow();
        const QWidget* f = QApplication::focusWidget();
        return QStringLiteral("active %1, focus %2")
            .arg(a ? a->objectName() : QStringLiteral("none"), f ? f->objectName() : QStringLiteral("none"));
    }
};

TEST_F(KeyboardReturn, ACancelledOpenFromAWorkListGivesItTheKeyboardBack)
{
    TFWrkList* w = openWorkList();
    ASSERT_NE(w, nullptr);
    QTableView* rows = w->List();
    ASSERT_TRUE(hasKeyboard(w, rows));

    // Ctrl+O in the rows is the bar's Open: the program's file dialog over
    // the bar, cancelled.
    bool shown = false;
    ui->onOpen = [&] {
        qeltest::answerModal([&](QDialog& d) {
            shown = d.objectName() == u"OpenDlg";
            d.reject();
        });
        TSaveDlgOptions none;
        ChooseFileDlg(fdOpen, none, main.get(), QStringLiteral("OpenDlg"));
    };
    const int before = ui->openDialogs;
    QTest::keyClick(rows, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(ui->openDialogs, before + 1);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(hasKeyboard(w, rows)) << describeKeyboard().toStdString();
    EXPECT_EQ(rows->currentIndex().row(), 2);
}

TEST_F(KeyboardReturn, AMessageFromACommandChosenOnTheBarGoesBackToTheLastWorkWindow)
{
    TFWrkList* w = openWorkList();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hasKeyboard(w, w->List()));
    // Help, How to use, chosen on the bar where no program shows the page:
    // the message says so and is answered with OK.
    activate(main.get());
    ui->openUrlResult = false;
    bool answered = false;
    ui->onMessage = [&] {
        qeltest::answerModal([&](QDialog& d) {
            auto* ok = d.findChild<QPushButton*>(QStringLiteral("btn0"));
            ASSERT_NE(ok, nullptr);
            answered = true;
            ok->click();
        });
        const ShownMessage& m = ui->messages.back();
        UserMessageDlg(m.Msg, m.Buttons, m.Title, m.Icon, m.P1, m.P2, m.P3, 0, -1);
    };
    main->miHowTo->trigger();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(hasKeyboard(w, w->List())) << describeKeyboard().toStdString();
}

TEST_F(KeyboardReturn, AMessageInsideADialogGoesBackToTheDialogAndTheDialogToTheWorkWindow)
{
    TFWrkList* w = openWorkList();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hasKeyboard(w, w->List()));
    activate(main.get());
    // View, Settings from the bar; its DIN 66019 page's info button shows a
    // message box over it.
    QPointer<QWidget> options, field;
    bool infoClosed = false;
    qeltest::answerModal([&](QDialog& d) {
        options = &d;
        auto* opt = qobject_cast<TfrmOptDlg*>(&d);
        ASSERT_NE(opt, nullptr);
        opt->pcOptions->setCurrentWidget(opt->tsAnsi);
        opt->edDinModemCmd->setFocus();
        field = opt->edDinModemCmd;
        ASSERT_TRUE(hasKeyboard(&d, field));
        qeltest::answerModal(
            [&](QDialog& box) {
                ASSERT_EQ(box.objectName(), QStringLiteral("UserDlg"));  // the message dialog
                box.findChild<QAbstractButton*>(QStringLiteral("btn0"))->click();
                infoClosed = true;
            },
            &d);
        opt->bntDinInfo->click();
        EXPECT_TRUE(infoClosed);
        EXPECT_TRUE(hasKeyboard(&d, field)) << "after the info box: " << describeKeyboard().toStdString();
        d.reject();
    });
    main->MenuDefaultSettings1->trigger();
    ASSERT_TRUE(options);
    EXPECT_TRUE(hasKeyboard(w, w->List())) << "after the settings: " << describeKeyboard().toStdString();
}

TEST_F(KeyboardReturn, AMessageOverAProgressWindowThatEndsWithItGoesBackToTheWorkWindow)
{
    TFWrkList* w = openWorkList();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hasKeyboard(w, w->List()));
    // A transfer's progress window has the keyboard when its last message
    // is asked, and goes as the message is answered.
    TProgress progress;
    progress.setWindowFlag(Qt::Window);
    progress.show();
    activate(&progress);
    qeltest::answerModal([&](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("btn0"))->click();
        progress.hide();
    });
    UserMessageDlg(QStringList{QStringLiteral("Transfer finished.")}, QStringList{QStringLiteral("0OK")},
                   QStringLiteral("Download list 1"), icInformation, {}, {}, {}, 0, -1);
    EXPECT_TRUE(hasKeyboard(w, w->List())) << describeKeyboard().toStdString();
}

TEST_F(KeyboardReturn, AWindowTheAnswerOpensKeepsTheKeyboard)
{
    TFWrkList* first = openWorkList();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(hasKeyboard(first, first->List()));
    // Ctrl+O in the list, and a second list chosen in the file dialog.
    const QString second = path(QStringLiteral("prefix/data/second.wr5"));
    ASSERT_TRUE(QFile::copy(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.wr5")), second));
    ui->openAnswers = {second};
    ui->onOpen = [&] {
        qeltest::answerModal([](QDialog& d) { d.reject(); });
        TSaveDlgOptions none;
        ChooseFileDlg(fdOpen, none, main.get(), QStringLiteral("OpenDlg"));
    };
    QTest::keyClick(first->List(), Qt::Key_O, Qt::ControlModifier);
    TFWrkList* opened = WrkLists->Window(1);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->isVisible());
    EXPECT_TRUE(qeltest::waitUntil([&] { return QApplication::activeWindow() == opened; }));
    // Events that were due settle; the new list keeps the keyboard.
    qeltest::runEventLoopFor(50);
    EXPECT_EQ(QApplication::activeWindow(), opened) << describeKeyboard().toStdString();
}

// File, Open of a damaged list from the explorer: the list window opens
// and a message says why; once it is answered with Enter, the new list is
// the active window (its Ctrl+S and typed keys go there), not the explorer
// the command was chosen in.
TEST_F(KeyboardReturn, AListOpenedWithAMessageHasTheKeyboardOnceItIsAnswered)
{
    QWidget* explorer = main->Kinds.PrjExpl->Show(1, 0, QString());
    ASSERT_NE(explorer, nullptr);
    activate(explorer);
    const struct {
        const char* name;
        const char* prefix;  // object name of the window that opens
    } cases[] = {
        {"junk.dw5", "DwnLoad"},
        {"junk.op5", "DwnLoad"},
        {"junk.dwn", "DwnLoad"},
        {"junk.wr5", "FWrkList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("prefix/data/") + QLatin1String(c.name));
        QFile junk(file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is no list\r\n\x01\x02\x03\r\n");
        junk.close();
        ui->openAnswers = {file};
        QSet<QWidget*> seen;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                seen.insert(w);
        // The message comes from the list's own box or through the bar's.
        bool answered = false;
        qeltest::answerModal([&](QDialog& d) {
            answered = true;
            QTest::keyClick(&d, Qt::Key_Return);
        });
        ui->onMessage = [&] {
            const ShownMessage& m = ui->messages.back();
            UserMessageDlg(m.Msg, m.Buttons, m.Title, m.Icon, m.P1, m.P2, m.P3, 0, -1);
        };
        // Ctrl+O in the explorer is the bar's Open.
        QTest::keyClick(explorer, Qt::Key_O, Qt::ControlModifier);
        ui->onMessage = nullptr;
        ASSERT_TRUE(answered) << "no message for the damaged list";
        QWidget* opened = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().startsWith(QLatin1String(c.prefix)) && !seen.contains(w))
                opened = w;
        ASSERT_NE(opened, nullptr) << "no window for the damaged list";
        EXPECT_TRUE(qeltest::waitUntil([&] { return QApplication::activeWindow() == opened; }))
            << describeKeyboard().toStdString();
        // Events that were due settle; the new list keeps the keyboard.
        qeltest::runEventLoopFor(50);
        EXPECT_EQ(QApplication::activeWindow(), opened) << describeKeyboard().toStdString();
        activate(explorer);
    }
}

} // namespace
