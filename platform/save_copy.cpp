/*
 * Builds the names under which a save keeps a copy of a file's old bytes: beside the file, or in a
 * per-user state folder. In that folder the name is made distinct by hashing the holding folder's
 * device and inode with the file name. Names are shortened to fit the file system's name limit.
 */
#include "platform/save_copy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kSuffix(".save-copy");

qsizetype lastSlash(const QByteArray& path) { return path.lastIndexOf('/'); }

} // namespace

QString SaveCopyFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/qel/save-copies");
}

QByteArray NameWithSuffix(const QByteArray& folder, QByteArray base, const QByteArray& suffix)
{
    long longest = ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const qsizetype room = longest - suffix.size();
    if (base.size() > room) {
        qsizetype cut = room;
        // Steps back over UTF-8 continuation bytes so the cut never splits a character; with a
        // 255-byte limit and the 10-byte suffix, a longer base keeps at most 245 bytes.
        while (cut > 0 && (static_cast<uchar>(base.at(cut)) & 0xC0) == 0x80)
            --cut;
        base.truncate(cut);
    }
    return folder + base + suffix;
}

QByteArray SaveCopyBeside(const QByteArray& target)
{
    const qsizetype slash = lastSlash(target);
    return NameWithSuffix(target.left(slash + 1), target.mid(slash + 1), kSuffix);
}

QByteArray SaveCopyInProgramFolder(const QByteArray& target)
{
    const qsizetype slash = lastSlash(target);
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    // The folder by its device and node: that needs no right to the folders
    // above it, which a path through them would.
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return {};
    const QByteArray key = QByteArray::number(qulonglong(st.st_dev), 16) + ':'
        + QByteArray::number(qulonglong(st.st_ino), 16) + '/' + target.mid(slash + 1);
    // Sixteen hex digits, 64 bits of the hash, keep the copies of same-named files in different
    // folders apart.
    const QByteArray digits = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return NameWithSuffix(QFile::encodeName(SaveCopyFolder()) + '/', target.mid(slash + 1),
                          '.' + digits + kSuffix);
}
