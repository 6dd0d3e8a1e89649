#include "platform/file_save.h"

#include "platform/io_codes.h"
#include "platform/save_copy.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many symbolic links as Linux follows in one name (the kernel's
// MAXSYMLINKS; glibc's <sys/param.h> still says 20), for a link to a file
// not there yet, which the system cannot be asked to open.
constexpr int kMaxLinks = 40;

TSaveResult fail(int code, int sysError) { return {code, sysError}; }

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The code of a name that cannot be created. ENOENT counts as a missing
// folder only where the folder is indeed missing: a folder that exists but
// takes no file of its own (as under /proc) gives ENOENT too.
int codeOfCreateErrno(int e, const QByteArray& target)
{
    if (e == ENOTDIR)
        return kIoPathNotFound;
    if (e == ENOENT) {
        struct stat st {};
        return ::stat(folderOf(target).constData(), &st) == 0 && S_ISDIR(st.st_mode) ? kIoAccessDenied
                                                                                      : kIoPathNotFound;
    }
    return kIoAccessDenied;
}

TSaveFault& saveFault()
{
    static TSaveFault fault;
    return fault;
}

int faultOf(const QString& fileName) { return saveFault() ? saveFault()(fileName) : 0; }

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The name a save writes: the file the name leads to, which need not exist
// yet. The links that end the name are followed by hand (a relative name
// stays relative, so it works where the folders above may not be passed);
// how many the system follows in all is its own to say, so a name it does
// not open for too many links is refused as it refuses it. `sysError` is
// set when the name is refused (too many links, an unreadable link).
QByteArray resolveName(QByteArray path, int& sysError)
{
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else if (errno == ELOOP) {
        sysError = ELOOP;
        return {};
    }
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (links == kMaxLinks) {
            sysError = ELOOP;
            return {};
        }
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
}

// Creates a file of the saver's own, mode 0600, beside `target`: its name is
// the target's with a suffix, the target's part shortened where the name
// would be too long.
int createBeside(const QByteArray& target, QByteArray& name)
{
    const qsizetype slash = target.lastIndexOf('/');
    name = NameWithSuffix(target.left(slash + 1), target.mid(slash + 1), QByteArrayLiteral(".tmpXXXXXX"));
    return ::mkostemp(name.data(), O_CLOEXEC);
}

TSaveStepHook& stepHook()
{
    static TSaveStepHook hook;
    return hook;
}

int step(TSaveStep s) { return stepHook() ? stepHook()(s) : 0; }

// Syncs the folder holding `path`, so that a rename, a new name or a removed
// one in it is on disk. A file system that syncs no folder says EINVAL.
int syncFolder(const QByteArray& path)
{
    const int fd = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return e;
}

// Creates the folders of `folder` that are missing, mode 0700.
int makeFolders(const QByteArray& folder)
{
    for (qsizetype i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder.at(i) != '/')
            continue;
        const QByteArray part = folder.left(i);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// The copy an interrupted save left of `target` (a name that is no link).
QByteArray copyLeftOf(const QByteArray& target)
{
    struct stat st {};
    for (const QByteArray& copy : {SaveCopyBeside(target), SaveCopyInProgramFolder(target)})
        if (!copy.isEmpty() && ::lstat(copy.constData(), &st) == 0)
            return copy;
    return {};
}

// Writes all of `size` bytes at `offset`; the error number, 0 when all went.
int writeAll(int fd, const char* p, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, static_cast<size_t>(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;  // nothing written without an error: the device took no more
        p += n;
        size -= n;
        offset += n;
    }
    return 0;
}

int readAll(int fd, QByteArray& out)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, out.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : 0;
        out.append(buf, n);
    }
}

// Writes `bytes` as the whole content of `fd` and syncs it.
int writeWhole(int fd, const QByteArray& bytes)
{
    int e = writeAll(fd, bytes.constData(), bytes.size(), 0);
    if (e == 0 && ::ftruncate(fd, bytes.size()) != 0)
        e = errno;
    if (e == 0 && ::fsync(fd) != 0)
        e = errno;
    return e;
}

