#pragma once

// How the main program's cores and dialogs read their texts: by (section,
// index) from the loaded language texts, or, while none are given (null),
// from the one table of built-in German texts. A key that neither holds
// reads "???", as a missing language text does.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TVortalinText;

namespace LangLookup {

// Line 0 of the entry.
QString Text(const TVortalinText* Texts, int Section, int Index);
// Every line of the entry (a message); one "???" line when there is none.
QStringList Lines(const TVortalinText* Texts, int Section, int Index);
// The lines joined by "\n".
QString Joined(const TVortalinText* Texts, int Section, int Index);

// The built-in German entry of a key; null where the table has none.
const QStringList* BuiltIn(int Section, int Index);
// Every key of the built-in table, in (section, index) order.
std::vector<std::pair<int, int>> BuiltInKeys();

} // namespace LangLookup
