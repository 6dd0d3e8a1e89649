/*
 * A tool window for editing one parameter value. It offers a text field, a horizontal scroll bar,
 * and check boxes or drop-down lists built from the parameter's bit fields, and it leaves the
 * value itself to a TValEditCore member. Each user input follows the same path: set
 * core_.Updating, let the core change Value, then redraw the other controls from Value, so their
 * signals do not feed back. BuildControls deletes and recreates the bit-field widgets whenever the
 * edit, the width or the visibility changes, and building_ silences the scroll bar meanwhile.
 * Show, hide and minimise events go to the core so it can start and pause scheduler polling.
 */
#include "lists/val_edit.h"

#include "desktop/max_placement.h"
#include "desktop/window_activate.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {
// Pixel sizes of the vertical stack: the label at kMargin, the edit field at kEditTop, the scroll
// bar below it, then the bit-field panel with rows kCheckRow or kComboRow high, then the button
// panel.
constexpr int kMargin = 4;
constexpr int kEditTop = 24;
constexpr int kEditHeight = 21;
constexpr int kScrollHeight = 16;
constexpr int kBtnPanelHeight = 40;
constexpr int kCheckRow = 16;
constexpr int kComboRow = 32;
} // namespace

TfrmValEdit::TfrmValEdit(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmValEdit"));
    setWindowTitle(QStringLiteral("Value Editor"));
    setProperty("HelpContext", HelpContext);
    setMinimumWidth(MinWidth);
    resize(DefaultWidth, DefaultHeight);
    // InstallMaxPlacement comes before any layout; layOut later checks IsMaxPlaced before it
    // resizes the window.
    InstallMaxPlacement(this);
    setSizeGripEnabled(true);

    Descript = new QLabel(this);
    Descript->setObjectName(QStringLiteral("Descript"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    pnCC = new QWidget(this);
    pnCC->setObjectName(QStringLiteral("pnCC"));
    pnBtn = new QWidget(this);
    pnBtn->setObjectName(QStringLiteral("pnBtn"));
    OkButton = new TVarneGlyphButton(pnBtn);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->SetGlyphKind(glOK);
    OkButton->setText(QStringLiteral("OK"));
    OkButton->setDefault(true);
    Cancelbutton = new TVarneGlyphButton(pnBtn);
    Cancelbutton->setObjectName(QStringLiteral("Cancelbutton"));
    Cancelbutton->SetGlyphKind(glCancel);
    Cancelbutton->setText(QStringLiteral("Cancel"));

    connect(OkButton, &QPushButton::clicked, this, &TfrmValEdit::okClick);
    connect(Cancelbutton, &QPushButton::clicked, this, &TfrmValEdit::cancelClick);
    // textEdited comes only from the user's typing, never from setText.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typed marks the value as typed. Only the controls and the scroll bar are redrawn; the
        // edit text stays as typed, so the cursor does not move, and text that does not parse
        // leaves Value unchanged.
        core_.Typed = true;
        core_.Updating = true;
        core_.SetFromText(text);
        updateControls();
        updateScrollBar();
        core_.Updating = false;
    });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int pos) {
        // setRange and setValue in updateScrollBar emit valueChanged; these two guards make such
        // echoes return here, so only the user moving the bar changes Value.
        if (core_.Updating || building_)
            return;
        core_.Updating = true;
        core_.SetFromScroll(pos);
        showValue();
        updateControls();
        core_.Updating = false;
    });

    // Rebuilds only while visible; a hidden window gets its rebuild from showEvent.
    core_.OnRefresh = [this] {
        if (isVisible())
            BuildControls();
    };
    // Closing only hides the window, so the window and its core keep the edit.
    core_.OnClose = [this] { hide(); };
    // Builds once so the widgets exist; with no Para yet there are no bit controls and no scroll
    // bar.
    BuildControls();
}

TfrmValEdit::~TfrmValEdit()
{
    // The callbacks capture this; once they are cleared, a later close from the core falls back to
    // its own Closed instead of reaching the window.
    core_.OnRefresh = nullptr;
    core_.OnClose = nullptr;
}

void TfrmValEdit::SetOkText(const QString& Text)
{
    OkButton->setText(Text);
}

void TfrmValEdit::SetCancelText(const QString& Text)
{
    Cancelbutton->setText(Text);
}

void TfrmValEdit::EditValue(int SetSel, int Inverter, std::shared_ptr<const TParaRec> Para, const QString& Label,
                            int32_t Value, TOnValue OnValue)
{
    // The core takes the new edit first. A visible window is rebuilt at once with Typed cleared; a
    // hidden one is shown, and showEvent rebuilds it through Shown. The text is then selected, so
    // typing replaces it.
    core_.TakeEdit(SetSel, Inverter, std::move(Para), Label, Value, std::move(OnValue));
    Descript->setText(Label);
    if (isVisible()) {
        core_.Typed = false;
        BuildControls();
    } else {
        show();
    }
    if (Edit1->isEnabled()) {
        Edit1->selectAll();
        Edit1->setFocus();
    }
}

