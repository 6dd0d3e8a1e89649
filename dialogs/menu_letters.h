#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The letter a menu title underlines ("&File" gives 'f'), in lower case;
// a null character for none ("&&" shows one "&" and marks nothing).
QChar TitleLetter(const QString& Title);

// The bar's title for the active window's menu: the window's caption as it
// stands (an "&" of a file name is shown, not taken as a marker), with the
// first of its letters that none of the Others underlines marked, so that
// Alt and that letter open it; none is marked when every letter is taken.
QString ContextMenuTitle(const QString& Caption, const QStringList& Others);

// The entries of one menu (captions as a menu shows them: "&" marks the
// letter, "&&" is one "&"), each with a letter of its own marked, so that
// in the open menu the letter chooses it. An entry keeps the letter it marks
// unless an entry before it marks the same one; the others take the first
// free letter or digit that begins a word, else the first free one at all;
// none is marked when every one is taken. They choose in menu order, except
// that the entries `First` names (indices into Entries, the menu's more used
// commands) choose before all others, in the order given: a rarer entry
// that comes earlier in the menu gives way to them.
QStringList MenuEntryLetters(const QStringList& Entries, const QList<qsizetype>& First = {});

class QAction;
class QMenu;

// Gives every entry of the menu a letter of its own (MenuEntryLetters); the
// entries in `First` choose first. Separators take none.
void MarkMenuLetters(QMenu* Menu, const QList<QAction*>& First = {});

// A pop-up menu whose captions change (language texts, a command that
// reads otherwise by state): its entries and those of its submenus get
// their letters each time it opens, after what its owner does on opening.
// Call it once the owner's own handlers are connected.
void KeepMenuLetters(QMenu* Menu);

// `Text` as a menu caption that marks no letter: each "&" shown as it is.
QString LiteralMenuCaption(const QString& Text);
