/*
 * Dialog that enters or edits one inverter's name, address, configuration number and protocol. The
 * constructor lays out fixed-position widgets in a fixed 300x162 window and loads the built-in
 * texts. Execute chooses the title at each showing, decides which configuration controls are
 * usable, centres the window and runs it modally. OK insists on a name, and "..." asks SelCfgDlg
 * for a configuration number. Protocols and combo items are mapped through kItemProt in both
 * directions.
 */
#include "dialogs/inv_edit_dlg.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "desktop/alt_letters.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"
#include "dialogs/sel_cfg_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <array>

namespace {

// The index is the combo item and the value is its protocol; the order has to match the addItems
// list in the constructor.
constexpr std::array<TProt, 7> kItemProt{prANSI, prZelk, prIBS, prIP, prCAN, prPBS, prOffline};

}  // namespace

int InvEditProtItem(int prot)
{
    // Only the first six items are searched; any protocol not among them, prOffline included, maps
    // to item 6. For example, prCAN gives 4.
    for (int i = 0; i < 6; ++i)
        if (kItemProt[size_t(i)] == prot)
            return i;
    return 6;
}

TProt InvEditItemProt(int item)
{
    // A negative index (the -1 of a combo with no current item) or one past the list gives
    // prOffline.
    return item >= 0 && item < int(kItemProt.size()) ? kItemProt[size_t(item)] : prOffline;
}

TfrmInvEdit::TfrmInvEdit(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmInvEdit"));

    labname = new QLabel(this);
    labname->setObjectName(QStringLiteral("labname"));
    labname->setGeometry(8, 12, 90, 16);
    edInvName = new QLineEdit(this);
    edInvName->setObjectName(QStringLiteral("edInvName"));
    edInvName->setGeometry(100, 8, 192, 22);

    labInvAdr = new QLabel(this);
    labInvAdr->setObjectName(QStringLiteral("labInvAdr"));
    labInvAdr->setGeometry(8, 40, 90, 16);
    speInvAdr = new QSpinBox(this);
    speInvAdr->setObjectName(QStringLiteral("speInvAdr"));
    // QSpinBox clamps any value outside this range, so SetInvAdr(300) shows 239.
    speInvAdr->setRange(0, 239);
    speInvAdr->setGeometry(100, 36, 70, 22);

    labCfgId = new QLabel(this);
    labCfgId->setObjectName(QStringLiteral("labCfgId"));
    labCfgId->setGeometry(8, 68, 90, 16);
    // The field is read-only and takes no focus, so the number changes only through SetCfgId; it
    // starts at "0" so that CfgId reads 0.
    edCfgId = new QLineEdit(QStringLiteral("0"), this);
    edCfgId->setObjectName(QStringLiteral("edCfgId"));
    edCfgId->setReadOnly(true);
    edCfgId->setFocusPolicy(Qt::NoFocus);
    edCfgId->setGeometry(100, 64, 70, 22);
    btnSelCfg = new QPushButton(QStringLiteral("..."), this);
    btnSelCfg->setObjectName(QStringLiteral("btnSelCfg"));
    // With autoDefault off, Enter in a field triggers the default OK button instead of "...".
    btnSelCfg->setAutoDefault(false);
    btnSelCfg->setGeometry(174, 64, 24, 22);

    labProt = new QLabel(this);
    labProt->setObjectName(QStringLiteral("labProt"));
    labProt->setGeometry(8, 96, 90, 16);
    cobProt = new QComboBox(this);
    cobProt->setObjectName(QStringLiteral("cobProt"));
    cobProt->addItems({QStringLiteral("DIN66019II"), QStringLiteral("Zelk"), QStringLiteral("Interbus"),
                       QStringLiteral("IP"), QStringLiteral("CAN"), QStringLiteral("Profibus"),
                       QStringLiteral("Offline")});
    cobProt->setGeometry(100, 92, 192, 22);
    // Item 6 is Offline, so a fresh dialog starts with no protocol.
    cobProt->setCurrentIndex(6);

    btnOK = new TVarneGlyphButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetGlyphKind(glOK);
    btnOK->setDefault(true);
    btnOK->setGeometry(104, 128, 92, 25);
    btnCancel = new TVarneGlyphButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetGlyphKind(glCancel);
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(200, 128, 92, 25);

    connect(btnOK, &QPushButton::clicked, this, &TfrmInvEdit::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelCfg, &QPushButton::clicked, this, &TfrmInvEdit::SelCfgClick);
    // The fixed size leaves 9 pixels below the buttons, which end at 153.
    setFixedSize(300, 162);
    // The built-in texts are loaded before the title is set, because applyTexts is what fills
    // FrmNewInvText.
    applyTexts(nullptr);
    setWindowTitle(FrmNewInvText);
}

