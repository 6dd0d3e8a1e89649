#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// How a kind of text file ends its lines; every reader of lines splits its
// file with SplitTextLines, naming its own kind's ends.
enum class TLineEnds {
    CrLf,  // LF, a CR before it being part of the end: CR LF as written, LF alone as well
    Any,   // CR LF, LF or CR alone
};

// A text file taken apart into lines. The bytes after the last line end are
// a line without its end, what is left of a line when the file was cut off:
// no reader takes such a line as whole. A file of CR LF lines ending in a
// CR alone lost its LF the same way.
struct TTextLines {
    QList<QByteArray> Lines;  // the whole lines, without their ends
    int CutLine = 0;          // 1-based number of the line without its end; 0: none
    // The lines end in CR alone, which a CrLf kind does not use: the file
    // is no text of its kind and nothing is taken (Lines empty, CutLine 0).
    bool CrAlone = false;
};

TTextLines SplitTextLines(QByteArrayView bytes, TLineEnds ends);
