/*
 * Turns parsed language sections back into escaped source text, compiles them into the binary
 * ".srb" file, and checks a source against a tab-separated key inventory. compile writes a header
 * (version, magic, section count) and reserves an offset table. It then fills each table slot as
 * it appends that section's entries: a 16-bit line count, then each line as a length byte followed
 * by its code-page bytes. parseInventory produces InventoryKeys, which checkAgainstInventory
 * applies to the sections. Both gather every problem as a message instead of stopping at the first
 * one.
 */
#include "tools/lngtool/lang_source.h"

#include <QRegularExpression>
#include <QSet>

#include <set>

namespace lngsrc {

namespace {

constexpr int kMaxSection = 19;  // the loader reads at most sections 0 to 19
constexpr int kVersion = 5;
const char kMagic[] = "VORTALIN50_SRB";

QString keyName(int section, int index)
{
    // Gives names like "(3,7)" for section 3, index 7; these prefix every error and fault message.
    return QStringLiteral("(%1,%2)").arg(section).arg(index);
}

// Little-endian low 16 bits: v = 0x1234 appends 0x34 then 0x12, and anything above 0xFFFF is cut
// off.
void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
}

// Overwrites four bytes in place, so pos..pos+3 must already exist; compile reserves the table
// before patching it.
void set32(QByteArray& b, int pos, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

} // namespace

QString escapeEntry(const Entry& entry)
{
    // An entry with no lines is written as the marker, which keeps it distinct from one empty
    // line, whose value is an empty string.
    if (entry.isEmpty())
        return QStringLiteral("\\z");
    QStringList parts;
    for (const QString& line : entry) {
        QString out;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Only blanks at either end are escaped, so they survive trimming on reading back: " a
            // b " becomes "\sa b\s". A lone " " counts as both ends.
            const bool edge = i == 0 || i == line.size() - 1;
            if (c == QLatin1Char('\\'))
                out += QStringLiteral("\\\\");
            else if (c == QLatin1Char('\t'))
                out += QStringLiteral("\\t");
            else if (c == QLatin1Char(' ') && edge)
                out += QStringLiteral("\\s");
            else
                out += c;
        }
        parts.append(out);
    }
    // The lines are joined with the two characters backslash and n, so the whole value stays on
    // one source line: {"a","b"} gives "a\nb".
    QString joined = parts.join(QStringLiteral("\\n"));
    // A single line that reads like the no-lines marker must stay a line.
    if (joined == QLatin1String("\\z"))
        joined = QStringLiteral("\\\\z");
    return joined;
}

QString formatSource(const Sections& sections)
{
    QString out;
    // Sections is ordered by number, so sections come out ascending with a blank line between
    // them, and each key is the entry's position from 0.
    for (const auto& [num, entries] : sections) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QStringLiteral("[%1]\n").arg(num);
        for (size_t i = 0; i < entries.size(); ++i)
            out += QStringLiteral("%1=%2\n").arg(i).arg(escapeEntry(entries[i]));
    }
    return out;
}

