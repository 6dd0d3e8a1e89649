// Editing a download list's lines: the editors' choice, label and
// callbacks, inserts, search, delete, mark all and the print's content.

#include "lists/dwn_edit.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "dialogs/print_tab_widths.h"
#include "project/vortalin_prj.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

bool DwnFits16Bit(const TParaRec& Para, int32_t Value)
{
    if (Para.Attr & ParaAttr::Signed)
        return Value >= -0x8000 && Value <= 0x7FFF;
    return Value >= 0 && Value <= 0xFFFF;
}

// ---------------------------------------------------------------- editors

TDwnEditTarget TDwnEdit::Target() const
{
    TDwnEditTarget t;
    // Counting stops at two, because the label only tells none, one and several apart. With
    // several marked lines, Line and Index hold the second marked line.
    for (int i = 0; i < view_.Count() && t.Marked < 2; ++i)
        if (view_.Line(i)->Selected) {
            ++t.Marked;
            t.Line = view_.Line(i);
            t.Index = i;
        }
    // With nothing marked, the first line is the target and the label stays empty.
    if (!t.Marked) {
        t.Line = view_.Line(0);
        return t;
    }
    const QString place = engine_.GetShortName() + QStringLiteral("; ");
    if (t.Marked > 1)
        t.Label = place + engine_.Text(0, 26);
    else if (t.Line->Para)
        t.Label = t.Line->Para->GetIdText() + u' ' + t.Line->Para->GetName(engine_.Language)
            + QStringLiteral("; ") + place + engine_.Text(0, 27) + u' ' + QString::number(t.Index);
    else
        t.Label = place + engine_.Text(0, 27) + u' ' + QString::number(t.Index);
    return t;
}

QString TDwnEdit::InsertLabel() const
{
    return engine_.Text(2, 5) + QStringLiteral("; ") + engine_.GetShortName();
}

QString TDwnEdit::SearchLabel() const
{
    return engine_.Text(2, 14) + QStringLiteral("; ") + engine_.GetShortName();
}

TDwnEditor TDwnEdit::EditorFor(int Column, bool ChangeProperties)
{
    const TDwnEntry* line = view_.CurrentEntry();
    if (!line) {
        // Resetting SearchAdr makes a later StartSearch without a current line begin at 0x7FFF.
        SearchAdr = -1;
        return TDwnEditor::Address;
    }
    // Without permission to change properties, column 1 falls through to the value editor by way
    // of column 3.
    if (Column == 1 && !ChangeProperties)
        Column = 3;
    switch (Column) {
    case 1: return TDwnEditor::Mode;
    case 2:
        if (!engine_.CompressEnabled()) {
            // No parameter sets in this type.
            engine_.Message(engine_.TextLines(0, 20), dblOk, dmiInformation);
            return TDwnEditor::None;
        }
        return TDwnEditor::Set;
    case 7: return TDwnEditor::Remark;
    default:
        // User steps get the plain input box, and so do lines without a parameter when properties
        // may change. Blank lines get no editor.
        if (line->IsUserStep() || (!line->Para && ChangeProperties))
            return TDwnEditor::InputBox;
        return line->IsBlank() ? TDwnEditor::None : TDwnEditor::Value;
    }
}

// ---------------------------------------------------------------- callbacks

void TDwnEdit::ChangePara(int32_t Value)
{
    // Every callback ignores edits while a transfer runs.
    if (engine_.Transferring())
        return;
    // The line the value editor shows: the one marked line.
    TDwnEntry* line = nullptr;
    for (int i = 0; i < view_.Count(); ++i)
        if (view_.Line(i)->Selected) {
            // The value editor stands for exactly one line, so a second marked line drops the
            // value unchanged.
            if (line)
                return;
            line = view_.Line(i);
        }
    if (!line || !line->Para)
        return;
    // Without parameter sets the value must fit the parameter's 16-bit word. Otherwise error text
    // 3 is shown and nothing is stored.
    if (!engine_.CompressEnabled() && !DwnFits16Bit(*line->Para, Value)) {
        const TVortalinText* t = engine_.Texts();
        engine_.Message({LangLookup::ErrorText(t, 3)}, dblOk, dmiError);
        return;
    }
    line->Value = Value;
    engine_.Modified = true;
    rowsChanged();
}

