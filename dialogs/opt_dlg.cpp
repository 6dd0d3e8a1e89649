/*
 * Builds and runs the options dialog: a tab page for the default project, general settings,
 * parameter texts and one for each of five communication drivers, with OK and Cancel below. Every
 * widget is created in code and named, so it can be found by object name. RunOptions is the entry:
 * SetValues copies a TOptValues into the widgets, the dialog runs modally, and on OK Values reads
 * them back over the caller's copy, keeping stored values the widgets cannot show. showVersion
 * fetches a driver's text through DriverVersion and shows it through ShowMessage, both callables
 * that may be unset.
 */
#include "dialogs/opt_dlg.h"

#include "dialogs/message_dlg.h"

#include "comm/ansi.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// Sets the object name from a Latin-1 C string and returns the same pointer, so a widget is
// created, named and stored in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The range is inclusive, and QSpinBox clamps every later setValue into it, so a stored value
// outside shows as the nearest end.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    return s;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    return named(new QLabel(text, parent), name);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    return named(new QCheckBox(text, parent), name);
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    return c;
}

// The first n entries of a C array of Latin-1 strings, such as a driver's baud table with its
// count.
QStringList texts(const char* const* items, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromLatin1(items[i]);
    return out;
}

// Nine fixed entries; SetValues and Values exchange the list index, not the name, so COM1 is index
// 0.
QStringList comPorts()
{
    QStringList out;
    for (int i = 1; i <= 9; ++i)
        out << QStringLiteral("COM%1").arg(i);
    return out;
}

// One entry per TBaudRate from B_1200 through B_115200, in enum order, labelled with the number
// BaudRateBits gives; SetValues and Values use the enum value as the combo index.
QStringList baudRates()
{
    QStringList out;
    for (int b = B_1200; b <= B_115200; ++b)
        out << QString::number(BaudRateBits(TBaudRate(b)));
    return out;
}

// Shared by the program-language and second-language boxes; the stored setting is the index, so
// reordering this list changes which language a stored index selects.
const QStringList& languages()
{
    static const QStringList l = {QStringLiteral("English"), QStringLiteral("Deutsch"),
                                  QStringLiteral("Italiano"), QStringLiteral("Français"),
                                  QStringLiteral("Castellano"), QStringLiteral("Russian"),
                                  QStringLiteral("American")};
    return l;
}

// Selects an index of the list, none when outside it.
void select(QComboBox* c, int index)
{
    // -1 clears the selection, so an unknown stored index shows an empty box rather than the first
    // entry.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

int selected(const QComboBox* c, int unchanged)
{
    // With nothing selected, returns `unchanged`, the base value, so a stored index the list
    // cannot show is written back as it was. E.g. ProgLng 9 with seven languages: the box stays
    // empty and Values returns 9.
    return c->currentIndex() >= 0 ? c->currentIndex() : unchanged;
}

// Fixed at 25 x 25 and not auto-default, so giving it focus never takes Enter from OK.
TVarneGlyphButton* infoButton(QWidget* parent, const char* name)
{
    auto* b = named(new TVarneGlyphButton(parent), name);
    b->setText(QStringLiteral("?"));
    b->setFixedSize(25, 25);
    b->setAutoDefault(false);
    return b;
}

// A page whose form rows sit at the top, an info button at the bottom right.
QFormLayout* pageForm(QWidget* page, TVarneGlyphButton* info)
{
    // The stretch between form and info row pushes the rows up and the button down; without an
    // info button only the stretch follows.
    auto* outer = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    // Fields keep their size hints instead of filling the row.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    outer->addLayout(form);
    outer->addStretch(1);
    if (info) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(info);
        outer->addLayout(row);
    }
    return form;
}

} // namespace

