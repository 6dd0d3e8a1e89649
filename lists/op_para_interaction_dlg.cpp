/*
 * Answers the operator window's questions with the program's dialogs. A lone OK button is used
 * when no buttons are given, and a missing selection window counts as cancelled.
 */
#include "lists/op_para_interaction_dlg.h"

#include "dialogs/message_dlg.h"
#include "dialogs/inv_sel_dlg.h"

int TOpParaInteractionDlg::Message(const TDwnMessage& Msg)
{
    QStringList buttons = ButtonListOf(lists_, Msg.Buttons);
    if (buttons.isEmpty())
        buttons = {QStringLiteral("0OK")};
    return UserMessageDlg(Msg.Lines, buttons, Msg.Title, Msg.Icon, Msg.P1, Msg.P2, Msg.P3, Msg.Default,
                          Msg.Cancel);
}

int TOpParaInteractionDlg::ChooseInverter(const QString& Caption, int InvAdr)
{
    if (!invSel_)
        return -1;
    int16_t adr = int16_t(InvAdr);
    // Only result 1 counts as a choice. Any other result gives -1.
    return invSel_->SelectInv(Caption, adr) == 1 ? adr : -1;
}