void TDwnEdit::ChangeSet(int16_t Sel)
{
    if (engine_.Transferring())
        return;
    for (const TDwnEntryPtr& e : engine_.Lines)
        if (e->Selected && e->Para && e->SetMask != Sel) {
            e->SetMask = Sel;
            engine_.Modified = true;
        }
    rowsChanged();
}

void TDwnEdit::ChangeNote(const QString& Text)
{
    if (engine_.Transferring())
        return;
    // The note is cut to kDwnNoteLen. Modified is set even when no line is marked.
    for (const TDwnEntryPtr& e : engine_.Lines)
        if (e->Selected)
            e->Note = Text.left(kDwnNoteLen);
    engine_.Modified = true;
    rowsChanged();
}

void TDwnEdit::ChangeMode(int Mode)
{
    if (engine_.Transferring() || Mode < DwnMode::RW || Mode > DwnMode::WO)
        return;
    // Blank lines and user steps keep theirs.
    for (const TDwnEntryPtr& e : engine_.Lines)
        if (e->Selected && e->Mode <= DwnMode::WO)
            e->Mode = uint8_t(Mode);
    engine_.Modified = true;
    rowsChanged();
}

void TDwnEdit::EnterPara(int16_t Address)
{
    if (engine_.Transferring())
        return;
    // Inserts at the current line or, with none, at Count() - 1. The parameter found by address
    // may be null, and GetParaMode is then handed null.
    const int at = view_.CurrentLine() >= 0 ? view_.CurrentLine() : view_.Count() - 1;
    std::shared_ptr<TParaRec> para = FindSharedPara(engine_.Cfg(), Address);
    const int mode = TDwnLoadEngine::GetParaMode(para.get());
    engine_.InsertNewLine(at, std::move(para), Address, 0, -1, mode, false, QString());
    engine_.Modified = true;
    view_.SetScrollMax();
    // The scroll range is widened before the position moves on by one.
    view_.SetPosition(view_.Position + 1);
    rowsChanged();
}

void TDwnEdit::SearchPara(int16_t Address)
{
    if (engine_.Transferring())
        return;
    SearchAdr = Address;
    const int start = view_.CurrentLine() >= 0 ? view_.CurrentLine() + 1 : 0;
    view_.ClearMarks();
    // No wrap-around: a search from the last line finds nothing.
    for (int i = std::max(0, start); i < view_.Count(); ++i) {
        const TDwnEntry* e = view_.Line(i);
        // Blank lines are skipped even though their address is 0.
        if (!e->IsBlank() && e->Address == Address) {
            engine_.Notify().SelectLine(i);
            return;
        }
    }
    // With no match, no row keeps the focus.
    view_.FocusRow = -1;
    rowsChanged();
}

bool TDwnEdit::EnterValue(TDwnEntry& Line, const QString& Entry)
{
    bool ok = false;
    // The text is trimmed and must parse as a decimal integer. Unlike ChangePara, no 16-bit check
    // is made here, and a failure leaves Line untouched.
    const int32_t n = Entry.trimmed().toInt(&ok);
    if (!ok || engine_.Transferring())
        return false;
    Line.Value = n;
    engine_.Modified = true;
    rowsChanged();
    return true;
}

int16_t TDwnEdit::StartSearch()
{
    // The current line's address wins. Without one, the last searched address is used, or 0x7FFF
    // when there is none yet.
    if (SearchAdr < 0)
        SearchAdr = 0x7FFF;
    if (const TDwnEntry* e = view_.CurrentEntry())
        SearchAdr = e->Address;
    return SearchAdr;
}