// A tool window of its parent; every caption starts as a fixed German text, and SetPageCaption
// replaces a page's tab text.
TfrmOptDlg::TfrmOptDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmOptDlg"));
    setWindowTitle(QStringLiteral("Optionen"));

    pcOptions = named(new QTabWidget(this), "pcOptions");
    pcOptions->setUsesScrollButtons(false);  // every page's tab stays visible
    // Each page is a child of the tab widget, added in the order called, which is the tab order;
    // SetPageCaption finds pages by pointer, not index.
    const auto page = [this](const char* name, const QString& caption) {
        QWidget* w = named(new QWidget(pcOptions), name);
        pcOptions->addTab(w, caption);
        return w;
    };
    tsDefPrj = page("tsDefPrj", QStringLiteral("Defaultprojekt"));
    tsCommon = page("tsCommon", QStringLiteral("Allgemein"));
    tsPlainText = page("tsPlainText", QStringLiteral("Parametertexte"));
    tsAnsi = page("tsAnsi", QStringLiteral("DIN 66019"));
    tsZelk = page("tsZelk", QStringLiteral("Zelk"));
    tsIP = page("tsIP", QStringLiteral("IP"));
    tsCan = page("tsCan", QStringLiteral("CAN"));
    tsPBS = page("tsPBS", QStringLiteral("ProfiBus"));

    // Each builder fills one page created above; buildButtons comes last because it puts pcOptions
    // and the button row into the dialog's layout.
    buildDefPrjPage();
    buildCommonPage();
    buildPlainTextPage();
    buildAnsiPage();
    buildZelkPage();
    buildIpPage();
    buildCanPage();
    buildPbsPage();
    buildButtons();

    // The dialog's own OK caption, which follows the language texts.
    ShowMessage = [this](const QString& text) {
        // Each line of the text becomes a message line; the single caption gets a leading '0',
        // which UserMessageDlg reads as its glyph choice, and Default and Cancel 0 make Enter,
        // Escape and the close box all answer that button.
        UserMessageDlg(text.split(u'\n'), {QStringLiteral("0") + btnOK->text()}, windowTitle(), icNone, {}, {}, {},
                       0, 0);
    };
}

// The default project: protocols searched, address range, watch interval.
void TfrmOptDlg::buildDefPrjPage()
{
    auto* v = new QVBoxLayout(tsDefPrj);
    GBProt = named(new QGroupBox(QStringLiteral("Protokolle"), tsDefPrj), "GBProt");
    auto* g = new QGridLayout(GBProt);
    chbAnsi = check(GBProt, "chbAnsi", QStringLiteral("DIN 66019"));
    chbZelk = check(GBProt, "chbZelk", QStringLiteral("Zelk"));
    chbIBS = check(GBProt, "chbIBS", QStringLiteral("Interbus"));
    chbIp = check(GBProt, "chbIp", QStringLiteral("IP"));
    chbCAN = check(GBProt, "chbCAN", QStringLiteral("CAN"));
    chbPBS = check(GBProt, "chbPBS", QStringLiteral("ProfiBus"));
    // Three per column: i % 3 is the row, i / 3 the column, so DIN 66019, Zelk and Interbus fill
    // the first column and IP, CAN and ProfiBus the second.
    QCheckBox* boxes[] = {chbAnsi, chbZelk, chbIBS, chbIp, chbCAN, chbPBS};
    for (int i = 0; i < 6; ++i)
        g->addWidget(boxes[i], i % 3, i / 3);
    v->addWidget(GBProt);

    gbAdrRange = named(new QGroupBox(QStringLiteral("Adressbereich"), tsDefPrj), "gbAdrRange");
    auto* f = new QFormLayout(gbAdrRange);
    labMinAdr = label(gbAdrRange, "labMinAdr", QStringLiteral("Von Adresse"));
    labMaxAdr = label(gbAdrRange, "labMaxAdr", QStringLiteral("Bis Adresse"));
    // Both ends share the range 0..239 and are read independently.
    speDefMinAdr = spin(gbAdrRange, "speDefMinAdr", 0, 239);
    speDefMaxAdr = spin(gbAdrRange, "speDefMaxAdr", 0, 239);
    f->addRow(labMinAdr, speDefMinAdr);
    f->addRow(labMaxAdr, speDefMaxAdr);
    v->addWidget(gbAdrRange);

    gbCtrl = named(new QGroupBox(QStringLiteral("Überwachung"), tsDefPrj), "gbCtrl");
    auto* c = new QFormLayout(gbCtrl);
    labInterval = label(gbCtrl, "labInterval", QStringLiteral("Intervall [s]"));
    // Only the range of int bounds the interval.
    speDefWatchInterval = spin(gbCtrl, "speDefWatchInterval", 0, INT_MAX);
    c->addRow(labInterval, speDefWatchInterval);
    v->addWidget(gbCtrl);
    v->addStretch(1);
}

