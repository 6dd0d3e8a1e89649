#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// The readable source form of a language file.
//
// Source (UTF-8): "[n]" starts section n (0 to 19); "i=text" is entry i of
// that section. Blank lines and lines starting with "#" are skipped. The text
// after "=" is taken as it stands, with these escapes: "\n" ends one line of
// the entry and starts the next, "\\" a backslash, "\t" a tab, "\s" a space
// (for leading or trailing blanks); a text of only "\z" is an entry without
// lines. Indices of a section run from 0 without gaps, since a gap would shift
// every later entry of the section.
namespace lngsrc {

using Entry = QStringList;                    // the lines of one entry
using Section = std::vector<Entry>;           // entries by index
using Sections = std::map<int, Section>;      // sections by number

struct ParseResult {
    Sections sections;
    QStringList errors;  // "line N: ..." for every fault found
};

ParseResult parseSource(const QString& text);

// One source value into the lines of its entry.
std::optional<Entry> unescapeEntry(const QString& value, QString* error = nullptr);

} // namespace lngsrc
