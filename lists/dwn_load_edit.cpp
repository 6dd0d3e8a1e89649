// The download-list window's side of editing: it opens the shared editors
// and dialogs that the list's editing (TDwnEdit) names, keeps the memo's
// own commands, and hands copies, pastes, drags and drops to the list.

#include "lists/dwn_load.h"
#include "config/lang_lookup.h"

#include "config/drag_drop.h"
#include "config/prog_cfg.h"
#include "config/vortalin_clpbrd.h"
#include "dialogs/drag_exec.h"
#include "dialogs/print_form.h"
#include "lists/adr_edit.h"
#include "lists/dwn_load_env.h"
#include "lists/mode_edit.h"
#include "lists/rem_edit.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"
#include "project/vortalin_prj.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>

// ---------------------------------------------------------------- editors

void TDwnLoad::SetDialogBoxes()
{
    const TDwnLoadShared& sh = shared_;
    // The shared tool windows may call back after this window is gone; every callback captures a
    // guarded pointer and does nothing once it is null.
    const QPointer<TDwnLoad> self(this);
    if (sh.AdrEdit && sh.AdrEdit->isVisible()) {
        // A negative SearchAdr puts the address editor in insert mode; otherwise it continues the
        // running search, starting from SearchAdr.
        if (edit_.SearchAdr < 0)
            sh.AdrEdit->EditAddress(engine_->InvAdr, edit_.InsertLabel(), false,
                                    [self](int16_t a) { if (self) self->EnterPara(a); }, 0x7FFF);
        else
            sh.AdrEdit->EditAddress(engine_->InvAdr, edit_.SearchLabel(), true,
                                    [self](int16_t a) { if (self) self->SearchPara(a); }, edit_.SearchAdr);
    }
    const TDwnEditTarget t = edit_.Target();
    if (sh.ValEdit && sh.ValEdit->isVisible()) {
        // The value editor is bound only when exactly one marked line has a parameter; otherwise
        // it is cleared with no callback, so nothing typed there reaches a list.
        if (t.Marked == 1 && t.Line->Para)
            sh.ValEdit->EditValue(0, engine_->InvAdr, t.Line->Para, t.Label, t.Line->Value,
                                  [self](int32_t v) { if (self) self->ChangePara(v); });
        else
            sh.ValEdit->EditValue(0, -1, nullptr, QString(), 0, nullptr);
    }
    if (sh.SetEdit && sh.SetEdit->isVisible()) {
        // The set, remark and mode editors follow the target line whenever any line is marked, and
        // are emptied with no callback when none is.
        if (t.Marked)
            sh.SetEdit->EditSet(t.Line->SetMask, t.Label, [self](int16_t s) { if (self) self->ChangeSet(s); });
        else
            sh.SetEdit->EditSet(0, QString(), nullptr);
    }
    if (sh.RemEdit && sh.RemEdit->isVisible()) {
        if (t.Marked)
            sh.RemEdit->EditRemark(t.Line->Note, t.Label, [self](const QString& s) { if (self) self->ChangeNote(s); });
        else
            sh.RemEdit->EditRemark(QString(), QString(), nullptr);
    }
    if (sh.ModeEdit && sh.ModeEdit->isVisible()) {
        if (t.Marked)
            sh.ModeEdit->EditMode(t.Label, t.Line->Mode, [self](int m) { if (self) self->ChangeMode(m); });
        else
            sh.ModeEdit->EditMode(QString(), 0, nullptr);
    }
}

void TDwnLoad::openForCurrent(int Column)
{
    // Menu commands do nothing when there is no current row.
    if (view_.CurrentEntry())
        OpenEditor(Column);
}

void TDwnLoad::inputValue(TDwnEntry& line)
{
    // The current value is offered as text, with the line's note as the prompt; only an accepted
    // entry reaches edit_.EnterValue, which interprets it.
    QString v = QString::number(line.Value);
    if (InputBox && InputBox(LangLookup::Text(shared_.Texts, 5, 3), line.Note, v))
        edit_.EnterValue(line, v);
}

void TDwnLoad::OpenEditor(int Column)
{
    const TDwnLoadShared& sh = shared_;
    const QPointer<TDwnLoad> self(this);
    // Which editor opens depends on the column and on whether the configuration allows changing
    // download properties; with no configuration, this counts as not allowed.
    const TDwnEditor editor = edit_.EditorFor(Column, shared_.Cfg && shared_.Cfg->ChangeDownloadProperties);
    // Every case except None and Address reads this entry; openForCurrent ensures that one exists.
    TDwnEntry* line = view_.CurrentEntry();
    const QString label = edit_.Target().Label;
    switch (editor) {
    case TDwnEditor::None: return;
    case TDwnEditor::InputBox: inputValue(*line); return;
    case TDwnEditor::Address:
        if (sh.AdrEdit)
            sh.AdrEdit->EditAddress(engine_->InvAdr, edit_.InsertLabel(), false,
                                    [self](int16_t a) { if (self) self->EnterPara(a); }, 0x7FFF);
        break;
    case TDwnEditor::Mode:
        if (sh.ModeEdit)
            sh.ModeEdit->EditMode(label, line->Mode, [self](int m) { if (self) self->ChangeMode(m); });
        break;
    case TDwnEditor::Set:
        if (sh.SetEdit)
            sh.SetEdit->EditSet(line->SetMask, label, [self](int16_t s) { if (self) self->ChangeSet(s); });
        break;
    case TDwnEditor::Remark:
        if (sh.RemEdit)
            sh.RemEdit->EditRemark(line->Note, label, [self](const QString& t) { if (self) self->ChangeNote(t); });
        break;
    case TDwnEditor::Value:
        if (sh.ValEdit)
            sh.ValEdit->EditValue(0, engine_->InvAdr, line->Para, label, line->Value,
                                  [self](int32_t v) { if (self) self->ChangePara(v); });
        break;
    }
    // After one editor opens, all visible editors are rebound, so they all show the same target
    // line.
    SetDialogBoxes();
}

