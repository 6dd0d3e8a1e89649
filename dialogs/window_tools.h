#pragma once

// What the main program hands every window it opens: the shared objects it
// uses (the project, scheduler, texts, settings, internal clipboard, drag
// object and the message dialog's button lists), the main form, the single
// tool windows and the message box. The program's window set fills one
// when it is created, and each kind of window hands it to the windows it
// opens; windows read none of these anywhere else, so a test builds one
// from what it sets here. A member left empty is missing: the windows
// leave out what needs it.

#include "dialogs/button_lists.h"
#include "dialogs/main_form.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TDragDrop;
class TFrmvortalinprint;
class TProgCfg;
class TScheduler;
class TVortalinClpBrd;
class TVortalinPrj;
class TVortalinText;
class TfrmAdrEdit;
class TfrmInvSel;
class TfrmModeEdit;
class TfrmRemEdit;
class TfrmSetEdit;
class TfrmValEdit;

// The program's message box: the message lines (placeholders "@P1".."@P3"
// for P1..P3), the button captions, title, icon code, and the default and
// cancel buttons; it gives the index of the button pressed.
using TUserMessage = std::function<int(const QStringList& Msg, const QStringList& Buttons, const QString& Title,
                                       int Icon, const QString& P1, const QString& P2, const QString& P3,
                                       int Default, int Cancel)>;

struct TWindowTools {
    // The shared objects, owned by the main window (not by the windows).
    TVortalinPrj* Project = nullptr;
    TScheduler* Scheduler = nullptr;
    const TVortalinText* Texts = nullptr;
    const TProgCfg* Cfg = nullptr;
    TVortalinClpBrd* ClpBrd = nullptr;
    TDragDrop* DragDrop = nullptr;
    // Filled at start-up, after the windows were given them.
    const TButtonLists* ButtonLists = nullptr;

    TMainFormRef MainForm;
    QPointer<TfrmValEdit> ValEdit;
    QPointer<TfrmSetEdit> SetEdit;
    QPointer<TfrmAdrEdit> AdrEdit;
    QPointer<TfrmRemEdit> RemEdit;
    QPointer<TfrmModeEdit> ModeEdit;
    QPointer<TfrmInvSel> InvSel;
    QPointer<TFrmvortalinprint> Print;
    // Unset: the program's message box (SetProgramMessage).
    TUserMessage Message;

    // Message, or the program's message box when it is unset: the index of
    // the button pressed.
    int ShowMessage(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                    const QString& P1, const QString& P2, const QString& P3, int Default, int Cancel) const;
    // The same for a message that needs no answer, asked by a handler of
    // Context's own (a scheduler answer, a timer): shown once that handler
    // has returned and no other message box or dialog of the program is
    // open, else when it has closed; not at all when Context is gone by
    // then. A question whose answer the caller waits for uses ShowMessage.
    void ShowMessageLater(QObject* Context, const QStringList& Msg, const QStringList& Buttons,
                          const QString& Title, int Icon, const QString& P1, const QString& P2,
                          const QString& P3, int Default, int Cancel) const;
};

// The message box of windows whose tools name none: the real message dialog,
// which the programs' entries set once (InstallUserMessageDlg). While
// none is set, nothing is shown and a message gives its Cancel.
void SetProgramMessage(TUserMessage Message);
