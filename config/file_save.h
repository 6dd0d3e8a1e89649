#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes `bytes` to a temporary file beside `fileName`, checks every write,
// syncs it and renames it over `fileName` only when it is complete, so a
// failed save never damages the existing file. Returns 0 or the I/O code
// (cfg_codes.h); a write-protected file gives kIoAccessDenied and stays. (QSaveFile is not used: it reports success after a short
// write when the file size limit or the disk runs out.) SysError, when
// given, receives the system's error number of a failure (0 on success), so
// that the message can say why in words (FileReason::OfSystemError).
int SaveFileAtomically(const QString& fileName, const QByteArray& bytes, int* SysError = nullptr);

// Seam for tests of a full disk and the like: while set, every save asks it
// before its first write; a non-zero error number it returns fails that
// write with this error, as the system would. Empty: no fault.
using TSaveFault = std::function<int(const QString& fileName)>;
void SetSaveFault(TSaveFault Fault);