void TDwnLoad::DoSearch()
{
    const int16_t start = edit_.StartSearch();
    if (TfrmAdrEdit* a = shared_.AdrEdit)
        a->EditAddress(engine_->InvAdr, QString(), false, nullptr, start);
    SetDialogBoxes();
}

void TDwnLoad::Parametereinf1Click()
{
    // Clearing the search address puts later SetDialogBoxes calls back into insert mode.
    edit_.SearchAdr = -1;
    const QPointer<TDwnLoad> self(this);
    if (TfrmAdrEdit* a = shared_.AdrEdit)
        a->EditAddress(engine_->InvAdr, edit_.InsertLabel(), false,
                       [self](int16_t adr) { if (self) self->EnterPara(adr); }, 0);
}

// ---------------------------------------------------------------- commands

void TDwnLoad::DoDelete()
{
    // Each editing command goes to the memo while it is the active control, and to the list
    // otherwise.
    if (MemoActive())
        Memo1->textCursor().removeSelectedText();
    else
        edit_.DeleteMarked();
}

void TDwnLoad::DoMarkAll()
{
    if (MemoActive())
        Memo1->selectAll();
    else
        edit_.MarkAll();
}

void TDwnLoad::DoCopy()
{
    if (MemoActive()) {
        Memo1->copy();
        return;
    }
    // Without the program clipboard, lines cannot be copied.
    if (!shared_.ClpBrd)
        return;
    // An empty copy, for example with no marked line, leaves the clipboard as it was.
    if (auto content = edit_.CopyMarked(model_->Options))
        shared_.ClpBrd->SetIntClpBrd(std::move(content));
}

void TDwnLoad::DoPaste()
{
    if (MemoActive()) {
        Memo1->paste();
        return;
    }
    if (const TIntClpBrd* c = shared_.ClpBrd ? shared_.ClpBrd->Content() : nullptr)
        edit_.PasteContent(*c);
}

void TDwnLoad::DoCut()
{
    // A list cut is refused during a transfer or when there is no clipboard, so lines are never
    // deleted without having been copied. A memo cut always proceeds. The copy must come before
    // the delete.
    if (!MemoActive() && (Transferring() || !shared_.ClpBrd))
        return;
    DoCopy();
    DoDelete();
}

void TDwnLoad::MenuAddProjClick()
{
    TVortalinPrj* prj = shared_.Project;
    // An untitled list cannot be added to the project.
    if (prj && !engine_->FileName.isEmpty() && prj->FindFile(engine_->FileName) < -1)
        prj->AddFile(engine_->FileName, engine_->InvAdr);
}

void TDwnLoad::DoPrint()
{
    TFrmvortalinprint* p = shared_.Print;
    if (!p)
        return;
    TDwnPrintHead head;
    if (const TProgCfg* cfg = shared_.Cfg) {
        head.AppName = cfg->AppName;
        head.VersionText = cfg->VersionText;
    }
    // With false, the caption text is only read; the window's own caption stays unchanged.
    head.Caption = GetCaptionText(false);
    head.Now = QDateTime::currentDateTime();
    // The column widths and captions are taken from the live view, so the printout matches the
    // columns as the user sized them.
    for (int c = 0; c < kDwnColCount; ++c) {
        head.ColWidths << ListView1->horizontalHeader()->sectionSize(c);
        head.ColCaptions << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    head.TextOptions = model_->Options;
    PrintListJob(*p, edit_.PrintJob(head));
}

// ---------------------------------------------------------------- drag and drop

void TDwnLoad::ListView1StartDrag()
{
    // The drag is executed only when the list agreed to start one.
    if (TDragDrop* d = shared_.DragDrop; d && edit_.StartDrag(*d, ListView1))
        ExecDrag(*d, ListView1);
}

bool TDwnLoad::ListView1DragOver(const QMimeData* Data) const
{
    // Without the program's drag object, no drop is accepted.
    return shared_.DragDrop && edit_.AcceptsDrop(*shared_.DragDrop, Data, ListView1);
}

bool TDwnLoad::ListView1DragDrop(const QMimeData* Data, int Row)
{
    return shared_.DragDrop && edit_.Drop(*shared_.DragDrop, Data, ListView1, Row);
}
