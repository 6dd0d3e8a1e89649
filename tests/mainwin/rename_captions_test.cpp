// An inverter renamed in the project dialog: every window whose caption
// names it takes the new name, as after a change of the inverter list.

#include "desktop/alt_letters.h"
#include "dialogs/context_item.h"
#include "lists/dwn_load.h"
#include "lists/op_para.h"
#include "mainwin/fbs_comm.h"
#include "mainwin/shared_objects.h"
#include "mainwin_fixture.h"
#include "project/prj_edit_rows.h"
#include "quintel/cp_window.h"
#include "scope/scope_window.h"

#include <QAction>
#include <QMenu>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class RenameCaptions : public mwtest::MainWinTest {};

TEST_F(RenameCaptions, WindowsThatNameTheInverterTakeItsNewName)
{
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("EnableFbsWindow"), 1);
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    // Each for the demo's first inverter, "Conveyor".
    main->MenuFBS->trigger();
    main->MenuOperatorParameter->trigger();
    main->MenuQuintel->trigger();
    main->MenuInverterScope->trigger();
    main->MenuNewDownloadList1->trigger();
    std::vector<std::pair<const char*, QWidget*>> named{{"fieldbus", main->FbsComm},
                                                        {"scope", windows->Scope().Window()}};
    for (const QPointer<Top_para>& w : windows->OpPara().Windows())
        if (w)
            named.emplace_back("operator parameters", w.data());
    for (const QPointer<TfrmCpWindow>& w : windows->Quintel().Windows())
        if (w)
            named.emplace_back("Quintel mode", w.data());
    for (TDwnLoad* w : windows->DwnLoad().Windows().Open())
        named.emplace_back("download list", w);
    ASSERT_EQ(named.size(), 5u);
    for (const auto& [what, w] : named) {
        ASSERT_TRUE(w && w->isVisible()) << what;
        ASSERT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - Conveyor"))) << what << ": "
                                                                               << w->windowTitle().toStdString();
    }

    ui->prj->onEditPrj = [](TPrjEditRows& Rows) {
        for (TPrjInvRow& r : Rows.Inverters)
            if (r.Copy->InvAdr == 1)
                r.Copy->SetName(QStringLiteral("Conv X"));
        return true;
    };
    main->MenuChangeProject1->trigger();
    ASSERT_EQ(Project->GetInv(1)->GetName(), QStringLiteral("Conv X"));
    // The Windows menu lists each window under its new caption, none under
    // the old name; and each, made active, puts its own menu in the bar.
    QStringList entries;
    for (QAction* a : main->miWindows->actions())
        if (a->data().isValid())
            entries << WithoutLetter(a->text());
    for (const auto& [what, w] : named) {
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - Conv X"))) << what << ": "
                                                                            << w->windowTitle().toStdString();
        EXPECT_EQ(entries.count(w->windowTitle()), 1) << what << ": " << entries.join(" | ").toStdString();
        // The fieldbus window hands the bar no menu of its own.
        if (w == main->FbsComm)
            continue;
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << what;
        ASSERT_NE(main->CurContext, nullptr) << what;
        ASSERT_EQ(main->CurContext->Owner.data(), w) << what;
        EXPECT_EQ(WithoutLetter(main->MenuContext0->title()), main->CurContext->Item(0)->Caption()) << what;
    }
    for (const QString& e : entries)
        EXPECT_FALSE(e.contains(QStringLiteral("Conveyor"))) << e.toStdString();
}

} // namespace
