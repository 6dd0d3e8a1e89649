// A failed save keeps the old file whole and says why in words: every way a
// save fails, what it leaves behind, its result and the reason's words in
// both languages (the built-in German ones where a language file lacks
// them). A save written into the file itself and ended at any step leaves
// the old bytes in a copy that is found and named.

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "platform/file_save.h"
#include "config/lang_texts.h"

#include "temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileReasonTest : public qeltest::TempDirTest {
protected:
    // Copies kept in the program's folder go to the test's own.
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        stateHome_ = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral("state"))));
    }
    void TearDown() override
    {
        qputenv("XDG_STATE_HOME", stateHome_);
        if (!openState_.isEmpty())
            QDir(openState_).removeRecursively();
        SetSaveFault({});
        SetSaveStepHook({});
        if (!mounted_.isEmpty())
            ::umount2(QFile::encodeName(mounted_).constData(), MNT_DETACH);
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What stands at a name, without opening a device or a pipe: a link
    // and what it leads to, a file's bytes, or the kind of node.
    static QString state(const QString& p)
    {
        const QByteArray name = QFile::encodeName(p);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0)
            return QStringLiteral("nothing");
        if (!S_ISLNK(st.st_mode))
            return node(p, st);
        const QString link = QStringLiteral("link to ") + QFile::symLinkTarget(p) + QStringLiteral(": ");
        return link + (::stat(name.constData(), &st) != 0 ? QStringLiteral("nothing") : node(p, st));
    }
    static QString node(const QString& p, const struct stat& st)
    {
        if (S_ISREG(st.st_mode)) {
            const QString names = st.st_nlink > 1 ? QStringLiteral(" (%1 names)").arg(st.st_nlink) : QString();
            return QStringLiteral("file: ") + QString::fromLatin1(read(p)) + names;
        }
        if (S_ISCHR(st.st_mode))
            return QStringLiteral("character device");
        if (S_ISFIFO(st.st_mode))
            return QStringLiteral("pipe");
        return S_ISDIR(st.st_mode) ? QStringLiteral("folder") : QStringLiteral("other");
    }
    // A folder of a read-only file system holding `name` with `bytes`: a
    // small tmpfs mounted in a mount namespace of this thread's own, so
    // nothing outside the test sees it. Empty where the system does not
    // let the test mount.
    QString readOnlyFile(const QString& name, const QByteArray& bytes)
    {
        const QString folder = path(QStringLiteral("ro"));
        const QByteArray f = QFile::encodeName(folder);
        if (!QDir().mkpath(folder) || ::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", f.constData(), "tmpfs", 0, "size=64k") != 0)
            return {};
        mounted_ = folder;
        const QString file = QDir(folder).filePath(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        out.close();
        if (::mount(nullptr, f.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return {};
        return file;
    }
    // A chain of `count` relative links, alternating between two folders,
    // that leads to `end`; gives the first link.
    QString linkChain(const QString& folder, int count, const QString& end)
    {
        EXPECT_TRUE(QDir().mkpath(path(folder + QStringLiteral("/a"))));
        EXPECT_TRUE(QDir().mkpath(path(folder + QStringLiteral("/b"))));
        auto link = [&](int i) {
            return (i % 2 ? QStringLiteral("a") : QStringLiteral("b")) + QStringLiteral("/l%1").arg(i);
        };
        for (int i = 1; i <= count; ++i) {
            const QString to = i == count ? end : QStringLiteral("../") + link(i + 1);
            EXPECT_TRUE(QFile::link(to, path(folder + u'/' + link(i))));
        }
        return path(folder + u'/' + link(1));
    }
    static TVortalinText* load(const char* srb, TVortalinText& t)
    {
        t.SetVersion(5);
        EXPECT_TRUE(t.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/")
                                                                        + QLatin1String(srb))));
        return &t;
    }
    // Halvorn's English texts, in which the cases below are written.
    const TVortalinText* english()
    {
        if (english_.Count() == 0)
            load("lngproge.srb", english_);
        return &english_;
    }

    // Runs `body` in a child process as user 4002, a member of group 2345
    // (or as this user where `member` is false); gives the child's exit
    // status, what it wrote to `out` passed back to the parent.
    template <class Body>
    int inChild(bool member, Body body, int* out = nullptr, int outCount = 0)
    {
        const QByteArray start = QFile::encodeName(dir());
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const gid_t group = 2345;
            if (member
                && (::chdir(start.constData()) != 0 || ::setgroups(1, &group) != 0 || ::setgid(4002) != 0
                    || ::setuid(4002) != 0))
                ::_exit(99);
            int buf[4] = {};
            body(buf, fds[1]);
            (void)!::write(fds[1], buf, sizeof buf);
            ::_exit(0);
        }
        ::close(fds[1]);
        int status = -1;
        if (pid > 0) {
            int buf[4] = {};
            if (::read(fds[0], buf, sizeof buf) == sizeof buf && out)
                std::copy(buf, buf + outCount, out);
            ::waitpid(pid, &status, 0);
        }
        ::close(fds[0]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    TVortalinText english_;
    QString mounted_;
    QByteArray stateHome_;
    QString openState_;

protected:
    // The program's folder for copies where a child that became another
    // user finds it: the test's own folder lies below folders closed to
    // others, so this one is made in the system's and opened to all.
    QString openCopyFolder()
    {
        if (openState_.isEmpty()) {
            char name[] = "/tmp/qel-state-XXXXXX";
            if (!::mkdtemp(name))
                return {};
            openState_ = QFile::decodeName(name);
            QDir().mkpath(openState_ + QStringLiteral("/qel/save-copies"));
            for (const char* f : {"", "/qel", "/qel/save-copies"})
                ::chmod(QFile::encodeName(openState_ + QLatin1String(f)).constData(), 0777);
            qputenv("XDG_STATE_HOME", QFile::encodeName(openState_));
        }
        return openState_ + QStringLiteral("/qel/save-copies");
    }
};

TEST_F(FileReasonTest, EveryFailedSaveKeepsWhatWasThereAndNamesItsReason)
{
    const QString old = write(QStringLiteral("list.dw5"), "old contents");
    const QString protectedFile = write(QStringLiteral("protected.dw5"), "protected");
    ASSERT_TRUE(QFile::setPermissions(protectedFile, QFile::ReadOwner | QFile::ReadGroup));
    write(QStringLiteral("plain"), "a file, not a folder");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.dw5"))));
    const QString toDevice = path(QStringLiteral("device.pr5"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), toDevice));
    const QString pipe = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString toPipe = path(QStringLiteral("pipe.wr5"));
    ASSERT_TRUE(QFile::link(QStringLiteral("pipe"), toPipe));  // relative to the link's folder
    const QString loop = path(QStringLiteral("loop.dw5"));
    ASSERT_TRUE(QFile::link(loop, loop));
    // Two names of one file, saved into the file itself: a write that fails
    // midway puts the old bytes back.
    const QString linked = write(QStringLiteral("linked.dw5"), "linked old bytes, longer than the new");
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(),
                     QFile::encodeName(path(QStringLiteral("other.dw5"))).constData()),
              0);
    // One link more than the system follows in a name.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("far"))));
    write(QStringLiteral("far/end.dw5"), "far end");
    const QString tooFar = linkChain(QStringLiteral("far"), 41, QStringLiteral("../end.dw5"));
    ASSERT_EQ(::open(QFile::encodeName(tooFar).constData(), O_RDONLY), -1);
    ASSERT_EQ(errno, ELOOP);

    struct Case {
        const char* name;
        QString file;
        int fault;  // errno the seam gives the first write, 0 none
        int code;
        int sysError;
        const char* words;
    };
    std::vector<Case> cases = {
        {"disk full", old, ENOSPC, kIoWriteError, ENOSPC, "No space left on the device."},
        {"quota", old, EDQUOT, kIoWriteError, EDQUOT, "No space left on the device."},
        {"device error", old, EIO, kIoWriteError, EIO, "The device reports an input/output error."},
        {"another error", old, EBADF, kIoWriteError, EBADF, "The system reports error 9."},
        {"write-protected file", protectedFile, 0, kIoAccessDenied, EACCES, "Permission denied."},
        {"folder missing", path(QStringLiteral("none/x.dw5")), 0, kIoPathNotFound, ENOENT, "The folder does not exist."},
        {"path under a file", path(QStringLiteral("plain/x.dw5")), 0, kIoPathNotFound, ENOTDIR,
         "The folder does not exist."},
        {"name of a folder", path(QStringLiteral("folder.dw5")), 0, kIoAccessDenied, EISDIR,
         "The name is that of a folder."},
        {"link to a device", toDevice, 0, kIoAccessDenied, kSysNotRegularFile, "The name is not that of a regular file."},
        {"link to a pipe", toPipe, 0, kIoAccessDenied, kSysNotRegularFile, "The name is not that of a regular file."},
        {"link to itself", loop, 0, kIoAccessDenied, ELOOP, "The system reports error 40."},
        {"41 links", tooFar, 0, kIoAccessDenied, ELOOP, "The system reports error 40."},
        {"name beyond the system's limit", path(QString(NAME_MAX - 3, u'n') + QStringLiteral(".dw5")), 0,
         kIoAccessDenied, ENAMETOOLONG, "The system reports error 36."},
        {"hard link, fault midway", linked, ENOSPC, kIoWriteError, ENOSPC, "No space left on the device."},
    };
    // A real read-only file system where the test may mount one; else the
    // system's answer given through the seam.
    const QString readOnly = readOnlyFile(QStringLiteral("list.dw5"), "old contents");
    if (!readOnly.isEmpty())
        cases.push_back({"read-only file system", readOnly, 0, kIoAccessDenied, EROFS, "The file system is read-only."});
    else
        cases.push_back({"read-only file system (seam)", old, EROFS, kIoWriteError, EROFS,
                         "The file system is read-only."});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = state(c.file);
        SetSaveFault([&c](const QString&) { return c.fault; });
        const TSaveResult r = SaveFileAtomically(c.file, "new contents");
        EXPECT_EQ(r.Code, c.code);
        EXPECT_EQ(r.SysError, c.sysError);
        EXPECT_EQ(FileReason::OfSave(english(), r).toStdString(), c.words);
        EXPECT_EQ(state(c.file).toStdString(), before.toStdString());
    }
    SetSaveFault({});
    struct stat full {};
    ASSERT_EQ(::stat("/dev/full", &full), 0);
    EXPECT_TRUE(S_ISCHR(full.st_mode));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::System),
              (QStringList{QStringLiteral("device.pr5"), QStringLiteral("linked.dw5"), QStringLiteral("list.dw5"),
                           QStringLiteral("loop.dw5"), QStringLiteral("other.dw5"), QStringLiteral("pipe"),
                           QStringLiteral("pipe.wr5"), QStringLiteral("plain"), QStringLiteral("protected.dw5")}));
    EXPECT_EQ(QDir(path(QStringLiteral("far"))).entryList(QDir::Files), QStringList{QStringLiteral("end.dw5")});
}

