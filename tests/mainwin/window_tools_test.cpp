// The kinds of windows build every window from the tools they are given,
// with none of the main window's shared objects set, and tell the main form
// what its bar shows.

#include "comm/scheduler.h"
#include "config/drag_drop.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "config/vortalin_clpbrd.h"
#include "mainwin/shared_objects.h"
#include "fake_main_form.h"
#include "lists/dwn_load.h"
#include "lists/dwn_load_dlg.h"
#include "lists/op_para.h"
#include "mainwin/dwn_load_kind.h"
#include "mainwin/op_para_kind.h"
#include "explorer/prj_expl.h"
#include "mainwin/prj_expl_kind.h"
#include "mainwin/quintel_kind.h"
#include "mainwin/scope_kind.h"
#include "mainwin_fixture.h"
#include "project/vortalin_prj.h"
#include "quintel/cp_window.h"
#include "scope/scope_interaction_dlg.h"
#include "scope/scope_window.h"
#include "temp_dir.h"
#include "wait_until.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

static void PrintTo(TBarWindow w, std::ostream* os)
{
    *os << (w == TBarWindow::PrjExpl ? "explorer" : "scope");
}

namespace {

class WindowToolsTest : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The main window's objects are not there: a window that read them
        // would find nothing.
        ASSERT_EQ(::Project, nullptr);
        ASSERT_EQ(::Scheduler, nullptr);
        ASSERT_EQ(LangTexts, nullptr);
        ASSERT_EQ(ProgCfg, nullptr);
        ASSERT_EQ(::ClpBrd, nullptr);
        ASSERT_EQ(::DragDrop, nullptr);
        prj.BinPath = QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/configs")) + u'/';
        prj.SetInteraction(std::make_shared<mwtest::ScriptedPrjInteraction>());
        ASSERT_EQ(prj.AddInv(1, 21, QStringLiteral("Conveyor"), prOffline, true), 0);
        cfg.AppName = QStringLiteral("Halvorn");
        cfg.DataPath = dir();
        form.OnWindowShown = [this](TBarWindow w, bool s) { shown.emplace_back(w, s); };
        form.OnPrjChgReq = [this](QObject*, int chg, const QString& f) { requests << QString::number(chg) + f; };
        tools.Project = &prj;
        tools.Scheduler = &sch;
        tools.Texts = &texts;
        tools.Cfg = &cfg;
        tools.ClpBrd = &clp;
        tools.DragDrop = &drag;
        tools.ButtonLists = &lists;
        tools.MainForm = &form;
    }

    // The window is a client of the scheduler given.
    bool clientOf(const QWidget* w) const
    {
        for (int s = 0; s < TScheduler::SlotCount; ++s)
            if (const TSchItem* i = sch.GetItem(s); i && i->Form == w)
                return true;
        return false;
    }

    TVortalinPrj prj;
    TScheduler sch;
    TVortalinText texts;
    TProgCfg cfg;
    TVortalinClpBrd clp;
    TDragDrop drag;
    TButtonLists lists;
    qeltest::TFakeMainForm form;
    TWindowTools tools;
    std::vector<std::pair<TBarWindow, bool>> shown;
    QStringList requests;
};

TEST_F(WindowToolsTest, EveryKindOpensItsWindowOnTheProjectGiven)
{
    TOpParaKind opPara(tools);
    TDwnLoadKind dwnLoad(tools);
    TQuintelKind quintel(tools);
    TScopeKind scope(tools);
    const std::pair<const char*, IWindowKind*> kinds[] = {
        {"operator", &opPara}, {"download list", &dwnLoad}, {"Quintel mode", &quintel}, {"scope", &scope}};
    for (const auto& [name, kind] : kinds) {
        QWidget* w = kind->Show(1, 0, QString());
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Conveyor"))) << name << ": " << w->windowTitle().toStdString();
        EXPECT_TRUE(clientOf(w)) << name;
    }
}

TEST_F(WindowToolsTest, TheExplorerAndScopeTellTheMainForm)
{
    const QString file = QDir(dir()).filePath(QStringLiteral("plant.wr5"));
    prj.WorkFiles << file;
    QWidget owner;
    TPrjExplKind expl(&owner, tools);
    expl.TextsChanged(texts, cfg);
    QWidget* e = expl.Show(0, 0, QString());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(clientOf(e));
    // A linked file of the project's own work lists (under the linked
    // files, the last node) is opened by the main window.
    TPrjExplCore& core = expl.Window()->Core();
    ASSERT_NE(core.Root(), nullptr);
    for (const auto& n : core.Root()->Children.back()->Children)
        if (n->Kind == nkWorkLists)
            core.Select(n.get());
    ASSERT_EQ(core.PageMode, pmWorkLists);
    EXPECT_TRUE(core.ActivateRow(0));
    EXPECT_EQ(requests, QStringList{QStringLiteral("0") + file});

    TScopeKind scope(tools);
    QWidget* s = scope.Show(1, 0, QString());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(shown.empty());
    // Closed, each releases its menu entry and tool button.
    e->close();
    s->close();
    const std::vector<std::pair<TBarWindow, bool>> released{{TBarWindow::PrjExpl, false}, {TBarWindow::Scope, false}};
    EXPECT_EQ(shown, released);
}

TEST_F(WindowToolsTest, QuestionsTakeTheButtonListsGiven)
{
    TScopeInteractionDlg scopeUi(nullptr, &texts, &lists);
    // Not filled yet (or none given): built from the texts.
    const QStringList dwnOwn = DwnButtonList(&texts, nullptr, dblYesNo);
    const QStringList scopeOwn = TScopeInteractionDlg(nullptr, &texts).Buttons(sbYesNo);
    ASSERT_FALSE(dwnOwn.isEmpty());
    ASSERT_FALSE(scopeOwn.isEmpty());
    EXPECT_EQ(DwnButtonList(&texts, &lists, dblYesNo), dwnOwn);
    EXPECT_EQ(scopeUi.Buttons(sbYesNo), scopeOwn);
    // Filled by the start-up: the list given.
    lists[dblYesNo - 1] = QStringList{QStringLiteral("3Go on"), QStringLiteral("4Stay")};
    EXPECT_EQ(DwnButtonList(&texts, &lists, dblYesNo), lists[dblYesNo - 1]);
    EXPECT_EQ(scopeUi.Buttons(sbYesNo), lists[sbYesNo - 1]);
    // Another list still comes from the texts.
    EXPECT_EQ(DwnButtonList(&texts, &lists, dblOk), DwnButtonList(&texts, nullptr, dblOk));
    EXPECT_EQ(scopeUi.Buttons(sbOk), TScopeInteractionDlg(nullptr, &texts).Buttons(sbOk));
}

}  // namespace