// General: dialogs, program language, separator, download priority.
void TfrmOptDlg::buildCommonPage()
{
    auto* v = new QVBoxLayout(tsCommon);
    grbDialogs = named(new QGroupBox(QStringLiteral("Dialoge"), tsCommon), "grbDialogs");
    auto* d = new QVBoxLayout(grbDialogs);
    chbCloseOnOK = check(grbDialogs, "chbCloseOnOK", QStringLiteral("Schließen bei OK"));
    chbCloseOnCancel = check(grbDialogs, "chbCloseOnCancel", QStringLiteral("Schließen bei Abbruch"));
    d->addWidget(chbCloseOnOK);
    d->addWidget(chbCloseOnCancel);
    v->addWidget(grbDialogs);

    grbLng = named(new QGroupBox(QStringLiteral("Sprache"), tsCommon), "grbLng");
    auto* l = new QFormLayout(grbLng);
    labProgLng = label(grbLng, "labProgLng", QStringLiteral("Programmsprache"));
    cobProgLng = combo(grbLng, "cobProgLng", languages());
    LabARProgLng = label(grbLng, "LabARProgLng", QStringLiteral("(wirksam nach Neustart)"));
    l->addRow(labProgLng, cobProgLng);
    // An empty label: the restart hint sits under the language box in the field column.
    l->addRow(QString(), LabARProgLng);
    v->addWidget(grbLng);

    grbSeperator = named(new QGroupBox(QStringLiteral("Trennzeichen"), tsCommon), "grbSeperator");
    auto* s = new QFormLayout(grbSeperator);
    labSeperator = label(grbSeperator, "labSeperator", QStringLiteral("Klartext-Trennzeichen"));
    edSeparator = named(new QLineEdit(grbSeperator), "edSeparator");
    // One character at most; an empty field is allowed, and Values stores it as it stands.
    edSeparator->setMaxLength(1);
    edSeparator->setFixedWidth(40);
    s->addRow(labSeperator, edSeparator);
    v->addWidget(grbSeperator);

    grbPriority = named(new QGroupBox(QStringLiteral("Priorität"), tsCommon), "grbPriority");
    auto* p = new QVBoxLayout(grbPriority);
    cbHpriorDwnload = check(grbPriority, "cbHpriorDwnload", QStringLiteral("Download mit hoher Priorität"));
    p->addWidget(cbHpriorDwnload);
    v->addWidget(grbPriority);
    v->addStretch(1);
}

// How parameters and their texts are shown.
void TfrmOptDlg::buildPlainTextPage()
{
    QFormLayout* f = pageForm(tsPlainText, nullptr);
    chbShowPlainText = check(tsPlainText, "chbShowPlainText", QStringLiteral("Klartextinfo anzeigen"));
    chbShowParaInfo = check(tsPlainText, "chbShowParaInfo", QStringLiteral("Parameterinfo anzeigen"));
    chbShowDecValue = check(tsPlainText, "chbShowDecValue", QStringLiteral("Dezimalwert vor Klartext"));
    chbShowInvisible = check(tsPlainText, "chbShowInvisible", QStringLiteral("Unsichtbare Parameter anzeigen"));
    chbShowSupervisor = check(tsPlainText, "chbShowSupervisor", QStringLiteral("Supervisor-Parameter anzeigen"));
    // Each check box spans the whole row, with no label column.
    for (QCheckBox* c : {chbShowPlainText, chbShowParaInfo, chbShowDecValue, chbShowInvisible, chbShowSupervisor})
        f->addRow(c);
    labPtMode = label(tsPlainText, "labPtMode", QStringLiteral("Parametertexte"));
    // Index 0 original texts, 1 the second language; stored as lng.
    cobActLng = combo(tsPlainText, "cobActLng", {QStringLiteral("Originaltexte"), QStringLiteral("Zweitsprache")});
    labPtLng = label(tsPlainText, "labPtLng", QStringLiteral("Zweitsprache"));
    cobSecondLng = combo(tsPlainText, "cobSecondLng", languages());
    labARSecLng = label(tsPlainText, "labARSecLng", QStringLiteral("(wirksam nach Neustart)"));
    f->addRow(labPtMode, cobActLng);
    f->addRow(labPtLng, cobSecondLng);
    f->addRow(QString(), labARSecLng);
}

