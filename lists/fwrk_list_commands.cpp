// The work-list window's commands: menus, editors, clipboard, drag and
// drop, print and the operation slots that follow the selection.
#include "lists/fwrk_list.h"
#include "lists/fwrk_list_view.h"
#include "lists/wrk_lists.h"

#include "config/drag_drop.h"
#include "config/vortalin_clpbrd.h"
#include "dialogs/drag_exec.h"
#include "dialogs/help_context.h"
#include "dialogs/inv_sel_dlg.h"
#include "dialogs/print_form.h"
#include "dialogs/menu_letters.h"
#include "lists/adr_edit.h"
#include "lists/rem_edit.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The window, both menus and each entry carry a help-context number under this property name.
constexpr const char* kHelpContext = kHelpContextProperty;

// Adds a named entry to menu with its caption and help-context number; an empty key leaves the
// entry without a shortcut.
QAction* entry(QMenu* menu, const char* name, const QString& caption, int help, const QKeySequence& key = {})
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setProperty(kHelpContext, help);
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

// The memo's selection as one text, with its line breaks.
QString memoSelection(const QPlainTextEdit& memo)
{
    // QTextCursor::selectedText returns paragraph breaks as U+2029; replacing them gives the
    // clipboard ordinary line breaks.
    return memo.textCursor().selectedText().replace(QChar(0x2029), u'\n');
}

}  // namespace

// ------------------------------------------------------------------ building

