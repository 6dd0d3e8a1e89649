/*
 * Provides the scope window's cursors: two measurement cursors (Cursor[0] and Cursor[1]) and a
 * helper line (Cursor[2]), moved by mouse or arrow keys, plus the read-out grid they fill. A
 * vertical cursor is tied to a ring sample through GetXpixRecord, which walks the samples adding
 * up TimeDelta to map a pixel column to a sample. A horizontal cursor takes its values from
 * ValueAtRow. DrawCursors writes each cursor's header and channel values into its own column of
 * Cells, then calls measure(), which fills the last column with a difference, an integral or an
 * RMS between the two cursors. SelCursor, MeasMode and the VDrawn/HDrawn flags are shared by every
 * command here.
 */
#include "scope/scope_display.h"

#include "config/cfg_records.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "config/value_conversion.h"
#include "scope/scope_span.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Largest int32 value; the clamp below is symmetric, so the int32 minimum is never produced.
constexpr int64_t kMax32 = 2147483647;

// Keeps a difference of two int32 values representable as int32, e.g. 2147483647 - (-5) gives
// 2147483647.
int64_t limit32(int64_t v)
{
    return std::clamp<int64_t>(v, -kMax32, kMax32);
}

// Clamps before llround because llround has no defined result outside the int64 range; 9.2e18 lies
// just below 2^63 (about 9.22e18).
int64_t roundSat(double v)
{
    constexpr double big = 9.2e18;
    return std::llround(std::clamp(v, -big, big));
}
} // namespace

QString TScopeDisplay::Text(int Section, int Index) const
{
    return LangLookup::Text(Eng.Texts, Section, Index);
}

QString TScopeDisplay::ValueText(const TParaRec& p, int32_t v) const
{
    return p.ValueToText(v, Eng.Language, Separator, ShowDecValue);
}

// The plain cell: the converted value and the same number as its raw bracket.
QString TScopeDisplay::valueCell(const TParaRec& p, int32_t v) const
{
    return valueCell(p, v, v);
}

// Produces e.g. "<converted Shown>[Raw]"; Shown goes through Conv's conversion, while Raw is
// printed as a bare integer.
QString TScopeDisplay::valueCell(const TParaRec& Conv, int32_t Shown, int32_t Raw) const
{
    // Read-outs carry the raw value already; no decimal prefix.
    return Conv.ValueToText(Shown, Eng.Language, Separator, false) + u'[' + QString::number(Raw) + u']';
}

// Cells is indexed [column][row]: row 0 holds headers and rows 1-4 the channels; column 0 holds
// names, columns 1-2 the two cursors and column 3 the measurement. Only column 0 carries a per-row
// colour. Writes outside this grid are dropped without notice.
void TScopeDisplay::WriteCursorText(int Row, int Col, const QString& Text, int64_t Colour)
{
    if (Row < 0 || Row > 4 || Col < 0 || Col > 3)
        return;
    Cells[Col][Row] = Text;
    if (Col == 0)
        CellColour[Row] = Colour;
}

// Blanks all 20 cells and resets every row colour to -1.
void TScopeDisplay::ClearcursorText()
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r)
            Cells[c][r].clear();
    std::fill(std::begin(CellColour), std::end(CellColour), -1);
}

// Walks the samples in ring order, summing TimeDelta into an absolute time t, ignores samples
// before ScrollPos, and maps t to a column c = DivW*(t-ScrollPos)/base. The first sample at or
// right of x wins. Example: DivW=50, base=10, ScrollPos=100, t=130 gives c=150. It fails when x
// lies outside the ten divisions, or when the walk passes the right edge first.
bool TScopeDisplay::GetXpixRecord(int x, int64_t& Time, int& Index) const
{
    if (x < 0 || x > 10 * DivW + 1)
        return false;
    // The max with 1 keeps a zero time base from dividing by zero.
    const int64_t base = std::max(1, Eng.Setup.TimeBase());
    int64_t t = 0;
    int result = 0;  // 0 walking, 1 found, 2 beyond the plot
    ForEachSample([&](int i) {
        // ForEachSample cannot be broken off, so once the result is decided every later sample
        // returns at once.
        if (result != 0)
            return;
        t += Eng.Ring[i].TimeDelta;
        if (t < ScrollPos())
            return;
        const int64_t c = DivW * (t - ScrollPos()) / base;
        if (c > 10 * DivW + 1) {
            result = 2;
        } else if (c >= x) {
            result = 1;
            Time = t;
            Index = i;
        }
    });
    return result == 1;
}

// ---- cursor commands

