/*
 * Builds and runs the remark tool window: a label, a one-line edit field, a pop-up menu and
 * OK/Cancel. EditRemark loads the text, the description and the callback, then shows the window.
 * OK passes the field's text to the callback, and Cancel either hides the window or puts back the
 * loaded text. The edit keys, the pop-up menu and the main menu's slots all go through the
 * internal clipboard holder. The operation record opFuncs_ is refilled on activation and on
 * selection changes, handed to the main window, and withdrawn when the program hides the window.
 */
#include "lists/rem_edit.h"

#include "desktop/window_activate.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"
#include "dialogs/menu_letters.h"
#include "lists/tool_editor_fit.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>

TfrmRemEdit::TfrmRemEdit(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRemEdit"));
    setWindowTitle(QStringLiteral("Remark Editor"));
    setModal(false);
    resize(300, 110);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(8, 6, 284, 16);

    RemEdit = new QLineEdit(this);
    RemEdit->setObjectName(QStringLiteral("RemEdit"));
    RemEdit->setGeometry(8, 26, 284, 22);
    // A custom context menu lets showPopup enable the items before it opens. The event filter
    // intercepts the edit keys and watches for selection changes.
    RemEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    RemEdit->installEventFilter(this);

    PopupTxt = new QMenu(this);
    PopupTxt->setObjectName(QStringLiteral("PopupTxt"));
    // Adds one pop-up action with its object name and connects it to a member. An empty key
    // sequence, as for Delete and MarkAll, sets no shortcut.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key, void (TfrmRemEdit::*op)()) {
        QAction* a = PopupTxt->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, op);
        return a;
    };
    MiCutItem = item("MiCutItem", QStringLiteral("Ausschneiden"), QKeySequence(Qt::CTRL | Qt::Key_X), &TfrmRemEdit::Cut);
    MiCopyItem = item("MiCopyItem", QStringLiteral("Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C), &TfrmRemEdit::Copy);
    MiPasteItem =
        item("MiPasteItem", QStringLiteral("Einfügen"), QKeySequence(Qt::CTRL | Qt::Key_V), &TfrmRemEdit::Paste);
    MiDelItem = item("MiDelItem", QStringLiteral("Löschen"), {}, &TfrmRemEdit::Delete);
    MiMarkAllItem = item("MiMarkAllItem", QStringLiteral("Alles Markieren"), {}, &TfrmRemEdit::MarkAll);
    KeepMenuLetters(PopupTxt);
    connect(RemEdit, &QWidget::customContextMenuRequested, this, &TfrmRemEdit::showPopup);

    OkButton = new TVarneGlyphButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->SetGlyphKind(glOK);
    OkButton->setText(QStringLiteral("OK"));
    OkButton->setDefault(true);
    OkButton->setGeometry(130, 56, 75, 25);
    CancelButton = new TVarneGlyphButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->SetGlyphKind(glCancel);
    CancelButton->setText(QStringLiteral("Cancel"));
    CancelButton->setGeometry(215, 56, 75, 25);
    connect(OkButton, &QPushButton::clicked, this, &TfrmRemEdit::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &TfrmRemEdit::CancelClick);

    ApplyToolEditorFit(*this, *OkButton, *CancelButton);
    // OK stays disabled until EditRemark brings a callback.
    OkButton->setEnabled(false);

    // The slots the editor offers; which of them are filled follows the
    // edit field's selection and the clipboard.
    opFuncs_.Owner = this;
    // Select-all is always offered. Cut, copy, delete and paste are filled later from the
    // selection and the clipboard.
    opFuncs_.Slots[osMarkAll] = [this] { MarkAll(); };
    connect(RemEdit, &QLineEdit::textChanged, this, &TfrmRemEdit::SelectionMayHaveChanged);
    connect(RemEdit, &QLineEdit::selectionChanged, this, &TfrmRemEdit::SelectionMayHaveChanged);
}

TfrmRemEdit::~TfrmRemEdit() = default;

void TfrmRemEdit::SetMainForm(TVortalinClpBrd* ClpBrd, IMainForm* Main)
{
    clpBrd_ = ClpBrd;
    main_ = Main;
    // Only a non-null clipboard holder enables the editor.
    enabled_ = ClpBrd != nullptr;
}

void TfrmRemEdit::EditRemark(const QString& Text, const QString& Description, TOnRemarkEvent onRemark)
{
    // Before a holder is attached, the call is ignored and the previous callback and text stay.
    if (!enabled_)
        return;
    OnRemark = std::move(onRemark);
    // An empty callback, as when detaching with nullptr, disables OK.
    OkButton->setEnabled(bool(OnRemark));
    orgText_ = Text;
    RemEdit->setText(Text);
    Label1->setText(Description);
    // Re-pointing a visible window only swaps its contents. The window is centred only on its
    // first show, and later shows keep the user's placement.
    if (!isVisible()) {
        if (!placed_) {
            CentreOnWorkArea(this);
            placed_ = true;
        }
        show();
    }
}

// ---- operation slots

void TfrmRemEdit::handOver(PTOperatingFuncs funcs)
{
    // A null record withdraws the editor's slots from the main window.
    main_.SetPrgOpFuncs(funcs);
}

void TfrmRemEdit::setSelectionSlots(bool on)
{
    // All three are cleared first, so turning them off leaves them empty. They are filled again
    // only when on is true.
    for (int slot : {osCut, osCopy, osDelete})
        opFuncs_.Slots[size_t(slot)] = {};
    if (!on)
        return;
    opFuncs_.Slots[osCut] = [this] { Cut(); };
    opFuncs_.Slots[osCopy] = [this] { Copy(); };
    opFuncs_.Slots[osDelete] = [this] { Delete(); };
}

void TfrmRemEdit::Activated()
{
    RemEdit->setFocus();
    // The paste slot is set here only, from the clipboard's content at activation. Selection
    // changes don't touch it.
    setSelectionSlots(RemEdit->hasSelectedText());
    opFuncs_.Slots[osPaste] = {};
    if (clipboardHasText())
        opFuncs_.Slots[osPaste] = [this] { Paste(); };
    handOver(&opFuncs_);
}

void TfrmRemEdit::SelectionMayHaveChanged()
{
    const bool selected = RemEdit->hasSelectedText();
    // Copy stands for all three selection slots because they are always set together. If it
    // already matches the selection (for example, text selected and copy filled), nothing has
    // changed and nothing is handed over.
    if (selected == opFuncs_.Filled(osCopy))
        return;
    setSelectionSlots(selected);
    // Only the active editor's record belongs to the main window: a caller
    // re-pointing the editor while its own window is active keeps its menu.
    if (isActiveWindow())
        handOver(&opFuncs_);
}

bool TfrmRemEdit::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // The base class handles the activation first, then the slots are refreshed and handed
        // over, and the base result is returned.
        const bool r = QDialog::event(e);
        Activated();
        return r;
    }
    return QDialog::event(e);
}

