/*
 * Opens one Quintel table window for each inverter address within the shared window slots, and
 * connects its table view to the value editor, the print form and the main window.
 * ShowQuintelWindow restarts a window that already holds the address, or else puts a new window
 * into the first free slot, or else reports that no slot is free. The window builds its view over
 * the core's row model, registers the core with the scheduler and hands its copy and print slots
 * and context commands to the main window whenever it becomes active. The core does the reading;
 * this class forwards clicks, keys and closing to it and to the shared value editor.
 */
#include "quintel/cp_window.h"

#include "dialogs/inv_sel_dlg.h"
#include "config/lang_lookup.h"
#include "dialogs/message_dlg.h"
#include "dialogs/print_form.h"
#include "dialogs/print_tab_widths.h"
#include "lists/val_edit.h"
#include "quintel/cp_table_view.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The context command's glyph: a small inverter cabinet with a sine.
QPixmap inverterGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(2, 1, 11, 13);
    p.setPen(QColor(0, 0, 0x80));
    p.drawLine(4, 8, 5, 5);
    p.drawLine(5, 5, 7, 8);
    p.drawLine(7, 8, 9, 11);
    p.drawLine(9, 11, 11, 8);
    return pm;
}

}  // namespace

TfrmCpWindow* ShowQuintelWindow(const TCpWindowEnv& Env, int a, int Language)
{
    if (!Env.Windows)
        return nullptr;
    TQuintelWindows& windows = *Env.Windows;
    // A negative address is taken as 0, so it finds or creates the window of inverter 0.
    if (a < 0)
        a = 0;
    // The match test only looks at slots before the first free one; c.Slot is the matching slot
    // when Found, else the first free slot, or negative when no slot is free.
    const TSlotChoice c = windows.Choose(TSlotSearch::UpToFirstFree, [a](TfrmCpWindow& w) { return w.InvAdr() == a; });
    if (c.Found) {
        // Restart clears the rows and starts the engine again from the project's current entry for
        // this address.
        windows[c.Slot]->Restart();
        return windows[c.Slot];
    }
    if (c.Slot < 0) {
        const TVortalinText* t = Env.Texts;
        // With no free slot, only an information message is shown and no window is created.
        Env.ShowMessage(LangLookup::Lines(t, 2, 13), LangLookup::Lines(t, 0, 6), QString(), icInformation, {}, {}, {},
                        0, -1);
        return nullptr;
    }
    auto* w = new TfrmCpWindow(Env, a, Language);
    windows.Put(c.Slot, w);
    // Moved before it is shown, to the place that WindowSlotPlace gives for this slot, relative to
    // the main window's bar frame.
    w->move(WindowSlotPlace(Env.MainForm.BarFrame(), c.Slot));
    w->show();
    // The constructor leaves the scheduler client paused; Restart sets it polled and starts the
    // engine, or queues a message when the inverter or its Quintel configuration is missing.
    w->Restart();
    return w;
}

TfrmCpWindow::TfrmCpWindow(const TCpWindowEnv& Env, int a, int Language, QWidget* parent)
    : QWidget(parent, Qt::Window), ContextItems(this), env_(Env), core_(env_, Language, this)
{
    setObjectName(QStringLiteral("frmCpWindow"));
    // Closing deletes the window, so the destructor runs and unregisters the scheduler client.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(DefaultWidth, DefaultHeight);

    ListView1 = NewCpTableView(&core_.Rows, this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView1);

    // 1. Context commands; handed over twice so that the main window takes
    // the new list even where it held one at the same place.
    const TVortalinText* t = env_.Texts;
    // The first item carries the same text that starts the caption and has no action.
    ContextItems.Add(LangLookup::Text(t, 5, 47), {}, {}, 0, true);
    TContextItem& sel = ContextItems.Add(
        LangLookup::Text(t, 0, 11), [this](QObject*) { SelectInverter(); }, LangLookup::Text(t, 0, 11), 0, true);
    sel.Glyph = inverterGlyph();
    env_.MainForm.SetContextFuncs(nullptr);
    env_.MainForm.SetContextFuncs(&ContextItems);
    // 2. The inverter and the caption.
    core_.OnCaptionChanged = [this] { UpdateCaption(); };
    core_.OnReleaseEntries = [this] { releaseEditor(); };
    // Set before UpdateCaption, so the first title already names the inverter.
    core_.InvAdr = a;
    UpdateCaption();
    // 3. Scheduler client, not polled yet.
    core_.Register(this);
    // 4. Copy and print; the column headers.
    OpFuncs.Owner = this;
    OpFuncs.Slots[osCopy] = [this] { CopyToClipboard(); };
    OpFuncs.Slots[osPrint] = [this] { Print(); };
    // Pairs of text group and index for the four column captions, in column order.
    const std::pair<int, int> headers[] = {{0, 47}, {0, 2}, {0, 1}, {0, 3}};
    for (int c = 0; c < 4; ++c)
        core_.Rows.SetCaption(c, LangLookup::Text(t, headers[c].first, headers[c].second));
    // The widths follow the model, e.g. the set column, which the core sets to 0 when every
    // entry's set is 0, is hidden again after each change.
    connect(&core_.Rows, &TCpRowModel::widthsChanged, this, [this] { applyWidths(); });
    applyWidths();

    connect(ListView1, &QTableView::doubleClicked, this, [this] { EditSelected(); });
    // While the editor is shown it follows the selection.
    connect(ListView1, &QTableView::clicked, this, [this] {
        if (editorShown())
            EditSelected();
    });
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (editorShown())
            EditSelected();
    });
}

