#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What a save gives back: the I/O code (0 or cfg_codes.h) and the system's
// error number that made it fail (0 on success). The message of a failed
// save takes its reason from both (FileReason::SaveFailureLines).
struct TSaveResult {
    int Code = 0;
    int SysError = 0;
    bool Ok() const { return Code == 0; }
};

// SysError of a name that leads to something other than a regular file or
// folder (a device, a pipe, a socket): the save refuses it before the system
// has a say, so no errno names it.
constexpr int kSysNotRegularFile = -1;

// Writes `bytes` to a temporary file beside `fileName`, checks every write,
// syncs it and renames it over `fileName` only when it is complete, so a
// failed save never damages the existing file. A write-protected file, a
// folder and a name that is not a regular file are refused and stay as they
// are. A symbolic link is followed to the file it points to, which is
// written (or created) there: the link stays. (QSaveFile is not used: it
// reports success after a short write when the file size limit or the disk
// runs out.)
TSaveResult SaveFileAtomically(const QString& fileName, const QByteArray& bytes);

// Seam for tests of a full disk and the like: while set, every save asks it
// before its first write; a non-zero error number it returns fails that
// write with this error, as the system would. Empty: no fault.
using TSaveFault = std::function<int(const QString& fileName)>;
void SetSaveFault(TSaveFault Fault);