bool TfrmRemEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == RemEdit) {
        switch (e->type()) {
        case QEvent::KeyPress: {
            // The edit keys go through the internal clipboard, not straight
            // to the system's.
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->matches(QKeySequence::Cut)) {
                Cut();
                // Returning true consumes the key, so QLineEdit's own clipboard handling never
                // runs.
                return true;
            }
            if (k->matches(QKeySequence::Copy)) {
                Copy();
                return true;
            }
            if (k->matches(QKeySequence::Paste)) {
                Paste();
                return true;
            }
            break;
        }
        // After these events the selection may differ without any earlier notice. Only a real
        // change is handed over, so repeated calls cost little.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            SelectionMayHaveChanged();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmRemEdit::showPopup(const QPoint& pos)
{
    const bool selected = RemEdit->hasSelectedText();
    // Paste and select-all stay enabled whatever the clipboard holds. Only the selection-bound
    // items follow the selection.
    MiCutItem->setEnabled(selected);
    MiCopyItem->setEnabled(selected);
    MiDelItem->setEnabled(selected);
    PopupTxt->popup(RemEdit->mapToGlobal(pos));
}

// ---- edit commands

bool TfrmRemEdit::clipboardHasText() const
{
    const TIntClpBrd* c = clpBrd_ ? clpBrd_->Content() : nullptr;
    return c && c->HasLines();
}

void TfrmRemEdit::Copy()
{
    if (!clpBrd_ || !RemEdit->hasSelectedText())
        return;
    auto c = std::make_unique<TIntClpBrd>();
    // Only the selected text is stored, as a single line, with the text-only flag.
    c->Lines = {RemEdit->selectedText()};
    c->Flags = cbfTextOnly;
    clpBrd_->SetIntClpBrd(std::move(c));
}

void TfrmRemEdit::Cut()
{
    if (!clpBrd_ || !RemEdit->hasSelectedText())
        return;
    // The text is copied first, then the selection is replaced with nothing, which removes it from
    // the field.
    Copy();
    RemEdit->insert(QString());
}

void TfrmRemEdit::Paste()
{
    const TIntClpBrd* c = clpBrd_ ? clpBrd_->Content() : nullptr;
    // A text content without any line has nothing to paste.
    if (!c || !c->HasLines() || c->Lines.isEmpty())
        return;
    // Only the first line is inserted, replacing any selection. For lines {"a", "b"}, only "a"
    // arrives.
    RemEdit->insert(c->Lines.first());
}

void TfrmRemEdit::Delete()
{
    if (RemEdit->hasSelectedText())
        RemEdit->insert(QString());
}

void TfrmRemEdit::MarkAll()
{
    // Focus comes first, so the selection shows in the field even when the command comes from the
    // main menu.
    RemEdit->setFocus();
    RemEdit->selectAll();
}

// ---- buttons and window

void TfrmRemEdit::OkClick()
{
    if (!OnRemark)
        return;
    // The callback may re-point the editor; call a copy.
    const TOnRemarkEvent onRemark = OnRemark;
    onRemark(RemEdit->text());
    // CloseOnOK is false by default, so the window stays open for further edits.
    if (CloseOnOK)
        hide();
}

void TfrmRemEdit::CancelClick()
{
    if (CloseOnCancel)
        hide();
    else
        RemEdit->setText(orgText_);
}

void TfrmRemEdit::reject()
{
    // Escape runs the Cancel action instead of QDialog's reject, so it hides only when
    // CloseOnCancel is set.
    CancelClick();
}

void TfrmRemEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only shows the program makes activate the window. Shows from the window system do not.
    if (!e->spontaneous())
        ActivateWhenShown(this);
}

