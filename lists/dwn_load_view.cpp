/*
 * Turns download-list lines into column texts and keeps a list's visible window: the first shown
 * line (Position), the row count (Rows), the focused row and the line marks. Keys and the mouse
 * move the focus and set marks, with Anchor as the fixed end of a Shift range. TDwnRowModel shows
 * Rows rows starting at Position as a flat Qt table: column 0 is the line index and columns 1 to 7
 * come from DwnLineColumns. After the view changes, Refill must be called so the model's row count
 * and its attached views follow.
 */
#include "lists/dwn_load_view.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "config/vortalin_help.h"

#include <algorithm>

QString DwnModeText(int Mode)
{
    // Any mode value other than RO, WA or WO reads as RW.
    switch (Mode) {
    case DwnMode::RO: return QStringLiteral("RO");
    case DwnMode::WA: return QStringLiteral("WA");
    case DwnMode::WO: return QStringLiteral("WO");
    default: return QStringLiteral("RW");
    }
}

// The seven columns are mode, set mask, address, id, name, value and note. A blank line fills only
// the note. A user step puts text (2,18) in the name column and its value as a plain number.
std::array<QString, 7> DwnLineColumns(const TDwnEntry& Line, const TVortalinText* Texts,
                                      const TDwnTextOptions& Opt)
{
    std::array<QString, 7> c;
    if (Line.IsBlank()) {
        c[6] = Line.Note;
        return c;
    }
    if (Line.IsUserStep()) {
        c[4] = LangLookup::Text(Texts, 2, 18);
        c[5] = QString::number(Line.Value);
        c[6] = Line.Note;
        return c;
    }
    c[0] = DwnModeText(Line.Mode);
    c[1] = SetMaskToStr(Line.SetMask);
    // The address is shown as four upper-case hex digits and an 'h', taken as unsigned: 300 gives
    // "012Ch" and -1 gives "FFFFh".
    c[2] = QStringLiteral("%1").arg(uint16_t(Line.Address), 4, 16, QChar(u'0')).toUpper() + u'h';
    if (Line.Para) {
        c[3] = Line.Para->GetIdText();
        c[4] = Line.Para->GetName(Opt.Language);
        c[5] = Line.Para->ValueToText(Line.Value, Opt.Language, Opt.Separator, Opt.ShowDecValue);
    } else {
        // A line without a parameter gets a single space as its id, text (0,4) as its name and its
        // value in decimal.
        c[3] = QStringLiteral(" ");
        c[4] = LangLookup::Text(Texts, 0, 4);
        c[5] = QString::number(Line.Value);
    }
    c[6] = Line.Note;
    return c;
}

// ---------------------------------------------------------------- view

void TDwnLoadView::SetRows(int N)
{
    // Rows is kept at least 1 and the focus is pulled into it. ScrollMax depends on Rows, so it is
    // recomputed here.
    Rows = std::max(1, N);
    if (FocusRow >= Rows)
        FocusRow = Rows - 1;
    SetScrollMax();
}

void TDwnLoadView::SetScrollMax()
{
    const int m = Count() - Rows + 1;
    ScrollMax = m >= 1 ? m : 0;
    LargeStep = std::max(1, Rows);
    SetPosition(Position);
}

void TDwnLoadView::SetPosition(int P)
{
    Position = std::clamp(P, 0, ScrollMax);
}

void TDwnLoadView::ClearMarks()
{
    for (const TDwnEntryPtr& e : lines_)
        e->Selected = 0;
}

void TDwnLoadView::SelectRange(int A, int B)
{
    // Marks A..B in either order, clipped to the list. An empty list gives lo 0 and hi -1, so
    // nothing is marked.
    ClearMarks();
    const int lo = std::max(0, std::min(A, B));
    const int hi = std::min(Count() - 1, std::max(A, B));
    for (int i = lo; i <= hi; ++i)
        lines_[size_t(i)]->Selected = 1;
}

void TDwnLoadView::SelectLine(int Index)
{
    // An index past the end means the last line. A negative index, or an empty list, only scrolls
    // to the top.
    Index = std::min(Index, Count() - 1);
    if (Index < 0) {
        SetPosition(0);
        FocusRow = 0;
        return;
    }
    // Other marks are kept. The line is centred where the range allows: Index 30 with 10 rows
    // gives Position 25 and focus row 5. With 32 lines, ScrollMax is 23, so the position is 23 and
    // the focus row is 7.
    lines_[size_t(Index)]->Selected = 1;
    SetPosition(std::max(0, Index - Rows / 2));
    const int r = Index - Position;
    FocusRow = r < 0 ? 0 : std::min(r, Rows - 1);
}

void TDwnLoadView::focusRow(int Row)
{
    FocusRow = std::clamp(Row, 0, Rows - 1);
}

