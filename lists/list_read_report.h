#pragma once

// How whole a list file read: the lines a reader had to drop, or a file
// with nothing in it. A list that did not read whole is shown, but never
// bound to its file, so that no plain Save replaces the file with the part
// that was understood. Blank lines, and lines the format itself tells the
// reader to pass over, are not dropped lines.
struct TListReadReport {
    int FirstBadLine = 0;  // 1-based number of the first dropped line; 0: none
    int Dropped = 0;
    bool Empty = false;    // not one line but blank ones

    void Drop(int LineNo)
    {
        if (Dropped++ == 0)
            FirstBadLine = LineNo;
    }
    bool Whole() const { return Dropped == 0 && !Empty; }
};
