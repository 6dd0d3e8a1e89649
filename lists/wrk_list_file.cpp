/*
 * Reads and writes the work-list text format, and reads the trace format. Both readers first split
 * the bytes with wholeLines, which decodes each whole line from Windows-1252 and notes a cut-off
 * last line. ReadWrkFile then sorts each non-blank line into a column width, a comment or a row
 * parsed by ParseLine. ReadTraceFile takes the lines in pairs. ParseDec parses every number field;
 * WrkFileBytes writes widths, comments and rows with CR LF in the shapes ReadWrkFile recognises.
 */
#include "lists/wrk_list_file.h"

#include "platform/codepage.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <limits>

namespace wrkfile {

namespace {

// The file's whole lines, ended by CR LF, CR or LF; a last line without its
// line end (the file was cut off) is none of them: its number goes to
// CutLine (0: none).
QStringList wholeLines(const QByteArray& bytes, int& CutLine)
{
    const TTextLines t = SplitTextLines(bytes, TLineEnds::Any);
    CutLine = t.CutLine;
    QStringList lines;
    lines.reserve(t.Lines.size());
    for (const QByteArray& l : t.Lines)
        lines.append(fromCodePage(l, CodePage::Cp1252));
    return lines;
}

} // namespace

// Accumulates in 64 bits so the digits may pass the int32 maximum before the final range check.
// Blanks anywhere fail, so callers trim first. Example: "-2147483648" reaches v = 2147483648,
// which the loop still allows (max + 1), and the sign brings it into range; "+2147483648" passes
// the loop but fails the final check.
bool ParseDec(QStringView text, int32_t& out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An empty text or a lone sign is not a number.
    if (i >= text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Stops once no sign could bring the value into range, so a long run of digits cannot
        // overflow int64.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = int32_t(v);
    return true;
}

bool ParseLine(const QString& line, TWrkListItem& row)
{
    // These defaults fail the range check below, so a line with fewer than three fields becomes a
    // blank row. Example: "100" keeps inverter -1, and "5,100" keeps set -2; both give a blank
    // row.
    int32_t inv = -1;
    int32_t set = -2;
    int32_t adr = 0;
    QString rest = line;
    const qsizetype c1 = line.indexOf(u',');
    if (c1 >= 0) {
        if (!ParseDec(QStringView(line).left(c1).trimmed(), inv))
            return false;
        const qsizetype c2 = line.indexOf(u',', c1 + 1);
        if (c2 >= 0) {
            if (!ParseDec(QStringView(line).mid(c1 + 1, c2 - c1 - 1).trimmed(), set))
                return false;
            rest = line.mid(c2 + 1);
        } else {
            rest = line.mid(c1 + 1);
        }
    }
    QString remark;
    const qsizetype semi = rest.indexOf(u';');
    // The address ends at the first ";". Everything after it, untrimmed, is the remark, which may
    // itself contain ";".
    QStringView adrText = semi >= 0 ? QStringView(rest).left(semi).trimmed() : QStringView(rest).trimmed();
    if (semi >= 0)
        remark = rest.mid(semi + 1);
    if (!ParseDec(adrText, adr))
        return false;

    row = TWrkListItem{};
    row.Remark = remark;
    // Set -1 is in range. Any field out of range blanks all three numbers, but the line is still
    // accepted with its remark. Example: "5,3,100;pump" gives 5, 3, 100 and remark "pump";
    // "240,0,1" gives a blank row.
    if (inv < 0 || inv > 239 || set < -1 || set > 255 || adr < 0 || adr > 0x7FFF) {
        row.Inverter = -1;
        row.SetSel = -1;
        row.Address = -1;
        return true;
    }
    row.Inverter = inv;
    row.SetSel = set;
    row.Address = adr;
    return true;
}

QByteArray WrkFileBytes(const std::array<int, 6>& widths, const QStringList& comments,
                        const std::vector<std::shared_ptr<TWrkListItem>>& rows)
{
    QString text;
    // The ";#COLWIDTH_" prefix is what ReadWrkFile checks to take these lines as widths rather
    // than comments.
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral(";#COLWIDTH_%1=%2\r\n").arg(i).arg(widths[size_t(i)]);
    for (const QString& c : comments)
        text += u';' + c + QStringLiteral("\r\n");
    for (const auto& r : rows) {
        QString remark = r->Remark;
        // A line break would end the row line; the reader would take the
        // rest for a line of its own.
        remark.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        remark.replace(u'\r', u' ');
        remark.replace(u'\n', u' ');
        // ParseLine reads "-1,-1,-1" back as a blank row through its range check.
        if (r->IsBlank())
            text += QStringLiteral("-1,-1,-1;") + remark + QStringLiteral("\r\n");
        else
            text += QStringLiteral("%1,%2,%3;").arg(r->Inverter).arg(r->SetSel).arg(r->Address) + remark
                + QStringLiteral("\r\n");
    }
    return toCodePage(text, CodePage::Cp1252, '?');
}

QStringList MemoCommentLines(const QString& Memo)
{
    // Example: "a\nb\n" splits into "a", "b", "" and the trailing empty entry is dropped, giving
    // two lines. "a\n\nb" keeps its empty middle line.
    if (Memo.isEmpty())
        return {};
    QStringList lines = Memo.split(u'\n');
    if (Memo.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

WrkFileContent ReadWrkFile(const QByteArray& bytes)
{
    WrkFileContent out;
    // Only the first line for each column width counts; later ones are skipped without being
    // parsed.
    std::array<bool, 6> seen{};
    int lineNo = 0;
    bool anything = false;
    int cutLine = 0;
    const QStringList lines = wholeLines(bytes, cutLine);
    // With a cut line, the count runs up to it; otherwise it is the number of whole lines.
    out.Report.Lines = cutLine ? cutLine : int(lines.size());
    for (const QString& line : lines) {
        ++lineNo;
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        anything = true;
        // A ";#" line that names no width, or has no "=", falls through and becomes a comment.
        if (t.startsWith(QStringLiteral(";#"))) {
            const qsizetype eq = t.indexOf(u'=');
            const QString name = eq >= 0 ? t.left(eq) : t;
            int col = -1;
            for (int i = 0; i < 6; ++i)
                if (name == QStringLiteral(";#COLWIDTH_%1").arg(i))
                    col = i;
            if (col >= 0 && eq >= 0) {
                if (!seen[size_t(col)]) {
                    seen[size_t(col)] = true;
                    int32_t w = 0;
                    if (!ParseDec(QStringView(t).mid(eq + 1).trimmed(), w)) {
                        // A bad width stops the read here; rows and comments after this line are
                        // not read.
                        out.Report.StopAt(TListReadReport::stBadWidth, lineNo);
                        return out;
                    }
                    out.Widths[size_t(col)] = w;
                }
                continue;
            }
        }
        if (t.startsWith(u';')) {
            // Blanks before the ";" are not part of the comment either.
            qsizetype semi = line.indexOf(u';');
            out.Comments.append(line.mid(semi + 1));
            continue;
        }
        auto row = std::make_shared<TWrkListItem>();
        if (ParseLine(line, *row))
            out.Rows.push_back(std::move(row));
        else
            out.Report.Drop(lineNo);
    }
    // A file with no bytes also counts as empty here, unlike in ReadTraceFile.
    out.Report.Empty = !anything && !cutLine;
    if (cutLine)
        out.Report.StopAt(TListReadReport::stCut, cutLine);
    return out;
}

TraceFileContent ReadTraceFile(const QByteArray& bytes)
{
    TraceFileContent out;
    int cutLine = 0;
    const QStringList lines = wholeLines(bytes, cutLine);
    out.Report.Lines = cutLine ? cutLine : int(lines.size());
    // No line at all is an even number of lines: an empty list, read whole.
    out.Report.Empty = !cutLine && !lines.isEmpty()
        && std::all_of(lines.begin(), lines.end(), [](const QString& l) { return l.trimmed().isEmpty(); });
    if (out.Report.Empty)
        return out;
    // A cut file's count says nothing: the pairs before the cut line are read.
    if (!cutLine && lines.size() % 2 != 0) {
        out.Report.StopAt(TListReadReport::stOddLines, 0);
        return out;
    }
    // Stepping while i + 1 is in range leaves a last unpaired whole line of a cut file unread.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        int32_t inv = 0;
        int32_t adr = 0;
        const bool invOk = ParseDec(QStringView(lines[i]).trimmed(), inv);
        if (!invOk || !ParseDec(QStringView(lines[i + 1]).trimmed(), adr)) {
            out.Report.StopAt(TListReadReport::stNotNumber, int(invOk ? i + 2 : i + 1));
            return out;
        }
        auto row = std::make_shared<TWrkListItem>();
        row->Inverter = inv;
        row->Address = adr;
        row->SetSel = -1;
        out.Rows.push_back(std::move(row));
    }
    if (cutLine)
        out.Report.StopAt(TListReadReport::stCut, cutLine);
    return out;
}

QString Extension(const QString& path)
{
    // Only a dot after the last separator counts. Example: "dir.v2/list" gives empty, and
    // "a/list.wr5" gives ".wr5".
    const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > sep ? path.mid(dot) : QString();
}

bool IsTraceFileName(const QString& path)
{
    return Extension(path) == QStringLiteral(".trc");
}

} // namespace wrkfile