void TScopeDisplay::SetCursorMode(int c, int Mode)
{
    // Clearing both drawn flags makes the next DrawCursors(0) place the line anew; the cursor
    // becomes the selected one and read-outs are shown.
    Cursor[c].Mode = Mode;
    Cursor[c].VDrawn = Cursor[c].HDrawn = false;
    SelCursor = c;
    ShowReadouts = true;
    ClearcursorText();
}

void TScopeDisplay::CursorOff(int c)
{
    // other = 1 - c pairs cursor 0 with 1. Read-outs are hidden only when both cursors are off,
    // and the selection moves to the other one.
    const int other = 1 - c;
    Cursor[c].Mode = TScopeCursor::Off;
    Cursor[c].VDrawn = Cursor[c].HDrawn = false;
    if (Cursor[other].Mode == TScopeCursor::Off)
        ShowReadouts = false;
    SelCursor = other;
    ClearcursorText();
}

void TScopeDisplay::ToggleHelpLine()
{
    // The helper line only toggles between off and horizontal; it never changes ShowReadouts, and
    // DrawCursors writes no text for it.
    TScopeCursor& h = Cursor[2];
    h.VDrawn = h.HDrawn = false;
    if (h.Mode == TScopeCursor::Horizontal) {
        h.Mode = TScopeCursor::Off;
    } else {
        h.Mode = TScopeCursor::Horizontal;
        SelCursor = 2;
    }
}

void TScopeDisplay::NextMeasMode()
{
    // Cycles 0 (none), 1 (differences), 2 (integral), 3 (RMS). measure() may still correct the
    // mode to fit the cursor modes; Flag 1 only rewrites the text.
    MeasMode = MeasMode >= 3 ? 0 : MeasMode + 1;
    DrawCursors(1);
}

void TScopeDisplay::ResetCursors()
{
    // Both cursors are switched off first, then parked at column 0 with Index -1, meaning no
    // sample.
    CursorOff(0);
    CursorOff(1);
    for (int c = 0; c < 2; ++c) {
        Cursor[c].X = 0;
        Cursor[c].Index = -1;
    }
}

void TScopeDisplay::GridCleared()
{
    // After the grid is cleared no line is on screen, so every cursor must be drawn again.
    for (TScopeCursor& c : Cursor)
        c.VDrawn = c.HDrawn = false;
}

void TScopeDisplay::KeepCursorColumn(int32_t NewBase)
{
    // Before the time base changes, picks a ScrollPos that keeps the selected cursor's time in the
    // same division under NewBase. Example: X=120, DivW=50, Time=900, NewBase=20 gives 900 - 2*20
    // = 860. X/DivW truncates to whole divisions, and the result is clamped at 0.
    const TScopeCursor& c = Cursor[SelCursor];
    if (c.VDrawn)
        SetScrollPos(std::max<int64_t>(0, c.Time - int64_t(c.X / DivW) * NewBase));
}

// ---- moving

void TScopeDisplay::MouseDown(int x, int y)
{
    // Only acts while idle and inside the plot. The first cursor in order 0, 1, 2 whose line lies
    // within 4 pixels becomes selected; otherwise the selection stays. The selected cursor then
    // jumps to the click.
    if (Eng.RecState != TScopeEngine::recIdle || x < 0 || y < 0 || x >= PlotWidth || y >= PlotHeight)
        return;
    for (int c = 0; c < 3; ++c) {
        const TScopeCursor& cur = Cursor[c];
        if ((cur.Mode == TScopeCursor::Vertical && std::abs(x - cur.X) < 5)
            || (cur.Mode == TScopeCursor::Horizontal && std::abs(y - cur.Y) < 5)) {
            SelCursor = c;
            break;
        }
    }
    MouseMove(x, y);
}

void TScopeDisplay::MouseMove(int x, int y)
{
    if (Eng.RecState != TScopeEngine::recIdle || x < 0 || y < 0 || x >= PlotWidth || y >= PlotHeight)
        return;
    TScopeCursor& c = Cursor[SelCursor];
    // A horizontal move only sets NewY; DrawCursors clamps it and applies it. In X/Y mode a
    // vertical cursor's Time holds the pixel column itself; otherwise it snaps to a sample, and
    // stays put if there is none.
    if (c.Mode == TScopeCursor::Horizontal) {
        c.NewY = y;
    } else if (c.Mode == TScopeCursor::Vertical) {
        if (XYMode()) {
            c.Time = x;
        } else {
            int64_t t = 0;
            int i = -1;
            if (GetXpixRecord(x, t, i)) {
                c.Index = i;
                c.Time = t;
            }
        }
    }
    DrawCursors(0);
}

