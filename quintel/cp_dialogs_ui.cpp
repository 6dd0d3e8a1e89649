/*
 * Shows the program's dialogs with real Qt widgets on behalf of the program logic. Each call
 * either forwards to a dialog object held by TCpDialogsUi (settings, inverter choice, value
 * editor, print form, progress window) or uses an application-wide Qt service such as the
 * clipboard, cursor or window icon. The dialog pointers may be null, and every method that uses
 * one checks it first, then does nothing or returns false. ApplyTexts gives those dialogs their
 * captions from the loaded language texts. ErrorBox uses built-in texts so that it works before
 * any language file is read.
 */
#include "quintel/cp_dialogs_ui.h"

#include "config/lang_lookup.h"

#include "config/lang_texts.h"
#include "desktop/alt_letters.h"
#include "dialogs/file_dlg.h"
#include "dialogs/glyph_button.h"
#include "dialogs/message_dlg.h"
#include "dialogs/print_form.h"
#include "dialogs/print_tab_widths.h"
#include "dialogs/progress_window.h"
#include "dialogs/qt_translations.h"
#include "lists/val_edit.h"
#include "quintel/cp_settings_dlg.h"
#include "quintel/sel_mode.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// Each caption is fetched by a group and an index through LangLookup::Text. The OK and Cancel
// entries are reused across the dialogs, so those buttons read alike everywhere. A dialog that
// does not exist is skipped.
void TCpDialogsUi::ApplyTexts(const TVortalinText& t)
{
    // The file dialogs' titles: the Open and Save hints.
    SetFileDlgTitles(LangLookup::Text(&t, 2, 3), LangLookup::Text(&t, 2, 1));
    if (SettingsDlg) {
        SettingsDlg->setWindowTitle(LangLookup::Text(&t, 2, 6));
        QLabel* labels[] = {SettingsDlg->Label1, SettingsDlg->Label2, SettingsDlg->Label3, SettingsDlg->Label4,
                            SettingsDlg->Label5};
        // Label1 to Label5 take consecutive entries 0 to 4 of group 3. Adding a sixth label means
        // changing both the array and this bound.
        for (int i = 0; i < 5; ++i)
            labels[i]->setText(LangLookup::Text(&t, 3, i));
        SettingsDlg->LabARProgLng->setText(LangLookup::Text(&t, 3, 5));
        SettingsDlg->OkBtn->setText(LangLookup::Text(&t, 0, 5));
        SettingsDlg->CancelBtn->setText(LangLookup::Text(&t, 0, 7));
    }
    if (SelMode) {
        SelMode->setWindowTitle(LangLookup::Text(&t, 2, 5));
        SelMode->Label1->setText(LangLookup::Text(&t, 0, 0));
        SelMode->OkBtn->setText(LangLookup::Text(&t, 0, 5));
        SelMode->CancelBtn->setText(LangLookup::Text(&t, 0, 7));
    }
    if (ValEdit) {
        ValEdit->SetCaptionText(LangLookup::Text(&t, 0, 6));
        ValEdit->SetOkText(LangLookup::Text(&t, 0, 5));
        ValEdit->SetCancelText(LangLookup::Text(&t, 0, 7));
    }
    if (PrintForm) {
        // The same two texts serve as button captions and as group titles. The buttons get them
        // with '..' appended; the groups get them with the letter removed.
        PrintForm->Setprtbtn->setText(LangLookup::Text(&t, 1, 0) + QStringLiteral(".."));
        PrintForm->SetFontBtn->setText(LangLookup::Text(&t, 1, 1) + QStringLiteral(".."));
        // The buttons' captions name their groups, without the letter.
        PrintForm->GroupBox1->setTitle(WithoutLetter(LangLookup::Text(&t, 1, 0)));
        PrintForm->GroupBox2->setTitle(WithoutLetter(LangLookup::Text(&t, 1, 1)));
        PrintForm->GroupBox3->setTitle(LangLookup::Text(&t, 1, 3));
        PrintForm->Label2->setText(LangLookup::Text(&t, 1, 4));
        PrintForm->Label3->setText(LangLookup::Text(&t, 1, 5));
        PrintForm->printbtn->setText(LangLookup::Text(&t, 1, 2));
        PrintForm->cancelbtn->setText(LangLookup::Text(&t, 0, 7));
    }
}

int TCpDialogsUi::Message(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                          const QString& P1, const QString& P2, const QString& P3, int Default, int Cancel)
{
    // A plain pass-through, so that the program logic reaches UserMessageDlg only through the
    // interface.
    return UserMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
}

void TCpDialogsUi::ErrorBox(const QString& Title, const QString& Text)
{
    // Its texts are built in: it may come before the language file.
    UserMessageDlg(Text.split(u'\n'), {QStringLiteral("0OK")}, Title, icError, {}, {}, {}, 0, 0);
}