void TfrmRemEdit::closeEvent(QCloseEvent* e)
{
    // Closing only hides; the window lives for the whole run.
    hide();
    // Accepting after hide() keeps the window object alive. The hide has already withdrawn the
    // slots.
    e->accept();
}

void TfrmRemEdit::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // Withdrawn, so that the main menu no longer acts on the hidden field.
    if (!e->spontaneous())
        handOver(nullptr);
}

void TfrmRemEdit::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The first resize has no valid old size. The constructor's geometry and the fit then stand as
    // they are.
    if (!e->oldSize().isValid())
        return;
    // The label and the field stretch, the buttons keep their distance
    // from the right edge.
    const int dw = e->size().width() - e->oldSize().width();
    Label1->resize(Label1->width() + dw, Label1->height());
    RemEdit->resize(RemEdit->width() + dw, RemEdit->height());
    OkButton->move(OkButton->x() + dw, OkButton->y());
    CancelButton->move(CancelButton->x() + dw, CancelButton->y());
}

void TfrmRemEdit::SetOkText(const QString& text) { OkButton->setText(text); }
void TfrmRemEdit::SetCancelText(const QString& text) { CancelButton->setText(text); }
void TfrmRemEdit::SetCaptionText(const QString& text) { setWindowTitle(text); }