bool TScopeDisplay::KeyDown(int Key)
{
    // Any key but the four arrows returns false so the caller can handle it. An arrow key is
    // always reported as used, even when nothing moves.
    constexpr int Left = 0x01000012, Up = 0x01000013, Right = 0x01000014, Down = 0x01000015;
    if (Key != Left && Key != Up && Key != Right && Key != Down)
        return false;
    TScopeCursor& c = Cursor[SelCursor];
    if (c.Mode == TScopeCursor::Horizontal) {
        if (Key == Up || Key == Down) {
            // Up lowers the screen row number; the range is enforced later in DrawCursors.
            c.NewY += Key == Up ? -1 : 1;
            DrawCursors(0);
        }
        return true;
    }
    if (c.Mode != TScopeCursor::Vertical || (Key != Left && Key != Right))
        return true;
    const int step = Key == Left ? -1 : 1;
    if (XYMode()) {
        // In X/Y mode the cursor moves one column within 0..10*DivW.
        c.Time = std::clamp<int64_t>(c.X + step, 0, 10 * DivW);
    } else {
        // Steps column by column until a sample maps to a column other than the cursor's. Several
        // samples sharing one column are thus skipped in a single key press.
        int col = c.X;
        int64_t t = 0;
        int i = -1;
        for (;;) {
            col += step;
            if (!GetXpixRecord(col, t, i))
                return true;  // no neighbouring sample: the cursor stays
            if (TimeColumn(t) != c.X)
                break;
        }
        c.Index = i;
        c.Time = t;
    }
    DrawCursors(0);
    return true;
}

// ---- lines and read-outs

void TScopeDisplay::DrawCursors(int Flag)
{
    // Flag 0 applies new positions: a cursor already drawn where it should be is skipped, others
    // are re-placed. Flag 1 only rewrites the text and leaves the drawn flags alone. Header text
    // 39 belongs to the first cursor and 40 to the others.
    if (!CursorsShown())
        return;
    const TScopeSetup& S = Eng.Setup;
    for (int ci = 0; ci < 3; ++ci) {
        TScopeCursor& c = Cursor[ci];
        if (c.Mode == TScopeCursor::Off)
            continue;
        const int header = ci == 0 ? 39 : 40;
        if (Flag == 0) {
            const int64_t col = XYMode() ? c.Time : TimeColumn(c.Time);
            if ((c.HDrawn && c.Y == c.NewY) || (c.VDrawn && col == c.X))
                continue;
            c.HDrawn = c.VDrawn = false;
        }
        if (c.Mode == TScopeCursor::Horizontal) {
            if (Flag == 0) {
                // NewY is kept within 0..10*DivH before it becomes the line's row.
                c.NewY = std::clamp(c.NewY, 0, 10 * DivH);
                c.Y = c.NewY;
                c.HDrawn = true;
            }
            // The helper line has no read-out column.
            if (ci == 2)
                continue;
            for (int k = 0; k < kScopeChannels; ++k) {
                const TScopeChannel& ch = S.Chan[k];
                // An unused or unresolved channel has its name, this cursor's cell and the
                // measurement cell blanked.
                if (ch.Address < 0 || !ch.Para) {
                    WriteCursorText(k + 1, 0, QStringLiteral(" "));
                    WriteCursorText(k + 1, ci + 1, QStringLiteral(" "));
                    WriteCursorText(k + 1, 3, QStringLiteral(" "));
                } else if (!(XYMode() && k == XYChan())) {
                    WriteCursorText(0, ci + 1, Text(1, header));
                    c.Values[k] = ValueAtRow(k, c.Y);
                    WriteCursorText(k + 1, 0, ch.Para->GetIdText(), ch.Colour);
                    WriteCursorText(k + 1, ci + 1, valueCell(*ch.Para, c.Values[k]));
                }
            }
        } else if (!XYMode()) {
            // A vertical cursor with no sample, or scrolled off to the left, writes no text and
            // keeps its old X.
            if (c.Index < 0 || c.Time < ScrollPos())
                continue;
            for (int k = 0; k < kScopeChannels; ++k)
                c.Values[k] = Eng.Ring[c.Index].ChanVal[k];
            // The column is clamped into int because the time-to-column mapping is 64-bit.
            c.X = int(std::clamp<int64_t>(TimeColumn(c.Time), 0, std::numeric_limits<int>::max()));
            if (Flag == 0)
                c.VDrawn = true;
            QString date;
            // StartDate is a day count with a fraction, as made by DateOf; the cursor time is
            // added to it as milliseconds and turned back into a date. StartDate 0 means no date
            // is known, so none is shown.
            if (Eng.StartDate != 0) {
                const double days = Eng.StartDate + double(c.Time) / 86400000.0;
                const QDateTime d = QDate(1899, 12, 30).startOfDay().addMSecs(std::llround(days * 86400000.0));
                date = QStringLiteral(" (") + d.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + u')';
            }
            WriteCursorText(0, ci + 1, Text(1, header) + u':' + QString::number(c.Time) + Eng.TimeUnit + date);
            for (int k = 0; k < kScopeChannels; ++k) {
                const TScopeChannel& ch = S.Chan[k];
                if (ch.Address < 0 || !ch.Para)
                    continue;
                WriteCursorText(k + 1, 0, ch.Para->GetIdText(), ch.Colour);
                WriteCursorText(k + 1, ci + 1, valueCell(*ch.Para, c.Values[k]));
            }
        } else {
            // In X/Y mode a vertical cursor's Time is a column, and only the X/Y channel has a
            // value at that column.
            const int k = XYChan();
            c.Values[k] = XYValueAtColumn(int(c.Time));
            c.X = int(c.Time);
            if (Flag == 0)
                c.VDrawn = true;
            WriteCursorText(0, ci + 1, Text(1, header));
            const TScopeChannel& ch = S.Chan[k];
            if (ch.Address >= 0 && ch.Para) {
                WriteCursorText(k + 1, 0, ch.Para->GetIdText(), ch.Colour);
                WriteCursorText(k + 1, ci + 1, valueCell(*ch.Para, c.Values[k]));
            }
        }
    }
    measure();
}