QByteArray compile(const Sections& sections, CodePage cp, QStringList* errors)
{
    QStringList errs;
    // The count is the highest section number plus one, so gaps are written as empty sections:
    // sections {0, 2} give a count of 3.
    const int count = sections.empty() ? 0 : sections.rbegin()->first + 1;
    // The map is ordered, so checking its first and last keys covers the whole range.
    if (!sections.empty() && (sections.begin()->first < 0 || count - 1 > kMaxSection))
        errs.append(QStringLiteral("section numbers must lie in 0 to %1").arg(kMaxSection));

    QByteArray out;
    put16(out, kVersion);
    out.append(kMagic, 14);
    put32(out, count);
    // The offset table starts after 2 version bytes, 14 magic bytes and the 4-byte count, that is,
    // at byte 20.
    const int table = out.size();
    out.append(QByteArray(4 * std::max(count, 0), '\0'));
    // After a range error no section body is written, and the output is discarded below.
    if (errs.isEmpty()) {
        for (int num = 0; num < count; ++num) {
            // Each slot holds the absolute offset of its section from the file start, taken just
            // before that section's data is appended.
            set32(out, table + 4 * num, out.size());
            const auto it = sections.find(num);
            if (it == sections.end()) {
                // A section absent from the map is still written, as zero entries, so its slot
                // points at valid data.
                put32(out, 0);
                continue;
            }
            put32(out, int32_t(it->second.size()));
            for (size_t i = 0; i < it->second.size(); ++i) {
                const Entry& entry = it->second[i];
                // Oversized entries are reported but writing carries on, so all faults of the run
                // get collected; the bytes are dropped at the end anyway.
                if (entry.size() > 0x7FFF)
                    errs.append(keyName(num, int(i)) + QStringLiteral(": too many lines"));
                put16(out, int(entry.size()));
                for (const QString& line : entry) {
                    for (const QChar c : line) {
                        // Every unmappable character is reported on its own, as four or more hex
                        // digits, e.g. U+0041.
                        if (unicodeToCodePage(c.unicode(), cp) < 0) {
                            errs.append(keyName(num, int(i))
                                        + QStringLiteral(": character U+%1 has no place in the code page")
                                              .arg(c.unicode(), 4, 16, QLatin1Char('0')));
                        }
                    }
                    const QByteArray bytes = toCodePage(line, cp);
                    if (bytes.size() > 255)
                        errs.append(keyName(num, int(i)) + QStringLiteral(": a line longer than 255 bytes"));
                    // The length byte is capped and only the first 255 bytes are kept, so the
                    // layout stays consistent until the error discards it.
                    out.append(char(std::min<qsizetype>(bytes.size(), 255)));
                    out.append(bytes.left(255));
                }
            }
        }
    }
    // Messages are appended to the caller's list, not written over it; bytes are returned only
    // when this run found no error.
    if (errors)
        *errors += errs;
    return errs.isEmpty() ? out : QByteArray();
}

InventoryResult parseInventory(const QString& text)
{
    InventoryResult r;
    // Catches duplicate keys; a duplicate is still added to keys after being reported.
    std::set<std::pair<int, int>> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The first non-blank, non-comment line is taken as the header and its contents are never
    // checked.
    bool header = true;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            header = false;
            continue;
        }
        // The reported number is the physical line counted from 1, with blank and comment lines
        // included.
        const QString where = QStringLiteral("inventory line %1: ").arg(n + 1);
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 7) {
            r.errors.append(where + QStringLiteral("%1 fields, 7 expected").arg(f.size()));
            continue;
        }
        bool ok1 = false, ok2 = false;
        InventoryKey k;
        k.section = f[0].toInt(&ok1);
        k.index = f[1].toInt(&ok2);
        // Only the section is bounded here; an index past the section's end surfaces later as
        // "missing".
        if (!ok1 || !ok2 || k.section < 0 || k.section > kMaxSection || k.index < 0) {
            r.errors.append(where + QStringLiteral("bad section or index"));
            continue;
        }
        k.role = f[2].trimmed();
        k.lines = f[3].trimmed();
        static const QRegularExpression linesRe(QStringLiteral("^(\\d+\\+?|codes)$"));
        // Accepts "2", "2+" or "codes"; a leading zero rejects "0" and "05". The key is still kept
        // after this error.
        if (!linesRe.match(k.lines).hasMatch() || k.lines.startsWith(QLatin1Char('0')))
            r.errors.append(where + QStringLiteral("lines must be a count n, n+ or codes"));
        for (const QString& p : f[4].split(QLatin1Char(','), Qt::SkipEmptyParts))
            k.placeholders.append(p.trimmed());
        k.germanDefault = f[5];
        k.note = f[6];
        if (!seen.insert({k.section, k.index}).second)
            r.errors.append(where + QStringLiteral("key %1 listed twice").arg(keyName(k.section, k.index)));
        r.keys.push_back(k);
    }
    return r;
}

std::vector<int> requiredResultCodes()
{
    std::vector<int> codes;
    for (int i = 1; i <= 16; ++i)
        codes.push_back(i);
    for (int c : {-1, -2, -3, -4, -7, -8, -9, -10, -11, -100, -101, -103, -104, -105, -300, -400, -1010, -1011,
                  -1020})
        codes.push_back(c);
    return codes;
}

