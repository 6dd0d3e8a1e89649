#pragma once

#include <QString>

// Why the last project file did not load: the first fault the reader met.
struct TPrjLoadError {
    enum TKind {
        None,          // read completely
        Unreadable,    // the file is missing or cannot be read; Code is the I/O code
        NotAProject,   // no PROJECT section: some other file
        BadValue,      // the value in line Line is no valid number; Text is that line
        MissingValue,  // section Section lacks the key Text
        CutShort,      // the last line, Line, lacks its line end: the file may be cut off
        CrAlone,       // the lines end in CR alone, which a project file does not use
    };
    TKind Kind = None;
    int Code = 0;
    int Line = 0;
    QString Section{};
    QString Text{};
    // CutShort: the lines before the cut name a project (its section and
    // name), which was read and is kept, though bound to no file.
    bool Kept = false;
};
