#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What a save gives back: the I/O code (0 or platform/io_codes.h) and the
// system's error number that made it fail (0 on success). The message of a
// failed save takes its reason from both (FileReason::SaveFailureLines).
struct TSaveResult {
    int Code = 0;
    int SysError = 0;
    bool Ok() const { return Code == 0; }
};

// SysError of a name that leads to something other than a regular file or
// folder (a device, a pipe, a socket): the save refuses it before the system
// has a say, so no errno names it.
constexpr int kSysNotRegularFile = -1;
// SysError of a file that may not be written whose folder takes no new file
// either: neither the file nor a file replacing it can be written.
constexpr int kSysNoWayToWrite = -2;

// Saves `bytes` under `fileName` so that a failed save never damages the
// existing file, and keeps what stands at the name as writing in place
// would: owner, group, mode and the other names of a hard link.
//  - Where a new file can take the old one's place with all of that (the
//    usual case), the bytes go to a temporary file beside it, every write
//    checked and synced, which is renamed over the name only when complete.
//  - Otherwise (more than one name, an owner or group the saver cannot give
//    a new file, a folder that takes no new file) the bytes are written into
//    the file itself. The old bytes are first kept in a copy beside it
//    (where the folder takes one) and are put back if the write fails; the
//    copy goes when the write is complete.
// A write-protected file, a folder and a name that is not a regular file are
// refused and stay as they are. Symbolic links are followed as the system
// follows them when it opens the name; the file they lead to is written (or
// created) and the links stay. (QSaveFile is not used: it reports success
// after a short write when the file size limit or the disk runs out.)
TSaveResult SaveFileAtomically(const QString& fileName, const QByteArray& bytes);

// Seam for tests of a full disk and the like: while set, every save asks it
// before its first write; a non-zero error number it returns fails that
// write with this error, as the system would. In a save written into the
// file itself the fault strikes midway: half the new bytes are in the file
// when the write fails. Empty: no fault.
using TSaveFault = std::function<int(const QString& fileName)>;
void SetSaveFault(TSaveFault Fault);
