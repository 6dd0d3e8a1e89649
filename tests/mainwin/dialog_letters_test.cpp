// The push buttons of every dialog of both programs, in English and German:
// each caption carries its '&' letter, no two visible at once share one, and
// Alt with the letter presses the button.
#include "mainwin_fixture.h"

#include "config/lang_texts.h"
#include "dialogs/add_file_dlg.h"
#include "dialogs/install_prj_dialogs.h"
#include "dialogs/inv_edit_dlg.h"
#include "dialogs/inv_sel_dlg.h"
#include "dialogs/opt_dlg.h"
#include "dialogs/print_form.h"
#include "dialogs/prj_edit.h"
#include "dialogs/sel_cfg_dlg.h"
#include "mainwin/shared_objects.h"
#include "lists/adr_edit.h"
#include "lists/mode_edit.h"
#include "lists/rem_edit.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"
#include "mainwin/editor_windows.h"
#include "modal.h"
#include "project/vortalin_prj.h"
#include "quintel/cp_dialogs_ui.h"
#include "quintel/cp_settings_dlg.h"
#include "quintel/sel_mode.h"
#include "scope/set_scope.h"
#include "screenshot.h"

#include <QDir>
#include <QKeySequence>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace mwtest;

namespace {

// Captions without any letter, such as pure symbols, are not required to carry an '&' letter.
bool hasLetter(const QString& Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.isLetter(); });
}

// What is wrong with the letters of the push buttons visible in `W` now.
QStringList letterFaults(const QWidget& W)
{
    // Faults are collected as text so that one failure reports all of them.
    QStringList faults;
    // Maps the combined Alt+letter key to the caption of the first visible button that used it.
    std::map<int, QString> byKey;
    for (const QPushButton* b : W.findChildren<QPushButton*>()) {
        // Only buttons that are visible together can clash, so hidden ones are skipped.
        if (!b->isVisible() || !hasLetter(b->text()))
            continue;
        // Qt gives Alt plus the character after '&', upper-cased, and an empty sequence when the
        // caption has none.
        const QKeySequence k = QKeySequence::mnemonic(b->text());
        if (k.isEmpty()) {
            faults << QStringLiteral("no letter: \"%1\"").arg(b->text());
            continue;
        }
        // emplace keeps an existing entry, so fresh is false when an earlier button has the same
        // key; "&Open" and "&ok" both give Alt+O.
        const auto [it, fresh] = byKey.emplace(k[0].toCombined(), b->text());
        if (!fresh)
            faults << QStringLiteral("same letter: \"%1\", \"%2\"").arg(it->second, b->text());
    }
    return faults;
}

// Shows `W` with each page of its page controls in turn.
QStringList letterFaultsShown(QWidget& W)
{
    // Shown first because isVisible() is false for every button of a hidden window.
    W.show();
    QStringList faults;
    const QList<QTabWidget*> tabs = W.findChildren<QTabWidget*>();
    // Without page controls the window is checked once; with them only the per-page checks run.
    if (tabs.isEmpty())
        faults = letterFaults(W);
    for (QTabWidget* t : tabs)
        for (int i = 0; i < t->count(); ++i) {
            // Pages the user cannot reach are skipped.
            if (!t->isTabVisible(i))
                continue;
            // Switching pages changes which buttons are visible; buttons outside the pages are
            // checked with every page, so one of their faults is reported once per page. Other
            // page controls stay on their current page.
            t->setCurrentIndex(i);
            for (const QString& f : letterFaults(W))
                faults << QStringLiteral("page %1: %2").arg(i).arg(f);
        }
    // Hidden again so the next dialog is checked without this one's buttons.
    W.hide();
    return faults;
}

// Reads Lng's language file from data/lang in the build directory with that language's code page;
// a failed load fails the test but does not stop it.
void loadTexts(TVortalinText& T, const char* File, int Lng)
{
    T.SetVersion(5);
    EXPECT_TRUE(T.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/") + QLatin1String(File)),
                               Language::CodePageOf(Lng)));
}

class DialogLetters : public MainWinTest {
protected:
    void startIn(int ProgLng)
    {
        setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), quint32(ProgLng));
        start(demoProject());
        ASSERT_TRUE(main->Shown);
    }
};