void TfrmOptDlg::buildAnsiPage()
{
    bntDinInfo = infoButton(tsAnsi, "bntDinInfo");
    QFormLayout* f = pageForm(tsAnsi, bntDinInfo);
    labDinComport = label(tsAnsi, "labDinComport", QStringLiteral("Schnittstelle"));
    labDinBaud = label(tsAnsi, "labDinBaud", QStringLiteral("Baudrate"));
    labDinTimeOut = label(tsAnsi, "labDinTimeOut", QStringLiteral("Timeout [ms]"));
    labDinModemCmd = label(tsAnsi, "labDinModemCmd", QStringLiteral("Modembefehl"));
    cobDinComport = combo(tsAnsi, "cobDinComport", comPorts());
    cobDinBaud = combo(tsAnsi, "cobDinBaud", baudRates());
    // Only what the driver keeps as it is: a time-out of 0 floods the line.
    speDinTimeOut = spin(tsAnsi, "speDinTimeOut", DinTimeOut::DialogMin, DinTimeOut::DialogMax);
    edDinModemCmd = named(new QLineEdit(tsAnsi), "edDinModemCmd");
    chbDinSendSingle = check(tsAnsi, "chbDinSendSingle", QStringLiteral("Zeichen einzeln senden"));
    chbDinCloseCom = check(tsAnsi, "chbDinCloseCom", QStringLiteral("Schnittstelle freigeben, wenn inaktiv"));
    f->addRow(labDinComport, cobDinComport);
    f->addRow(labDinBaud, cobDinBaud);
    f->addRow(labDinTimeOut, speDinTimeOut);
    f->addRow(labDinModemCmd, edDinModemCmd);
    f->addRow(chbDinSendSingle);
    f->addRow(chbDinCloseCom);
    connect(bntDinInfo, &QPushButton::clicked, this, &TfrmOptDlg::bntDinInfoClick);
}

void TfrmOptDlg::buildZelkPage()
{
    bntZelkInfo = infoButton(tsZelk, "bntZelkInfo");
    QFormLayout* f = pageForm(tsZelk, bntZelkInfo);
    labZelkComport = label(tsZelk, "labZelkComport", QStringLiteral("Schnittstelle"));
    labZelkBaud = label(tsZelk, "labZelkBaud", QStringLiteral("Baudrate"));
    labZelkTimeOut = label(tsZelk, "labZelkTimeOut", QStringLiteral("Timeout [ms]"));
    cobZelkComport = combo(tsZelk, "cobZelkComport", comPorts());
    cobZelkBaud = combo(tsZelk, "cobZelkBaud", baudRates());
    speZelkTimeOut = spin(tsZelk, "speZelkTimeOut", 0, INT_MAX);
    chbZelkSendSingle = check(tsZelk, "chbZelkSendSingle", QStringLiteral("Zeichen einzeln senden"));
    chbZelkclosecom = check(tsZelk, "chbZelkclosecom", QStringLiteral("Schnittstelle freigeben, wenn inaktiv"));
    f->addRow(labZelkComport, cobZelkComport);
    f->addRow(labZelkBaud, cobZelkBaud);
    f->addRow(labZelkTimeOut, speZelkTimeOut);
    f->addRow(chbZelkSendSingle);
    f->addRow(chbZelkclosecom);
    connect(bntZelkInfo, &QPushButton::clicked, this, &TfrmOptDlg::bntZelkInfoClick);
}

void TfrmOptDlg::buildIpPage()
{
    btnIpInfo = infoButton(tsIP, "btnIpInfo");
    QFormLayout* f = pageForm(tsIP, btnIpInfo);
    labIPHost = label(tsIP, "labIPHost", QStringLiteral("Host"));
    labIpPort = label(tsIP, "labIpPort", QStringLiteral("Port"));
    labIpTimeOut = label(tsIP, "labIpTimeOut", QStringLiteral("Timeout [ms]"));
    edIpHost = named(new QLineEdit(tsIP), "edIpHost");
    speIpPort = spin(tsIP, "speIpPort", 0, 65535);  // a port number has 16 bits
    speIpTimeOut = spin(tsIP, "speIpTimeOut", 0, INT_MAX);
    rbIPUdp = named(new QRadioButton(QStringLiteral("UDP"), tsIP), "rbIPUdp");
    rbIPtcp = named(new QRadioButton(QStringLiteral("TCP"), tsIP), "rbIPtcp");
    // Both radio buttons share tsIP as parent, so they form one exclusive pair; SetValues checks
    // exactly one.
    auto* rb = new QHBoxLayout;
    rb->addWidget(rbIPUdp);
    rb->addWidget(rbIPtcp);
    rb->addStretch(1);
    f->addRow(labIPHost, edIpHost);
    f->addRow(labIpPort, speIpPort);
    f->addRow(labIpTimeOut, speIpTimeOut);
    f->addRow(rb);
    connect(btnIpInfo, &QPushButton::clicked, this, &TfrmOptDlg::btnIpInfoClick);
}

