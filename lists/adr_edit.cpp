/*
 * A tool window for choosing a parameter address, either typed directly or picked as a group and a
 * parameter from two lists held in lists_. EditAddress shows it without blocking and hands each
 * accepted address to the OnAddress callback. EditAddressModal runs it with exec and returns the
 * address through its reference argument. FillLists refills lists_ for an inverter and shows its
 * groups and parameters; the box handlers move the choice inside lists_, and OkClick takes the
 * address from lists_ or from the typed entry. While modal_ is set, both entry points refuse a
 * second call.
 */
#include "lists/adr_edit.h"

#include "desktop/text_fit.h"
#include "desktop/window_activate.h"
#include "desktop/window_place.h"
#include "dialogs/elided_label.h"
#include "dialogs/glyph_button.h"
#include "lists/tool_editor_fit.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The width the editor is made with; it opens at least as wide.
constexpr int kWidth = 350;
// The description's margins; the buttons' gap and right margin.
constexpr int kMargin = 4;
constexpr int kButtonGap = 10;

} // namespace

TfrmAdrEdit::TfrmAdrEdit(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAdrEdit"));
    setWindowTitle(QStringLiteral("Address Editor"));
    setModal(false);

    Label1 = new TElidedLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));

    RadioButton1 = new QRadioButton(QStringLiteral("Direct"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RadioButton2 = new QRadioButton(QStringLiteral("List"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));

    OkButton = new TVarneGlyphButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->SetGlyphKind(glOK);
    OkButton->setText(QStringLiteral("OK"));
    OkButton->setDefault(true);
    CancelButton = new TVarneGlyphButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->SetGlyphKind(glCancel);
    CancelButton->setText(QStringLiteral("Cancel"));

    connect(RadioButton1, &QRadioButton::clicked, this, &TfrmAdrEdit::ChooseDirect);
    connect(RadioButton2, &QRadioButton::clicked, this, &TfrmAdrEdit::ChooseList);
    // A chosen group refills only the parameter box from the group lists_ now holds; the group box
    // stays as it is.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        lists_.ChooseGroup(index);
        showParams();
    });
    connect(ComboBox2, &QComboBox::activated, this, [this](int index) {
        lists_.ChooseParam(index);
    });
    connect(OkButton, &QPushButton::clicked, this, &TfrmAdrEdit::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &TfrmAdrEdit::CancelClick);

    // Controls are laid out at the width the window is made with; resizeEvent then stretches the
    // fields to half the width each.
    resize(kWidth, 134);
    Label1->setGeometry(kMargin, 4, kWidth - 2 * kMargin, 16);
    RadioButton1->move(4, 26);
    Edit1->move(179, 24);
    RadioButton2->setGeometry(4, 50, 167, 20);
    ComboBox1->move(4, 74);
    ComboBox2->move(179, 74);
    OkButton->setGeometry(186, 104, 75, 25);
    CancelButton->setGeometry(268, 104, 75, 25);
    ApplyToolEditorFit(*this, *OkButton, *CancelButton);
    setMinimumSize(250, 120);

    // The window starts on list choice with OK off; EditAddress and EditAddressModal switch it on.
    ChooseList();
    OkButton->setEnabled(false);
}

TfrmAdrEdit::~TfrmAdrEdit() = default;

void TfrmAdrEdit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    // At the made width of 350, half is 167 and right is 179, which matches the constructor's
    // Edit1 position and RadioButton2 width.
    const int half = w / 2 - 8;
    const int right = w / 2 + 4;
    Label1->resize(w - 2 * kMargin, Label1->height());
    RadioButton1->setGeometry(RadioButton1->x(), RadioButton1->y(), half, 20);
    Edit1->setGeometry(right, Edit1->y(), half, 22);
    ComboBox1->setGeometry(ComboBox1->x(), ComboBox1->y(), half, 22);
    ComboBox2->setGeometry(right, ComboBox2->y(), half, 22);
    // The buttons keep their size at the right edge (a size given while
    // hidden arrives without the old one).
    CancelButton->move(w - kButtonGap - CancelButton->width(), CancelButton->y());
    // OK sits one gap to the left of Cancel; at a width of 350 with 75-wide buttons, Cancel goes
    // to 265 and OK to 180.
    OkButton->move(CancelButton->x() - kButtonGap - OkButton->width(), OkButton->y());
}

void TfrmAdrEdit::fitToDescription()
{
    // A window the user has sized keeps its size; the description is cut in it.
    if (PlaceKept(this))
        return;
    // The other controls fit their texts at the width it was made with;
    // then it is as wide as the description needs, no wider than the work
    // area, and smaller again after a long one.
    FitWindowWidth(this, kWidth);
    FitTexts(this);
    const int text = Label1->fontMetrics().horizontalAdvance(Label1->text()) + 2 * kMargin;
    FitWindowWidth(this, std::max(width(), text));
}

void TfrmAdrEdit::placeOnce()
{
    if (placed_)
        return;
    CentreOnWorkArea(this);
    placed_ = true;
}

void TfrmAdrEdit::SetProject(TVortalinPrj* project)
{
    // While the window is shown, lists_ stays bound to the project whose lists are on screen.
    if (isVisible())
        return;
    lists_.Project = project;
}

void TfrmAdrEdit::showLists()
{
    // The box's signals are held while it is cleared and refilled, and the parameter box is
    // refilled from the group index in lists_.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(lists_.Groups);
    ComboBox1->setCurrentIndex(lists_.GroupIndex);
    showParams();
}

