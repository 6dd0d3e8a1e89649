/*
 * Connects a download list's questions and progress reports to the program's dialogs. Messages go
 * to the user message dialog, with button lists taken from the main window or built from the
 * language texts. The save-file choice goes through the project interaction dialog. The progress
 * and wait windows are created on first use and kept. The busy cursor is counted, so each
 * BusyCursor(true) is undone by one BusyCursor(false), and the destructor undoes any that are
 * still outstanding.
 */
#include "lists/dwn_load_dlg.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "dialogs/message_dlg.h"
#include "dialogs/prj_interaction_dlg.h"
#include "dialogs/progress_form.h"
#include "dialogs/progress_window.h"

#include <QApplication>

QStringList DwnButtonList(const TVortalinText* T, const TButtonLists* Lists, int List)
{
    // The main window's lists once it filled them.
    if (QStringList l = ButtonListOf(Lists, List); !l.isEmpty())
        return l;
    // Each fallback entry is a single prefix character followed by the button's caption; the three
    // build-mode buttons share the same prefix.
    switch (List) {
    case dblOk: return {u'0' + LangLookup::Text(T, 0, 6)};
    case dblYesNo: return {u'3' + LangLookup::Text(T, 0, 8), u'4' + LangLookup::Text(T, 0, 9)};
    case dblIgnoreCancel: return {u'8' + LangLookup::Text(T, 0, 10), u'6' + LangLookup::Text(T, 0, 7)};
    case dblYesNoCancel:
        return {u'3' + LangLookup::Text(T, 0, 8), u'4' + LangLookup::Text(T, 0, 9), u'6' + LangLookup::Text(T, 0, 7)};
    case dblBuildModes:
        return {u':' + LangLookup::Text(T, 2, 23), u':' + LangLookup::Text(T, 2, 24),
                u':' + LangLookup::Text(T, 2, 25)};
    default: return {};
    }
}

TDwnLoadDlg::TDwnLoadDlg(const TVortalinText* Texts, const TButtonLists* Lists, QWidget* Parent)
    : texts_(Texts), lists_(Lists), parent_(Parent)
{
}

TDwnLoadDlg::~TDwnLoadDlg()
{
    // Restores every wait cursor this object still holds, so the application is not left with a
    // wait cursor after the list closes.
    while (busy_ > 0)
        BusyCursor(false);
}

int TDwnLoadDlg::Message(const TDwnMessage& Msg)
{
    // The help context is a global, so it is set only for this one dialog and restored afterwards;
    // later messages shown elsewhere keep their own context.
    const int saved = UserMsgHelpContext;
    UserMsgHelpContext = Msg.HelpContext;
    const int r = UserMessageDlg(Msg.Lines, DwnButtonList(texts_, lists_, Msg.Buttons), Msg.Title, Msg.Icon,
                                 Msg.P1, Msg.P2, Msg.P3, Msg.Default, Msg.Cancel);
    UserMsgHelpContext = saved;
    return r;
}

QString TDwnLoadDlg::ChooseSaveFile(const TDwnSaveDlg& Dlg)
{
    TSaveDlgOptions o;
    // Filter index 2 is the one the engine picks for operation lists, so it gets their extension;
    // every other index gets the download-list extension.
    o.DefaultExt = Dlg.FilterIndex == 2 ? QStringLiteral("op5") : QStringLiteral("dw5");
    o.Filter = SaveFilter;
    o.FilterIndex = Dlg.FilterIndex;
    o.InitialDir = Dlg.InitialDir;
    o.FileName = Dlg.FileName;
    return TPrjInteractionDlg(parent_).ChooseSaveFile(o);
}

int TDwnLoadDlg::ChooseInverter(const QString& Caption, int InvAdr)
{
    // Without a selection dialog, -1 is returned, which is treated like a cancelled choice.
    return InvSelDlg ? InvSelDlg(Caption, InvAdr) : -1;
}

IProgress& TDwnLoadDlg::Progress()
{
    // Created on the first request and kept, so later transfers reuse the same window.
    if (!progress_)
        progress_ = std::make_unique<TfrmProgress>();
    return *progress_;
}

void TDwnLoadDlg::ShowWait(const QString& Caption, const QString& Text, int Max)
{
    if (!wait_)
        wait_ = std::make_unique<TProgress>();
    wait_->SetTexts(Caption, Text, QString());
    wait_->Start(Max);
}

void TDwnLoadDlg::UpdateWait(int Remaining)
{
    if (wait_)
        wait_->Step(Remaining);
}

void TDwnLoadDlg::HideWait()
{
    if (wait_)
        wait_->Stop();
}

void TDwnLoadDlg::BusyCursor(bool On)
{
    if (On) {
        ++busy_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_ > 0) {
        --busy_;
        QApplication::restoreOverrideCursor();
    }
}
