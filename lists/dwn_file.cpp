/*
 * Reads and writes download-list and operator-parameter list files as Windows-1252 text with CR LF
 * line ends. ReadDwnFile splits the bytes into lines, decodes each one and passes it through
 * ParseDwnLine. It keeps remark and field lines in file order and records dropped lines, a cut-off
 * last line or CR-only line ends in the report. DwnListBytes and OpParaListBytes go the other way:
 * a remark, then a configuration or operator-list line, then entry lines whose text is cleaned so
 * each line parses back as written. ParseOpParaNote recovers a parameter description from an
 * entry's note, and DwnCfgIdOfBytes reuses the reader to find a file's configuration number.
 */
#include "lists/dwn_file.h"

#include "platform/file_save.h"
#include "platform/codepage.h"
#include "platform/text_lines.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A trimmed decimal integer within lo..hi.
std::optional<int64_t> toInt(const QString& text, int64_t lo, int64_t hi)
{
    bool ok = false;
    // Base 10 only; empty or blank text fails. For example, " 70000 " checked against the signed
    // 16-bit range gives nullopt.
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return int64_t(v);
}

constexpr int64_t kI16Lo = std::numeric_limits<int16_t>::min();
constexpr int64_t kI16Hi = std::numeric_limits<int16_t>::max();
constexpr int64_t kI32Lo = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Hi = std::numeric_limits<int32_t>::max();

// Text that must stay within one line (and, for names, within one field).
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString fieldText(const QString& text)
{
    QString t = oneLine(text);
    // A "," or ";" left in a name would split the field or start the note when the line is read
    // back.
    t.replace(u',', u' ');
    t.replace(u';', u' ');
    return t.trimmed();
}

// Blank lines and user steps have fixed fields, whatever the line holds in
// memory (a blank line read from an older file or built by the complete list
// carries set selector -1): address and set selector 0, a blank line's value 0.
QString entryFields(const TDwnEntry& e)
{
    if (e.IsBlank())
        return QStringLiteral("0,0,%1,0").arg(DwnMode::Blank);
    if (e.IsUserStep())
        return QStringLiteral("0,%1,%2,0").arg(e.Value).arg(DwnMode::UserStep);
    return QStringLiteral("%1,%2,%3,%4").arg(e.Address).arg(e.Value).arg(e.Mode).arg(e.SetMask);
}

QString opDescription(const TParaRec& p, bool unsignedWords)
{
    // Attr and Flags are written unsigned for the operator window or as signed 32-bit for lists.
    // 0xFFFFFFFF becomes 4294967295 or -1, and ParseOpParaNote accepts both.
    const QString attr = unsignedWords ? QString::number(p.Attr) : QString::number(int32_t(p.Attr));
    const QString flags = unsignedWords ? QString::number(p.Flags) : QString::number(int32_t(p.Flags));
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(fieldText(p.GetName(0)))
        .arg(p.Mul)
        .arg(p.Div)
        .arg(p.Offset)
        .arg(p.Format)
        .arg(attr, flags);
}

}  // namespace

TDwnFileLine ParseDwnLine(const QString& rawLine)
{
    TDwnFileLine r;
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
        return r;
    if (line.startsWith(u';')) {
        r.kind = TDwnFileLine::Remark;
        // The line is already trimmed, so only blanks directly after the ";" survive in the
        // remark.
        r.Text = line.mid(1);
        return r;
    }
    const int semi = line.indexOf(u';');
    const QString fieldPart = semi < 0 ? line : line.left(semi);
    // The note is taken before the fields are checked, so an Ignored line carries it too.
    if (semi >= 0)
        r.Text = line.mid(semi + 1).trimmed().left(kDwnNoteLen);
    r.kind = TDwnFileLine::Ignored;
    // Any "." in the field part, as in "1.5", makes the whole line Ignored.
    if (fieldPart.contains(u'.'))
        return r;
    const QStringList fields = fieldPart.split(u',');
    if (fields.size() > 4)
        return r;
    std::array<int64_t, 4> v{};
    for (int i = 0; i < fields.size(); ++i) {
        const auto n = toInt(fields[i], kI32Lo, kI32Hi);
        if (!n)
            return r;
        v[size_t(i)] = *n;
    }
    // SetMask keeps -1 and Mode keeps 0 when the line does not give them. For example, "100,5"
    // yields Address 100, Value 5, Mode 0 and SetMask -1.
    switch (fields.size()) {
    case 1:
        r.Value = int32_t(v[0]);
        break;
    case 2:
        r.Address = int32_t(v[0]);
        r.Value = int32_t(v[1]);
        break;
    case 3:
        r.Address = int32_t(v[0]);
        r.Value = int32_t(v[1]);
        r.SetMask = int32_t(v[2]);
        break;
    default:
        r.Address = int32_t(v[0]);
        r.Value = int32_t(v[1]);
        r.Mode = int32_t(v[2]);
        r.SetMask = int32_t(v[3]);
        break;
    }
    // Cut to their fields' sizes they would name another address or mode.
    if (r.Address < kI16Lo || r.Address > kI16Hi || r.SetMask < kI16Lo || r.SetMask > kI16Hi
        || r.Mode < 0 || r.Mode > 255)
        return r;
    // FieldCount is set only for accepted lines.
    r.FieldCount = int(fields.size());
    r.kind = TDwnFileLine::Fields;
    return r;
}

