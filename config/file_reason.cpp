#include "config/file_reason.h"

#include "config/lang_texts.h"

#include <cerrno>

namespace FileReason {

namespace {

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
    default: return QStringLiteral("The system reports error @P1.");
    }
}

} // namespace

QString Text(const TVortalinText* Texts, int Reason, const QString& P1, const QString& P2)
{
    const QStringList* lines = Texts ? Texts->GetStrings(Section, Reason) : nullptr;
    QString t = lines && !lines->isEmpty() && !lines->join(QString()).isEmpty() ? lines->join(QLatin1Char(' '))
                                                                               : builtIn(Reason);
    return t.replace(QStringLiteral("@P1"), P1).replace(QStringLiteral("@P2"), P2);
}

QString OfSystemError(const TVortalinText* Texts, int SysError)
{
    switch (SysError) {
    case 0: return {};
    case ENOSPC:
    case EDQUOT: return Text(Texts, NoSpace);
    case EACCES:
    case EPERM: return Text(Texts, Permission);
    case EROFS: return Text(Texts, ReadOnlyFs);
    case ENOENT:
    case ENOTDIR: return Text(Texts, NoFolder);
    case EFBIG: return Text(Texts, TooLarge);
    case EIO: return Text(Texts, DeviceError);
    case EISDIR: return Text(Texts, IsFolder);
    default: return Text(Texts, SystemError, QString::number(SysError));
    }
}

} // namespace FileReason
