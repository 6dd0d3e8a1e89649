#include "mainwin/menu_letters.h"

#include <QKeySequence>
#include <QSet>

QChar TitleLetter(const QString& Title)
{
    // Qt's own reading of the marker, as the menu bar uses it: Alt and the
    // letter in upper case.
    const QKeySequence mnemonic = QKeySequence::mnemonic(Title);
    if (mnemonic.isEmpty())
        return QChar();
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