void TFWrkList::createMenus()
{
    // 55 is the help context of the window and of both menus; each entry has its own number.
    setProperty(kHelpContext, 55);
    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    pmList->setProperty(kHelpContext, 55);
    MiEditVal = entry(pmList, "MiEditVal", QStringLiteral("Wert bearbeiten"), 86, Qt::Key_F3);
    MiEditSet = entry(pmList, "MiEditSet", QStringLiteral("Satzadressierung"), 45, Qt::Key_F4);
    MiEditRem = entry(pmList, "MiEditRem", QStringLiteral("Bemerkung bearbeiten"), 88, Qt::Key_F5);
    MiEditAdr = entry(pmList, "MiEditAdr", QStringLiteral("Parameter einfügen"), 84, Qt::Key_F6);
    MiEditInv = entry(pmList, "MiEditInv", QStringLiteral("Umrichter bearbeiten"), 95, Qt::Key_F2);
    MiInsertBlank = entry(pmList, "MiInsertBlank", QStringLiteral("Leerzeile einfügen"), 87, Qt::Key_F7);
    pmList->addSeparator();
    MiSaveList = entry(pmList, "MiSaveList", QStringLiteral("Speichern"), 17, QKeySequence(Qt::CTRL | Qt::Key_S));
    MiSaveAs = entry(pmList, "MiSaveAs", QStringLiteral("Speichern unter"), 18);
    miAddToPrj = entry(pmList, "miAddToPrj", addToPrjText_, 91);
    // data() holds what the entry offers (true: add, false: remove); ApplyText, ListPopup and
    // AddToOrRemoveFromPrj read it rather than compare captions.
    miAddToPrj->setData(true);  // offers to add
    pmList->addSeparator();
    MiCut = entry(pmList, "MiCut", QStringLiteral("Ausschneiden"), 24, QKeySequence(Qt::CTRL | Qt::Key_X));
    MiCopy = entry(pmList, "MiCopy", QStringLiteral("Kopieren"), 25, QKeySequence(Qt::CTRL | Qt::Key_C));
    MiPaste = entry(pmList, "MiPaste", QStringLiteral("Einfügen"), 26, QKeySequence(Qt::CTRL | Qt::Key_V));
    MiDelete = entry(pmList, "MiDelete", QStringLiteral("Entfernen"), 27, Qt::Key_Delete);
    MiMarkAll = entry(pmList, "MiMarkAll", QStringLiteral("Alles markieren"), 28, QKeySequence(Qt::CTRL | Qt::Key_A));
    pmList->addSeparator();
    miSetDefColWidth = entry(pmList, "miSetDefColWidth", QStringLiteral("Spaltenbreite zurücksetzen"), 94);

    pmText = new QMenu(this);
    pmText->setObjectName(QStringLiteral("pmText"));
    pmText->setProperty(kHelpContext, 55);
    // The memo menu takes the list entries' current captions; ApplyText later sets each pair
    // together. MiMarkAllItem gets no shortcut, since the event filter handles select-all in the
    // memo.
    MiCutItem = entry(pmText, "MiCutItem", MiCut->text(), 24, QKeySequence(Qt::CTRL | Qt::Key_X));
    MiCopyItem = entry(pmText, "MiCopyItem", MiCopy->text(), 25, QKeySequence(Qt::CTRL | Qt::Key_C));
    MiPasteItem = entry(pmText, "MiPasteItem", MiPaste->text(), 26, QKeySequence(Qt::CTRL | Qt::Key_V));
    MiDelItem = entry(pmText, "MiDelItem", MiDelete->text(), 27, Qt::Key_Delete);
    MiMarkAllItem = entry(pmText, "MiMarkAllItem", MiMarkAll->text(), 28);

    // The list menu's keys work while the list has the focus; the memo's
    // keys are taken by the event filter.
    for (QAction* a : pmList->actions()) {
        a->setShortcutContext(Qt::WidgetShortcut);
        PL->addAction(a);
    }
    // The cut, copy, paste, delete and mark-all entries of both menus call the same commands; each
    // command itself picks the memo or the rows through MemoActive.
    const std::pair<QAction*, void (TFWrkList::*)()> actions[] = {
        {MiEditVal, &TFWrkList::EditValue},       {MiEditSet, &TFWrkList::EditSet},
        {MiEditRem, &TFWrkList::EditRemark},      {MiEditAdr, &TFWrkList::EditAddress},
        {MiEditInv, &TFWrkList::EditInverter},    {MiInsertBlank, &TFWrkList::InsertBlank},
        {miAddToPrj, &TFWrkList::AddToOrRemoveFromPrj}, {MiCut, &TFWrkList::Cut},
        {MiCopy, &TFWrkList::Copy},               {MiPaste, &TFWrkList::Paste},
        {MiDelete, &TFWrkList::Delete},           {MiMarkAll, &TFWrkList::MarkAll},
        {miSetDefColWidth, &TFWrkList::ResetColumnWidths}, {MiCutItem, &TFWrkList::Cut},
        {MiCopyItem, &TFWrkList::Copy},           {MiPasteItem, &TFWrkList::Paste},
        {MiDelItem, &TFWrkList::Delete},          {MiMarkAllItem, &TFWrkList::MarkAll},
    };
    for (const auto& [a, f] : actions)
        connect(a, &QAction::triggered, this, [this, f = f] { (this->*f)(); });
    // Save and SaveAs return a result, so they do not fit the table's void member pointers and get
    // their own lambdas.
    connect(MiSaveList, &QAction::triggered, this, [this] { Save(); });
    connect(MiSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
    // The enabled states and captions are set just before each menu opens.
    connect(pmList, &QMenu::aboutToShow, this, [this] { ListPopup(); });
    connect(pmText, &QMenu::aboutToShow, this, [this] { TextPopup(); });
    KeepMenuLetters(pmList);
    KeepMenuLetters(pmText);

    // The list's point arrives in viewport coordinates and the memo's in its own, hence the two
    // different mappings.
    PL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmList->popup(PL->viewport()->mapToGlobal(p)); });
    RemarkMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RemarkMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmText->popup(RemarkMemo->mapToGlobal(p)); });

    // Slots 0..8; 3, 4 and 6 then follow the selection. Slot 0 (the open
    // dialog's preparation) has no dialog to act on here.
    opFuncs_.Owner = this;
    // Only these fixed slots are set here; cut, copy and delete are added and removed by
    // setSelectionSlots.
    opFuncs_.Slots[osSave] = [this] { Save(); };
    opFuncs_.Slots[osSaveAs] = [this] { SaveAs(); };
    opFuncs_.Slots[osPaste] = [this] { Paste(); };
    opFuncs_.Slots[osMarkAll] = [this] { MarkAll(); };
    opFuncs_.Slots[osPrint] = [this] { Print(); };
}

