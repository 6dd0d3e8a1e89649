// Every window and dialog of the main program, with the texts the start-up
// gives them, in English and in German: no control cuts its text.
#include "config/lang_lookup.h"
#include "mainwin_fixture.h"

#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "dialogs/add_file_dlg.h"
#include "dialogs/install_prj_dialogs.h"
#include "dialogs/inv_edit_dlg.h"
#include "dialogs/inv_sel_dlg.h"
#include "dialogs/message_dlg.h"
#include "dialogs/print_form.h"
#include "dialogs/sel_cfg_dlg.h"
#include "mainwin/shared_objects.h"
#include "desktop/text_fit.h"
#include "lists/adr_edit.h"
#include "lists/mode_edit.h"
#include "lists/rem_edit.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"
#include "mainwin/editor_windows.h"
#include "mainwin/halvorn_windows.h"
#include "mainwin/scope_kind.h"
#include "scope/scope_window.h"
#include "modal.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace mwtest;

namespace {

// setDword writes the language choices and the window switch under this key before makeMain, so
// the new main window starts with them.
const QString kAppl = QStringLiteral("Software\\QEL\\Vortalin5\\Appl");

// Collects one report of cut texts and scrolling tab bars over all windows it is shown; the test
// wants that report empty.
class TextFitTest : public MainWinTest {
protected:
    // Ends the main window even when an ASSERT left a language pass before its own endMain.
    void TearDown() override
    {
        endMain();
        MainWinTest::TearDown();
    }

    // The cut texts of a shown window, once per window.
    void walk(QWidget& w, const QString& lang)
    {
        // insert gives false for a window already walked, so a window still shown at the next
        // walkShown adds nothing and gets no second screenshot.
        if (!walked.insert(&w).second)
            return;
        report += DescribeCutTexts(FindCutTexts(&w));
        // Every tab shows: no tab bar scrolls its tabs.
        for (const QTabBar* bar : w.findChildren<QTabBar*>())
            for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
                if (arrow->isVisible()) {
                    // QTabBar shows its scroll buttons, which are QToolButtons, only when its tabs
                    // don't fit; the line names the window and the bar's parent.
                    report += QStringLiteral("%1/%2: the tabs scroll\n").arg(w.objectName(), bar->parentWidget()->objectName());
                    // One line per bar, not one per arrow.
                    break;
                }
        // The picture is named after the language and the window, e.g. fit_de_ followed by the
        // objectName.
        qeltest::saveScreenshot(w, QStringLiteral("fit_%1_%2.png").arg(lang, w.objectName()));
    }
    void walkShown(const QString& lang)
    {
        // Lets pending show and layout events run, so the texts are measured at their final size.
        QCoreApplication::processEvents();
        // Popups and tooltips are skipped; every other visible top-level window is walked.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                walk(*w, lang);
    }
    // Runs open, which shows a modal dialog, and walks the dialog.
    void walkModal(const QString& lang, const std::function<void()>& open)
    {
        bool seen = false;
        // The handler is registered before open runs, so it is in place when the dialog comes up.
        qeltest::onModal<QDialog>([&](QDialog& d) {
            seen = true;
            walk(d, lang);
            // The next dialog may take its place in memory.
            walked.erase(&d);
            // Ends the dialog, so open returns and the next walkModal can start.
            d.reject();
        });
        open();
        // Fails when open showed no dialog.
        EXPECT_TRUE(seen) << "no dialog";
    }

    // Raw pointers of the windows measured in this language pass; cleared at the start of each
    // pass.
    std::set<QWidget*> walked;
    QString report;
};

} // namespace

TEST_F(TextFitTest, EveryWindowOfTheMainProgramFitsItsTexts)
{
    // lng is the value written to the settings; name labels the trace and the screenshots.
    const struct {
        int lng;
        const char* name;
    } languages[] = {{0, "en"}, {1, "de"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.name);
        const QString lang = QString::fromLatin1(l.name);
        // Each language starts from a fresh installation; the values written after it and before
        // makeMain set the texts of the new main window.
        install();
        // The program's texts and the parameter texts alike.
        setDword(kAppl, QStringLiteral("ProgLng"), quint32(l.lng));
        setDword(kAppl, QStringLiteral("lng"), quint32(l.lng));
        setDword(kAppl, QStringLiteral("EnableFbsWindow"), 1);
        ui = std::make_shared<RecordingUi>();
        makeMain(demoProject());
        main->show();
        main->FormShow();
        ASSERT_TRUE(main->Shown);
        walked.clear();
        report.clear();

        // The windows the main window opens.
        for (QAction* a : {main->MenuPrjExpl, main->MenuInverterScope, main->MenuNewDownloadList1,
                           main->MenuNewWorkList1, main->MenuOperatorParameter, main->MenuQuintel})
            if (a->isEnabled() && !a->isChecked())
                a->trigger();
        main->ShowFbsComm();
        walkShown(lang);
        // Their captions, the titles of their messages (or longer).
        QStringList titles;
        // walked holds only the windows shown so far, so the titles come from the main window and
        // the menu windows, not from the editors opened below.
        for (QWidget* w : walked)
            titles << w->windowTitle();
        // The editors, the print window and the inverter choice.
        windows->Editors().ValEdit()->EditValue(0, 1, nullptr, QStringLiteral("0x0101"), 0, {});
        windows->Editors().SetEdit()->EditSet(1, QStringLiteral("0x0101"), [](int16_t) {});
        windows->Editors().RemEdit()->EditRemark(QStringLiteral("Remark"), QStringLiteral("0x0101"), [](const QString&) {});
        windows->Editors().AdrEdit()->EditAddress(1, QStringLiteral("Conveyor"), false, [](int16_t) {}, 0x0101);
        windows->Editors().ModeEdit()->EditMode(QStringLiteral("0x0101"), 0, [](int) {});
        windows->Editors().Print()->show();
        // InvSel must exist before ShowSelect is called on it.
        ASSERT_TRUE(main->InvSel);
        main->InvSel->ShowSelect(LangLookup::Text(LangTexts, 5, 0), 1, [](int16_t) {});
        // Only the windows opened since the last walk add to the report.
        walkShown(lang);

        // The modal dialogs.
        walkModal(lang, [&] { main->MenuDefaultSettings1->trigger(); });
        // The scope set-up is measured only when the scope menu entry left a visible scope window.
        if (TScope* scope = windows->Scope().Window(); scope && scope->isVisible())
            walkModal(lang, [&] { scope->SetUpScope(0); });
        const std::shared_ptr<TPrjDialogs> prjDialogs = InstallPrjDialogs(*Project, *ProgCfg, main.get());
        // The project dialogs get the current language's texts before they are shown.
        prjDialogs->SetTexts(*LangTexts);
        walkModal(lang, [&] { main->MenuChangeProject1->trigger(); });
        walkModal(lang, [&] { prjDialogs->InvEdit->Execute(); });
        walkModal(lang, [&] { prjDialogs->SelCfg->Execute(1, false); });
        walkModal(lang, [&] { prjDialogs->AddFile->Execute(QStringLiteral("list.wr5")); });
        for (const QString& title : titles)
            walkModal(lang, [&] {
                const QStringList* msg = LangTexts->GetStrings(2, 2);
                UserMessageDlg(msg, &ButtonList(1), title, 3, {}, {}, {}, 0, 0);
            });

        // Prints every problem of this language at once.
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
        // Leaves no window of this language for the next pass.
        main->CloseAllWindows();
        endMain();
    }
}