QString TCpDialogsUi::ChooseSaveFile(const QString& InitialDir, const QString& ProposedName)
{
    QFileDialog dlg(Main, QString(), InitialDir, QStringLiteral("CP-files (*.cp5)"));
    // PrepareFileDlg applies the shared setup for save dialogs, including the title set through
    // SetFileDlgTitles, before the options below are set.
    PrepareFileDlg(dlg, fdSave, Main);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Qt appends .cp5 when the typed name has no suffix.
    dlg.setDefaultSuffix(QStringLiteral("cp5"));
    // The program asks about overwriting itself.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // Without a proposed name, the dialog opens with no file preselected.
    if (!ProposedName.isEmpty())
        dlg.selectFile(ProposedName);
    return ExecFileDlg(dlg);
}

QString TCpDialogsUi::ChooseOpenFile(const QString& InitialDir)
{
    // Opening accepts both .cp5 and .cpd files, while saving offers only .cp5.
    QFileDialog dlg(Main, QString(), InitialDir, QStringLiteral("CP-files (*.cp5 *.cpd)"));
    PrepareFileDlg(dlg, fdOpen, Main);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets the user pick only a file that already exists.
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("cp5"));
    dlg.setOption(QFileDialog::ReadOnly);
    return ExecFileDlg(dlg);
}

void TCpDialogsUi::SetLanguage(int Proglng)
{
    InstallQtTranslations(Proglng);
}

bool TCpDialogsUi::RunSettings(TCpSettings& Settings)
{
    // Execute must return 1 for OK. Any other result, or a missing dialog, gives false and leaves
    // Qt's language unchanged.
    if (!SettingsDlg || SettingsDlg->Execute(Settings) != 1)
        return false;
    // Qt's own texts follow a changed language at once.
    SetLanguage(Settings.Proglng);
    return true;
}

bool TCpDialogsUi::RunSelMode(int& Address, bool Offline)
{
    if (!SelMode)
        return false;
    // The two radio buttons are set opposite to each other, so exactly one of them is preset.
    SelMode->Address = Address;
    SelMode->Offlinebtn->setChecked(Offline);
    SelMode->OnlineBtn->setChecked(!Offline);
    if (SelMode->exec() != 1)
        return false;
    // Address is written back only after the dialog returns 1. On cancel, the caller's value stays
    // as it was passed in.
    Address = SelMode->Address;
    return true;
}

bool TCpDialogsUi::EditValue(const std::shared_ptr<TParaRec>& Para, const QString& Label, int32_t& Value)
{
    return ValEdit && ValEdit->EditModal(Para, Label, Value) == 1;
}

void TCpDialogsUi::SetEditorLanguage(int Lang)
{
    if (ValEdit)
        ValEdit->SetLanguage(Lang);
}

bool TCpDialogsUi::Print(const TCpPrintJob& Job)
{
    // A false BeginPrint means the print set-up was cancelled, and nothing more is sent.
    if (!PrintForm || !PrintForm->BeginPrint(Job.Title, Job.Header, Job.PageText))
        return false;
    for (const QString& l : Job.Lines)
        PrintForm->PrintLine(l);
    // The array is copied into a QList because TabWidthsToPercent takes one. The tab widths and
    // the header line are set before PrintList lays out the rows.
    const QList<int> tabs = TabWidthsToPercent(QList<int>(Job.ColWidths.begin(), Job.ColWidths.end()));
    for (int i = 0; i < tabs.size(); ++i)
        PrintForm->SetTabWidth(i, tabs[i]);
    PrintForm->SetHeader(Job.HeaderLine);
    PrintForm->PrintList(&Job.Rows);
    return PrintForm->EndPrint();
}

void TCpDialogsUi::SetClipboardText(const QString& Text)
{
    QGuiApplication::clipboard()->setText(Text);
}

void TCpDialogsUi::ProgressStart(const QString& Caption, const QString& Text, int Max)
{
    if (!Progress)
        return;
    // The third text is set empty, so no line is left over from an earlier run.
    Progress->SetTexts(Caption, Text, QString());
    Progress->show();
    Progress->Start(Max);
}

void TCpDialogsUi::ProgressStep(int Position)
{
    if (Progress)
        Progress->Step(Position);
}

void TCpDialogsUi::ProgressStop()
{
    if (!Progress)
        return;
    // Stop comes before hide, so the window is still visible while the run ends.
    Progress->Stop();
    Progress->hide();
}

void TCpDialogsUi::SetBusyCursor(bool Busy)
{
    // Qt's override cursors stack: two sets need two restores. FBusy makes a repeated call with
    // the same value do nothing, so each set is matched by exactly one restore.
    if (Busy == FBusy)
        return;
    FBusy = Busy;
    if (Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TCpDialogsUi::SetProgramIcon(const QString& FileName)
{
    QApplication::setWindowIcon(QIcon(FileName));
}

void TCpDialogsUi::EndProgram()
{
    // An installed OnEnd replaces the default quit completely.
    if (OnEnd) {
        OnEnd();
        return;
    }
    // After the current handler: the window may still be on the stack.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