void TfrmOptDlg::buildCanPage()
{
    btnCanInfo = infoButton(tsCan, "btnCanInfo");
    QFormLayout* f = pageForm(tsCan, btnCanInfo);
    labCANCardiD = label(tsCan, "labCANCardiD", QStringLiteral("Karte"));
    labCanBaud = label(tsCan, "labCanBaud", QStringLiteral("Baudrate"));
    LabCanTimeout = label(tsCan, "LabCanTimeout", QStringLiteral("Timeout [ms]"));
    cobCanCardId = combo(tsCan, "cobCanCardId",
                         {QStringLiteral("CAN0"), QStringLiteral("CAN1"), QStringLiteral("CAN2"), QStringLiteral("CAN3")});
    // Editable: a card name not among the four can be typed, and Values stores whatever text
    // stands.
    cobCanCardId->setEditable(true);
    cobCanBaud = combo(tsCan, "cobCanBaud", texts(kCanBaudTexts, kCanBaudCount));
    speCanTimeout = spin(tsCan, "speCanTimeout", 0, INT_MAX);
    chbCANWaitTout = check(tsCan, "chbCANWaitTout", QStringLiteral("Timeout abwarten"));
    f->addRow(labCANCardiD, cobCanCardId);
    f->addRow(labCanBaud, cobCanBaud);
    f->addRow(LabCanTimeout, speCanTimeout);
    f->addRow(chbCANWaitTout);
    connect(btnCanInfo, &QPushButton::clicked, this, &TfrmOptDlg::btnCanInfoClick);
}

void TfrmOptDlg::buildPbsPage()
{
    btnPbsInfo = infoButton(tsPBS, "btnPbsInfo");
    QFormLayout* f = pageForm(tsPBS, btnPbsInfo);
    labPBSMasteraddr = label(tsPBS, "labPBSMasteraddr", QStringLiteral("Masteradresse"));
    labPBSbaud = label(tsPBS, "labPBSbaud", QStringLiteral("Baudrate"));
    labPbstimeout = label(tsPBS, "labPbstimeout", QStringLiteral("Timeout [ms]"));
    spePbsMasteradr = spin(tsPBS, "spePbsMasteradr", 0, 127);
    cobPBSBaud = combo(tsPBS, "cobPBSBaud", texts(kPbsBaudTexts, kPbsBaudCount));
    spePBSTimeout = spin(tsPBS, "spePBSTimeout", 0, INT_MAX);
    f->addRow(labPBSMasteraddr, spePbsMasteradr);
    f->addRow(labPBSbaud, cobPBSBaud);
    f->addRow(labPbstimeout, spePBSTimeout);
    connect(btnPbsInfo, &QPushButton::clicked, this, &TfrmOptDlg::btnPbsInfoClick);
}

// OK and Cancel, and the dialog's layout: the pages above the buttons.
void TfrmOptDlg::buildButtons()
{
    btnOK = named(new TVarneGlyphButton(this), "btnOK");
    btnOK->setText(QStringLiteral("&OK"));
    btnOK->SetGlyphKind(glOK);
    // OK is the default button, so Enter on any page accepts; Cancel is not auto-default, so
    // focusing it does not move Enter to it.
    btnOK->setDefault(true);
    btnCancel = named(new TVarneGlyphButton(this), "btnCancel");
    btnCancel->setText(QStringLiteral("&Abbruch"));
    btnCancel->SetGlyphKind(glCancel);
    btnCancel->setAutoDefault(false);
    // These only close the dialog as accepted or rejected; RunOptions then decides whether to read
    // the values back.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pcOptions);
    main->addLayout(buttons);
}

void TfrmOptDlg::SetPageCaption(QWidget* page, const QString& caption)
{
    // indexOf gives -1 for a widget that is no page here, which leaves every caption unchanged.
    const int i = pcOptions->indexOf(page);
    if (i >= 0)
        pcOptions->setTabText(i, caption);
}

