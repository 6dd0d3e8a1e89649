/*
 * Routes the windows' message boxes: a TWindowTools object's own Message when it is set, else the
 * program-wide box installed by SetProgramMessage, and when neither exists a warning is logged and
 * the Cancel index is returned. ShowMessageLater copies the Message function and every argument
 * into a deferred call run by RunAfterModalWindows, so the tools object need not outlive it.
 */
#include "dialogs/window_tools.h"

#include "desktop/window_modal.h"

#include <QtGlobal>

namespace {

// Set by the programs' entries.
TUserMessage programMessage;

int programMessageDlg(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                      const QString& P1, const QString& P2, const QString& P3, int Default, int Cancel)
{
    // Shared fallback for both paths; with no program box set, the caller gets Cancel just as if
    // the user had cancelled, so callers must treat Cancel as a possible answer.
    if (programMessage)
        return programMessage(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    qWarning("no message box to show: %s", qPrintable(Msg.join(u' ')));
    return Cancel;
}

} // namespace

void SetProgramMessage(TUserMessage Message)
{
    // Moved in: the std::function is taken over rather than copied.
    programMessage = std::move(Message);
}

int TWindowTools::ShowMessage(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                              const QString& P1, const QString& P2, const QString& P3, int Default,
                              int Cancel) const
{
    if (Message)
        return Message(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    return programMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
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
            programMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    });
}
