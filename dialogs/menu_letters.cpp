/*
 * Chooses the underlined letters of menu titles and entries so that each Alt or menu key reaches
 * one entry. TitleLetter reads a title's marker through Qt's own mnemonic parsing.
 * ContextMenuTitle and MenuEntryLetters collect the letters already taken and mark the first free
 * one. MarkMenuLetters applies MenuEntryLetters to a live menu, and KeepMenuLetters repeats that
 * on every opening.
 */
#include "dialogs/menu_letters.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSet>

QChar TitleLetter(const QString& Title)
{
    // Qt's own reading of the marker, as the menu bar uses it: Alt and the
    // letter in upper case.
    const QKeySequence mnemonic = QKeySequence::mnemonic(Title);
    if (mnemonic.isEmpty())
        return QChar();
    // The key without its Alt modifier, lowered, so "&File" and "&file" both give 'f'.
    return QChar(char16_t(mnemonic[0].key())).toLower();
}

QString ContextMenuTitle(const QString& Caption, const QStringList& Others)
{
    QSet<QChar> taken;
    for (const QString& t : Others)
        if (const QChar c = TitleLetter(t); !c.isNull())
            taken.insert(c);
    QString r;
    bool marked = false;
    for (const QChar c : Caption) {
        // Every "&" of the caption is doubled so it shows literally; only the one put before the
        // chosen letter marks. E.g. "A&B" with 'a' taken gives "A&&&B", shown as "A&B" with B
        // underlined.
        if (c == u'&')
            r += u'&';
        else if (!marked && c.isLetter() && !taken.contains(c.toLower())) {
            r += u'&';
            marked = true;
        }
        r += c;
    }
    return r;
}

namespace {

// The caption as shown: markers dropped, "&&" one "&".
QString menuShownText(const QString& Caption)
{
    QString r;
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        // A lone "&" at the very end has nothing to mark and is kept as a character.
        if (Caption[i] == u'&' && i + 1 < Caption.size())
            ++i;
        r += Caption[i];
    }
    return r;
}

// The shown text as a caption with the character at `At` marked (-1: none).
QString menuMarkedAt(const QString& Shown, qsizetype At)
{
    QString r;
    for (qsizetype i = 0; i < Shown.size(); ++i) {
        if (i == At)
            r += u'&';
        if (Shown[i] == u'&')
            r += u'&';
        r += Shown[i];
    }
    return r;
}

qsizetype menuFreeLetter(const QString& Shown, const QSet<QChar>& Taken, bool WordStartOnly)
{
    for (qsizetype i = 0; i < Shown.size(); ++i) {
        const QChar c = Shown[i];
        // Digits qualify as well as letters; the comparison is on lower case, so 'F' and 'f' count
        // as one.
        if (!c.isLetterOrNumber() || Taken.contains(c.toLower()))
            continue;
        if (!WordStartOnly || i == 0 || !Shown[i - 1].isLetterOrNumber())
            return i;
    }
    return -1;
}

} // namespace

QStringList MenuEntryLetters(const QStringList& Entries, const QList<qsizetype>& First)
{
    QSet<QChar> taken;
    QList<bool> keeps(Entries.size(), false);
    for (qsizetype i = 0; i < Entries.size(); ++i) {
        const QChar c = TitleLetter(Entries[i]);
        // First pass, in menu order: an entry keeps its own mark only if no earlier entry holds
        // that letter; the others choose again below.
        if (!c.isNull() && c.isLetterOrNumber() && !taken.contains(c)) {
            taken.insert(c);
            keeps[i] = true;
        }
    }
    QList<qsizetype> order;
    // Indices outside the list, such as -1 from indexOf in MarkMenuLetters for an action not in
    // the menu, and repeats are dropped.
    for (qsizetype i : First)
        if (i >= 0 && i < Entries.size() && !order.contains(i))
            order << i;
    for (qsizetype i = 0; i < Entries.size(); ++i)
        if (!order.contains(i))
            order << i;
    QStringList out = Entries;
    for (qsizetype i : order) {
        if (keeps[i])
            continue;
        const QString shown = menuShownText(Entries[i]);
        qsizetype at = menuFreeLetter(shown, taken, true);
        if (at < 0)
            at = menuFreeLetter(shown, taken, false);
        if (at >= 0)
            taken.insert(shown[at].toLower());
        // With at still -1 the entry marks nothing, and each "&" of its text is shown literally.
        out[i] = menuMarkedAt(shown, at);
    }
    return out;
}

void MarkMenuLetters(QMenu* Menu, const QList<QAction*>& First)
{
    QList<QAction*> entries;
    QStringList texts;
    for (QAction* a : Menu->actions())
        if (!a->isSeparator()) {
            entries << a;
            texts << a->text();
        }
    QList<qsizetype> first;
    for (QAction* a : First)
        first << entries.indexOf(a);
    const QStringList marked = MenuEntryLetters(texts, first);
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i]->text() != marked[i])
            entries[i]->setText(marked[i]);
}

void KeepMenuLetters(QMenu* Menu)
{
    // Connected after the owner's handlers, this runs last on opening and sees the captions they
    // just set; each submenu present now gets its own connection.
    QObject::connect(Menu, &QMenu::aboutToShow, Menu, [Menu] { MarkMenuLetters(Menu); });
    for (QAction* a : Menu->actions())
        if (QMenu* sub = a->menu())
            KeepMenuLetters(sub);
}

QString LiteralMenuCaption(const QString& Text)
{
    return menuMarkedAt(Text, -1);
}
