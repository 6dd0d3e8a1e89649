#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

// What a save gives back: the I/O code (0 or platform/io_codes.h) and the
// system's error number that made it fail (0 on success). The message of a
// failed save takes its reason from both (FileReason::SaveFailureLines).
struct TSaveResult {
    TSaveResult() = default;
    TSaveResult(int code, int sysError, QString copyPath = {})
        : Code(code), SysError(sysError), CopyPath(std::move(copyPath))
    {
    }
    int Code = 0;
    int SysError = 0;
    // A copy of the file's old bytes that this failed save left on disk
    // (the file could not be given them back), or the copy an earlier,
    // interrupted save left, which stopped this one. Empty: none.
    QString CopyPath;
    bool Ok() const { return Code == 0; }
};

// SysError of a name that leads to something other than a regular file or
// folder (a device, a pipe, a socket): the save refuses it before the system
// has a say, so no errno names it.
constexpr int kSysNotRegularFile = -1;
// SysError of a file that may not be written whose folder takes no new file
// either: neither the file nor a file replacing it can be written.
constexpr int kSysNoWayToWrite = -2;
// SysError of a save refused because a copy of the file's old bytes, left by
// an interrupted save, is still there (CopyPath): it is never overwritten,
// and a file saved beside it would be told as interrupted at its next open.
constexpr int kSysCopyLeft = -3;

// Saves `bytes` under `fileName` so that a failed save never damages the
// existing file, and keeps what stands at the name as writing in place
// would: owner, group, mode and the other names of a hard link.
//  - Where a new file can take the old one's place with all of that (the
//    usual case), the bytes go to a temporary file beside it, every write
//    checked and synced, which is renamed over the name only when complete;
//    the folder is synced after the rename.
//  - Otherwise (more than one name, an owner or group the saver cannot give
//    a new file, a folder that takes no new file) the bytes are written into
//    the file itself. Before that, a copy of the old bytes is written and
//    synced under a name of its own (platform/save_copy.h): beside the file, or in
//    the program's folder for copies where the file's folder takes no new
//    file. The file is then cut to nothing and written, so that a save
//    interrupted anywhere leaves the copy, whose presence tells it. A write
//    that fails puts the old bytes back; the copy goes once the file holds
//    either whole bytes, synced, and stays (CopyPath) where it does not.
// A write-protected file, a folder and a name that is not a regular file are
// refused and stay as they are. Symbolic links are followed as the system
// follows them when it opens the name; the file they lead to is written (or
// created) and the links stay. (QSaveFile is not used: it reports success
// after a short write when the file size limit or the disk runs out.)
TSaveResult SaveFileAtomically(const QString& fileName, const QByteArray& bytes);

// The copy of `fileName`'s old bytes that an interrupted save left, beside
// the file or in the program's folder for copies; empty when there is none.
QString FindSaveCopy(const QString& fileName);

// Seam for tests of a full disk and the like: while set, every save asks it
// before its first write; a non-zero error number it returns fails that
// write with this error, as the system would. In a save written into the
// file itself the fault strikes midway: half the new bytes are in the file
// when the write fails. Empty: no fault.
using TSaveFault = std::function<int(const QString& fileName)>;
void SetSaveFault(TSaveFault Fault);

// The steps of a save written into the file itself, in their order
// (PutBack only after a failed write).
enum class TSaveStep {
    Copy,        // the copy of the old bytes is written, synced and named
    Cut,         // the file is cut to nothing
    Write,       // the first half of the new bytes is written
    WriteRest,   // the rest is written
    Sync,        // the file is synced
    PutBack,     // the old bytes are written back after a failed write
    RemoveCopy,  // the copy goes
};
// Seam for tests of an interrupted save: while set, it is called before
// each step; a non-zero error number it returns fails that step as the
// system would. A test may also end the process there.
using TSaveStepHook = std::function<int(TSaveStep Step)>;
void SetSaveStepHook(TSaveStepHook Hook);