TDwnLoadView::KeyResult TDwnLoadView::KeyDown(Key K, bool Shift, bool Ctrl)
{
    KeyResult r;
    // Enter only asks for the value editor; focus and marks stay as they are.
    if (K == Key::Enter) {
        r.Consumed = true;
        r.OpenValueEditor = true;
        return r;
    }
    if (FocusRow < 0)
        focusRow(0);
    switch (K) {
    case Key::End:
        SetPosition(ScrollMax);
        focusRow(Rows - 1);
        break;
    case Key::Home:
        SetPosition(0);
        focusRow(0);
        break;
    case Key::Up:
        // Up on the top row scrolls instead. At position 0 the clamp leaves everything unchanged,
        // and Down on the bottom row works the same way.
        if (FocusRow == 0)
            SetPosition(Position - 1);
        else
            focusRow(FocusRow - 1);
        break;
    case Key::Down:
        if (FocusRow == Rows - 1)
            SetPosition(Position + 1);
        else
            focusRow(FocusRow + 1);
        break;
    // The page keys scroll by Rows and keep the focus row.
    case Key::PageDown: SetPosition(Position + Rows); break;
    case Key::PageUp: SetPosition(Position - Rows); break;
    case Key::Space:
        // Space is consumed even without Ctrl, but it only toggles the current line's mark when
        // Ctrl is held.
        r.Consumed = true;
        if (Ctrl)
            if (TDwnEntry* e = CurrentEntry())
                e->Selected = e->Selected ? 0 : 1;
        r.EditorsChanged = true;
        return r;
    default: return r;
    }
    r.Consumed = true;
    r.EditorsChanged = true;
    if (Count() == 0)
        return r;
    // The focus may rest on an empty row past the last line, so the current line is clamped into
    // the list.
    const int idx = std::clamp(CurrentLine(), 0, Count() - 1);
    // Without Ctrl, a move replaces the marks with the range from Anchor. Without Shift, the
    // anchor moves first, so just the new line is marked. With Ctrl, the focus moves and the marks
    // stay.
    if (!Ctrl) {
        if (!Shift)
            Anchor = idx;
        SelectRange(Anchor, idx);
    }
    return r;
}

bool TDwnLoadView::MousePress(int Row, bool Left, bool Right, bool Shift, bool Ctrl)
{
    if (Row >= 0)
        focusRow(Row);
    const int cur = CurrentLine();
    // A plain press with exactly one button makes an unmarked line the only mark. A press on a
    // line that is already marked keeps every mark until the release.
    if (Left != Right && !Shift && !Ctrl) {
        TDwnEntry* e = CurrentEntry();
        if (!e || !e->Selected) {
            ClearMarks();
            if (e)
                e->Selected = 1;
        }
        Anchor = cur;
        return false;
    }
    if (Left && Shift && !Ctrl) {
        SelectRange(cur, Anchor);
        return true;
    }
    if (Left && Ctrl && !Shift) {
        if (TDwnEntry* e = CurrentEntry())
            e->Selected = e->Selected ? 0 : 1;
        return true;
    }
    // Both buttons together, or Shift with Ctrl, change nothing and return false.
    return false;
}

void TDwnLoadView::MouseRelease(int Row, bool Shift, bool Ctrl)
{
    if (Row >= 0)
        focusRow(Row);
    if (Shift || Ctrl)
        return;
    // A plain release leaves only the current line marked, narrowing a marked group that was
    // pressed on.
    ClearMarks();
    if (TDwnEntry* e = CurrentEntry())
        e->Selected = 1;
    Anchor = CurrentLine();
}

// ---------------------------------------------------------------- model

int TDwnRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TDwnRowModel::columnCount(const QModelIndex& parent) const
{
    // Eight columns: the line number, then the seven columns of DwnLineColumns.
    return parent.isValid() ? 0 : 8;
}

std::array<QString, 8> TDwnRowModel::RowTexts(int R) const
{
    std::array<QString, 8> t;
    // Row R shows line Position + R. Rows past the list's end return empty texts.
    const int index = view_.Position + R;
    const TDwnEntry* e = view_.Line(index);
    if (!e)
        return t;
    t[0] = QString::number(index);
    const auto c = DwnLineColumns(*e, Texts, Options);
    std::copy(c.begin(), c.end(), t.begin() + 1);
    return t;
}

QVariant TDwnRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return RowTexts(index.row())[size_t(index.column())];
}

QVariant TDwnRowModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 7)
        return {};
    // The first header holds the line count, so Refill signals that header as changed.
    return section == 0 ? QString::number(view_.Count()) : Captions[size_t(section)];
}

void TDwnRowModel::Refill()
{
    // The model's row count follows view_.Rows through the insert and remove brackets, which keeps
    // attached views consistent. Scrolling changes every row's content, so every cell is then
    // signalled as changed.
    if (rows_ != view_.Rows) {
        if (view_.Rows > rows_) {
            beginInsertRows({}, rows_, view_.Rows - 1);
            rows_ = view_.Rows;
            endInsertRows();
        } else {
            beginRemoveRows({}, view_.Rows, rows_ - 1);
            rows_ = view_.Rows;
            endRemoveRows();
        }
    }
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, 7));
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}
