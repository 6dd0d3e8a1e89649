/*
 * Fills the option dialog's title, buttons, tab pages, group boxes, labels and check boxes with
 * texts from the language file, nearly all from section 8 in entry order. One generic setText
 * lambda serves labels, check boxes and buttons alike. Loops give a single entry to the matching
 * fields on different tabs. Both language combo boxes are cleared before they are filled, so
 * calling this again adds no duplicate items.
 */
#include "mainwin/startup_texts.h"

#include "config/lang_lookup.h"

#include "config/lang_texts.h"
#include "dialogs/glyph_button.h"
#include "dialogs/opt_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

void PushOptDlgTexts(TfrmOptDlg& d, const TVortalinText& t)
{
    d.setWindowTitle(LangLookup::Text(&t, 5, 26));
    // Generic, so any widget with a setText taking a QString fits, whatever its class.
    auto setText = [](auto* w, const QString& s) { w->setText(s); };
    setText(d.btnOK, LangLookup::Text(&t, 8, 0));
    setText(d.btnCancel, LangLookup::Text(&t, 8, 1));
    d.SetPageCaption(d.tsDefPrj, LangLookup::Text(&t, 8, 2));
    d.GBProt->setTitle(LangLookup::Text(&t, 8, 3));
    d.gbAdrRange->setTitle(LangLookup::Text(&t, 8, 4));
    d.gbCtrl->setTitle(LangLookup::Text(&t, 8, 5));
    setText(d.labInterval, LangLookup::Text(&t, 8, 6));
    setText(d.labMinAdr, LangLookup::Text(&t, 8, 7));
    setText(d.labMaxAdr, LangLookup::Text(&t, 8, 8));
    d.SetPageCaption(d.tsAnsi, LangLookup::Text(&t, 8, 9));
    d.SetPageCaption(d.tsZelk, LangLookup::Text(&t, 8, 10));
    // The serial port, baud rate and timeout labels of the various tabs share one entry each.
    for (auto* l : {d.labDinComport, d.labZelkComport})
        setText(l, LangLookup::Text(&t, 8, 11));
    for (auto* l : {d.labDinBaud, d.labCanBaud, d.labPBSbaud, d.labZelkBaud})
        setText(l, LangLookup::Text(&t, 8, 12));
    for (auto* l : {d.labDinTimeOut, d.labZelkTimeOut, d.LabCanTimeout, d.labPbstimeout, d.labIpTimeOut})
        setText(l, LangLookup::Text(&t, 8, 13));
    setText(d.chbDinSendSingle, LangLookup::Text(&t, 8, 14));
    setText(d.chbZelkSendSingle, LangLookup::Text(&t, 8, 14));
    setText(d.chbShowParaInfo, LangLookup::Text(&t, 8, 15));
    d.SetPageCaption(d.tsCommon, LangLookup::Text(&t, 8, 16));
    d.grbDialogs->setTitle(LangLookup::Text(&t, 8, 17));
    setText(d.chbCloseOnCancel, LangLookup::Text(&t, 8, 18));
    setText(d.chbCloseOnOK, LangLookup::Text(&t, 8, 19));
    d.grbLng->setTitle(LangLookup::Text(&t, 8, 20));
    setText(d.labProgLng, LangLookup::Text(&t, 8, 21));
    d.grbSeperator->setTitle(LangLookup::Text(&t, 8, 22));
    setText(d.labSeperator, LangLookup::Text(&t, 8, 23));
    d.SetPageCaption(d.tsPlainText, LangLookup::Text(&t, 8, 24));
    setText(d.chbShowPlainText, LangLookup::Text(&t, 8, 25));
    setText(d.labPtMode, LangLookup::Text(&t, 8, 26));
    // The language choice of the parameter texts.
    d.cobActLng->clear();
    d.cobActLng->addItems({LangLookup::Text(&t, 8, 27), LangLookup::Text(&t, 8, 28)});
    setText(d.labPtLng, LangLookup::Text(&t, 8, 29));
    setText(d.LabARProgLng, LangLookup::Text(&t, 8, 35));
    // Both language labels take entry 35.
    setText(d.labARSecLng, LangLookup::Text(&t, 8, 35));
    setText(d.chbShowDecValue, LangLookup::Text(&t, 8, 36));
    setText(d.chbShowInvisible, LangLookup::Text(&t, 8, 37));
    setText(d.chbShowSupervisor, LangLookup::Text(&t, 8, 38));
    setText(d.labDinModemCmd, LangLookup::Text(&t, 8, 39));
    setText(d.labCANCardiD, LangLookup::Text(&t, 8, 40));
    setText(d.chbCANWaitTout, LangLookup::Text(&t, 8, 41));
    for (auto* b : {d.bntZelkInfo, d.bntDinInfo, d.btnIpInfo, d.btnCanInfo, d.btnPbsInfo})
        setText(b, LangLookup::Text(&t, 8, 42));
    setText(d.labIPHost, LangLookup::Text(&t, 8, 43));
    setText(d.labIpPort, LangLookup::Text(&t, 8, 44));
    setText(d.labPBSMasteraddr, LangLookup::Text(&t, 8, 45));
    d.grbPriority->setTitle(LangLookup::Text(&t, 8, 46));
    setText(d.chbDinCloseCom, LangLookup::Text(&t, 8, 47));
    setText(d.chbZelkclosecom, LangLookup::Text(&t, 8, 47));
    // Borrows entry 56 of section 3, the same text the explorer uses for tsProgCaption.
    setText(d.cbHpriorDwnload, LangLookup::Text(&t, 3, 56));
    // Copies cobProgLng's items as they stand at this call; if that list is still empty, this one
    // stays empty too.
    d.cobSecondLng->clear();
    for (int i = 0; i < d.cobProgLng->count(); ++i)
        d.cobSecondLng->addItem(d.cobProgLng->itemText(i));
}