void TScopeDisplay::measure()
{
    const TScopeSetup& S = Eng.Setup;
    const TScopeCursor& c1 = Cursor[0];
    const TScopeCursor& c2 = Cursor[1];
    // Integral and RMS need two vertical cursors; otherwise the mode falls back to 0, and two
    // vertical cursors never stay at 0. In X/Y mode the integral is passed over in favour of RMS.
    const bool bothV = c1.Mode == TScopeCursor::Vertical && c2.Mode == TScopeCursor::Vertical;
    if (!bothV)
        MeasMode = 0;
    else if (MeasMode == 0)
        MeasMode = 1;
    if (XYMode() && MeasMode == 2)
        MeasMode = 3;

    auto used = [&](int k) { return S.Chan[k].Address >= 0 && S.Chan[k].Para; };
    // A vertical cursor without a sample, or left of the visible time, has
    // no values to take a difference of.
    auto placed = [&](const TScopeCursor& c) {
        return c.Mode == TScopeCursor::Horizontal
            || (c.Mode == TScopeCursor::Vertical && (XYMode() || (c.Index >= 0 && c.Time >= ScrollPos())));
    };
    if (MeasMode <= 1) {
        const bool bothOn = placed(c1) && placed(c2);
        // Mode 1 adds the time between the cursors to the header, e.g. times 200 and 350 give
        // ":150" plus the unit.
        QString h = Text(1, 41);
        if (MeasMode == 1 && bothOn)
            h += u':' + QString::number(c2.Time - c1.Time) + Eng.TimeUnit;
        WriteCursorText(0, 3, h);
        for (int k = 0; k < kScopeChannels; ++k) {
            if (!used(k))
                continue;
            bool show = bothOn;
            // In X/Y mode both cursors must be of one kind. A vertical pair has values only for
            // the X/Y channel, and a horizontal pair only for the others.
            if (XYMode()) {
                if (c1.Mode != c2.Mode)
                    show = false;
                else if (c1.Mode == TScopeCursor::Vertical)
                    show = show && k == XYChan();
                else
                    show = show && k != XYChan();
            }
            if (!show) {
                WriteCursorText(k + 1, 3, QStringLiteral(" "));
                continue;
            }
            // Second cursor minus first, saturated to int32, e.g. 40 and 100 give 60, shown in the
            // channel's span format.
            const int32_t d = int32_t(limit32(int64_t(c2.Values[k]) - c1.Values[k]));
            WriteCursorText(k + 1, 3, valueCell(SpanDescription(*S.Chan[k].Para), d, d));
        }
        return;
    }
    // Header text 42 belongs to the integral and 43 to RMS.
    WriteCursorText(0, 3, Text(1, MeasMode == 2 ? 42 : 43));
    const bool indexed = c1.Index >= 0 && c2.Index >= 0;
    // The walk runs forward in time from the earlier cursor's sample.
    const TScopeCursor& left = c1.Time < c2.Time ? c1 : c2;
    // Compares addresses, so right is the other cursor even when both times are equal.
    const TScopeCursor& right = &left == &c1 ? c2 : c1;
    for (int k = 0; k < kScopeChannels; ++k) {
        if (!used(k))
            continue;
        if (!indexed) {
            WriteCursorText(k + 1, 3, QStringLiteral(" "));
            continue;
        }
        const TParaRec& p = *S.Chan[k].Para;
        if (MeasMode == 2) {
            int64_t sum = 0;
            const bool ok = ScopeIntegral(Eng, k, left.Index, right.Index, sum);
            WriteCursorText(k + 1, 3, ok ? ScopeIntegralText(p, sum) : QString::fromLatin1(kCalcErrorText));
            continue;
        }
        // The bracket shows the RMS of the raw samples; the text that of
        // the values the trace shows, which include the display offset.
        auto rmsOf = [&](double offset) {
            double rms = 0;
            // A single sample's RMS is just its magnitude.
            if (left.Index == right.Index) {
                rms = std::fabs(Eng.Ring[left.Index].ChanVal[k] + offset);
            } else {
                double sq = 0;
                int n = 0;
                int i = left.Index;
                // Walks forward from left to right, wrapping after LastIndex to 0. It stops early
                // at RingEnd and never takes more than one ring's worth of samples, so n is at
                // least 1. Example: values 3 and 4 give sqrt((9+16)/2) = 3.54, rounded to 4.
                for (int guard = 0; guard < kScopeRingSize; ++guard) {
                    const double v = Eng.Ring[i].ChanVal[k] + offset;
                    sq += v * v;
                    ++n;
                    if (i == right.Index || i == Eng.RingEnd)
                        break;
                    i = i >= Eng.LastIndex ? 0 : i + 1;
                }
                rms = std::sqrt(sq / n);
            }
            // Capped at kMax32 so the conversion to int32 stays in range.
            return int32_t(std::llround(std::min(rms, double(kMax32))));
        };
        WriteCursorText(k + 1, 3, valueCell(SpanDescription(p), rmsOf(p.Offset), rmsOf(0)));
    }
}

