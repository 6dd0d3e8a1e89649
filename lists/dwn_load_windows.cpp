/*
 * Holds a table of download-list windows: the number each window holds, in slots, and the open
 * windows, through QPointer. Because of the QPointer, a window destroyed without a call to Closed
 * drops out of Open(). Find matches a file name against the open windows through a path key.
 */
#include "lists/dwn_load_windows.h"

#include "lists/dwn_load.h"

#include <QDir>
#include <QFileInfo>

// Here, where the windows' type is known: the table frees them.
TDwnLoadWindows::~TDwnLoadWindows() = default;

int TDwnLoadWindows::FreeNumber() const
{
    // Number n is slot n - 1.
    return numbers_.FirstFree() + 1;
}

void TDwnLoadWindows::Add(TDwnLoad* Window, int Nr)
{
    numbers_.Put(Nr - 1, Window);
    open_.append(Window);
}

void TDwnLoadWindows::Closed(TDwnLoad* Window)
{
    open_.removeAll(Window);
}

QList<TDwnLoad*> TDwnLoadWindows::Open() const
{
    QList<TDwnLoad*> l;
    // Windows already destroyed are skipped.
    for (const QPointer<TDwnLoad>& w : open_)
        if (w)
            l.append(w.data());
    return l;
}

static QString samePathKey(const QString& name)
{
    const QFileInfo f(name);
    const QString c = f.canonicalFilePath();
    // The canonical path is empty for a file not on disk. Such a name falls back to its cleaned
    // absolute path, so "x/../a.dwn" and "a.dwn" match.
    return c.isEmpty() ? QDir::cleanPath(f.absoluteFilePath()) : c;
}

TDwnLoad* TDwnLoadWindows::Find(const QString& FileName) const
{
    if (FileName.isEmpty())
        return nullptr;
    const QString key = samePathKey(FileName);
    for (TDwnLoad* w : Open())
        if (!w->Engine().FileName.isEmpty() && samePathKey(w->Engine().FileName) == key)
            return w;
    return nullptr;
}