namespace {

QStringList decoded(const QList<QByteArray>& lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QByteArray& l : lines)
        out.append(fromCodePage(l, CodePage::Cp1252));
    return out;
}

}  // namespace

QStringList SplitDwnFileLines(const QByteArray& bytes)
{
    return decoded(SplitTextLines(bytes, TLineEnds::CrLf).Lines);
}

TDwnFileContent ReadDwnFile(const QByteArray& bytes)
{
    TDwnFileContent out;
    const TTextLines text = SplitTextLines(bytes, TLineEnds::CrLf);
    if (text.CrAlone) {
        out.Report.StopAt(TListReadReport::stCrAlone, 1);
        return out;
    }
    // Empty starts true and is cleared by the first non-blank line. The line count is the cut
    // line's number when the file is cut off.
    out.Report.Empty = true;
    int lineNo = 0;
    const QStringList lines = decoded(text.Lines);
    const int cutLine = text.CutLine;
    out.Report.Lines = cutLine ? cutLine : int(lines.size());
    for (const QString& raw : lines) {
        ++lineNo;
        TDwnFileLine l = ParseDwnLine(raw);
        if (l.kind == TDwnFileLine::Empty)
            continue;
        out.Report.Empty = false;
        // Drop records the 1-based number of the Ignored line.
        if (l.kind == TDwnFileLine::Ignored)
            out.Report.Drop(lineNo);
        else
            out.Lines.push_back(std::move(l));
    }
    if (cutLine) {
        // A cut-off file is never reported empty, even when all its whole lines are blank.
        out.Report.Empty = false;
        out.Report.StopAt(TListReadReport::stCut, cutLine);
    }
    return out;
}

QByteArray DwnListBytes(const TDwnFileHeader& h, const TDwnList& lines)
{
    QString out;
    for (const QString& r : h.Remark)
        out += u';' + oneLine(r) + kCrLf;
    // The configuration line is address 0, CfgId, then the list kind's mode and 0. It is followed
    // by one line per column: index, width, ColLine, 0.
    if (h.OpList)
        out += QStringLiteral("0,%1,%2,0; Flag for operator list").arg(h.CfgId).arg(DwnFileMode::OpListLine) + kCrLf;
    else
        out += QStringLiteral("0,%1,%2,0").arg(h.CfgId).arg(DwnFileMode::CfgLine) + kCrLf;
    for (int i = 0; i < kDwnColCount; ++i)
        out += QStringLiteral("%1,%2,%3,0").arg(i).arg(h.ColWidths[size_t(i)]).arg(DwnFileMode::ColLine) + kCrLf;
    for (const TDwnEntryPtr& e : lines) {
        // Null entries are skipped without writing a line.
        if (!e)
            continue;
        QString line = entryFields(*e) + u';';
        if (h.OpList)
            line += e->Para ? opDescription(*e->Para, false) + u';' : QStringLiteral(" ,1,1,0,0,0,0;");
        line += oneLine(e->Note);
        out += line + kCrLf;
    }
    return toCodePage(out, CodePage::Cp1252);
}