void TFWrkList::connectList()
{
    // On each press the header's current section sizes are read and WrkClickedColumn turns x into
    // a column index, which DoubleClick later uses to pick an editor.
    PL->OnPress = [this](int x) {
        std::array<int, 7> widths{};
        for (int i = 0; i < 7; ++i)
            widths[size_t(i)] = PL->horizontalHeader()->sectionSize(i);
        core_.ClickedColumn = WrkClickedColumn(x, PL->columnViewportPosition(0), widths);
    };
    PL->OnDoubleClick = [this] { DoubleClick(); };
    PL->OnDeleteKey = [this] { Delete(); };
    PL->OnStartDrag = [this] { startDrag(); };
    PL->OnDragOver = [this](const QMimeData* d) { return dragAccepted(d); };
    PL->OnDrop = [this](const QMimeData*, int row) { drop(row); };
    connect(PL->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { listSelectionChanged(); });
    connect(PL->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        // The menu's keys act as its entries would.
        ListPopup();
        // Visible editors follow the new current row, or get -1 when there is no current index.
        UpdateEditors(cur.isValid() ? cur.row() : -1);
    });
    // A list holding only the trailing row gives that row the focus.
    connect(&core_.Model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        // TrailingRow() of 0 means only the trailing row is left; it becomes current only when
        // nothing else is.
        if (core_.Model().TrailingRow() == 0 && !PL->currentIndex().isValid())
            PL->setCurrentIndex(core_.Model().index(0, 0));
    });
    connect(RemarkMemo, &QPlainTextEdit::selectionChanged, this, [this] { memoSelectionMayHaveChanged(); });
    // The destructor removes this filter before the window's members go.
    RemarkMemo->installEventFilter(this);
}

void TFWrkList::ApplyText(int Id, const QString& Text)
{
    switch (Id) {
    case wltEditValMenu: MiEditVal->setText(Text); break;
    case wltEditSetMenu: MiEditSet->setText(Text); break;
    case wltEditRemMenu: MiEditRem->setText(Text); break;
    case wltEditAdrMenu: MiEditAdr->setText(Text); break;
    case wltEditInvMenu: MiEditInv->setText(Text); break;
    case wltInsBlankMenu: MiInsertBlank->setText(Text); break;
    case wltSaveMenu: MiSaveList->setText(Text); break;
    case wltSaveAsMenu: MiSaveAs->setText(Text); break;
    // addToPrjText_ is always stored, but the shown caption changes only while the entry offers
    // adding, so a new text does not replace a shown remove caption.
    case wltAddToPrjMenu:
        if (miAddToPrj->data().toBool())
            miAddToPrj->setText(Text);
        addToPrjText_ = Text;
        break;
    case wltRemFromPrjMenu:
        if (!miAddToPrj->data().toBool())
            miAddToPrj->setText(Text);
        remFromPrjText_ = Text;
        break;
    // The list menu entry and its memo menu copy get the same text.
    case wltCutMenu: MiCut->setText(Text); MiCutItem->setText(Text); break;
    case wltCopyMenu: MiCopy->setText(Text); MiCopyItem->setText(Text); break;
    case wltInsertMenu: MiPaste->setText(Text); MiPasteItem->setText(Text); break;
    case wltDeleteMenu: MiDelete->setText(Text); MiDelItem->setText(Text); break;
    case wltMarkAllMenu: MiMarkAll->setText(Text); MiMarkAllItem->setText(Text); break;
    case wltDefColWidthMenu: miSetDefColWidth->setText(Text); break;
    // These two texts are not captions; they go to the core.
    case wltAppName: core_.AppNameText = Text; break;
    case wltVersion: core_.VersionText = Text; break;
    default: break;
    }
}

// ------------------------------------------------------------------ rows and selection

int TFWrkList::FocusedRow() const
{
    const QModelIndex i = PL->currentIndex();
    // With no current index the trailing row stands in, so commands and editors always receive a
    // row.
    return i.isValid() ? i.row() : core_.Model().TrailingRow();
}

