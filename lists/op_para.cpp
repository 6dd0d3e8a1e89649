/*
 * Builds and runs the operator-parameter window. CreateOpPara finds or makes the single window for
 * an inverter among the owner's slots. Top_para wraps a TOpParaCore that reads the parameters and
 * a TOpParaModel that shows the core's rows. The core reports changes through callbacks the window
 * installs. The window, when activated, hands its Save functions and context menu to the main form
 * and points the shared value editor at the selected row.
 */
#include "lists/op_para.h"

#include "desktop/max_placement.h"
#include "config/lang_lookup.h"
#include "dialogs/report_view.h"
#include "lists/op_para_glyph.h"
#include "lists/val_edit.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

Top_para* CreateOpPara(const TOpParaEnv& Env, int InvAdr, int Language)
{
    if (!Env.Windows)
        return nullptr;
    TOpParaWindows& windows = *Env.Windows;
    if (InvAdr < 0)
        InvAdr = 0;
    // Every slot is looked at: after a close the window of this inverter may
    // sit behind a free slot.
    const TSlotChoice c =
        windows.Choose(TSlotSearch::AllSlots, [InvAdr](Top_para& w) { return w.Core().InvAdr == InvAdr; });
    // An open window for this inverter is restarted and reused rather than duplicated.
    if (c.Found) {
        windows[c.Slot]->Core().Restart();
        return windows[c.Slot];
    }
    // A negative slot means none is free: the user is told, and nothing is created.
    if (c.Slot < 0) {
        const TVortalinText* t = Env.Texts;
        const QStringList lines = LangLookup::Lines(t, 2, 13);
        const QStringList ok{QStringLiteral("0") + LangLookup::Text(t, 0, 6)};
        Env.ShowMessage(lines, ok, QString(), dmiInformation, {}, {}, {}, 0, -1);
        return nullptr;
    }
    auto* w = new Top_para(Env, nullptr, InvAdr, Language);
    // The window is put in its slot before it is shown, so a second call for the same inverter
    // finds it.
    windows.Put(c.Slot, w);
    if (Env.MainForm)
        w->move(WindowSlotPlace(Env.MainForm.BarFrame(), c.Slot));
    w->show();
    return w;
}

// ---------------------------------------------------------------- model

TOpParaModel::TOpParaModel(TOpParaCore& core, QObject* parent) : QAbstractTableModel(parent), core_(core) {}

int TOpParaModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : core_.RowCount();
}

int TOpParaModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TOpParaModel::data(const QModelIndex& index, int role) const
{
    // Rows are read straight from the core, so the bound is checked in case the core's list shrank
    // before the view was reset.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= core_.RowCount())
        return {};
    const TOpRow& r = core_.Rows()[index.row()];
    switch (index.column()) {
    case 0: return r.Caption;
    case 1: return r.SetText;
    case 2: return r.Name;
    case 3: return r.ValueText;
    }
    return {};
}

QVariant TOpParaModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return Captions[section];
    return QAbstractTableModel::headerData(section, o, role);
}

void TOpParaModel::Reset()
{
    // Nothing happens between begin and end: the core has already changed its rows, and the reset
    // only makes the view ask for all of them again.
    beginResetModel();
    endResetModel();
}

void TOpParaModel::RowChanged(int row)
{
    // A cyclic read changes only the value column, so only that cell is repainted.
    emit dataChanged(index(row, 3), index(row, 3), {Qt::DisplayRole});
}

// ---------------------------------------------------------------- window