TEST_F(FileReasonTest, AFolderThatTakesNoFileGivesTheSystemsReasonNotAMissingFolder)
{
    // /proc exists but creates no file: the system answers ENOENT (root) or
    // EACCES, and neither means that the folder is missing.
    const TSaveResult r = SaveFileAtomically(QStringLiteral("/proc/list.dw5"), "new contents");
    EXPECT_EQ(r.Code, kIoAccessDenied);
    ASSERT_TRUE(r.SysError == ENOENT || r.SysError == EACCES) << r.SysError;
    EXPECT_EQ(FileReason::OfSave(english(), r).toStdString(),
              r.SysError == ENOENT ? "The system reports error 2." : "Permission denied.");
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/list.dw5")));
}

TEST_F(FileReasonTest, ASaveThroughALinkWritesTheFileItPointsToAndKeepsTheLink)
{
    const QString old = write(QStringLiteral("real.dw5"), "old contents");
    const QString toOld = path(QStringLiteral("old.dw5"));
    ASSERT_TRUE(QFile::link(old, toOld));
    // A link to a file not there yet, relative, through a second link.
    const QString toMissing = path(QStringLiteral("missing.dw5"));
    ASSERT_TRUE(QFile::link(QStringLiteral("sub/new.dw5"), toMissing));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    const QString chained = path(QStringLiteral("chained.dw5"));
    ASSERT_TRUE(QFile::link(QStringLiteral("missing.dw5"), chained));

    for (const QString& link : {toOld, chained}) {
        SCOPED_TRACE(link.toStdString());
        const TSaveResult r = SaveFileAtomically(link, "new contents");
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.SysError, 0);
        EXPECT_EQ(FileReason::OfSave(english(), r), QString());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    EXPECT_EQ(read(old), QByteArray("new contents"));
    EXPECT_EQ(read(path(QStringLiteral("sub/new.dw5"))), QByteArray("new contents"));
    EXPECT_EQ(QDir(path(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("new.dw5")});
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files),
              (QStringList{QStringLiteral("chained.dw5"), QStringLiteral("missing.dw5"), QStringLiteral("old.dw5"),
                           QStringLiteral("real.dw5")}));
}

