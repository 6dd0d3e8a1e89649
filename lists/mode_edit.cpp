/*
 * A small tool dialog that stays on top lets the user pick one of four modes from a combo box and
 * hands the chosen index to a callback. EditMode loads a label, a start mode and the callback,
 * then shows the dialog. OK passes the current index to the callback and hides the dialog if
 * CloseOnOK is set. Cancel hides the dialog or puts the combo back to the start mode, as
 * CloseOnCancel decides.
 */
#include "lists/mode_edit.h"

#include "desktop/window_activate.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"
#include "lists/tool_editor_fit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>

TfrmModeEdit::TfrmModeEdit(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmModeEdit"));
    setWindowTitle(QStringLiteral("frmModeEdit"));
    setModal(false);
    resize(300, 84);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(8, 6, 284, 16);

    OkButton = new TVarneGlyphButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->SetGlyphKind(glOK);
    OkButton->setText(QStringLiteral("Okey"));
    OkButton->setDefault(true);
    OkButton->setFocusPolicy(Qt::NoFocus);
    OkButton->setGeometry(130, 54, 75, 25);

    CancelButton = new TVarneGlyphButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->SetGlyphKind(glCancel);
    CancelButton->setText(QStringLiteral("Cansel"));
    CancelButton->setFocusPolicy(Qt::NoFocus);
    CancelButton->setGeometry(215, 54, 75, 25);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("RW-Read+Write"), QStringLiteral("RO-Read Only"),
                         QStringLiteral("WA-Write Always"), QStringLiteral("WO-Write Only")});
    ComboBox1->setGeometry(8, 26, 284, 22);

    connect(OkButton, &QPushButton::clicked, this, &TfrmModeEdit::OKBtnClick);
    connect(CancelButton, &QPushButton::clicked, this, &TfrmModeEdit::CancelBtnClick);

    ApplyToolEditorFit(*this, *OkButton, *CancelButton);
    // The fit may change the dialog's width, so the combo is stretched to keep equal margins: at x
    // 8 on a 300 wide dialog it is 284 wide.
    ComboBox1->resize(width() - 2 * ComboBox1->x(), ComboBox1->height());
    // OK stays off until EditMode brings a callback.
    OkButton->setEnabled(false);
}

TfrmModeEdit::~TfrmModeEdit() = default;

void TfrmModeEdit::SelectMode(int mode)
{
    // A blank line or user step carries no mode 0..3: nothing is selected.
    ComboBox1->setCurrentIndex(mode >= 0 && mode < ComboBox1->count() ? mode : -1);
}

void TfrmModeEdit::EditMode(const QString& Label, int Mode, TOnModeChanged Callback)
{
    OnModeChanged = std::move(Callback);
    OkButton->setEnabled(bool(OnModeChanged));
    StartMode = Mode;
    SelectMode(Mode);
    Label1->setText(Label);
    if (!isVisible()) {
        // The dialog is centred only the first time it is shown; later showings keep the place the
        // user moved it to.
        if (!placed_) {
            CentreOnWorkArea(this);
            placed_ = true;
        }
        show();
    }
}

void TfrmModeEdit::OKBtnClick()
{
    // Without a mode picked there is nothing the download list could take.
    if (!OnModeChanged || ComboBox1->currentIndex() < 0)
        return;
    // The callback is copied first, so if it calls EditMode and replaces OnModeChanged, the copy
    // that is running stays alive.
    const TOnModeChanged callback = OnModeChanged;
    callback(ComboBox1->currentIndex());
    if (CloseOnOK)
        hide();
}

void TfrmModeEdit::CancelBtnClick()
{
    // With CloseOnCancel unset the dialog stays open and the combo returns to the mode EditMode
    // was given.
    if (CloseOnCancel)
        hide();
    else
        SelectMode(StartMode);
}

void TfrmModeEdit::reject()
{
    // Escape follows the Cancel rule instead of QDialog's own reject.
    CancelBtnClick();
}

void TfrmModeEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ComboBox1->setFocus();
    // Activation is forced only for shows the program asked for, not for ones the window system
    // caused.
    if (!event->spontaneous())
        ActivateWhenShown(this);
}

void TfrmModeEdit::closeEvent(QCloseEvent* event)
{
    hide();
    event->accept();
}

void TfrmModeEdit::SetOkText(const QString& text) { OkButton->setText(text); }
void TfrmModeEdit::SetCancelText(const QString& text) { CancelButton->setText(text); }
void TfrmModeEdit::SetCaptionText(const QString& text) { setWindowTitle(text); }

void TfrmModeEdit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The first resize has no old size to measure from, so the constructor's layout stands.
    if (!event->oldSize().isValid())
        return;
    // The whole width change goes to the right edge: a dialog 40 wider widens the label and combo
    // by 40 and moves both buttons 40 to the right.
    const int dw = event->size().width() - event->oldSize().width();
    Label1->resize(Label1->width() + dw, Label1->height());
    ComboBox1->resize(ComboBox1->width() + dw, ComboBox1->height());
    OkButton->move(OkButton->x() + dw, OkButton->y());
    CancelButton->move(CancelButton->x() + dw, CancelButton->y());
}