// Whether the new file `fd` can take the old file's place with all that
// stands at its name: no other name refers to the old one, and the new one
// can be given its owner and group (the saver's already, or root's right).
bool takesItsPlace(int fd, const struct stat& old)
{
    if (old.st_nlink > 1)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    return (st.st_uid == old.st_uid && st.st_gid == old.st_gid) || ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// The usual save: the complete new file `temp` renamed over the name.
TSaveResult writeAndRename(const QString& fileName, int fd, const QByteArray& temp, const QByteArray& target,
                           const QByteArray& bytes)
{
    TSaveResult result;
    int e = faultOf(fileName);
    if (e == 0)
        e = writeAll(fd, bytes.constData(), bytes.size(), 0);
    if (e == 0 && ::fsync(fd) != 0)
        e = errno;
    if (e != 0)
        result = fail(kIoWriteError, e);
    if (::close(fd) != 0 && result.Ok())
        result = fail(kIoWriteError, errno);
    if (result.Ok() && ::rename(temp.constData(), target.constData()) != 0) {
        e = errno;
        result = fail(codeOfCreateErrno(e, target), e);
    }
    if (!result.Ok())
        ::unlink(temp.constData());
    else
        syncFolder(target);  // the new name on disk; the file is complete either way
    return result;
}

// The copy of `old` beside the file (written through `tempFd`, a new file
// named `temp` beside it) or, where `tempFd` is -1, in the program's folder
// for copies: written, synced and given its name before the file is
// touched, so that a copy found under that name is always whole.
int keepCopy(const QByteArray& target, const QByteArray& old, mode_t mode, int tempFd, QByteArray temp,
             QByteArray& copy)
{
    if (tempFd >= 0) {
        copy = SaveCopyBeside(target);
    } else {
        copy = SaveCopyInProgramFolder(target);
        if (copy.isEmpty())
            return ENOENT;
        if (const int e = makeFolders(folderOf(copy)))
            return e;
        tempFd = createBeside(copy, temp);
        if (tempFd < 0)
            return errno;
    }
    int e = step(TSaveStep::Copy);
    if (e == 0)
        e = writeWhole(tempFd, old);
    // Whoever may read the file may read its copy.
    ::fchmod(tempFd, mode & 0666);
    if (::close(tempFd) != 0 && e == 0)
        e = errno;
    if (e == 0 && ::rename(temp.constData(), copy.constData()) != 0)
        e = errno;
    if (e == 0)
        e = syncFolder(copy);
    if (e != 0) {
        ::unlink(temp.constData());
        ::unlink(copy.constData());
    }
    return e;
}

// The save into the file itself, the old bytes kept in a copy meanwhile
// (keepCopy; `tempFd` and `temp` as there). The file is cut to nothing
// before the new bytes go in: a file cut midway then never holds new lines
// followed by old ones, and the copy tells that the save did not end.
TSaveResult writeInPlace(const QString& fileName, const QByteArray& target, const QByteArray& bytes, int tempFd,
                         const QByteArray& temp)
{
    const auto dropTemp = [&] {
        if (tempFd >= 0) {
            ::close(tempFd);
            ::unlink(temp.constData());
        }
    };
    QByteArray old;
    const int fd = ::open(target.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        dropTemp();
        return fail(kIoAccessDenied, e);
    }
    struct stat st {};
    TSaveResult result;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        result = fail(kIoAccessDenied, kSysNotRegularFile);
    else if (const int e = readAll(fd, old))
        result = fail(kIoReadError, e);
    if (!result.Ok()) {
        ::close(fd);
        dropTemp();
        return result;
    }
    QByteArray copy;
    if (const int e = keepCopy(target, old, st.st_mode, tempFd, temp, copy)) {
        ::close(fd);
        return fail(kIoWriteError, e);  // the file is untouched
    }

    const qsizetype half = bytes.size() / 2;
    int e = step(TSaveStep::Cut);
    if (e == 0 && ::ftruncate(fd, 0) != 0)
        e = errno;
    if (e == 0)
        e = step(TSaveStep::Write);
    if (e == 0)
        e = writeAll(fd, bytes.constData(), half, 0);
    if (e == 0)
        e = faultOf(fileName);
    if (e == 0)
        e = step(TSaveStep::WriteRest);
    if (e == 0)
        e = writeAll(fd, bytes.constData() + half, bytes.size() - half, half);
    if (e == 0)
        e = step(TSaveStep::Sync);
    if (e == 0 && ::fsync(fd) != 0)
        e = errno;
    bool whole = true;  // the file holds the new bytes or the old ones, synced
    if (e != 0) {
        result = fail(kIoWriteError, e);
        int back = step(TSaveStep::PutBack);
        if (back == 0)
            back = writeWhole(fd, old);
        whole = back == 0;
    }
    ::close(fd);  // fsync has reported any write error
    if (!whole) {
        result.CopyPath = QFile::decodeName(copy);
        return result;
    }
    if (step(TSaveStep::RemoveCopy) == 0 && ::unlink(copy.constData()) == 0)
        syncFolder(copy);
    return result;
}

TSaveResult saveFile(const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty())
        return fail(kIoPathNotFound, ENOENT);
    // Renaming over a symbolic link would replace the link: the file it
    // leads to is the one written, as opening the name would.
    int sysError = 0;
    const QByteArray target = resolveName(QFile::encodeName(fileName), sysError);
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
        int e = ::access(target.constData(), W_OK) != 0 ? errno : (old.st_mode & 0222) == 0 ? EACCES : 0;
        if (e == EACCES && ::access(folderOf(target).constData(), W_OK | X_OK) != 0)
            e = kSysNoWayToWrite;
        if (e != 0)
            return fail(kIoAccessDenied, e);  // EROFS says so
    }
    if (const QByteArray copy = copyLeftOf(target); !copy.isEmpty()) {
        TSaveResult refused = fail(kIoAccessDenied, kSysCopyLeft);
        refused.CopyPath = QFile::decodeName(copy);
        return refused;
    }

    QByteArray temp;
    const int fd = createBeside(target, temp);
    if (fd < 0) {
        const int e = errno;
        // A folder that takes no new file: a file there that may be written
        // is written in place.
        if (exists && (e == EACCES || e == EPERM))
            return writeInPlace(fileName, target, bytes, -1, {});
        return fail(codeOfCreateErrno(e, target), e);
    }
    // Where the new file cannot take the old one's place, it becomes the
    // copy of the old bytes while the file itself is written.
    if (exists && !takesItsPlace(fd, old))
        return writeInPlace(fileName, target, bytes, fd, temp);
    // An existing file keeps its rights; a new one gets what creating it
    // directly would give (the user's umask applies). After the owner: a
    // change of owner clears the set-id bits.
    ::fchmod(fd, exists ? (old.st_mode & 07777) : (0666 & ~currentUmask()));
    return writeAndRename(fileName, fd, temp, target, bytes);
}

}  // namespace

void SetSaveFault(TSaveFault Fault) { saveFault() = std::move(Fault); }

void SetSaveStepHook(TSaveStepHook Hook) { stepHook() = std::move(Hook); }

QString FindSaveCopy(const QString& fileName)
{
    int sysError = 0;
    const QByteArray target = fileName.isEmpty() ? QByteArray() : resolveName(QFile::encodeName(fileName), sysError);
    return target.isEmpty() ? QString() : QFile::decodeName(copyLeftOf(target));
}

TSaveResult SaveFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    return saveFile(fileName, bytes);
}
