#pragma once

// How whole a list file read: the lines a reader had to drop, a line at
// which it had to stop (a last line without its line end among them), or a
// file with nothing in it. Every list reader
// (work list, trace, download, operator and older download lists) gives
// one; the window's core keeps it. A list that did not read whole is shown,
// but never bound to its file, so that no plain Save replaces the file with
// the part that was understood. Blank lines, and lines the format itself
// tells the reader to pass over, are not dropped lines.

#include <QString>
#include <QStringList>

class TVortalinText;

struct TListReadReport {
    // Why reading ended before the end of the file.
    enum TStop {
        stNone,
        stNotRead,    // the file could not be opened or read
        stBadWidth,   // a work list's column width is not a number (StopLine)
        stNotNumber,  // a trace file's line is not a number (StopLine)
        stOddLines,   // a trace file of an odd number of lines (Lines): nothing read
        stCut,        // the last line lacks its line end (StopLine): the file may
                      // be cut off, so that line is not taken
        stCrAlone,    // the lines end in CR alone, which the kind does not use:
                      // nothing read
    };

    int FirstBadLine = 0;  // 1-based number of the first dropped line; 0: none
    int Dropped = 0;
    bool Empty = false;    // not one line but blank ones
    TStop Stop = stNone;
    int StopLine = 0;      // 1-based line where reading stopped
    int Lines = 0;         // lines the file holds
    // A copy of the file's old bytes that an interrupted save left
    // (FindSaveCopy): the file may be incomplete however it reads.
    QString SaveCopy;

    void Drop(int LineNo)
    {
        if (Dropped++ == 0)
            FirstBadLine = LineNo;
    }
    void StopAt(TStop Why, int LineNo)
    {
        Stop = Why;
        StopLine = LineNo;
    }
    bool Whole() const { return Dropped == 0 && !Empty && Stop == stNone && SaveCopy.isEmpty(); }
};

// The message of a list that did not read whole: its lines (language texts
// by section and index, read through config/lang_lookup.h) and its parameters, "@P1" the
// file; the lines of an interrupted save's copy follow the reader's own. Nothing for a report that read whole or one of a file that could
// not be read (its reader's caller says that with the system's reason).
struct TListReadMessage {
    QStringList Lines;
    QString P1, P2, P3;
};
TListReadMessage ListReadMessage(const TListReadReport& Report, const QString& File, const TVortalinText* Texts);
