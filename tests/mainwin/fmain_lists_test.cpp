// The main window's shared list objects: the clipboard, the drag object,
// the work-list manager and the inverter choice, created with the window,
// fed at start-up and used by the new-list entry and the restore.

#include "config/lang_lookup.h"
#include "mainwin_fixture.h"

#include "config/drag_drop.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "config/vortalin_clpbrd.h"
#include "dialogs/inv_sel_dlg.h"
#include "mainwin/shared_objects.h"
#include "lists/fwrk_list.h"
#include "lists/wrk_lists.h"
#include "mainwin/main_interaction.h"
#include "modal.h"
#include "project/vortalin_prj.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace mwtest;

namespace {

// At start-up every setting the work-list manager holds is taken from the language texts, ProgCfg
// and the other shared objects. endMain at the end must clear all three shared globals and delete
// the inverter choice.
TEST_F(MainWinTest, ListObjectsAreFedAtStartUpAndGoWithTheWindow)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    ASSERT_TRUE(DragDrop && ClpBrd && WrkLists && main->InvSel);
    const TVortalinText& t = *LangTexts;
    EXPECT_EQ(WrkLists->DefHeader(), LangLookup::Text(&t, 4, 7));
    EXPECT_EQ(WrkLists->InvColText(), LangLookup::Text(&t, 4, 0));
    EXPECT_EQ(WrkLists->LoadErrorMsgText(), LangLookup::Text(&t, 4, 21));
    EXPECT_EQ(WrkLists->VersionText(), ProgCfg->VersionText);
    EXPECT_EQ(WrkLists->Scheduler(), Scheduler);
    EXPECT_EQ(WrkLists->Project(), Project);
    EXPECT_EQ(WrkLists->VortalinClipBoard(), ClpBrd);
    EXPECT_EQ(WrkLists->DragDropObj(), DragDrop);
    // The manager's tools hold the main window as an IMainForm. The comparison goes through the
    // same cast, so both sides name the same object.
    EXPECT_EQ(WrkLists->Tools().MainForm.get(), static_cast<IMainForm*>(main.get()));
    EXPECT_TRUE(WrkLists->OnGetErrorText());
    // The error-text callback must be set. Its result for a code matches LangLookup::ErrorText for
    // the same code; -10 is just one sample.
    EXPECT_EQ(WrkLists->OnGetErrorText()(-10), LangLookup::ErrorText(&t, -10));
    // Only the first character of ProgCfg->Separator is used as the list separator.
    EXPECT_EQ(WrkLists->Separator(), ProgCfg->Separator.at(0));
    EXPECT_EQ(WrkLists->Language(), ProgCfg->lng);
    EXPECT_EQ(main->InvSel->windowTitle(), LangLookup::Text(&t, 5, 0));
    EXPECT_EQ(main->InvSel->CloseOnOK, ProgCfg->CloseOnOK);
    EXPECT_EQ(main->InvSel->CloseOnCancel, ProgCfg->CloseOnCancel);
    EXPECT_TRUE(main->InvSel->HasProject());

    // A stored content with text reaches the system clipboard.
    auto c = std::make_unique<TIntClpBrd>();
    // Text-only content is joined with CR LF when it is put on the system clipboard: lines "a" and
    // "b" become "a\r\nb".
    c->Flags = cbfTextOnly;
    c->Lines = {QStringLiteral("a"), QStringLiteral("b")};
    ClpBrd->SetIntClpBrd(std::move(c));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\r\nb"));

    // New work lists: numbered, shown, cascading below the bar.
    main->NewWorkBtn->click();
    main->NewWorkBtn->click();
    TFWrkList* first = WrkLists->Window(0);
    TFWrkList* second = WrkLists->Window(1);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_EQ(second->windowTitle(), LangLookup::Text(&t, 4, 7) + u'2');
    // Each new work list opens 25 pixels right of and 25 pixels below the one before it, and its
    // title number counts up: 1, then 2.
    EXPECT_EQ(second->pos() - first->pos(), QPoint(25, 25));
    EXPECT_EQ(second->Core().Scheduler(), Scheduler);
    EXPECT_TRUE(ui->messages.empty());
    delete first;
    delete second;

    // QPointer is used because endMain deletes the inverter choice. The guarded pointer turns null
    // then, while a plain pointer would dangle.
    const QPointer<TfrmInvSel> invSel = main->InvSel;
    endMain();
    EXPECT_EQ(DragDrop, nullptr);
    EXPECT_EQ(ClpBrd, nullptr);
    EXPECT_EQ(WrkLists, nullptr);
    EXPECT_TRUE(invSel.isNull());
}

TEST_F(MainWinTest, RestoreOpensARecordedWorkList)
{
    const QString file = path(QStringLiteral("prefix/data/Pumps.wr5"));
    {
        // The writer lives only inside this block. It saves an empty list, and SaveToFile returns
        // 0 when that succeeds, so the file exists before the project starts.
        TFWrkList writer(0);
        ASSERT_EQ(writer.SaveToFile(file), 0);
    }
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    // Every window record the demo project brings is removed first. The record added next is then
    // the only one restored, and the list gets index 0.
    while (Project->WdwCount() > 0)
        Project->DeleteWdw(0);
    TSavedWdwRec* rec = Project->GetWdw(Project->AddWdw());
    rec->WdwType = wkWorkList;
    rec->FileName = file;
    rec->Left = 40;
    rec->Top = 150;
    rec->Width = 400;
    rec->Height = 250;
    // The record's width and height must come back as the window's size, 400 by 250. Its position
    // is not checked here.
    main->RestoreWindows();
    TFWrkList* w = WrkLists->Window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Core().FileName, file);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(400, 250));
    EXPECT_TRUE(ui->messages.empty());
    // Restored again: the same window, none added.
    main->RestoreWindows();
    EXPECT_EQ(WrkLists->Window(1), nullptr);
    delete w;
}

}  // namespace

TEST_F(MainWinTest, TheSaveDialogTakesTheCallersNameAndLeavesTheOverwriteQuestionToIt)
{
    // A work list's file exists already: the list asks about it itself.
    const QString existing = path(QStringLiteral("New work list 1.wr5"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TMainInteractionDlg real;
    TSaveDlgOptions o;
    o.DefaultExt = QStringLiteral("wr5");
    o.Filter = QStringLiteral("Work lists (*.wr5)|*.wr5");
    o.InitialDir = dir();
    o.FileName = QStringLiteral("New work list 1.wr5");
    QStringList preset;
    // answerModal catches the save dialog as it opens. It records the preselected files and
    // accepts, so ChooseSaveFile returns the existing path without asking about overwriting.
    qeltest::answerModal([&](QDialog& dlg) {
        auto* fd = qobject_cast<QFileDialog*>(&dlg);
        ASSERT_NE(fd, nullptr);
        preset = fd->selectedFiles();
        // DontConfirmOverwrite must be set: the dialog itself never asks about the existing file,
        // and that question is left to the caller.
        EXPECT_TRUE(fd->testOption(QFileDialog::DontConfirmOverwrite));
        dlg.accept();
    });
    EXPECT_EQ(real.ChooseSaveFile(o), existing);
    EXPECT_EQ(preset, QStringList{existing});
}
