#pragma once

#include <QString>

class TVortalinText;

// Why a file could not be read or written, in words a user can act on. The
// words are entries of section 11 of both programs' language files; where a
// file lacks them (an older translation) the program's own English words
// stand in, so a reason is never lost. A message shows the reason as a line
// of its own beside the file's name and the error code.
namespace FileReason {

constexpr int Section = 11;

enum TReason : int {
    NoSpace = 0,        // the device or the user's quota is full
    Permission = 1,     // the file or its folder may not be written
    ReadOnlyFs = 2,     // the file system is mounted read-only
    NoFolder = 3,       // the folder of the file does not exist
    TooLarge = 4,       // beyond the file size the system allows
    DeviceError = 5,    // an input/output error of the device
    SystemError = 6,    // any other error of the system; @P1 its number
    Empty = 7,          // the file holds no byte
    EndsInHeader = 8,   // the file ends within its header
    EndsInSamples = 9,  // @P1 of @P2 samples read
    EndsInNotes = 10,   // the samples are whole, the notes cut short
    NoCfgNumber = 11,   // no configuration number: not a Quintel file
    IsFolder = 12,      // the name is that of a folder
};

// The text of a reason with @P1 and @P2 filled in (the result holds no
// placeholder, so the message dialog leaves it as it is). Texts may be null.
QString Text(const TVortalinText* Texts, int Reason, const QString& P1 = {}, const QString& P2 = {});

// The reason of a system error number (errno); empty for 0.
QString OfSystemError(const TVortalinText* Texts, int SysError);

} // namespace FileReason