TEST_F(DialogLetters, EveryDialogsButtonsHaveLettersOfTheirOwn)
{
    for (int lng : {0, 1}) {
        SCOPED_TRACE(lng ? "German" : "English");
        startIn(lng);
        // Dialogs the main program does not hold are built here and given the running language's
        // texts.
        TfrmPrjEdit prjEdit;
        prjEdit.ApplyTexts(Project->PrjEdit());
        TVortalinPrj prj;
        const std::shared_ptr<TPrjDialogs> prjDialogs = InstallPrjDialogs(prj, *ProgCfg);
        prjDialogs->SetTexts(*LangTexts);
        TEditorWindows& ed = *main->Editors;
        TSetScope setScope;
        setScope.Core().Texts = LangTexts;
        setScope.Core().Project = Project;

        TCPsettings cpSettings;
        TSelMode cpSelMode;
        TfrmValEdit cpValEdit;
        TFrmvortalinprint cpPrint;
        TCpDialogsUi cp;
        cp.SettingsDlg = &cpSettings;
        cp.SelMode = &cpSelMode;
        cp.ValEdit = &cpValEdit;
        cp.PrintForm = &cpPrint;
        // The Quintel dialogs take their texts from a file of their own, cpd.srb for German and
        // cpe.srb for English, not from LangTexts.
        TVortalinText cpTexts;
        loadTexts(cpTexts, lng ? "cpd.srb" : "cpe.srb", lng);
        cp.ApplyTexts(cpTexts);

        // Each dialog carries a name so that a fault says which dialog it is in; pointers taken
        // from the program are checked for null below.
        const std::vector<std::pair<const char*, QWidget*>> dialogs{
            {"options", main->OptDlg},
            {"print", ed.Print()},
            {"project", &prjEdit},
            {"inverter", prjDialogs->InvEdit.get()},
            {"configuration choice", prjDialogs->SelCfg.get()},
            {"add file", prjDialogs->AddFile.get()},
            {"inverter choice", main->InvSel},
            {"value editor", ed.ValEdit()},
            {"set editor", ed.SetEdit()},
            {"address editor", ed.AdrEdit()},
            {"remark editor", ed.RemEdit()},
            {"mode editor", ed.ModeEdit()},
            {"scope set-up", &setScope},
            {"Quintel settings", &cpSettings},
            {"Quintel inverter", &cpSelMode},
            {"Quintel value editor", &cpValEdit},
            {"Quintel print", &cpPrint},
        };
        for (const auto& [name, w] : dialogs) {
            ASSERT_NE(w, nullptr) << name;
            // Comparing with "" makes the failure print every fault line of the dialog.
            EXPECT_EQ(letterFaultsShown(*w).join(u'\n').toStdString(), "") << name;
        }
        // The local dialogs above are destroyed only after this, at the end of the loop body.
        endMain();
    }
}

// Alt+O accepts the options dialog in both languages, while Alt+C in English and Alt+A in German
// close it without accepting.
TEST_F(DialogLetters, AltAndTheLetterPressesTheOptionsDialogsButton)
{
    struct {
        int lng;
        Qt::Key key;
        bool accepted;
    } const rows[] = {{0, Qt::Key_O, true}, {0, Qt::Key_C, false}, {1, Qt::Key_O, true}, {1, Qt::Key_A, false}};
    for (int lng : {0, 1}) {
        startIn(lng);
        for (const auto& r : rows) {
            if (r.lng != lng)
                continue;
            SCOPED_TRACE(QStringLiteral("language %1, Alt+%2").arg(lng).arg(QKeySequence(r.key).toString()).toStdString());
            bool pressed = false;
            qeltest::answerModal([&](QDialog& d) {
                // Waits until the dialog is the active window so the key reaches it.
                ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
                if (lng == 1)
                    qeltest::saveScreenshot(d, QStringLiteral("letters_options_de.png"));
                QTest::keyClick(&d, r.key, Qt::AltModifier);
                pressed = true;
            });
            TOptValues v;
            // RunOptions returns whether the dialog was accepted.
            EXPECT_EQ(main->OptDlg->RunOptions(v), r.accepted);
            // Without this, a dialog that never appeared would still pass the rows that expect
            // false.
            EXPECT_TRUE(pressed);
        }
        endMain();
    }
}

} // namespace