Top_para::Top_para(const TOpParaEnv& Env, QWidget* owner, int InvAdr, int Language)
    : QWidget(owner, Qt::Window), ContextItems(this), env_(Env)
{
    setObjectName(QStringLiteral("op_para"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(363, 393);
    InstallMaxPlacement(this);
    setProperty("HelpContext", HelpContext);
    core_ = std::make_unique<TOpParaCore>(env_.Project, InvAdr, Language);
    TOpParaCore& c = *core_;
    c.Texts = env_.Texts;
    if (env_.ValEdit)
        c.Editor = &env_.ValEdit->Core();
    if (env_.MakeInteraction)
        c.SetInteraction(env_.MakeInteraction(this));

    model_ = new TOpParaModel(c, this);
    model_->Captions = {LangLookup::Text(c.Texts, 2, 19), LangLookup::Text(c.Texts, 0, 2),
                        LangLookup::Text(c.Texts, 0, 1), LangLookup::Text(c.Texts, 0, 3)};
    ListView1 = new QTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    SetUpReportView(ListView1, model_, QAbstractItemView::SingleSelection);
    ListView1->setSortingEnabled(false);
    ListView1->setColumnWidth(0, 60);
    ListView1->setColumnWidth(1, 40);
    ListView1->setColumnWidth(2, 100);
    ListView1->setColumnWidth(3, 100);
    // Both the view and its viewport are filtered because keys arrive at the view and mouse clicks
    // at the viewport.
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ListView1);

    // A rebuilt list also refits the two wide columns to the view.
    c.OnRowsChanged = [this] {
        model_->Reset();
        FormResize();
    };
    c.OnRowChanged = [this](int row) { model_->RowChanged(row); };
    c.OnCaptionChanged = [this] { SetCaption(); };
    c.OnOpFuncsChanged = [this] {
        // Only the active window hands its functions over, so a change in an inactive window does
        // not replace the functions the main form holds for another window.
        if (isActiveWindow())
            handOver(false);
    };
    c.OnDetachEditor = [this] { detachEditor(); };
    OpFuncs.Owner = this;
    ContextItems.Add(LangLookup::Text(c.Texts, 10, 1));
    TContextItem& inv = ContextItems.Add(
        LangLookup::Text(c.Texts, 0, 0), [this](QObject*) { DoSettings(); }, LangLookup::Text(c.Texts, 0, 0));
    inv.Glyph = InverterGlyph();
    SetCaption();
    // The scheduler is registered last, once every callback that its requests and answers can
    // reach is in place.
    c.SetScheduler(env_.Scheduler, this);
}

Top_para::~Top_para()
{
    // The slot is free once the window has gone (its QPointer clears).
    core_->SetScheduler(nullptr);
    // A window freed while shown is hidden by the base class after the rows
    // have gone; the view must not ask the model for them then.
    ListView1->setModel(nullptr);
}

void Top_para::SetCaption()
{
    setWindowTitle(core_->Caption());
}

int Top_para::selectedRow() const
{
    const QModelIndex i = ListView1->currentIndex();
    // The current index counts only while it is also selected; otherwise the result is -1, which
    // EditArgs rejects.
    return i.isValid() && ListView1->selectionModel()->isSelected(i) ? i.row() : -1;
}

void Top_para::EditSelected()
{
    TOpEditArgs a;
    if (!env_.ValEdit || !core_->EditArgs(selectedRow(), a))
        return;
    env_.ValEdit->EditValue(a.SetSel, a.Inverter, a.Para, a.Label, a.Value, nullptr);
}

void Top_para::pointEditor()
{
    // Only an editor that is already showing moves to the new row; selecting a row never opens it.
    if (env_.ValEdit && env_.ValEdit->isVisible() && selectedRow() >= 0)
        EditSelected();
}

void Top_para::detachEditor()
{
    // The editor is given an edit with no record for this inverter. When the editor is shown this
    // goes through its window; when hidden, only its core takes it.
    if (env_.ValEdit && env_.ValEdit->isVisible())
        env_.ValEdit->EditValue(1, core_->InvAdr, nullptr, QString(), 0, nullptr);
    else if (env_.ValEdit)
        env_.ValEdit->Core().TakeEdit(1, core_->InvAdr, nullptr, QString(), 0, nullptr);
}

void Top_para::handOver(bool closing)
{
    // Save and Save As both run DoSaveAs and exist only while the core allows saving; a closing
    // window hands the main form nothing.
    const bool save = core_->SaveSlots && !closing;
    OpFuncs.Slots[osSave] = save ? std::function<void()>([this] { DoSaveAs(); }) : nullptr;
    OpFuncs.Slots[osSaveAs] = OpFuncs.Slots[osSave];
    if (closing)
        env_.MainForm.HandOver(nullptr, nullptr);
    else
        env_.MainForm.HandOver(&OpFuncs, &ContextItems);
}

void Top_para::FormActivate()
{
    handOver(false);
    pointEditor();
}

void Top_para::FormResize()
{
    if (windowState() & Qt::WindowMinimized) {
        core_->Minimised();
        return;
    }
    core_->Restored();
    // The value columns share what columns 0 and 1 leave. A 303 wide viewport leaves 303-60-40 =
    // 203, so columns 2 and 3 get 101 each; a rest of zero or less leaves them alone.
    const int rest = ListView1->viewport()->width() - ListView1->columnWidth(0) - ListView1->columnWidth(1);
    if (rest > 0) {
        ListView1->setColumnWidth(2, rest / 2);
        ListView1->setColumnWidth(3, rest / 2);
    }
}

void Top_para::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    else if (e->type() == QEvent::WindowStateChange)
        FormResize();
    QWidget::changeEvent(e);
}

void Top_para::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FormResize();
}

void Top_para::closeEvent(QCloseEvent* e)
{
    // closing_ keeps the hand-over, the detach and Closing from running twice if close events
    // repeat.
    if (!closing_) {
        closing_ = true;
        handOver(true);
        // The editor is detached only when it holds one of this window's records, so an edit from
        // another window is kept.
        if (env_.ValEdit && core_->HoldsPara(env_.ValEdit->Core().Para.get()))
            detachEditor();
        core_->Closing();
    }
    e->accept();
}

bool Top_para::eventFilter(QObject* o, QEvent* e)
{
    if (o == ListView1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter or Return opens the editor and is consumed, so the view does not act on it as
        // well.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            EditSelected();
            return true;
        }
    } else if (o == ListView1 && e->type() == QEvent::KeyRelease) {
        // After any key, such as an arrow that moved the selection, the functions are handed over
        // again and an open editor follows the new row.
        handOver(false);
        pointEditor();
    } else if (o == ListView1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        // A left double-click edits the row and is consumed.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            EditSelected();
            return true;
        }
    } else if (o == ListView1->viewport() && e->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            handOver(false);
            pointEditor();
        }
    }
    return QWidget::eventFilter(o, e);
}
