// The fieldbus window from the main program: MenuFBS with EnableFbsWindow
// on shows the one window; showing it again only raises it.

#include "config/lang_lookup.h"
#include "comm/scheduler.h"
#include "desktop/alt_letters.h"
#include "dialogs/glyph_button.h"
#include "dialogs/inv_sel_dlg.h"
#include "mainwin/shared_objects.h"
#include "config/lang_texts.h"
#include "mainwin/fbs_comm.h"
#include "mainwin_fixture.h"
#include "wait_until.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FbsMenu : public mwtest::MainWinTest {};

// Counts the occupied scheduler items among the 64 the test inspects.
int usedSlots()
{
    int n = 0;
    for (int i = 0; i < 64; ++i)
        n += Scheduler->GetItem(i) ? 1 : 0;
    return n;
}

TEST_F(FbsMenu, ShowsTheOneWindowOnTheFirstProjectInverter)
{
    // The fieldbus menu item depends on this setting, so it is written before start-up.
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("EnableFbsWindow"), 1);
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    EXPECT_TRUE(main->MenuFBS->isVisible());
    ASSERT_TRUE(main->MenuFBS->isEnabled());
    // Other windows may already hold slots, so only the change from this count is checked.
    const int before = usedSlots();
    main->MenuFBS->trigger();
    TFbsComm* win = main->FbsComm;
    ASSERT_TRUE(win);
    EXPECT_TRUE(win->isVisible());
    // The demo's first inverter.
    EXPECT_EQ(win->Logic().InvAdr(), 1);
    EXPECT_EQ(win->windowTitle(), "Feldbus - Conveyor");
    EXPECT_EQ(usedSlots(), before + 1);
    // A second trigger reuses the existing window and adds no slot.
    main->MenuFBS->trigger();
    EXPECT_EQ(main->FbsComm, win);
    EXPECT_EQ(usedSlots(), before + 1);
    win->close();
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(usedSlots(), before);
    // After closing, the same window object is shown again rather than a new one.
    main->MenuFBS->trigger();
    EXPECT_EQ(main->FbsComm, win);
    EXPECT_TRUE(win->isVisible());

    // "Umrichter" asks the program's inverter selection dialog.
    ASSERT_TRUE(main->InvSel);
    QString prompt;
    // Button1's click blocks in the modal selection dialog. A 10 ms timer therefore waits for the
    // dialog to appear, picks entry 2, confirms, and then stops.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!main->InvSel->isVisible())
            return;
        answer.stop();
        prompt = main->InvSel->Label1->text();
        main->InvSel->ComboBox1->setCurrentIndex(2);
        main->InvSel->OkButton->click();
    });
    answer.start(10);
    win->Button1->click();
    // The prompt ends with the address in use before the choice, the demo's first inverter 1.
    EXPECT_EQ(prompt, LangLookup::Text(LangTexts, 5, 0) + "; 1");
    // The demo's Profibus DP inverter.
    EXPECT_EQ(win->Logic().InvAdr(), 3);
    EXPECT_EQ(win->windowTitle(), "Feldbus - Fan");
}

// After File, Open of another project the operator-parameter and fieldbus
// windows stay open and take the new project's names into their captions.
TEST_F(FbsMenu, WindowsThatStayAcrossAProjectChangeShowTheNewProjectsNames)
{
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("EnableFbsWindow"), 1);
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    main->MenuFBS->trigger();
    TFbsComm* fbs = main->FbsComm;
    ASSERT_TRUE(fbs);
    ASSERT_EQ(fbs->windowTitle(), "Feldbus - Conveyor");
    main->MenuOperatorParameter->trigger();
    QWidget* op = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("op_para") && w->isVisible())
            op = w;
    ASSERT_TRUE(op);
    const QString opHead = LangLookup::Text(LangTexts, 5, 44) + QStringLiteral(" - ");
    ASSERT_EQ(op->windowTitle(), opHead + QStringLiteral("Conveyor"));

    // The same line with other names.
    QFile demo(demoProject());
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // A copy of the demo with only the two names replaced is saved in the temporary folder and
    // given as the answer to the open dialog.
    QByteArray other = demo.readAll();
    other.replace("NAME=Conveyor", "NAME=Press").replace("NAME=Pump", "NAME=Mixer");
    const QString renamed = path(QStringLiteral("renamed.pr5"));
    QFile f(renamed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(other);
    f.close();
    ui->openAnswers = {renamed};
    main->MenuOpen1->trigger();
    ASSERT_EQ(Project->FileName, renamed);
    ASSERT_TRUE(fbs->isVisible());
    ASSERT_TRUE(op->isVisible());
    EXPECT_EQ(fbs->windowTitle(), "Feldbus - Press");
    EXPECT_EQ(op->windowTitle(), opHead + QStringLiteral("Press"));
    // The Windows menu lists them by their new captions.
    auto listed = [&] {
        QStringList l;
        for (QAction* a : main->miWindows->actions())
            l << WithoutLetter(a->text());
        return l;
    };
    // The Windows menu is rebuilt later than the captions change, so the test polls for the new
    // names.
    EXPECT_TRUE(qeltest::waitUntil([&] {
        return listed().contains(QStringLiteral("Feldbus - Press")) && listed().contains(opHead + QStringLiteral("Press"));
    })) << listed().join(u'|').toStdString();
    // No entry under the old name may be left in the menu.
    EXPECT_FALSE(listed().join(u'|').contains(QStringLiteral("Conveyor")));
}

} // namespace