std::vector<int> TFWrkList::SelectedRows() const
{
    std::vector<int> rows;
    // selectedRows() lists only rows with every column selected, in selection order; sorting gives
    // list order.
    for (const QModelIndex& i : PL->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TFWrkList::MemoActive() const
{
    // The memo counts as active only while it is this window's focus widget; the clipboard
    // commands use this to choose memo or rows.
    return focusWidget() == RemarkMemo;
}

bool TFWrkList::realRow(int Row) const
{
    // A row is real when it has a record that is not blank; the trailing row and blank lines fail.
    const std::shared_ptr<TWrkListItem>& item = core_.Model().Item(Row);
    return item && !item->IsBlank();
}

void TFWrkList::handOver()
{
    // The main form gets a pointer to opFuncs_, so its commands call this window's slots. This
    // runs on activation, on close and whenever the selection slots change.
    Tools->MainForm.SetPrgOpFuncs(&opFuncs_);
}

bool TFWrkList::setSelectionSlots(bool On)
{
    // The three slots are always set or cleared together, so osCopy stands for all of them.
    // Returning false when nothing changes lets callers skip handOver.
    if (opFuncs_.Filled(osCopy) == On)
        return false;
    if (On) {
        opFuncs_.Slots[osCut] = [this] { Cut(); };
        opFuncs_.Slots[osCopy] = [this] { Copy(); };
        opFuncs_.Slots[osDelete] = [this] { Delete(); };
    } else {
        opFuncs_.Slots[osCut] = nullptr;
        opFuncs_.Slots[osCopy] = nullptr;
        opFuncs_.Slots[osDelete] = nullptr;
    }
    return true;
}

void TFWrkList::listSelectionChanged()
{
    // Only whether more than the trailing row is selected matters: the
    // selection's ranges tell that without listing its rows (which, done at
    // every change while thousands of rows go, made deleting them slow).
    const int trailing = core_.Model().TrailingRow();
    // For example, with trailing row 10, a range over rows 8..10 has top 8 below 10 and counts as
    // real; a selection of row 10 alone does not.
    bool realSelected = false;
    for (const QItemSelectionRange& r : PL->selectionModel()->selection())
        if (r.isValid() && r.top() < trailing)
            realSelected = true;
    if (setSelectionSlots(realSelected))
        handOver();
    ListPopup();
}

void TFWrkList::memoSelectionMayHaveChanged()
{
    // The list and the memo share the same three slots; whichever selection was checked last
    // decides them.
    if (setSelectionSlots(RemarkMemo->textCursor().hasSelection()))
        handOver();
}

bool TFWrkList::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == RemarkMemo) {
        switch (e->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // After focus changes and after key or mouse releases, the slots are set again from
            // the memo's selection.
            memoSelectionMayHaveChanged();
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // Cut, copy, paste and select all go through the internal
            // clipboard, as the memo's menu does.
            auto* k = static_cast<QKeyEvent*>(e);
            void (TFWrkList::*op)() = nullptr;
            if (k->matches(QKeySequence::Cut))
                op = &TFWrkList::Cut;
            else if (k->matches(QKeySequence::Copy))
                op = &TFWrkList::Copy;
            else if (k->matches(QKeySequence::Paste))
                op = &TFWrkList::Paste;
            else if (k->matches(QKeySequence::SelectAll))
                op = &TFWrkList::MarkAll;
            if (!op)
                break;
            // Accepting ShortcutOverride makes the key arrive as a KeyPress at the memo instead of
            // firing a window shortcut; the KeyPress then runs the command. Returning true keeps
            // the memo's own clipboard handling from running.
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
            } else {
                (this->*op)();
            }
            return true;
        }
        default:
            break;
        }
    }
    // Other events, and events of other watched objects, go on as usual.
    return QWidget::eventFilter(watched, e);
}

// ------------------------------------------------------------------ menus

void TFWrkList::ListPopup()
{
    // -1 is passed when there is no current index, unlike FocusedRow, which would give the
    // trailing row. The second argument says whether the selection slots are set.
    const TWrkListMenuState m = core_.ListMenuState(PL->currentIndex().isValid() ? PL->currentIndex().row() : -1,
                                                    opFuncs_.Filled(osCopy));
    miAddToPrj->setEnabled(m.AddToPrjEnabled);
    miAddToPrj->setText(m.AddToPrjIsAdd ? addToPrjText_ : remFromPrjText_);
    miAddToPrj->setData(m.AddToPrjIsAdd);
    // Without a focused row, the edit and clipboard entries keep their previous enabled state.
    if (!m.HasFocusedRow)
        return;
    MiEditInv->setEnabled(m.EditInv);
    MiEditAdr->setEnabled(m.EditAdr);
    MiEditSet->setEnabled(m.EditSet);
    MiEditRem->setEnabled(m.EditRem);
    MiEditVal->setEnabled(m.EditVal);
    MiCut->setEnabled(m.CutCopyDelete);
    MiCopy->setEnabled(m.CutCopyDelete);
    MiDelete->setEnabled(m.CutCopyDelete);
}

void TFWrkList::TextPopup()
{
    // Only cut, copy and delete need a selection in the memo; paste and mark all stay enabled.
    const bool sel = RemarkMemo->textCursor().hasSelection();
    MiCutItem->setEnabled(sel);
    MiCopyItem->setEnabled(sel);
    MiDelItem->setEnabled(sel);
}

