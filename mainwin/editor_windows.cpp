/*
 * Owns the program's single set of editor windows and the print window, and fills them with
 * language texts, settings, the project and the scheduler. The constructor creates them, SetUp and
 * SetUpPrintWindow configure them, and SettingsChanged later repeats only the language and
 * decimal-view settings. HandTo copies plain pointers to them into a window tool set, while
 * ownership stays here.
 */
#include "mainwin/editor_windows.h"

#include "config/lang_lookup.h"

#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "desktop/window_tools.h"
#include "dialogs/glyph_button.h"
#include "dialogs/print_form.h"
#include "lists/adr_edit.h"
#include "lists/list_interaction_dlg.h"
#include "lists/mode_edit.h"
#include "lists/rem_edit.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TEditorWindows::TEditorWindows(TVortalinClpBrd* ClpBrd, IMainForm* Main)
{
    adrEdit_ = std::make_unique<TfrmAdrEdit>();
    setEdit_ = std::make_unique<TfrmSetEdit>();
    remEdit_ = std::make_unique<TfrmRemEdit>();
    // The rem editor is the only one given the clipboard and the main form.
    remEdit_->SetMainForm(ClpBrd, Main);
    valEdit_ = std::make_unique<TfrmValEdit>();
    // The editor's own messages (write errors) with the program's dialog.
    valEdit_->Core().SetInteraction(std::make_shared<TListInteractionDlg>(valEdit_.get()));
    print_ = std::make_unique<TFrmvortalinprint>();
    modeEdit_ = std::make_unique<TfrmModeEdit>();
}

TEditorWindows::~TEditorWindows()
{
    // The windows are freed one by one in the reverse order of their creation. This order is
    // spelled out here, so it does not depend on the order in which the members are declared.
    modeEdit_.reset();
    print_.reset();
    valEdit_.reset();
    remEdit_.reset();
    setEdit_.reset();
    adrEdit_.reset();
}

void TEditorWindows::SetUp(const TVortalinText& t, const TProgCfg& cfg, TVortalinPrj* Prj, TScheduler* Sch)
{
    // Texts 0/6 and 0/7 become the OK and Cancel captions of every editor, and the print window's
    // buttons use the same two texts.
    const QString ok = LangLookup::Text(&t, 0, 6);
    const QString cancel = LangLookup::Text(&t, 0, 7);
    {
        TfrmValEdit* v = valEdit_.get();
        v->Connect(Sch, Prj);
        TValEditCore& c = v->Core();
        c.Texts = &t;
        // What button list 1 holds once the start-up has filled it.
        c.OkButtons = {QStringLiteral("0") + ok};
        v->SetLanguage(cfg.lng);
        // An empty separator setting falls back to '+'. A longer setting contributes only its
        // first character.
        c.Separator = cfg.Separator.isEmpty() ? QChar(u'+') : cfg.Separator.at(0);
        c.ShowDecValue = cfg.ShowDecValue;
        c.CloseOnOK = cfg.CloseOnOK;
        c.CloseOnCancel = cfg.CloseOnCancel;
        v->SetOkText(ok);
        v->SetCancelText(cancel);
        v->SetCaptionText(LangLookup::Text(&t, 5, 3));
    }
    {
        TfrmAdrEdit* a = adrEdit_.get();
        a->SetProject(Prj);
        a->SetLanguage(cfg.lng);
        a->CloseOnOK = cfg.CloseOnOK;
        a->CloseOnCancel = cfg.CloseOnCancel;
        a->SetOkText(ok);
        a->SetCancelText(cancel);
        a->SetCaptionText(LangLookup::Text(&t, 5, 1));
        a->SetDirectText(LangLookup::Text(&t, 0, 32));
        a->SetListText(LangLookup::Text(&t, 0, 33));
    }
    {
        TfrmSetEdit* s = setEdit_.get();
        s->CloseOnOK = cfg.CloseOnOK;
        s->CloseOnCancel = cfg.CloseOnCancel;
        s->SetOkText(ok);
        s->SetCancelText(cancel);
        s->SetCaptionText(LangLookup::Text(&t, 5, 2));
        s->SetEnhancedText(LangLookup::Text(&t, 0, 36));
        s->SetActualText(LangLookup::Text(&t, 0, 37));
        s->SetIndirectText(LangLookup::Text(&t, 0, 38));
        s->SetAllText(LangLookup::Text(&t, 0, 31));
    }
    {
        TfrmRemEdit* r = remEdit_.get();
        r->CloseOnOK = cfg.CloseOnOK;
        r->CloseOnCancel = cfg.CloseOnCancel;
        r->SetOkText(ok);
        r->SetCancelText(cancel);
        r->SetCaptionText(LangLookup::Text(&t, 5, 4));
    }
    {
        TfrmModeEdit* m = modeEdit_.get();
        m->CloseOnOK = cfg.CloseOnOK;
        m->CloseOnCancel = cfg.CloseOnCancel;
        m->SetOkText(ok);
        m->SetCancelText(cancel);
        // This caption is fixed English text and is not taken from the language table.
        m->SetCaptionText(QStringLiteral("Edit download mode"));
    }
}

// Only pointers are handed out. The windows stay owned by this object, so any tool set filled here
// must not be used after this object is destroyed.
void TEditorWindows::HandTo(TWindowTools& Tools) const
{
    Tools.ValEdit = ValEdit();
    Tools.SetEdit = SetEdit();
    Tools.AdrEdit = AdrEdit();
    Tools.RemEdit = RemEdit();
    Tools.ModeEdit = ModeEdit();
    Tools.Print = Print();
}

void TEditorWindows::SetUpPrintWindow(const TVortalinText& t, const TProgCfg& cfg)
{
    TFrmvortalinprint* p = print_.get();
    // The language texts for this window come from table 6. The print and cancel buttons reuse the
    // shared OK/Cancel texts 0/6 and 0/7.
    p->Setprtbtn->setText(LangLookup::Text(&t, 6, 0));
    p->SetFontBtn->setText(LangLookup::Text(&t, 6, 1));
    p->printbtn->setText(LangLookup::Text(&t, 0, 6));
    p->cancelbtn->setText(LangLookup::Text(&t, 0, 7));
    p->GroupBox1->setTitle(LangLookup::Text(&t, 6, 2));
    p->GroupBox2->setTitle(LangLookup::Text(&t, 6, 3));
    p->GroupBox3->setTitle(LangLookup::Text(&t, 6, 4));
    p->Label2->setText(LangLookup::Text(&t, 6, 5));
    p->Label3->setText(LangLookup::Text(&t, 6, 6));
    // Printed without a printer, a job becomes a PDF file in the data folder.
    p->SetDataPath(cfg.DataPath);
}

// Only the language and the decimal-value view follow a later settings change. The
// close-on-OK/Cancel flags and the separator keep the values that SetUp gave them.
void TEditorWindows::SettingsChanged(const TProgCfg& cfg)
{
    valEdit_->SetLanguage(cfg.lng);
    valEdit_->Core().ShowDecValue = cfg.ShowDecValue;
    adrEdit_->SetLanguage(cfg.lng);
}