int TfrmValEdit::EditModal(std::shared_ptr<const TParaRec> Para, const QString& Label, int32_t& Value)
{
    // A shown modeless edit is hidden first, which pauses the core through hideEvent; exec then
    // shows the window again as a modal dialog.
    if (isVisible())
        hide();
    core_.TakeModalEdit(std::move(Para), Label, Value);
    Descript->setText(Label);
    // 1 for OK (accept), 2 for Cancel or any other way the dialog ends.
    const int result = exec() == QDialog::Accepted ? 1 : 2;
    core_.Modal = false;
    // Modal is cleared before the value is handed back, so the buttons return to the core's
    // modeless handling.
    Value = core_.Value;
    return result;
}

void TfrmValEdit::okClick()
{
    // In a modal edit the buttons only end exec; no callback runs and no write is queued.
    if (core_.Modal) {
        accept();
        return;
    }
    core_.OkClicked();
}

void TfrmValEdit::cancelClick()
{
    if (core_.Modal) {
        reject();
        return;
    }
    core_.CancelClicked();
}

void TfrmValEdit::showValue()
{
    // setText does not emit textEdited, so writing the text here never reaches the typing handler.
    const bool on = bool(core_.Para);
    Edit1->setEnabled(on && core_.EditEnabled());
    Edit1->setText(on ? core_.ValueText() : QString());
}

void TfrmValEdit::updateControls()
{
    // setChecked and setCurrentIndex do not emit clicked or activated, the signals the control
    // handlers listen to, so this redraw leaves Value alone. A combo whose masked bits match no
    // entry shows no selection (-1).
    for (Control& c : controls_) {
        if (c.Check)
            c.Check->setChecked(core_.CheckState(c.Item));
        if (c.Combo)
            c.Combo->setCurrentIndex(core_.ComboIndex(c.Item));
    }
}

void TfrmValEdit::updateScrollBar()
{
    const TValEditCore::ScrollRange r = core_.ScrollBarRange();
    // The previous flag is restored rather than cleared, so a call from inside BuildControls keeps
    // building_ set until BuildControls ends.
    const bool was = building_;
    building_ = true;
    ScrollBar1->setRange(r.Min, r.Max);
    ScrollBar1->setPageStep(r.PageStep);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setValue(r.Position);
    building_ = was;
}

void TfrmValEdit::BuildControls()
{
    // Both guards stay set for the whole rebuild, because deleting and creating widgets and
    // setting the scroll bar emit signals.
    building_ = true;
    core_.Updating = true;
    for (Control& c : controls_) {
        delete c.Check;
        delete c.CaptionLabel;
        delete c.Combo;
    }
    controls_.clear();
    const std::vector<TCCItem> items = core_.BuildControls(&scrollOn_);
    const bool enabled = core_.EditEnabled();
    OkButton->setEnabled(enabled);
    const int panelWidth = width();
    int row = 0;
    for (const TCCItem& item : items) {
        Control c;
        c.Item = item;
        if (item.IsCheck) {
            c.Check = new QCheckBox(item.Caption, pnCC);
            c.Check->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
            // The box width is the caption width plus 17. x puts the right edge 13 past the
            // middle: width 300 and w 80 give x 83 and a right edge of 163.
            const int w = c.Check->fontMetrics().horizontalAdvance(item.Caption) + 17;
            c.Check->setGeometry(panelWidth / 2 - w + 13, row, w, 13 + 4);
            const int index = item.Index;
            // index is the item's position in controls_: the core numbers items by their place in
            // the returned list, and every item is pushed below.
            connect(c.Check, &QCheckBox::clicked, this, [this, index](bool on) {
                if (core_.Updating)
                    return;
                core_.Updating = true;
                // Typed is cleared because the text now comes from the value; the edit text and
                // the scroll bar follow the new value.
                core_.Typed = false;
                core_.SetFromCheck(controls_[size_t(index)].Item, on);
                Edit1->setText(core_.ValueText());
                updateScrollBar();
                core_.Updating = false;
            });
            row += kCheckRow;
        } else {
            c.CaptionLabel = new QLabel(item.Caption, pnCC);
            c.CaptionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The caption sits in the left half, right-aligned; the combo spans from middle + 4 to
            // 4 before the edge. Width 300 gives a caption at 4..150 and a combo at 154..296.
            c.CaptionLabel->setGeometry(kMargin, row + 9 - 3, panelWidth / 2 - kMargin, 18);
            c.Combo = new QComboBox(pnCC);
            for (const auto& e : item.Entries)
                c.Combo->addItem(e.second);
            c.Combo->setGeometry(panelWidth / 2 + 4, row + 6, panelWidth - (panelWidth / 2 + 4) - 4, 21);
            const int index = item.Index;
            connect(c.Combo, &QComboBox::activated, this, [this, index](int entry) {
                if (core_.Updating)
                    return;
                core_.Updating = true;
                core_.Typed = false;
                core_.SetFromCombo(controls_[size_t(index)].Item, entry);
                Edit1->setText(core_.ValueText());
                updateScrollBar();
                core_.Updating = false;
            });
            row += kComboRow;
        }
        controls_.push_back(c);
    }
    // The panel height is the sum of the rows: two check boxes and one combo give 16+16+32 = 64.
    pnCC->setFixedHeight(row);
    showValue();
    updateControls();
    updateScrollBar();
    // Children created on a parent that is already shown stay hidden until shown explicitly.
    for (Control& c : controls_) {
        if (c.Check)
            c.Check->show();
        if (c.CaptionLabel)
            c.CaptionLabel->show();
        if (c.Combo)
            c.Combo->show();
    }
    ScrollBar1->setVisible(scrollOn_);
    // layOut runs while building_ is still set, so a resize event it causes during this call does
    // not start another rebuild.
    layOut();
    core_.Updating = false;
    building_ = false;
}

