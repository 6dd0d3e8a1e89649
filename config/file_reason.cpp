/*
 * Turns a failed save's system error into a reason from language section 11 and builds the message
 * lines around it. OfSave chooses the reason, Text fills its placeholders, and SaveFailureLines
 * and InterruptedSaveLines compose the message lines.
 */
#include "config/file_reason.h"

#include "config/cfg_codes.h"
#include "platform/file_save.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"

#include <cerrno>

namespace FileReason {

namespace {

// Codes not listed here, including unknown ones, fall back to SystemError.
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
    // Codes of the save code itself, not of the system.
    case kSysNotRegularFile: return NotRegular;
    case kSysNoWayToWrite: return NoWayToWrite;
    case kSysCopyLeft: return CopyLeft;
    default: return SystemError;
    }
}

} // namespace

QStringList Lines(const TVortalinText* Texts, int Reason)
{
    return LangLookup::Lines(Texts, Section, Reason);
}

QString Text(const TVortalinText* Texts, int Reason, const QString& P1, const QString& P2)
{
    // Multi-line reasons become one line before the placeholders are filled, so the result holds
    // no placeholder for the dialog to fill.
    return Lines(Texts, Reason)
        .join(QLatin1Char(' '))
        .replace(QStringLiteral("@P1"), P1)
        .replace(QStringLiteral("@P2"), P2);
}

QString OfSave(const TVortalinText* Texts, const TSaveResult& Result)
{
    if (Result.SysError == 0)
        return {};
    if (Result.SysError == kSysCopyLeft)
        return Text(Texts, CopyLeft, Result.CopyPath);
    // The error number goes in as @P1 for whichever reason was chosen.
    return Text(Texts, reasonOfSave(Result), QString::number(Result.SysError));
}

QStringList SaveFailureLines(const TVortalinText* Texts, QStringList Head, const TSaveResult& Result)
{
    const QString reason = OfSave(Texts, Result);
    if (!reason.isEmpty())
        Head << reason;
    // CopyLeft's own text already names the copy, so CopyKept is not repeated for it.
    if (!Result.CopyPath.isEmpty() && Result.SysError != kSysCopyLeft)
        Head << Text(Texts, CopyKept, Result.CopyPath);
    return Head;
}

QStringList InterruptedSaveLines(const TVortalinText* Texts, const QString& File, const QString& Copy)
{
    if (Copy.isEmpty())
        return {};
    QStringList lines = Lines(Texts, Interrupted);
    for (QString& line : lines)
        line.replace(QStringLiteral("@P1"), File).replace(QStringLiteral("@P2"), Copy);
    return lines;
}

} // namespace FileReason
