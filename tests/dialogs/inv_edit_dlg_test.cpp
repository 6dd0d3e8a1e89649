// The inverter dialog offscreen: the protocol list, the empty-name rule,
// the configuration number controls and the "..." choice.

#include "dialogs/glyph_button.h"
#include "dialogs/inv_edit_dlg.h"
#include "dialogs/sel_cfg_dlg.h"

#include "choice_dlg_support.h"
#include "screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

using qeltest::answerModal;

TEST(InvEditDlgTest, ProtocolListMapping)
{
    // Each protocol constant maps to a list row from 0 to 6. Values outside the known constants
    // (7, -1, 255) all land on row 6, the offline row.
    const std::pair<int, int> writes[] = {{prANSI, 0}, {prZelk, 1}, {prIBS, 2}, {prIP, 3},
                                          {prCAN, 4},  {prPBS, 5},  {prOffline, 6}, {7, 6},
                                          {-1, 6},     {255, 6}};
    TfrmInvEdit f;
    for (auto [prot, item] : writes) {
        SCOPED_TRACE(prot);
        f.SetProt(prot);
        EXPECT_EQ(f.cobProt->currentIndex(), item);
        // InvEditProtItem gives the same mapping without a dialog, so the two must agree row for
        // row.
        EXPECT_EQ(InvEditProtItem(prot), item);
    }
    const TProt reads[] = {prANSI, prZelk, prIBS, prIP, prCAN, prPBS, prOffline};
    // Reading goes the other way: row i gives reads[i].
    for (int i = 0; i < 7; ++i) {
        f.cobProt->setCurrentIndex(i);
        EXPECT_EQ(f.Prot(), reads[i]);
    }
    EXPECT_EQ(f.cobProt->itemText(0), QStringLiteral("DIN66019II"));
    // No selection reads as offline, the same fallback as writing an unknown value.
    f.cobProt->setCurrentIndex(-1);
    EXPECT_EQ(f.Prot(), prOffline);
}

TEST(InvEditDlgTest, EmptyNameTakesTheAddressAndKeepsTheDialogOpen)
{
    TfrmInvEdit f;
    // With an empty name the dialog opens with the add caption, and the first OK click fills the
    // name from the address instead of closing.
    f.SetInvName(QString());
    f.SetInvAdr(17);
    QString caption;
    bool openAfterFirst = false;
    answerModal([&](QDialog& d) {
        caption = d.windowTitle();
        // The first click is checked while the dialog is still visible. Only the second click, now
        // with the name "17", accepts the dialog, so Execute returns true.
        f.btnOK->click();
        openAfterFirst = d.isVisible();
        EXPECT_EQ(f.edInvName->text(), QStringLiteral("17"));
        f.btnOK->click();
    });
    EXPECT_TRUE(f.Execute());
    EXPECT_TRUE(openAfterFirst);
    // The built-in titles: the project dialog's add and edit captions without their letters.
    EXPECT_EQ(caption, QStringLiteral("Hinzufügen..."));
    EXPECT_EQ(f.InvName(), QStringLiteral("17"));

    // With a name the caption is the edit caption; Cancel gives false.
    answerModal([&](QDialog& d) {
        // The name is now "17", so this second run opens with the edit caption.
        caption = d.windowTitle();
        f.btnCancel->click();
    });
    EXPECT_FALSE(f.Execute());
    EXPECT_EQ(caption, QStringLiteral("Umrichter bearbeiten"));
}

