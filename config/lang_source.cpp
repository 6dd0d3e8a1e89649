/*
 * Parses the readable language source line by line into numbered sections of entries, collecting
 * every fault as a message instead of stopping. Each line is matched as a section header or an
 * "i=text" entry. The text is unescaped by unescapeEntry and kept in a per-section map keyed by
 * index. A second pass flattens each map into a vector in index order and reports gaps, since a
 * vector position stands for the index.
 */
#include "config/lang_source.h"

#include <QRegularExpression>

namespace lngsrc {

namespace {

constexpr int kMaxSection = 19;  // the loader reads at most sections 0 to 19

QString keyName(int section, int index)
{
    return QStringLiteral("(%1,%2)").arg(section).arg(index);
}

} // namespace

std::optional<Entry> unescapeEntry(const QString& value, QString* error)
{
    // Only a value that is exactly "\z" gives zero lines; "\z" inside a longer value reaches the
    // default branch and is an error.
    if (value == QLatin1String("\\z"))
        return Entry{};
    Entry lines;
    QString cur;
    // Example: the value "a\nb\s" yields the lines "a" and "b ".
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\')) {
            cur += c;
            continue;
        }
        if (i + 1 >= value.size()) {
            if (error)
                *error = QStringLiteral("backslash at the end of the text");
            return std::nullopt;
        }
        const QChar e = value.at(++i);
        switch (e.unicode()) {
        case 'n':
            lines.append(cur);
            cur.clear();
            break;
        case '\\':
            cur += QLatin1Char('\\');
            break;
        case 't':
            cur += QLatin1Char('\t');
            break;
        case 's':
            cur += QLatin1Char(' ');
            break;
        default:
            if (error)
                *error = QStringLiteral("unknown escape \\%1").arg(e);
            return std::nullopt;
        }
    }
    // The last line is always appended, so an empty value gives one empty line, unlike "\z".
    lines.append(cur);
    return lines;
}

ParseResult parseSource(const QString& text)
{
    ParseResult r;
    // The optional minus lets a negative number reach the range check, so it gets its own message
    // instead of "neither a section header nor an entry".
    static const QRegularExpression sectionRe(QStringLiteral("^\\s*\\[\\s*(-?\\d+)\\s*\\]\\s*$"));
    // Blanks may precede the index but not the "="; everything after "=" is kept as it stands,
    // trailing blanks included.
    static const QRegularExpression entryRe(QStringLiteral("^\\s*(-?\\d+)=(.*)$"));

    std::map<int, std::map<int, Entry>> found;
    // -1 means no valid section is open; after a rejected header every entry is reported as
    // outside a section until the next valid header.
    int section = -1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // Splitting at "\n" leaves the "\r" of CRLF files at the line end, where the entry pattern
        // would keep it in the text.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (const auto m = sectionRe.match(line); m.hasMatch()) {
            section = m.captured(1).toInt();
            if (section < 0 || section > kMaxSection) {
                r.errors.append(where + QStringLiteral("section %1 outside 0 to %2").arg(section).arg(kMaxSection));
                section = -1;
                continue;
            }
            // A repeated header is reported, yet its entries still merge into the same section;
            // found[section] makes a header alone define an empty section.
            if (found.count(section))
                r.errors.append(where + QStringLiteral("section %1 begins a second time").arg(section));
            found[section];
            continue;
        }
        const auto m = entryRe.match(line);
        if (!m.hasMatch()) {
            r.errors.append(where + QStringLiteral("neither a section header nor an entry"));
            continue;
        }
        if (section < 0) {
            r.errors.append(where + QStringLiteral("entry outside a section"));
            continue;
        }
        const int index = m.captured(1).toInt();
        if (index < 0) {
            r.errors.append(where + QStringLiteral("negative index"));
            continue;
        }
        QString err;
        const auto entry = unescapeEntry(m.captured(2), &err);
        if (!entry) {
            r.errors.append(where + err);
            continue;
        }
        auto& sec = found[section];
        // The first occurrence of an index wins; later ones are only reported.
        if (sec.count(index)) {
            r.errors.append(where + QStringLiteral("entry %1 given twice").arg(keyName(section, index)));
            continue;
        }
        sec[index] = *entry;
    }

    for (auto& [num, entries] : found) {
        Section s;
        int expected = 0;
        for (auto& [index, entry] : entries) {
            // Example: indices 0, 1 and 4 report "entries 2 to 3 missing", and entry 4 then sits
            // at vector position 2.
            if (index != expected) {
                r.errors.append(QStringLiteral("section %1: entries %2 to %3 missing; later entries would shift")
                                    .arg(num)
                                    .arg(expected)
                                    .arg(index - 1));
            }
            expected = index + 1;
            s.push_back(entry);
        }
        // A section with a header but no entries stays as an empty vector.
        r.sections[num] = std::move(s);
    }
    return r;
}

} // namespace lngsrc