QStringList checkAgainstInventory(const Sections& sections, const std::vector<InventoryKey>& keys, bool german)
{
    QStringList faults;
    static const QRegularExpression placeholderRe(QStringLiteral("@[Pp][1-3]"));
    for (const InventoryKey& k : keys) {
        const QString name = keyName(k.section, k.index);
        const auto sec = sections.find(k.section);
        // A missing section or an index past its end skips every other check for that key.
        if (sec == sections.end() || k.index >= int(sec->second.size())) {
            faults.append(name + QStringLiteral(" missing"));
            continue;
        }
        const Entry& entry = sec->second[size_t(k.index)];
        if (k.lines != QLatin1String("codes")) {
            const bool atLeast = k.lines.endsWith(QLatin1Char('+'));
            // "2+" is read as at least 2 lines; "3" means exactly 3.
            const int n = QStringView(k.lines).left(atLeast ? k.lines.size() - 1 : k.lines.size()).toInt();
            if (!atLeast && entry.size() != n)
                faults.append(name + QStringLiteral(" must have %1 line(s), has %2").arg(n).arg(entry.size()));
            if (atLeast && entry.size() < n)
                faults.append(name + QStringLiteral(" needs at least %1 line(s), has %2").arg(n).arg(entry.size()));
        } else if (entry.isEmpty()) {
            faults.append(name + QStringLiteral(" has no line"));
        }
        const QString all = entry.join(QLatin1Char('\n'));
        const QStringList roles = k.role.split(QLatin1Char(','));
        // The number follows at once: without the blank they run together.
        const bool prefix = roles.contains(QLatin1String("prefix"));
        // Only the first line has to end with a blank.
        if (prefix && !entry.isEmpty() && !entry.first().endsWith(QLatin1Char(' ')))
            faults.append(name + QStringLiteral(" stands before a number and must end with a blank"));
        // The message dialog takes a leading digit or ":" of a button caption
        // as its glyph code and hides it.
        if (roles.contains(QLatin1String("button")) && !entry.isEmpty()
            && !entry.first().isEmpty()
            && (entry.first().front().isDigit() || entry.first().front() == QLatin1Char(':')))
            faults.append(name + QStringLiteral(": a button caption must not begin with a digit or \":\""));
        if (k.lines == QLatin1String("codes")) {
            std::map<QString, QString> byCode;
            for (const QString& line : entry) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                // Rejects lines without "=" and lines that start with "=", whose code would be
                // empty; for repeated codes emplace keeps the first.
                if (eq <= 0) {
                    faults.append(name + QStringLiteral(": line \"%1\" is not code=text").arg(line));
                    continue;
                }
                byCode.emplace(line.left(eq), line.mid(eq + 1));
            }
            for (int code : requiredResultCodes()) {
                // Codes are matched as decimal text, so "01=..." does not count as code 1.
                const auto it = byCode.find(QString::number(code));
                if (it == byCode.end() || it->second.trimmed().isEmpty())
                    faults.append(name + QStringLiteral(": no text for result code %1").arg(code));
            }
        }
        QSet<QString> used;
        auto it = placeholderRe.globalMatch(all);
        // Placeholders are found in either case and uppercased, so "@p2" counts as "@P2"; only
        // numbers 1 to 3 are recognised.
        while (it.hasNext())
            used.insert(it.next().captured(0).toUpper());
        for (const QString& p : k.placeholders) {
            if (!all.contains(p))
                faults.append(name + QStringLiteral(" lacks the placeholder %1").arg(p));
        }
        for (const QString& p : used) {
            if (!k.placeholders.contains(p))
                faults.append(name + QStringLiteral(" uses %1, which its caller does not fill").arg(p));
        }
        if (german && !k.germanDefault.isEmpty()) {
            // The inventory default is unescaped like a source value and compared line by line
            // with the entry.
            const auto def = unescapeEntry(k.germanDefault);
            if (!def)
                faults.append(name + QStringLiteral(": German default in the inventory is not a valid value"));
            else if (*def != entry)
                faults.append(name + QStringLiteral(": German text differs from the built-in default \"%1\"")
                                         .arg(k.germanDefault));
        }
    }
    return faults;
}

} // namespace lngsrc