TEST(InvEditDlgTest, NumberControlsAndSwitches)
{
    TfrmInvEdit f;
    TFrmSelCfg sel;
    struct Case {
        bool editCfg;
        bool withSel;
        bool button, edit;
    };
    // Three cases. Without configuration editing, both controls are off. With editing and a
    // selection dialog, only the "..." button is on. With editing and no selection dialog, only
    // the number field is on.
    for (const Case& c : {Case{false, true, false, false}, Case{true, true, true, false},
                          Case{true, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.editCfg << c.withSel);
        f.SetEditCfg(c.editCfg);
        f.SelCfgDlg = c.withSel ? &sel : nullptr;
        bool button = false, edit = false;
        answerModal([&](QDialog& d) {
            button = f.btnSelCfg->isEnabled();
            edit = f.edCfgId->isEnabled();
            // The states are read while the dialog is open; rejecting ends Execute, and its result
            // does not matter here.
            d.reject();
        });
        f.Execute();
        EXPECT_EQ(button, c.button);
        EXPECT_EQ(edit, c.edit);
        // The number field stays read-only in every case, even when it is enabled.
        EXPECT_TRUE(f.edCfgId->isReadOnly());
    }
    f.SetEditName(false);
    f.SetEditAdr(false);
    f.SetEditProt(false);
    // Each switch disables its own control.
    EXPECT_FALSE(f.edInvName->isEnabled() || f.speInvAdr->isEnabled() || f.cobProt->isEnabled());
    f.SetCfgId(4711);
    EXPECT_EQ(f.edCfgId->text(), QStringLiteral("4711"));
    EXPECT_EQ(f.CfgId(), 4711);
}

TEST(InvEditDlgTest, ChoosingTheNumberAndCancellingTheChoice)
{
    // Two configurations, numbered 21 and 8, are given out of order; the selection list shows them
    // after an automatic row.
    TCfgFileList index{{21, QStringLiteral("G"), QStringLiteral("VX-21"), {}, 0, 0},
                       {8, QStringLiteral("G"), QStringLiteral("VX-8"), {}, 0, 0}};
    TFrmSelCfg sel;
    sel.CfgFileList = &index;
    TfrmInvEdit f;
    f.SelCfgDlg = &sel;
    f.SetInvName(QStringLiteral("A"));
    f.SetInvAdr(9);
    f.SetCfgId(21);

    struct Step {
        const char* name;
        int row;  // -1: cancel
        int expected;
    };
    // Rows: 0 "Automatik", 8, 21.
    for (const Step& s : {Step{"cancelled", -1, 21}, Step{"row 8", 1, 8}, Step{"automatic", 0, 0}}) {
        SCOPED_TRACE(s.name);
        QString shownAdr;
        answerModal([&](QDialog& d) {
            // The outer answer drives the edit dialog d. This inner one drives the selection
            // dialog that the "..." button opens as its child.
            answerModal(
                [&](QDialog& c) {
                    shownAdr = sel.labInvAdr->text();
                    if (s.row < 0) {
                        sel.btnCancel->click();
                    } else {
                        sel.lvCfg->setCurrentItem(sel.lvCfg->topLevelItem(s.row));
                        c.accept();
                    }
                    // The edit dialog is accepted from a later event, after the selection dialog
                    // has closed and control is back in d's loop.
                    QTimer::singleShot(0, &d, [&d] { d.accept(); });
                },
                &d);
            f.btnSelCfg->click();
        });
        EXPECT_TRUE(f.Execute());
        EXPECT_EQ(shownAdr, QStringLiteral("9"));
        // The steps share f: cancelling keeps 21, row 1 sets 8 and the automatic row sets 0. Each
        // time the selection dialog shows the edit dialog's address 9.
        EXPECT_EQ(f.CfgId(), s.expected);
    }
}

TEST(InvEditDlgTest, TextsFromTheLanguageStore)
{
    TVortalinText texts;
    // With these texts every caption and label gets a distinct value, so a control that reads the
    // wrong entry shows up.
    choicetest::loadKeyTexts(texts);
    TfrmInvEdit f;
    f.SetTexts(texts);
    EXPECT_EQ(f.FrmNewInvText, QStringLiteral("7.15"));
    EXPECT_EQ(f.FrmEditInvText, QStringLiteral("7.14"));
    EXPECT_EQ(f.labname->text(), QStringLiteral("7.26"));
    EXPECT_EQ(f.labInvAdr->text(), QStringLiteral("7.27"));
    EXPECT_EQ(f.labCfgId->text(), QStringLiteral("7.19"));
    EXPECT_EQ(f.labProt->text(), QStringLiteral("7.20"));
    EXPECT_EQ(f.btnCancel->text(), QStringLiteral("7.10"));
    EXPECT_EQ(f.btnOK->text(), QStringLiteral("7.11"));
}

// Shown, the dialog holds what was set, and no control or caption is cut
// off by the dialog's edge or by its own width. With QEL_SCREENSHOT_DIR set
// the dialog is also saved as a picture.
TEST(InvEditDlgTest, ShownWithTheGivenValuesAndEveryControlWhole)
{
    TfrmInvEdit f;
    f.SetInvName(QStringLiteral("Pumpe 1"));
    f.SetInvAdr(3);
    f.SetCfgId(21);
    f.SetProt(prZelk);
    f.show();
    EXPECT_EQ(f.edInvName->text(), QStringLiteral("Pumpe 1"));
    EXPECT_EQ(f.speInvAdr->value(), 3);
    EXPECT_EQ(f.edCfgId->text(), QStringLiteral("21"));
    // prZelk is row 1 by the mapping tested above.
    EXPECT_EQ(f.cobProt->currentIndex(), 1);
    const QList<QWidget*> controls{f.labname, f.edInvName, f.labInvAdr, f.speInvAdr, f.labCfgId, f.edCfgId,
                                   f.btnSelCfg, f.labProt, f.cobProt, f.btnOK, f.btnCancel};
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->isVisible());
        // The control's rectangle, mapped into dialog coordinates, must lie wholly inside the
        // dialog.
        EXPECT_TRUE(f.rect().contains(QRect(w->mapTo(&f, QPoint(0, 0)), w->size())));
    }
    for (QLabel* l : {f.labname, f.labInvAdr, f.labCfgId, f.labProt}) {
        SCOPED_TRACE(l->text().toStdString());
        // Each label must be wide enough to show its own text in its font.
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
    }
    qeltest::saveScreenshot(f, "inv_edit_dlg.png");
}

}  // namespace