void TFWrkList::ResetColumnWidths()
{
    // The core resets its stored widths; ApplyColumnWidths then puts them on the header and refits
    // column 6.
    core_.ResetColWidths();
    ApplyColumnWidths();
}

void TFWrkList::AddToOrRemoveFromPrj()
{
    // Nothing happens without a project or for a list with no file name.
    if (!core_.Project || core_.FileName.isEmpty())
        return;
    // What the entry offers, not its caption: that carries its letter.
    if (!miAddToPrj->data().toBool())
        core_.Project->RemoveFile(core_.FileName);
    else
        core_.Project->AskAddFile(core_.FileName);
}

// ------------------------------------------------------------------ editors

void TFWrkList::editValueFor(int Row)
{
    TfrmValEdit* ed = Tools->ValEdit;
    if (!ed)
        return;
    // A real row with a parameter gets its label and start value. A real row without one gets the
    // unknown text. A blank or missing row gets zeros. No case passes a callback.
    const std::shared_ptr<TWrkListItem>& item = core_.Model().Item(Row);
    if (item && !item->IsBlank() && item->Para)
        ed->EditValue(item->SetSel, item->Inverter, item->Para, core_.ValueLabel(Row), core_.ValueStart(Row), nullptr);
    else if (item && !item->IsBlank())
        ed->EditValue(item->SetSel, item->Inverter, nullptr, core_.UnknownParaText(), 0, nullptr);
    else
        ed->EditValue(0, 0, nullptr, core_.UnknownParaText(), 0, nullptr);
}

void TFWrkList::editSetFor(int Row)
{
    TfrmSetEdit* ed = Tools->SetEdit;
    if (!ed)
        return;
    // A row that is not real shows the unknown text with set -1 and no callback, so the editor
    // cannot change anything.
    if (!realRow(Row)) {
        ed->EditSet(-1, core_.UnknownParaText(), nullptr);
        return;
    }
    // The editor can outlive this window; the QPointer lets the callback see that the window is
    // gone and do nothing.
    QPointer<TFWrkList> self(this);
    ed->EditSet(int16_t(core_.Model().Item(Row)->SetSel), core_.DescriptionText(Row), [self](int16_t sel) {
        // The new set goes to every row selected when the editor answers, not when it was opened.
        if (self)
            self->core_.ChangeSet(self->SelectedRows(), sel);
    });
}

void TFWrkList::editRemarkFor(int Row)
{
    TfrmRemEdit* ed = Tools->RemEdit;
    if (!ed)
        return;
    if (!realRow(Row)) {
        ed->EditRemark(QString(), core_.UnknownParaText(), nullptr);
        return;
    }
    QPointer<TFWrkList> self(this);
    ed->EditRemark(core_.Model().Text(Row, TWrkListModel::colRemark), core_.DescriptionText(Row),
                 [self](const QString& text) {
                     if (self)
                         self->core_.ChangeRemark(self->FocusedRow(), text);
                 });
}

void TFWrkList::editAddressFor(int Row)
{
    TfrmAdrEdit* ed = Tools->AdrEdit;
    if (!ed)
        return;
    if (!realRow(Row)) {
        ed->EditAddress(-1, core_.UnknownParaText(), false, nullptr, 0);
        return;
    }
    const std::shared_ptr<TWrkListItem>& item = core_.Model().Item(Row);
    QPointer<TFWrkList> self(this);
    // The current address is passed last, after the callback.
    ed->EditAddress(
        item->Inverter, core_.DescriptionText(Row), false,
        [self](int16_t adr) {
            if (self)
                self->core_.ChangeAddress(self->FocusedRow(), uint16_t(adr));
        },
        int16_t(item->Address));
}

void TFWrkList::EditInverter()
{
    TfrmInvSel* sel = Tools->InvSel;
    const int row = FocusedRow();
    // Unlike the other editors, the inverter selection does not open at all for a row that is not
    // real.
    if (!sel || !realRow(row))
        return;
    QPointer<TFWrkList> self(this);
    sel->ShowSelect(
        core_.DescriptionText(row), int16_t(core_.Model().Item(row)->Inverter),
        [self](int16_t inv) {
            if (self)
                self->core_.ChangeInverter(self->SelectedRows(), inv);
        },
        this);
}

