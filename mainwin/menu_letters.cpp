#include "mainwin/menu_letters.h"

#include <QSet>

QChar TitleLetter(const QString& Title)
{
    for (int i = 0; i + 1 < Title.size(); ++i) {
        if (Title[i] != u'&')
            continue;
        if (Title[i + 1] != u'&')
            return Title[i + 1].toLower();
        ++i;
    }
    return QChar();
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