void ParseOpParaNote(const QString& note, TParaRec& p, QString& lineNote)
{
    QString rest = note;
    bool failed = false;
    // Walks up to six comma-ended fields: a field without a following comma ends the loop, and a
    // failed conversion ends it and skips Flags. For example, "Speed,1,10,0,2,0,5;run" gives name
    // Speed, Mul 1, Div 10, Offset 0, Format 2, Attr 0, Flags 5 and LineNote "run".
    for (int field = 0; field < 6 && !failed; ++field) {
        const int comma = rest.indexOf(u',');
        if (comma < 0)
            break;
        const QString text = rest.left(comma).trimmed();
        rest = rest.mid(comma + 1);
        std::optional<int64_t> n;
        switch (field) {
        case 0:
            // The name goes to language slots 0 and 1, and continue skips the number conversion.
            p.SetName(0, text);
            p.SetName(1, text);
            continue;
        case 1:
        case 2:
        case 3:
            n = toInt(text, kI16Lo, kI16Hi);
            break;
        case 4:
            n = toInt(text, 0, 0xFFFF);
            break;
        default:
            // Written signed by lists, unsigned by the operator window.
            n = toInt(text, kI32Lo, int64_t(std::numeric_limits<uint32_t>::max()));
            break;
        }
        if (!n) {
            failed = true;
            break;
        }
        switch (field) {
        case 1: p.Mul = int16_t(*n); break;
        case 2: p.Div = int16_t(*n); break;
        case 3: p.Offset = int16_t(*n); break;
        case 4: p.Format = uint16_t(*n); break;
        default: p.Attr = uint32_t(*n); break;
        }
    }
    // Flags is read from the remaining text up to its first ";". LineNote is taken from what
    // follows even after a failed field.
    const int semi = rest.indexOf(u';');
    if (!failed)
        if (const auto n = toInt(semi < 0 ? rest : rest.left(semi), kI32Lo,
                                 int64_t(std::numeric_limits<uint32_t>::max())))
            p.Flags = uint32_t(*n);
    lineNote = semi < 0 ? QString() : rest.mid(semi + 1).trimmed().left(kDwnNoteLen);
}

int DwnCfgIdOfBytes(const QByteArray& bytes)
{
    // Only field lines count. The first operator-list line gives 0; a configuration line, or a
    // line with address -32768 and a positive value, gives its value.
    for (const TDwnFileLine& l : ReadDwnFile(bytes).Lines) {
        if (l.kind != TDwnFileLine::Fields)
            continue;
        if (l.Mode == DwnFileMode::OpListLine)
            return 0;
        if (l.Mode == DwnFileMode::CfgLine || (l.Address == -32768 && l.Value > 0))
            return l.Value;
    }
    return 0;
}

int GetDwnFileCfgId(const QString& Name)
{
    // Each of these gives -1: an empty name, something that is not a file, a failed open or a read
    // error.
    if (Name.isEmpty() || !QFileInfo(Name).isFile())
        return -1;
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return -1;
    return DwnCfgIdOfBytes(bytes);
}

QString OpParaTypeText(int32_t Id)
{
    static const char* const kTypes[] = {"Standard", "InterBus", "Profibus", "Can",
                                         "Sercos", "Devicenet", "Ethernet"};
    // The type is the upper 16 bits. For example, 0x00030102 gives 3 and so "Profibus", while a
    // negative Id gives a negative type and the "Unknown Type" text.
    const int type = int(Id >> 16);
    if (type >= 1 && type <= 7)
        return QString::fromLatin1(kTypes[type - 1]);
    return QStringLiteral("Unknown Type: %1").arg(type);
}

QByteArray OpParaListBytes(int32_t Id, const std::vector<TOpParaRow>& Rows)
{
    // The version is the lower 16 bits as four upper-case hex digits: 0x0102 becomes "0102".
    QString out = QStringLiteral(";Parameter of operator: ") + OpParaTypeText(Id)
        + QStringLiteral(" Version: ")
        + QStringLiteral("%1").arg(uint32_t(Id) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper() + kCrLf;
    out += QStringLiteral("0,%1,%2,0; Flag for operator list").arg(Id).arg(DwnFileMode::OpListLine) + kCrLf;
    // Rows without a description are written with a default-built TParaRec.
    const TParaRec none;
    for (const TOpParaRow& row : Rows) {
        const TParaRec& p = row.Para ? *row.Para : none;
        // Rows never read are written read-only. Otherwise DownloadWA takes precedence over
        // BusWrite, and a row with neither flag is read-only.
        const uint8_t mode = !row.Valid                        ? DwnMode::RO
            : (p.Flags & ParaFlag::DownloadWA)                 ? DwnMode::WA
            : (p.Flags & ParaFlag::BusWrite)                   ? DwnMode::RW
                                                               : DwnMode::RO;
        out += QStringLiteral("%1,%2,%3,%4;").arg(row.Address).arg(row.Value).arg(mode).arg(row.SetMask)
            + opDescription(p, true) + u';' + kCrLf;
    }
    return toCodePage(out, CodePage::Cp1252);
}

TSaveResult WriteOpParaList(const QString& Name, int32_t Id, const std::vector<TOpParaRow>& Rows)
{
    return SaveFileAtomically(Name, OpParaListBytes(Id, Rows));
}
