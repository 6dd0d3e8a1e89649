/*
 * Keeps the shared environment for the operator-parameter windows. The constructor copies the
 * tools into it and points it at this object's window table. Each later call walks that table and
 * skips windows that no longer exist.
 */
#include "mainwin/op_para_kind.h"

#include "lists/op_para_interaction_dlg.h"

TOpParaKind::TOpParaKind(const TWindowTools& Tools)
{
    static_cast<TWindowTools&>(env_) = Tools;
    env_.Windows = &windows_;
    QPointer<TfrmInvSel> invSel = Tools.InvSel;
    const TButtonLists* lists = Tools.ButtonLists;
    // The factory captures a guarded selection window and the button lists, so each dialog gets
    // the selection window that is still alive when the dialog is made.
    env_.MakeInteraction = [invSel, lists](QWidget* parent) {
        return std::make_shared<TOpParaInteractionDlg>(parent, invSel.data(), lists);
    };
}

// The table frees the windows still open.
TOpParaKind::~TOpParaKind() = default;

QWidget* TOpParaKind::Show(int Inv, int Lng, const QString&)
{
    return CreateOpPara(env_, Inv, Lng);
}

void TOpParaKind::HexDisplayChanged()
{
    for (const QPointer<Top_para>& w : windows_)
        if (w)
            w->InvalidateValues();
}

void TOpParaKind::ProjectChanged(TPrjChanges Chg)
{
    if (!(Chg & pcInvName))
        return;
    for (const QPointer<Top_para>& w : windows_)
        if (w)
            w->SetCaption();
}