TfrmCpWindow::~TfrmCpWindow()
{
    // Cleared first, because the core is still alive after this body and must not call into the
    // window being destroyed.
    core_.OnReleaseEntries = nullptr;
    core_.OnCaptionChanged = nullptr;
    // The entry is free once the window has gone (its QPointer clears).
    core_.Unregister();
}

void TfrmCpWindow::UpdateCaption() { setWindowTitle(core_.GetCaption()); }

void TfrmCpWindow::applyWidths()
{
    for (int c = 0; c < 4; ++c) {
        const int w = core_.Rows.Width(c);
        // A width of 0 or less hides the column without changing its stored width; the next
        // positive width sets it again.
        ListView1->setColumnHidden(c, w <= 0);
        if (w > 0)
            ListView1->setColumnWidth(c, w);
    }
}

bool TfrmCpWindow::editorShown() const
{
    return env_.ValEdit && env_.ValEdit->isVisible();
}

void TfrmCpWindow::releaseEditor()
{
    TfrmValEdit* ed = env_.ValEdit;
    // The editor is emptied only when it shows a parameter of this window's entries; an editor
    // open for another window is left alone.
    if (ed && ed->isVisible() && core_.OwnsPara(ed->Core().Para.get()))
        ed->EditValue(0, core_.InvAdr, nullptr, QString(), 0, {});
}

void TfrmCpWindow::EditSelected()
{
    const QModelIndex current = ListView1->currentIndex();
    if (!current.isValid() || !env_.ValEdit)
        return;
    // Empty when the row has no engine entry, e.g. a row that appendRows added ahead of its entry.
    const std::optional<TCpEditArgs> a = core_.EditArgs(current.row());
    if (!a)
        return;
    env_.ValEdit->EditValue(a->SetSel, a->Inverter, a->Para, a->Label, a->Value, {});
}

void TfrmCpWindow::SelectInverter()
{
    if (!env_.InvSel)
        return;
    const TVortalinText* t = env_.Texts;
    // SelectInv works on a 16-bit address; the choice applies only when the dialog returns 1, and
    // SetInverter then clears and restarts the table.
    int16_t adr = int16_t(core_.InvAdr);
    if (env_.InvSel->SelectInv((LangLookup::Text(t, 5, 0)) + QStringLiteral("; ") + GetCaption(), adr) != 1)
        return;
    core_.SetInverter(adr);
}

void TfrmCpWindow::Print()
{
    // An empty table prints nothing and shows an error message instead.
    if (core_.Rows.Count() == 0) {
        core_.Message(LangLookup::Lines(env_.Texts, 0, 21), GetCaption(), icError);
        return;
    }
    TFrmvortalinprint* pf = env_.Print;
    if (!pf)
        return;
    const TCpPrintJob j = core_.PrintJob();
    if (!pf->BeginPrint(j.Title, j.Header, j.PageText))
        return;
    for (const QString& l : j.Lines)
        pf->PrintLine(l);
    // The column widths are turned into percentages before they become tab widths, because the
    // header and the rows are tab-separated texts.
    const QList<int> tabs = TabWidthsToPercent(QList<int>(j.ColWidths.begin(), j.ColWidths.end()));
    for (int i = 0; i < tabs.size(); ++i)
        pf->SetTabWidth(i, tabs[i]);
    pf->SetHeader(j.HeaderLine);
    pf->PrintList(&j.Rows);
    pf->EndPrint();
}

void TfrmCpWindow::Activated()
{
    // Each activation hands this window's slots and commands over, so the main window's copy,
    // print and context commands act on the active window.
    env_.MainForm.HandOver(&OpFuncs, &ContextItems);
}

void TfrmCpWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Only gaining activation hands over; losing it does nothing here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Activated();
}

bool TfrmCpWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == ListView1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return and Enter open the editor and are consumed, so the table's own key handling does
        // not also run.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditSelected();
            return true;  // consumed by the table
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmCpWindow::closeEvent(QCloseEvent* e)
{
    // An open editor is emptied before the window goes, and the main window is then left without
    // slots or context commands.
    if (editorShown())
        env_.ValEdit->EditValue(0, core_.InvAdr, nullptr, QString(), 0, {});
    env_.MainForm.HandOver(nullptr, nullptr);
    e->accept();
}