void TfrmAdrEdit::showParams()
{
    const QSignalBlocker block(ComboBox2);
    ComboBox2->clear();
    ComboBox2->addItems(lists_.Params);
    ComboBox2->setCurrentIndex(lists_.ParamIndex);
}

void TfrmAdrEdit::FillLists(int InvAdr)
{
    // The inverter is kept so that SetLanguage can refill the lists for the same one; any typed
    // entry is cleared.
    shownInv_ = InvAdr;
    lists_.FillLists(InvAdr);
    showLists();
    Edit1->clear();
}

void TfrmAdrEdit::ChooseDirect()
{
    RadioButton1->setChecked(true);
    Edit1->setEnabled(true);
    ComboBox1->setEnabled(false);
    ComboBox2->setEnabled(false);
    // The current address in lists_ is shown as text in the entry.
    Edit1->setText(TAdrEditLists::DirectText(lists_.Address));
}

void TfrmAdrEdit::ChooseList()
{
    Edit1->setEnabled(false);
    ComboBox1->setEnabled(true);
    ComboBox2->setEnabled(true);
    RadioButton2->setChecked(true);
}

void TfrmAdrEdit::EditAddress(int InvAdr, const QString& Description, bool KeepOpen,
                              TOnAddressEvent onAddress, int16_t address)
{
    // Nothing happens when the editor is off or a modal run is open.
    if (!EditorEnabled() || modal_)
        return;
    Label1->setText(Description);
    OnAddress = std::move(onAddress);
    // OK is on only with a callback, because a modeless OK has nowhere else to hand the address.
    OkButton->setEnabled(bool(OnAddress));
    keepOpen_ = KeepOpen;
    lists_.Address = address;
    ChooseList();
    FillLists(InvAdr);
    // Fitting, placing and showing happen only when the window is hidden, so an open window keeps
    // its size and place across repeated calls.
    if (!isVisible()) {
        fitToDescription();
        placeOnce();
        show();
    }
}

int TfrmAdrEdit::EditAddressModal(int InvAdr, const QString& Description, int16_t& address)
{
    if (!EditorEnabled() || modal_)
        return 2;
    Label1->setText(Description);
    OnAddress = nullptr;
    keepOpen_ = false;
    lists_.Address = address;
    // A shown modeless window is hidden first, so that exec shows it again as modal.
    if (isVisible())
        hide();
    ChooseList();
    FillLists(InvAdr);
    // OK ends the modal call.
    OkButton->setEnabled(true);
    fitToDescription();
    placeOnce();
    modal_ = true;
    setModal(true);
    const int result = exec();
    setModal(false);
    modal_ = false;
    OkButton->setEnabled(false);
    address = int16_t(lists_.Address);
    // An exec result of 1 gives 1, and every other end, such as cancel or close, gives 2.
    return result == 1 ? 1 : 2;
}

void TfrmAdrEdit::SetLanguage(int language)
{
    if (language == lists_.Language)
        return;
    lists_.Language = language;
    // An open window is refilled in the new language, and the typed text is put back because
    // FillLists clears it.
    if (isVisible()) {
        const QString typed = Edit1->text();
        FillLists(shownInv_);
        Edit1->setText(typed);
    }
}

void TfrmAdrEdit::OkClick()
{
    // The typed text counts only when direct entry is on; otherwise the address chosen in the
    // lists is used.
    if (Edit1->isEnabled())
        lists_.Address = TAdrEditLists::ReadDirectEntry(Edit1->text());
    if (lists_.Address < 0) {
        // Modeless: stays open. Modal: the caller gets -1, no valid parameter.
        if (modal_)
            done(1);
        return;
    }
    if (OnAddress) {
        // The callback is called through a copy, which keeps it alive even if the call replaces
        // OnAddress, for example through a new EditAddress.
        const TOnAddressEvent onAddress = OnAddress;
        onAddress(int16_t(lists_.Address));
        // The window closes only when CloseOnOK is set and the caller did not ask to keep it open.
        if (CloseOnOK && !keepOpen_)
            hide();
    } else if (modal_) {
        done(1);
    }
}

void TfrmAdrEdit::CancelClick()
{
    if (modal_)
        done(2);
    else if (CloseOnCancel)
        hide();
}

void TfrmAdrEdit::reject()
{
    // Escape is routed through CancelClick, so a modeless window with CloseOnCancel off stays
    // open.
    CancelClick();
}

void TfrmAdrEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by the program activate the window.
    if (!event->spontaneous())
        ActivateWhenShown(this);
}

void TfrmAdrEdit::closeEvent(QCloseEvent* event)
{
    // Closing by the title bar ends a modal run as cancel (2) and only hides a modeless window;
    // the event is accepted in both cases.
    if (modal_)
        done(2);
    else
        hide();
    event->accept();
}

void TfrmAdrEdit::SetOkText(const QString& text) { OkButton->setText(text); }
void TfrmAdrEdit::SetCancelText(const QString& text) { CancelButton->setText(text); }
void TfrmAdrEdit::SetDirectText(const QString& text) { RadioButton1->setText(text); }
void TfrmAdrEdit::SetListText(const QString& text) { RadioButton2->setText(text); }
void TfrmAdrEdit::SetCaptionText(const QString& text) { setWindowTitle(text); }
