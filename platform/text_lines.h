#pragma once

#include <QByteArrayView>

// Text files of lines each ended by LF (CR LF as written): the bytes after
// the last LF are a line without its line end, what is left of a line when
// the file was cut off. Readers never take such a line as whole.
struct TWholeLines {
    qsizetype Size = 0;  // bytes up to and including the last LF
    int CutLine = 0;     // 1-based number of the line without its end; 0: none
};

inline TWholeLines WholeLines(QByteArrayView bytes)
{
    TWholeLines w;
    w.Size = bytes.lastIndexOf('\n') + 1;
    if (w.Size < bytes.size())
        w.CutLine = int(bytes.count('\n')) + 1;
    return w;
}
