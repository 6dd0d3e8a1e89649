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
