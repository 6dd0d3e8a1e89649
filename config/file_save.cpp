#include "config/file_save.h"

#include "config/cfg_codes.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The code of a name that cannot be created. ENOENT counts as a missing
// folder only where the folder is indeed missing: a folder that exists but
// takes no file of its own (as under /proc) gives ENOENT too.
int codeOfCreateErrno(int e, const QByteArray& target)
{
    if (e == ENOTDIR)
        return kIoPathNotFound;
    if (e == ENOENT) {
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
        struct stat st {};
        return ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? kIoAccessDenied : kIoPathNotFound;
    }
    return kIoAccessDenied;
}

TSaveFault& saveFault()
{
    static TSaveFault fault;
    return fault;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The name a save writes: symbolic links followed to the file they point
// to, which need not exist yet. `sysError` is set when the chain cannot be
// followed (a loop, an unreadable link).
QByteArray followLinks(QByteArray path, int& sysError)
{
    // As many links as the system itself follows in one name.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buf, sizeof buf);
        if (n < 0) {
            sysError = errno;
            return {};
        }
        QByteArray link(buf, n);
        // A relative link is relative to the folder holding the link.
        if (!link.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            if (slash >= 0)
                link.prepend(path.left(slash + 1));
        }
        path = link;
    }
    sysError = ELOOP;
    return {};
}

TSaveResult fail(int code, int sysError) { return {code, sysError}; }

TSaveResult saveFile(const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty())
        return fail(kIoPathNotFound, ENOENT);
    // Renaming over a symbolic link would replace the link: the file it
    // points to is the one written, as opening the name would.
    int sysError = 0;
    const QByteArray target = followLinks(QFile::encodeName(fileName), sysError);
    if (sysError != 0)
        return fail(kIoAccessDenied, sysError);

    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists) {
        // The rename below would replace a folder's entry of any kind, a
        // device node as well as a write-protected file (it needs only the
        // folder's rights), so whatever may not be overwritten is refused
        // here. No write bit at all counts as protected also for root.
        if (S_ISDIR(old.st_mode))
            return fail(kIoAccessDenied, EISDIR);
        if (!S_ISREG(old.st_mode))
            return fail(kIoAccessDenied, kSysNotRegularFile);
        if (::access(target.constData(), W_OK) != 0)
            return fail(kIoAccessDenied, errno);  // EROFS says so
        if ((old.st_mode & 0222) == 0)
            return fail(kIoAccessDenied, EACCES);
    }

    QByteArray pattern = target + ".tmpXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        const int e = errno;
        return fail(codeOfCreateErrno(e, target), e);
    }
    // An existing file keeps its rights; a new one gets what creating it
    // directly would give (the user's umask applies).
    ::fchmod(fd, exists ? (old.st_mode & 07777) : (0666 & ~currentUmask()));

    TSaveResult result;
    if (saveFault()) {
        if (const int e = saveFault()(fileName))
            result = fail(kIoWriteError, e);
    }
    const char* p = bytes.constData();
    qsizetype left = result.Ok() ? bytes.size() : 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Nothing written without an error: the device took no more.
            result = fail(kIoWriteError, n < 0 ? errno : ENOSPC);
            break;
        }
        p += n;
        left -= n;
    }
    if (result.Ok() && ::fsync(fd) != 0)
        result = fail(kIoWriteError, errno);
    if (::close(fd) != 0 && result.Ok())
        result = fail(kIoWriteError, errno);
    if (result.Ok() && ::rename(pattern.constData(), target.constData()) != 0) {
        const int e = errno;
        result = fail(codeOfCreateErrno(e, target), e);
    }
    if (!result.Ok())
        ::unlink(pattern.constData());
    return result;
}

}  // namespace

void SetSaveFault(TSaveFault Fault) { saveFault() = std::move(Fault); }

TSaveResult SaveFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    return saveFile(fileName, bytes);
}