void TDwnEdit::InsertSpecial(int Mode)
{
    const int at = view_.CurrentLine();
    if (at < 0 || engine_.Transferring())
        return;
    // A special line carries no parameter, address 0, value 0 and set selector 0, with the given
    // mode.
    engine_.InsertNewLine(at, nullptr, 0, 0, 0, Mode, false, QString());
    view_.SetScrollMax();
    view_.SetPosition(view_.Position + 1);
    engine_.Modified = true;
    rowsChanged();
}

void TDwnEdit::DeleteMarked()
{
    if (!engine_.Transferring())
        engine_.RemoveMarkedLines();
}

void TDwnEdit::MarkAll()
{
    if (engine_.Transferring())
        return;
    engine_.MarkAll();
    rowsChanged();
}

bool TDwnEdit::CheckInvCfgId(int InvAdr, int CfgId)
{
    TVortalinPrj* prj = engine_.Project();
    const TPrjInvRec* inv = prj ? prj->GetInv(InvAdr) : nullptr;
    // False when the project, the inverter or its configuration is missing.
    if (!inv || !inv->Cfg)
        return false;
    if (inv->Cfg->CfgId == CfgId)
        return true;
    // A list that already has lines cannot switch configuration. For example, a list for
    // configuration 12 with lines and an inverter with 14 gives false. The same list when empty
    // adopts the inverter and 14, and refreshes the caption and the context items.
    if (!engine_.Lines.empty())
        return false;
    engine_.InvAdr = InvAdr;
    engine_.CfgId = inv->Cfg->CfgId;
    engine_.Notify().CaptionChanged();
    engine_.Notify().ContextItemsChanged(engine_.CompressEnabled());
    return true;
}

// ---------------------------------------------------------------- print

TListPrintJob TDwnEdit::PrintJob(const TDwnPrintHead& Head) const
{
    TListPrintJob j;
    j.DialogCaption = engine_.Text(0, 18) + u' ' + engine_.GetShortName();
    j.Title = Head.AppName + QStringLiteral("  ") + Head.Caption;
    j.Footer = engine_.Text(0, 17);
    const QLocale loc;
    j.HeadLines << Head.AppName + u' ' + Head.VersionText;
    const auto cfg = engine_.Cfg();
    j.HeadLines << engine_.Text(3, 51) + u' ' + (cfg ? cfg->GetTypeName() : QString());
    j.HeadLines << engine_.Text(0, 40) + QStringLiteral(": ") + loc.toString(Head.Now, QLocale::ShortFormat);
    // The file's modification time is printed only for a list that has a file name.
    if (!engine_.FileName.isEmpty())
        j.HeadLines << engine_.Text(0, 41) + QStringLiteral(": ")
                + loc.toString(QFileInfo(engine_.FileName).lastModified(), QLocale::ShortFormat);
    j.HeadLines << QStringLiteral(" ");
    // The remark and a spacer line are added only when some remark line holds text.
    if (!engine_.Remark.join(QString()).isEmpty())
        j.HeadLines << engine_.Remark << QStringLiteral(" ");
    j.TabPercents = TabWidthsToPercent(Head.ColWidths);
    j.Header = Head.ColCaptions.join(u'\t');
    for (int i = 0; i < view_.Count(); ++i) {
        const TDwnEntry& e = *view_.Line(i);
        auto c = DwnLineColumns(e, engine_.Texts(), Head.TextOptions);
        // Blank lines and user steps print blanks in their first four columns. Every row starts
        // with its index.
        if (e.IsBlank() || e.IsUserStep())
            for (int k = 0; k < 4; ++k)
                c[size_t(k)] = QStringLiteral(" ");
        QStringList cols{QString::number(i)};
        for (const QString& s : c)
            cols << s;
        j.Rows << cols.join(u'\t');
    }
    return j;
}
