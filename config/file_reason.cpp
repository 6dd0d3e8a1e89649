#include "config/file_reason.h"

#include "config/cfg_codes.h"
#include "config/file_save.h"
#include "config/lang_texts.h"

#include <cerrno>

namespace FileReason {

namespace {

// The program's own words of every reason, lines parted by '\n'.
QString builtIn(int reason)
{
    switch (reason) {
    case NoSpace: return QStringLiteral("No space left on the device.");
    case Permission: return QStringLiteral("Permission denied.");
    case ReadOnlyFs: return QStringLiteral("The file system is read-only.");
    case NoFolder: return QStringLiteral("The folder does not exist.");
    case TooLarge: return QStringLiteral("The file is too large for the file system.");
    case DeviceError: return QStringLiteral("The device reports an input/output error.");
    case Empty: return QStringLiteral("The file is empty.");
    case EndsInHeader: return QStringLiteral("The file ends early, within its header.");
    case EndsInSamples: return QStringLiteral("The file ends early: @P1 of @P2 samples read.");
    case EndsInNotes: return QStringLiteral("The file ends early, within its notes.");
    case NoCfgNumber: return QStringLiteral("The file names no inverter configuration (not a Quintel file).");
    case IsFolder: return QStringLiteral("The name is that of a folder.");
    case OtherKind:
        return QStringLiteral("File @P1 is of a kind this program does not open.\n"
                              "It opens projects (.pr5), work lists (.wr5, .trc), download and operator lists "
                              "(.dw5, .dwn, .op5) and scope recordings (.sc5).\n"
                              "Quintel tables (.cp5, .cpd) are opened by Quintel.");
    case NotRegular: return QStringLiteral("The name is not that of a regular file.");
    case NoWayToWrite: return QStringLiteral("The file may not be written, and its folder takes no new file.");
    default: return QStringLiteral("The system reports error @P1.");
    }
}

int reasonOfSave(const TSaveResult& r)
{
    switch (r.SysError) {
    case ENOSPC:
    case EDQUOT: return NoSpace;
    case EACCES:
    case EPERM: return Permission;
    case EROFS: return ReadOnlyFs;
    // A missing folder only where the save found it missing; a folder that
    // takes no file (as under /proc) answers ENOENT too.
    case ENOENT:
    case ENOTDIR: return r.Code == kIoPathNotFound ? NoFolder : SystemError;
    case EFBIG: return TooLarge;
    case EIO: return DeviceError;
    case EISDIR: return IsFolder;
    case kSysNotRegularFile: return NotRegular;
    case kSysNoWayToWrite: return NoWayToWrite;
    default: return SystemError;
    }
}

} // namespace

QStringList Lines(const TVortalinText* Texts, int Reason)
{
    const QStringList* lines = Texts ? Texts->GetStrings(Section, Reason) : nullptr;
    return lines && !lines->isEmpty() && !lines->join(QString()).isEmpty() ? *lines
                                                                           : builtIn(Reason).split(u'\n');
}

QString Text(const TVortalinText* Texts, int Reason, const QString& P1, const QString& P2)
{
    return Lines(Texts, Reason)
        .join(QLatin1Char(' '))
        .replace(QStringLiteral("@P1"), P1)
        .replace(QStringLiteral("@P2"), P2);
}

QString OfSave(const TVortalinText* Texts, const TSaveResult& Result)
{
    if (Result.SysError == 0)
        return {};
    return Text(Texts, reasonOfSave(Result), QString::number(Result.SysError));
}

QStringList SaveFailureLines(const TVortalinText* Texts, QStringList Head, const TSaveResult& Result)
{
    const QString reason = OfSave(Texts, Result);
    if (!reason.isEmpty())
        Head << reason;
    return Head;
}

} // namespace FileReason