void TFWrkList::UpdateEditors(int Row)
{
    // Only visible editors are re-pointed; the inverter selection is never re-pointed. With -1, as
    // on close, they show the unknown text without a callback.
    const TWindowTools& t = *Tools;
    if (t.RemEdit && t.RemEdit->isVisible())
        editRemarkFor(Row);
    if (t.ValEdit && t.ValEdit->isVisible())
        editValueFor(Row);
    if (t.SetEdit && t.SetEdit->isVisible())
        editSetFor(Row);
    if (t.AdrEdit && t.AdrEdit->isVisible())
        editAddressFor(Row);
}

void TFWrkList::DoubleClick()
{
    const int row = FocusedRow();
    if (!realRow(row))
        return;
    // Column 0 opens the inverter, 1 the address, 2 the set and 6 the remark; any other column
    // opens the value editor only when the row has a parameter.
    switch (core_.ClickedColumn) {
    case 0: EditInverter(); break;
    case 1: editAddressFor(row); break;
    case 2: editSetFor(row); break;
    case 6: editRemarkFor(row); break;
    default:
        if (core_.Model().Item(row)->Para)
            editValueFor(row);
        break;
    }
}

// ------------------------------------------------------------------ clipboard

void TFWrkList::Copy()
{
    if (!ClpBrd)
        return;
    if (MemoActive()) {
        if (!RemarkMemo->textCursor().hasSelection())
            return;
        // A memo copy is a single line holding the whole selection, line breaks included, flagged
        // as text only.
        auto c = std::make_unique<TIntClpBrd>();
        c->Lines = {memoSelection(*RemarkMemo)};
        c->Flags = cbfTextOnly;
        ClpBrd->SetIntClpBrd(std::move(c));
        return;
    }
    // The core builds the clipboard object from the sorted selected rows, and ClpBrd takes
    // ownership of it.
    ClpBrd->SetIntClpBrd(core_.CopyRows(SelectedRows()));
}

void TFWrkList::Delete()
{
    if (MemoActive()) {
        // The cursor is a copy, but removeSelectedText still edits the memo's document.
        RemarkMemo->textCursor().removeSelectedText();
        return;
    }
    core_.DeleteRows(SelectedRows());
}

void TFWrkList::Cut()
{
    // Copy runs first, so the rows or text are on the clipboard before Delete removes them.
    Copy();
    Delete();
}

void TFWrkList::Paste()
{
    const TIntClpBrd* c = ClpBrd ? ClpBrd->Content() : nullptr;
    if (!c)
        return;
    if (MemoActive()) {
        if (!c->HasLines())
            return;
        // Each line gets a trailing line break: the lines "a" and "b" insert "a\nb\n".
        QString text;
        for (const QString& l : c->Lines)
            text += l + u'\n';
        RemarkMemo->textCursor().insertText(text);
        return;
    }
    // The core inserts the content at the focused row and decides which content it takes.
    core_.PasteContent(*c, FocusedRow());
}

void TFWrkList::MarkAll()
{
    if (MemoActive())
        RemarkMemo->selectAll();
    else
        PL->selectAll();
}

// ------------------------------------------------------------------ drag and drop

bool TFWrkList::PrepareDrag()
{
    if (!DragDropObj)
        return false;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        DragDropObj->Kind = ddkNone;
        return false;
    }
    // The records themselves: a drop elsewhere copies them.
    std::vector<std::shared_ptr<void>> items;
    // The records are shared, not copied, and rows without a record are skipped.
    for (int r : rows)
        if (const std::shared_ptr<TWrkListItem>& item = core_.Model().Item(r))
            items.push_back(item);
    return DragDropObj->Start(PL, ddkWrkRows, std::move(items), 0, 0);
}

void TFWrkList::startDrag()
{
    // ExecDrag runs only when PrepareDrag has filled the drag object.
    if (PrepareDrag())
        ExecDrag(*DragDropObj, PL);
}

bool TFWrkList::dragAccepted(const QMimeData* Data) const
{
    // Three drag kinds are accepted, this window's own ddkWrkRows among them.
    return DragDropObj && DragDropObj->Accepts(Data, PL, {ddkExplParams, ddkDwnLines, ddkWrkRows});
}

void TFWrkList::drop(int Row)
{
    // A drop with row -1 goes to the focused row instead.
    if (DragDropObj)
        core_.DropItems(*DragDropObj, Row >= 0 ? Row : FocusedRow());
}

// ------------------------------------------------------------------ print

void TFWrkList::Print()
{
    TFrmvortalinprint* p = Tools->Print;
    if (!p)
        return;
    // The print job is built with the current date and time.
    PrintListJob(*p, core_.PrintJob(QDateTime::currentDateTime()));
}
