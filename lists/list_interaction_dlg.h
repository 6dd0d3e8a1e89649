/*
 * Routes the list windows' questions to the program's dialogs. Message and ChooseSaveFile go
 * straight to one TPrjInteractionDlg built on the given parent, while Tell is queued to run once
 * modal windows have closed.
 */
#pragma once

#include "desktop/window_modal.h"
#include "dialogs/message_dlg.h"
#include "dialogs/prj_interaction_dlg.h"
#include "lists/list_interaction.h"

// The list windows' questions with the program's dialogs: the message
// dialog and the save dialog of the project's interaction.
class TListInteractionDlg : public IListInteraction {
public:
    explicit TListInteractionDlg(QWidget* parent = nullptr) : dlg_(parent) {}

    int Message(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                const QString& P1, const QString& P2, const QString& P3, int Default,
                int Cancel) override
    {
        return dlg_.Message(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    }
    QString ChooseSaveFile(const TSaveDlgOptions& Options) override
    {
        return dlg_.ChooseSaveFile(Options);
    }
    void Tell(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon, const QString& P1,
              const QString& P2, const QString& P3) override
    {
        // The lambda copies every argument because it runs after Tell has returned; the box it
        // shows has default 0 and no cancel index.
        RunAfterModalWindows(nullptr, [=] { UserMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, 0, -1); });
    }

private:
    TPrjInteractionDlg dlg_;
};
