#pragma once

#include <QString>
#include <QStringList>

class TVortalinText;
struct TSaveResult;

// Why a file could not be read, written or opened, in words a user can act
// on. The words are entries of section 11 of both programs' language files,
// read like every text (config/lang_lookup.h). A message shows the reason as a
// line of its own beside the file's name and the error code.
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
    OtherKind = 13,     // Halvorn: a file of a kind it does not open (@P1 the file), the kinds it opens
    NotRegular = 14,    // the name leads to a device, a pipe or the like
    NoWayToWrite = 15,  // the file may not be written, nor its folder take a new one
    EndsInLine = 16,    // Quintel: the last line, @P1, lacks its line end (the file may be cut off)
    CopyKept = 17,      // a failed save left the file's old bytes in a copy, @P1
    CopyLeft = 18,      // a save refused: an interrupted save's copy, @P1, is still there
    Interrupted = 19,   // opening: a save of @P1 was interrupted, its old bytes are in @P2 (two lines)
};

// The lines of a reason as the language file holds them, placeholders left
// for the message dialog to fill. Texts may be null.
QStringList Lines(const TVortalinText* Texts, int Reason);

// The text of a reason on one line with @P1 and @P2 filled in (the result
// holds no placeholder, so the message dialog leaves it as it is).
QString Text(const TVortalinText* Texts, int Reason, const QString& P1 = {}, const QString& P2 = {});

// The reason of a failed save; empty when the result names none (success,
// or a failure before the system had a say).
QString OfSave(const TVortalinText* Texts, const TSaveResult& Result);

// The lines of a failed save's message: the caller's lines, then the line
// of the reason where there is one, then where the old bytes are kept
// where the save left a copy of them.
QStringList SaveFailureLines(const TVortalinText* Texts, QStringList Head, const TSaveResult& Result);

// The lines that tell, when `File` is opened, that a save of it was
// interrupted and its old bytes are in `Copy` (platform/file_save.h,
// FindSaveCopy), placeholders filled; nothing where `Copy` is empty.
QStringList InterruptedSaveLines(const TVortalinText* Texts, const QString& File, const QString& Copy);

} // namespace FileReason