TfrmInvEdit::~TfrmInvEdit() = default;

QString TfrmInvEdit::InvName() const { return edInvName->text(); }
void TfrmInvEdit::SetInvName(const QString& name) { edInvName->setText(name); }
int TfrmInvEdit::InvAdr() const { return speInvAdr->value(); }
void TfrmInvEdit::SetInvAdr(int adr) { speInvAdr->setValue(adr); }
// toInt yields 0 for text that is not a number.
int TfrmInvEdit::CfgId() const { return edCfgId->text().toInt(); }
void TfrmInvEdit::SetCfgId(int id) { edCfgId->setText(QString::number(id)); }
TProt TfrmInvEdit::Prot() const { return InvEditItemProt(cobProt->currentIndex()); }
void TfrmInvEdit::SetProt(int prot) { cobProt->setCurrentIndex(InvEditProtItem(prot)); }

void TfrmInvEdit::SetEditName(bool on)
{
    editName_ = on;
    edInvName->setEnabled(on);
}
void TfrmInvEdit::SetEditAdr(bool on)
{
    editAdr_ = on;
    speInvAdr->setEnabled(on);
}
void TfrmInvEdit::SetEditCfg(bool on)
{
    editCfg_ = on;
    btnSelCfg->setEnabled(on);
}
void TfrmInvEdit::SetEditProt(bool on)
{
    editProt_ = on;
    cobProt->setEnabled(on);
}

void TfrmInvEdit::SetInvNameLabText(const QString& t) { labname->setText(t); }
void TfrmInvEdit::SetInvAdrLabText(const QString& t) { labInvAdr->setText(t); }
void TfrmInvEdit::SetInvCfgIdLabText(const QString& t) { labCfgId->setText(t); }
void TfrmInvEdit::SetInvProtLabText(const QString& t) { labProt->setText(t); }
void TfrmInvEdit::SetOKBtnText(const QString& t) { btnOK->setText(t); }
void TfrmInvEdit::SetCancelBtnText(const QString& t) { btnCancel->setText(t); }

void TfrmInvEdit::SetTexts(const TVortalinText& texts)
{
    applyTexts(&texts);
}

void TfrmInvEdit::applyTexts(const TVortalinText* texts)
{
    // Every entry comes from section 7 of the language texts, looked up by index.
    auto text = [texts](int i) { return LangLookup::Text(texts, 7, i); };
    // The project dialog's button captions, here the window's titles.
    FrmNewInvText = WithoutLetter(text(15));
    FrmEditInvText = WithoutLetter(text(14));
    SetInvNameLabText(text(26));
    SetInvAdrLabText(text(27));
    SetInvCfgIdLabText(text(19));
    SetInvProtLabText(text(20));
    SetCancelBtnText(text(10));
    SetOKBtnText(text(11));
}

bool TfrmInvEdit::Execute()
{
    // An empty name counts as a new inverter, so the title is chosen again at each showing.
    setWindowTitle(edInvName->text().isEmpty() ? FrmNewInvText : FrmEditInvText);
    // This is rechecked at each showing because SelCfgDlg may have been set or destroyed since
    // SetEditCfg. With editing off, both controls are disabled; with a selector, only "..." works;
    // with no selector, the button is off and the field is enabled but stays read-only.
    if (!editCfg_) {
        btnSelCfg->setEnabled(false);
        edCfgId->setEnabled(false);
    } else if (SelCfgDlg) {
        btnSelCfg->setEnabled(true);
        edCfgId->setEnabled(false);
    } else {
        btnSelCfg->setEnabled(false);
        edCfgId->setEnabled(true);
    }
    CentreOnWorkArea(this);
    return exec() == QDialog::Accepted;
}

void TfrmInvEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show, so the name field has the keyboard at every showing.
    edInvName->setFocus();
}

void TfrmInvEdit::OKClick()
{
    // An empty name is filled with the address and the dialog stays open: address 12 gives the
    // name "12", and a second OK accepts it.
    if (edInvName->text().isEmpty()) {
        edInvName->setText(QString::number(speInvAdr->value()));
        edInvName->setFocus();
        return;
    }
    accept();
}

void TfrmInvEdit::SelCfgClick()
{
    if (!SelCfgDlg)
        return;
    // The current address and true are passed on; a negative result means the choice was
    // cancelled.
    const int id = SelCfgDlg->Execute(speInvAdr->value(), true);
    // A cancelled choice keeps the number: -1 would make the entry unaddable.
    if (id >= 0)
        SetCfgId(id);
}