TEST_F(FileReasonTest, ASaveKeepsWhatStandsAtItsName)
{
    const bool root = ::geteuid() == 0;
    // Each case in a folder of its own; the file keeps owner, group, mode
    // and link count, and every name of it reads the new bytes.
    struct Case {
        const char* name;
        QString folder;
        QString file;
        QStringList others;  // further names of the same file
        QString via;         // the name saved, where not the file's own
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, const QString& folder, const QString& file, QStringList others = {}) {
        EXPECT_TRUE(QDir().mkpath(path(folder)));
        cases.push_back({name, path(folder), path(folder + u'/' + file), std::move(others)});
        for (QString& o : cases.back().others)
            o = path(folder + u'/' + o);
    };
    const QByteArray old = "old contents, longer than the new";

    add("hard link", QStringLiteral("link"), QStringLiteral("a.dw5"), {QStringLiteral("b.dw5")});
    write(QStringLiteral("link/a.dw5"), old);
    ASSERT_EQ(::link(QFile::encodeName(cases.back().file).constData(),
                     QFile::encodeName(cases.back().others[0]).constData()),
              0);

    add("mode 0640", QStringLiteral("mode"), QStringLiteral("list.dw5"));
    write(QStringLiteral("mode/list.dw5"), old);
    ASSERT_EQ(::chmod(QFile::encodeName(cases.back().file).constData(), 0640), 0);

    if (root) {  // only root may create another user's file; else these cases are left out
        // Root may give the new file the old one's owner: it stays theirs.
        add("another user's file", QStringLiteral("owner"), QStringLiteral("list.dw5"));
        write(QStringLiteral("owner/list.dw5"), old);
        ASSERT_EQ(::chown(QFile::encodeName(cases.back().file).constData(), 4001, 2345), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(cases.back().file).constData(), 0664), 0);

        add("another user's hard link", QStringLiteral("owner-link"), QStringLiteral("a.dw5"),
            {QStringLiteral("b.dw5")});
        write(QStringLiteral("owner-link/a.dw5"), old);
        ASSERT_EQ(::chown(QFile::encodeName(cases.back().file).constData(), 4001, 2345), 0);
        ASSERT_EQ(::link(QFile::encodeName(cases.back().file).constData(),
                         QFile::encodeName(cases.back().others[0]).constData()),
                  0);
    }

    // Names up to the system's limit, one of them cut for the temporary
    // name where a character of two bytes stands.
    const QString name250 = QString(246, u'n') + QStringLiteral(".dw5");
    add("new file, 250-byte name", QStringLiteral("long"), name250);
    const QString name255 = QString(125, QChar(0xE4)) + QStringLiteral("x.dw5");
    ASSERT_EQ(QFile::encodeName(name255).size(), NAME_MAX);
    add("255-byte name", QStringLiteral("longer"), name255);
    write(QStringLiteral("longer/") + name255, old);

    // As many links as the system follows, to a file there and to one not
    // there yet.
    add("40 links", QStringLiteral("chain"), QStringLiteral("list.dw5"));
    write(QStringLiteral("chain/list.dw5"), old);
    cases.back().via = linkChain(QStringLiteral("chain"), 40, QStringLiteral("../list.dw5"));
    add("40 links to a new file", QStringLiteral("chain-new"), QStringLiteral("new.dw5"));
    cases.back().via = linkChain(QStringLiteral("chain-new"), 40, QStringLiteral("../new.dw5"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.via.isEmpty() ? c.file : c.via;
        const QByteArray file = QFile::encodeName(c.file);
        struct stat before {};
        const bool existed = ::stat(file.constData(), &before) == 0;
        const QStringList entries = QDir(c.folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        const TSaveResult r = SaveFileAtomically(name, "new contents");
        EXPECT_TRUE(r.Ok()) << r.Code << ' ' << r.SysError;
        EXPECT_EQ(read(name), QByteArray("new contents"));
        for (const QString& other : c.others)
            EXPECT_EQ(read(other), QByteArray("new contents"));
        struct stat after {};
        EXPECT_EQ(::stat(file.constData(), &after), 0);
        if (existed) {
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
        }
        // Nothing beside it: no temporary file, no copy of the old bytes.
        QStringList now = QDir(c.folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        if (!existed)
            now.removeOne(QFileInfo(c.file).fileName());
        EXPECT_EQ(now, entries);
        if (!c.via.isEmpty())
            EXPECT_TRUE(QFileInfo(c.via).isSymLink());
    }
}

// A user saving a file of another user in a folder they share: a child
// process becomes user 4002, a member of group 2345.
TEST_F(FileReasonTest, AGroupMemberSavingAnotherUsersFileKeepsItTheirs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const QByteArray old = "old contents, longer than the new";
    auto own = [](const QString& p, mode_t mode) {
        const QByteArray n = QFile::encodeName(p);
        return ::chown(n.constData(), 4001, 2345) == 0 && ::chmod(n.constData(), mode) == 0;
    };
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("shared"))) && QDir().mkpath(path(QStringLiteral("closed"))));
    const QString shared = write(QStringLiteral("shared/list.dw5"), old);
    const QString sharedProtected = write(QStringLiteral("shared/protected.dw5"), old);
    const QString writable = write(QStringLiteral("closed/list.dw5"), old);
    const QString closedProtected = write(QStringLiteral("closed/protected.dw5"), old);
    ASSERT_TRUE(own(shared, 0664) && own(sharedProtected, 0644) && own(writable, 0666) && own(closedProtected, 0644));
    ASSERT_TRUE(own(path(QStringLiteral("shared")), 0775) && own(path(QStringLiteral("closed")), 0555));

    // The child starts in the test's folder, opened to others, and names the
    // files relative to it whatever the folders above it let others pass.
    const QByteArray start = QFile::encodeName(dir());
    ASSERT_EQ(::chmod(start.constData(), 0755), 0);
    const QString copies = openCopyFolder();
    ASSERT_FALSE(copies.isEmpty());
    auto saveAsMember = [this](const QString& name) {
        const QString relative = QDir(dir()).relativeFilePath(name);
        int out[2] = {-1, -1};
        inChild(
            true,
            [&](int* buf, int) {
                const TSaveResult r = SaveFileAtomically(relative, "new contents");
                buf[0] = r.Code;
                buf[1] = r.SysError;
            },
            out, 2);
        return TSaveResult{out[0], out[1]};
    };
    struct Case {
        const char* name;
        QString file;
        int code;
        int sysError;
        const char* words;
    };
    const Case cases[] = {
        // Written into the file itself, the old bytes beside it meanwhile.
        {"shared folder", shared, 0, 0, ""},
        // A folder that takes no new file: in place, the old bytes kept in
        // the program's folder meanwhile.
        {"folder without new files", writable, 0, 0, ""},
        {"write-protected file", sharedProtected, kIoAccessDenied, EACCES, "Permission denied."},
        {"neither way", closedProtected, kIoAccessDenied, kSysNoWayToWrite,
         "The file may not be written, and its folder takes no new file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(c.file).constData(), &before), 0);
        const TSaveResult r = saveAsMember(c.file);
        EXPECT_EQ(r.Code, c.code);
        EXPECT_EQ(r.SysError, c.sysError);
        EXPECT_EQ(FileReason::OfSave(english(), r).toStdString(), c.words);
        EXPECT_EQ(read(c.file), c.code == 0 ? QByteArray("new contents") : old);
        struct stat after {};
        EXPECT_EQ(::stat(QFile::encodeName(c.file).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, 4001u);
        EXPECT_EQ(after.st_gid, 2345u);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(QDir(path(QStringLiteral("shared"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("list.dw5"), QStringLiteral("protected.dw5")}));
    EXPECT_EQ(QDir(copies).entryList(QDir::Files), QStringList());
}

// A save written into the file itself, ended at each of its steps: the old
// bytes are in a copy named for what it is, beside the file or, where the
// folder takes no new file, in the program's folder for copies, from the
// moment the file is first touched until the new bytes are synced. The
// copy tells an open that the save did not end, and stops a further save
// from overwriting it.
TEST_F(FileReasonTest, ASaveEndedAtAnyStepLeavesTheOldBytesInACopyThatIsFound)
{
    const QByteArray old = "262=1789\n263=40\n264=0\n";
    const QByteArray fresh = "262=6183\n263=41\n264=1\n265=7\n";
    const QByteArray half = fresh.left(fresh.size() / 2);
    struct Case {
        const char* name;
        TSaveStep killedAt;
        QByteArray file;  // what the file holds then
        bool copy;        // the copy of the old bytes is there
    };
    const Case cases[] = {
        {"before the copy", TSaveStep::Copy, old, false},
        {"copy kept, file untouched", TSaveStep::Cut, old, true},
        {"file cut", TSaveStep::Write, "", true},
        {"half written", TSaveStep::WriteRest, half, true},
        {"all written, not synced", TSaveStep::Sync, fresh, true},
        {"synced, copy not yet gone", TSaveStep::RemoveCopy, fresh, true},
    };
    // Where a copy goes: beside a file of two names; in the program's
    // folder for one whose folder a member of its group may not add to.
    const bool root = ::geteuid() == 0;
    const QString copies = root ? openCopyFolder() : QString();
    ASSERT_EQ(::chmod(QFile::encodeName(dir()).constData(), 0755), 0);

    for (const bool closedFolder : {false, true}) {
        if (closedFolder && !root)
            continue;  // only root may become a member of another user's group
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(closedFolder ? "closed folder: " : "hard link: ") + c.name);
            const QString folder = path(QStringLiteral("f%1-%2").arg(closedFolder).arg(int(c.killedAt)));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = QDir(folder).filePath(QStringLiteral("list.dw5"));
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            const QByteArray name = QFile::encodeName(file);
            QString copy = file + QStringLiteral(".save-copy");
            if (closedFolder) {
                ASSERT_EQ(::chown(name.constData(), 4001, 2345), 0);
                ASSERT_EQ(::chmod(name.constData(), 0666), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
            } else {
                ASSERT_EQ(::link(name.constData(), (name + ".other").constData()), 0);
            }
            const TSaveStep at = c.killedAt;
            // The member names the file from the test's folder, where it starts.
            const QString saved = closedFolder ? QDir(dir()).relativeFilePath(file) : file;
            const int status = inChild(closedFolder, [&](int*, int) {
                SetSaveStepHook([at](TSaveStep s) {
                    if (s == at)
                        ::_exit(7);
                    return 0;
                });
                SaveFileAtomically(saved, fresh);
                ::_exit(0);
            });
            EXPECT_EQ(status, 7);
            EXPECT_EQ(read(file), c.file);
            const QString found = FindSaveCopy(file);
            if (closedFolder && !found.isEmpty()) {
                EXPECT_EQ(QFileInfo(found).absolutePath(), copies);
                EXPECT_TRUE(QFileInfo(found).fileName().startsWith(QStringLiteral("list.dw5.")));
                EXPECT_TRUE(found.endsWith(QStringLiteral(".save-copy")));
                copy = found;
            }
            EXPECT_EQ(found, c.copy ? copy : QString());
            EXPECT_EQ(QFile::exists(copy), c.copy);
            if (!c.copy) {
                continue;
            }
            EXPECT_EQ(read(copy), old);
            EXPECT_EQ(FileReason::InterruptedSaveLines(english(), file, found),
                      (QStringList{QStringLiteral("A save of ") + file
                                       + QStringLiteral(" was interrupted: the file may be incomplete."),
                                   QStringLiteral("Its old contents are kept in ") + copy + u'.'}));
            // The copy is never overwritten: a save stops and names it.
            const TSaveResult again = SaveFileAtomically(file, "newer");
            EXPECT_EQ(again.Code, kIoAccessDenied);
            EXPECT_EQ(again.SysError, kSysCopyLeft);
            EXPECT_EQ(again.CopyPath, copy);
            EXPECT_EQ(FileReason::OfSave(english(), again),
                      QStringLiteral("A copy of the file's old contents, left by an interrupted save, is still at ")
                          + copy + QStringLiteral(": move or remove it first."));
            EXPECT_EQ(read(file), c.file);
            EXPECT_EQ(read(copy), old);
        }
    }
}

// A write that fails midway puts the old bytes back; where even that fails,
// the copy stays and the message says where it is.
TEST_F(FileReasonTest, AFailedSaveThatCannotPutTheOldBytesBackNamesTheirCopy)
{
    const QByteArray old = "old contents, longer than the new";
    const QString file = write(QStringLiteral("a.dw5"), old);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(path(QStringLiteral("b.dw5"))).constData()),
              0);
    const QString copy = file + QStringLiteral(".save-copy");
    SetSaveStepHook([](TSaveStep s) { return s == TSaveStep::WriteRest || s == TSaveStep::PutBack ? EIO : 0; });
    const TSaveResult r = SaveFileAtomically(file, "new contents");
    SetSaveStepHook({});
    EXPECT_EQ(r.Code, kIoWriteError);
    EXPECT_EQ(r.SysError, EIO);
    EXPECT_EQ(r.CopyPath, copy);
    EXPECT_EQ(read(copy), old);
    EXPECT_EQ(FileReason::SaveFailureLines(english(), {QStringLiteral("File @P1 could not be saved.")}, r),
              (QStringList{QStringLiteral("File @P1 could not be saved."),
                           QStringLiteral("The device reports an input/output error."),
                           QStringLiteral("The file's old contents are kept in ") + copy + u'.'}));
    EXPECT_EQ(FindSaveCopy(file), copy);

    // The old bytes put back: the copy goes.
    ASSERT_TRUE(QFile::remove(copy));
    write(QStringLiteral("a.dw5"), old);
    SetSaveFault([](const QString&) { return ENOSPC; });
    const TSaveResult back = SaveFileAtomically(file, "new contents");
    EXPECT_EQ(back.SysError, ENOSPC);
    EXPECT_EQ(back.CopyPath, QString());
    EXPECT_EQ(read(file), old);
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(FileReasonTest, AFailedSavesMessageIsTheCallersLinesAndTheReason)
{
    const QStringList head{QStringLiteral("File @P1 could not be saved.")};
    EXPECT_EQ(FileReason::SaveFailureLines(english(), head, {kIoWriteError, ENOSPC}),
              (QStringList{head[0], QStringLiteral("No space left on the device.")}));
    // A failure before the system had a say names no reason.
    EXPECT_EQ(FileReason::SaveFailureLines(english(), head, {kIoWriteError, 0}), head);
}

TEST_F(FileReasonTest, TheWordsComeFromTheLanguageFilesOfBothPrograms)
{
    struct Case {
        const char* srb;
        const char* noSpace;
        const char* notRegular;
        const char* noWay;
        const char* samples;
    };
    const char* noWayEn = "The file may not be written, and its folder takes no new file.";
    const char* noWayDe = "Die Datei darf nicht geschrieben werden, und ihr Ordner nimmt keine neue Datei auf.";
    const Case cases[] = {
        {"lngproge.srb", "No space left on the device.", "The name is not that of a regular file.", noWayEn,
         "The file ends early: 120 of 500 samples read."},
        {"lngprogd.srb", "Auf dem Datenträger ist kein Platz mehr frei.", "Der Name bezeichnet keine reguläre Datei.",
         noWayDe, "Die Datei endet vorzeitig: 120 von 500 Abtastwerten gelesen."},
        {"cpe.srb", "No space left on the device.", "The name is not that of a regular file.", noWayEn, nullptr},
        {"cpd.srb", "Auf dem Datenträger ist kein Platz mehr frei.", "Der Name bezeichnet keine reguläre Datei.",
         noWayDe, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.srb);
        TVortalinText t;
        load(c.srb, t);
        EXPECT_EQ(FileReason::OfSave(&t, {kIoWriteError, ENOSPC}), QString::fromUtf8(c.noSpace));
        EXPECT_EQ(FileReason::OfSave(&t, {kIoAccessDenied, kSysNotRegularFile}), QString::fromUtf8(c.notRegular));
        EXPECT_EQ(FileReason::OfSave(&t, {kIoAccessDenied, kSysNoWayToWrite}), QString::fromUtf8(c.noWay));
        if (c.samples) {
            EXPECT_EQ(FileReason::Text(&t, FileReason::EndsInSamples, QStringLiteral("120"), QStringLiteral("500")),
                      QString::fromUtf8(c.samples));
        }
    }
    TVortalinText quintel;
    load("cpd.srb", quintel);
    EXPECT_EQ(FileReason::Text(&quintel, FileReason::NoCfgNumber),
              QStringLiteral("Die Datei nennt keine Umrichterkonfiguration (keine Quintel-Datei)."));
    // Halvorn's answer to a kind it does not open keeps its lines and leaves
    // the file's name to the message.
    TVortalinText halvorn;
    load("lngprogd.srb", halvorn);
    const QStringList otherKind = FileReason::Lines(&halvorn, FileReason::OtherKind);
    ASSERT_EQ(otherKind.size(), 3);
    EXPECT_EQ(otherKind[0], QStringLiteral("Die Datei @P1 ist von einer Art, die dieses Programm nicht öffnet."));
    // Nothing loaded yet: the built-in German words.
    const TVortalinText empty;
    EXPECT_EQ(FileReason::OfSave(&empty, {kIoAccessDenied, EACCES}), QStringLiteral("Zugriff verweigert."));
    EXPECT_EQ(FileReason::Lines(&empty, FileReason::OtherKind), FileReason::Lines(&halvorn, FileReason::OtherKind));
}

} // namespace
