/*
 * Owns the single scope window and its set-up dialog. The constructor wires the dialog to the
 * shared editors and inverter choice, then creates the scope and links the two both ways. Redraws
 * and captions are passed on only while the scope is open.
 */
#include "mainwin/scope_kind.h"

#include "dialogs/inv_sel_dlg.h"
#include "dialogs/print_form.h"
#include "dialogs/window_tools.h"
#include "lists/adr_edit.h"
#include "lists/val_edit.h"
#include "scope/scope_window.h"
#include "scope/set_scope_editors.h"

TScopeKind::TScopeKind(const TWindowTools& Tools) : editors_(std::make_unique<TSetScopeEditorsDlg>())
{
    TSetScopeEditorsDlg& ed = *editors_;
    ed.AdrEdit = Tools.AdrEdit;
    ed.ValEdit = Tools.ValEdit;
    QPointer<TfrmInvSel> invSel = Tools.InvSel;
    // Inverter is narrowed to int16_t for SelectInv and written back; if the selector is gone, the
    // result is 2 and the narrowed value is kept.
    ed.InvSel = [invSel](const QString& Prompt, int& Inverter) {
        int16_t a = int16_t(Inverter);
        const int r = invSel ? invSel->SelectInv(Prompt, a) : 2;
        Inverter = a;
        return r;
    };
    ed.CloseInvSel = [invSel] {
        if (invSel && invSel->isVisible())
            invSel->close();
    };
    scope_ = new TScope(Tools);
    scope_->SetEditors(&ed);
    ed.Parent = scope_;
    const TMainFormRef main = Tools.MainForm;
    scope_->OnScopeClosed = [main] { main.WindowShown(TBarWindow::Scope, false); };
}

TScopeKind::~TScopeKind()
{
    // scope_ is raw and deleted here; editors_ is destroyed afterwards, after the destructor body
    // has run.
    delete scope_;
}

QWidget* TScopeKind::Show(int Inv, int Lng, const QString& FileName)
{
    scope_->ShowScope(Inv, Lng, FileName);
    // Returns null when ShowScope left the scope closed.
    return scope_->ScopeOpen() ? scope_ : nullptr;
}

void TScopeKind::HexDisplayChanged()
{
    if (scope_->ScopeOpen())
        scope_->RefreshDisplay();
}

void TScopeKind::ProjectChanged(TPrjChanges Chg)
{
    if ((Chg & pcInvName) && scope_->ScopeOpen())
        scope_->CaptionChanged();
}