void TfrmOptDlg::showVersion(TProt prot)
{
    // Either callable may be unset, and then nothing is shown; ShowMessage splits the text into
    // message lines at each newline.
    if (!DriverVersion)
        return;
    const QString text = DriverVersion(prot);
    if (ShowMessage)
        ShowMessage(text);
}

void TfrmOptDlg::SetValues(const TOptValues& v)
{
    // Each protocol box shows its bit of DefProts; other bits are not shown and Values keeps them.
    chbAnsi->setChecked(v.DefProts & ProtBit(prANSI));
    chbZelk->setChecked(v.DefProts & ProtBit(prZelk));
    chbIBS->setChecked(v.DefProts & ProtBit(prIBS));
    chbIp->setChecked(v.DefProts & ProtBit(prIP));
    chbCAN->setChecked(v.DefProts & ProtBit(prCAN));
    chbPBS->setChecked(v.DefProts & ProtBit(prPBS));
    // Values outside a box's range show as its nearest end.
    speDefMinAdr->setValue(v.MinInvAdr);
    speDefMaxAdr->setValue(v.MaxInvAdr);
    speDefWatchInterval->setValue(v.Watchinterval);

    // The stored enum values are the combo indices; one outside the list leaves the box empty.
    select(cobDinComport, v.Din.Comport);
    select(cobDinBaud, v.Din.Baudrate);
    // The box clamps to DialogMin..DialogMax; Values compares with this clamped value to see
    // whether the user changed it.
    speDinTimeOut->setValue(v.Din.TimeOut);
    chbDinSendSingle->setChecked(v.Din.SendSingle);
    chbDinCloseCom->setChecked(v.Din.CloseCom);
    edDinModemCmd->setText(v.Din.ModemCmd);

    select(cobZelkComport, v.Zelk.Comport);
    select(cobZelkBaud, v.Zelk.Baudrate);
    speZelkTimeOut->setValue(v.Zelk.TimeOut);
    chbZelkSendSingle->setChecked(v.Zelk.SendSingle);
    chbZelkclosecom->setChecked(v.Zelk.CloseCom);

    edIpHost->setText(v.Ip.Host);
    speIpPort->setValue(v.Ip.Port);
    speIpTimeOut->setValue(v.Ip.TimeOut);
    rbIPUdp->setChecked(v.Ip.UDP);
    // Exactly one transport is checked: TCP whenever UDP is false.
    rbIPtcp->setChecked(!v.Ip.UDP);

    // Sets the edit text, even for a name that is not in the list.
    cobCanCardId->setCurrentText(v.Can.CardId);
    select(cobCanBaud, v.Can.Baudrate);
    speCanTimeout->setValue(v.Can.TimeOut);
    chbCANWaitTout->setChecked(v.Can.WaitTOut);

    spePbsMasteradr->setValue(v.Pbs.Masteraddress);
    select(cobPBSBaud, v.Pbs.Baudrate);
    spePBSTimeout->setValue(v.Pbs.TimeOut);

    chbCloseOnOK->setChecked(v.CloseOnOK);
    chbCloseOnCancel->setChecked(v.CloseOnCancel);
    select(cobProgLng, v.ProgLng);
    edSeparator->setText(v.Separator);
    cbHpriorDwnload->setChecked(v.DwnHighPriority);

    chbShowPlainText->setChecked(v.ShowPlainTextInfo);
    chbShowParaInfo->setChecked(v.ShowParaInfo);
    chbShowDecValue->setChecked(v.ShowDecValue);
    chbShowInvisible->setChecked(v.ShowInvisible);
    chbShowSupervisor->setChecked(v.ShowSupervisor);
    select(cobSecondLng, v.SecondLng);
    select(cobActLng, v.lng);
}