void TfrmValEdit::layOut()
{
    const int w = width();
    Descript->setGeometry(kMargin, kMargin, w - 8, 16);
    Edit1->setGeometry(kMargin, kEditTop, w - 8, kEditHeight);
    ScrollBar1->setGeometry(kMargin, kEditTop + kEditHeight + 4, w - 8, kScrollHeight);
    // When the scroll bar is off, the panel moves up by the bar's height and gap: ccTop is 24+21+4
    // = 49 without the bar and 69 with it.
    const int ccTop = kEditTop + kEditHeight + 4 + (scrollOn_ ? kScrollHeight + 4 : 0);
    pnCC->setGeometry(0, ccTop, w, pnCC->height());
    const int btnTop = ccTop + pnCC->height();
    pnBtn->setGeometry(0, btnTop, w, kBtnPanelHeight);
    // 75 wide, or as wide as the longer caption needs.
    const QSize bs(std::max({75, OkButton->sizeHint().width(), Cancelbutton->sizeHint().width()}), 25);
    // Cancel sits 10 pixels from the right edge and OK 10 pixels left of it; both are centred in
    // the 40-pixel panel.
    Cancelbutton->setGeometry(w - 10 - bs.width(), (kBtnPanelHeight - bs.height()) / 2, bs.width(), bs.height());
    OkButton->setGeometry(Cancelbutton->x() - 10 - bs.width(), Cancelbutton->y(), bs.width(), bs.height());
    // The height follows the content: ccTop 49 and a 64-pixel panel give 153. A maximised,
    // minimised or max-placed window keeps its size.
    const int wantHeight = btnTop + kBtnPanelHeight;
    if (height() != wantHeight && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && !IsMaxPlaced(this))
        resize(w, wantHeight);
}

void TfrmValEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system; only a show by the program starts a new
    // session in the core.
    if (e->spontaneous())
        return;
    // Shown resets the write state, starts polling and refreshes. BuildControls is also called
    // directly so the controls are built whatever refresh did.
    core_.Shown();
    BuildControls();
    // Centred on the first show only; later shows keep the window where it was.
    if (!placed_) {
        CentreOnWorkArea(this);
        placed_ = true;
    }
    if (Edit1->isEnabled())
        Edit1->setFocus();
    ActivateWhenShown(this);
}

void TfrmValEdit::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // Only a hide by the program ends the session in the core; minimising is handled in
    // changeEvent.
    if (!e->spontaneous())
        core_.Closed();
}

void TfrmValEdit::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // No rebuild while BuildControls itself resizes the window or while it is minimised; otherwise
    // the control geometry is recomputed from the new width.
    if (building_ || (windowState() & Qt::WindowMinimized))
        return;
    // Rebuilt at the new width; the selection length of the edit field stays.
    const int selLen = Edit1->selectedText().size();
    BuildControls();
    // Only a selection starting at position 0 comes back, such as the whole text after EditValue's
    // selectAll.
    if (selLen > 0)
        Edit1->setSelection(0, selLen);
}

void TfrmValEdit::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    // Minimising pauses polling in the core; any other state change lets the core resume the state
    // it wants.
    if (windowState() & Qt::WindowMinimized)
        core_.Minimised();
    else
        core_.Restored();
}
