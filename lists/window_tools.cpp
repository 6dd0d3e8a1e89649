/*
 * Shows a message through the Message callback when one is set, and through the program's user
 * message dialog otherwise. ShowMessageLater makes the same choice only when RunAfterModalWindows
 * runs it, holding copies of every argument and of the callback.
 */
#include "lists/window_tools.h"

#include "dialogs/message_dlg.h"
#include "dialogs/window_modal.h"

int TWindowTools::ShowMessage(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                              const QString& P1, const QString& P2, const QString& P3, int Default,
                              int Cancel) const
{
    if (Message)
        return Message(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    return UserMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
}

void TWindowTools::ShowMessageLater(QObject* Context, const QStringList& Msg, const QStringList& Buttons,
                                    const QString& Title, int Icon, const QString& P1, const QString& P2,
                                    const QString& P3, int Default, int Cancel) const
{
    // By value: the tools that ask may be gone when it is shown.
    RunAfterModalWindows(Context, [message = Message, Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel] {
        if (message)
            message(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
        else
            UserMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    });
}