TOptValues TfrmOptDlg::Values(const TOptValues& base) const
{
    // Starts from base, so each field the dialog does not show passes through unchanged.
    TOptValues v = base;
    // Rebuilt from the boxes, then base's bits outside the six are put back. E.g. base with DIN
    // 66019 and an unknown bit set, user clears DIN 66019: only the unknown bit remains.
    v.DefProts = 0;
    const std::pair<QCheckBox*, TProt> prots[] = {{chbAnsi, prANSI}, {chbZelk, prZelk}, {chbIBS, prIBS},
                                                  {chbIp, prIP},     {chbCAN, prCAN},   {chbPBS, prPBS}};
    for (const auto& [box, prot] : prots)
        if (box->isChecked())
            v.DefProts |= ProtBit(prot);
    // Bits outside the six protocols are kept as they were.
    TProtSet known = 0;
    for (const auto& p : prots)
        known |= ProtBit(p.second);
    v.DefProts |= base.DefProts & ~known;
    v.MinInvAdr = speDefMinAdr->value();
    v.MaxInvAdr = speDefMaxAdr->value();
    v.Watchinterval = speDefWatchInterval->value();

    // A port or rate left unselected keeps the base value.
    v.Din.Comport = TComPort(selected(cobDinComport, base.Din.Comport));
    v.Din.Baudrate = TBaudRate(selected(cobDinBaud, base.Din.Baudrate));
    // A stored time-out outside the box's range shows as its nearest end;
    // it stays as stored unless the user sets another.
    const int shownTimeOut = std::clamp(base.Din.TimeOut, DinTimeOut::DialogMin, DinTimeOut::DialogMax);
    // E.g. a stored value below DialogMin shows as DialogMin; if the box still reads that on OK,
    // the stored value is kept, and any other reading replaces it. A reading equal to the shown
    // value counts as untouched.
    v.Din.TimeOut = speDinTimeOut->value() == shownTimeOut ? base.Din.TimeOut : speDinTimeOut->value();
    v.Din.SendSingle = chbDinSendSingle->isChecked();
    v.Din.CloseCom = chbDinCloseCom->isChecked();
    v.Din.ModemCmd = edDinModemCmd->text();

    v.Zelk.Comport = TComPort(selected(cobZelkComport, base.Zelk.Comport));
    v.Zelk.Baudrate = TBaudRate(selected(cobZelkBaud, base.Zelk.Baudrate));
    v.Zelk.TimeOut = speZelkTimeOut->value();
    v.Zelk.SendSingle = chbZelkSendSingle->isChecked();
    v.Zelk.CloseCom = chbZelkclosecom->isChecked();

    v.Ip.Host = edIpHost->text();
    // The box's range 0..65535 fits a port number.
    v.Ip.Port = speIpPort->value();
    v.Ip.TimeOut = speIpTimeOut->value();
    // TCP needs no reading of its own, since exactly one of the pair is checked.
    v.Ip.UDP = rbIPUdp->isChecked();

    // The edit text, so a typed card name is stored as well as a listed one.
    v.Can.CardId = cobCanCardId->currentText();
    v.Can.Baudrate = selected(cobCanBaud, base.Can.Baudrate);
    v.Can.TimeOut = speCanTimeout->value();
    v.Can.WaitTOut = chbCANWaitTout->isChecked();

    v.Pbs.Masteraddress = spePbsMasteradr->value();
    v.Pbs.Baudrate = selected(cobPBSBaud, base.Pbs.Baudrate);
    v.Pbs.TimeOut = spePBSTimeout->value();

    v.CloseOnOK = chbCloseOnOK->isChecked();
    v.CloseOnCancel = chbCloseOnCancel->isChecked();
    // Language indices left unselected keep the base values.
    v.ProgLng = selected(cobProgLng, base.ProgLng);
    v.Separator = edSeparator->text();
    v.DwnHighPriority = cbHpriorDwnload->isChecked();

    v.ShowPlainTextInfo = chbShowPlainText->isChecked();
    v.ShowParaInfo = chbShowParaInfo->isChecked();
    v.ShowDecValue = chbShowDecValue->isChecked();
    v.ShowInvisible = chbShowInvisible->isChecked();
    v.ShowSupervisor = chbShowSupervisor->isChecked();
    v.SecondLng = selected(cobSecondLng, base.SecondLng);
    v.lng = selected(cobActLng, base.lng);
    return v;
}

bool TfrmOptDlg::RunOptions(TOptValues& values)
{
    // The widgets show the caller's values; on Cancel or close the struct is left untouched.
    SetValues(values);
    CentreOnWorkArea(this);
    if (exec() != QDialog::Accepted)
        return false;
    // The same struct is the base, so fields without widgets and stored values the widgets cannot
    // show survive.
    values = Values(values);
    return true;
}