// Trapezoid integral from sample From towards To: each step adds d*min(u,v) plus d*|v-u|/2, in
// units scaled by 10000 and by Mul/Div/1000. Example: u=2, v=4, d=10, Mul/Div=1000 gives t1=100000
// and t2=200000, so Sum=300000, shown as 30. It fails only without a parameter or with Div 0.
bool ScopeIntegral(const TScopeEngine& Eng, int Chan, int From, int To, int64_t& Sum)
{
    Sum = 0;
    const TParaRec* p = Eng.Setup.Chan[Chan].Para;
    if (!p || p->Div == 0)
        return false;
    const float s = float(p->Mul) / float(p->Div) / 1000.0f;
    int i = From;
    // From == To adds nothing and still succeeds; reaching RingEnd ends the walk as well.
    for (int guard = 0; guard < kScopeRingSize && i != To && i != Eng.RingEnd; ++guard) {
        const int w = i >= Eng.LastIndex ? 0 : i + 1;
        // The values the trace shows: the display offset included.
        const double u = double(Eng.Ring[i].ChanVal[Chan]) + p->Offset;
        const double v = double(Eng.Ring[w].ChanVal[Chan]) + p->Offset;
        const double d = Eng.Ring[w].TimeDelta;
        const double a = double(roundSat(std::fabs(v - u) * 10000.0));
        const double b = double(roundSat(std::min(u, v) * 10000.0));
        const int64_t t1 = roundSat(double(roundSat(d * a / 2.0)) * s);
        const int64_t t2 = roundSat(double(roundSat(d * b)) * s);
        // Adds with overflow detection and saturates to the int64 limit in the direction of the
        // term.
        for (int64_t term : {t1, t2})
            if (__builtin_add_overflow(Sum, term, &Sum))
                Sum = term > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
        i = w;
    }
    return true;
}

QString ScopeIntegralText(const TParaRec& p, int64_t Sum)
{
    // Undoes the 10000 scaling with up to 15 significant digits, uses the local decimal separator,
    // and takes the unit from the low six bits of Format.
    QString n = QString::number(double(Sum) / 10000.0, 'g', 15);
    n.replace(u'.', DecimalSeparator());
    return n + u' ' + UnitText(p.Format & 0x3F) + QStringLiteral("*sec");
}
