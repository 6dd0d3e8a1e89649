#pragma once

// The one way both programs read their texts: by (section, index) from the
// loaded language texts. A key the loaded file lacks (an older or a user's own
// translation) reads "???", as does a key no text holds. Before any language
// file is loaded (no store yet, or nothing loaded into it) the program's
// built-in German texts stand in: the German language sources
// (data/lang/*-de.lng), compiled in, so they hold every key the programs use.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "config/lang_texts.h"

namespace LangLookup {

// The entry of a key: the loaded one where it has a line; before a file is
// loaded the built-in one of the store's program (Halvorn's without a store);
// null otherwise.
const QStringList* Entry(const TVortalinText* Texts, int Section, int Index);

// Line 0 of the entry.
QString Text(const TVortalinText* Texts, int Section, int Index);
// Every line of the entry (a message); one "???" line when there is none.
QStringList Lines(const TVortalinText* Texts, int Section, int Index);
// The lines joined by "\n".
QString Joined(const TVortalinText* Texts, int Section, int Index);
// The text of a result code from the code lines of section 9.
QString ErrorText(const TVortalinText* Texts, int Code);

// The built-in German entry of a key; null where the table has none.
const QStringList* BuiltIn(TLangProgram Program, int Section, int Index);
// Every key of a program's built-in table, in (section, index) order.
std::vector<std::pair<int, int>> BuiltInKeys(TLangProgram Program);

} // namespace LangLookup
