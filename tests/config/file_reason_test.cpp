// A failed save keeps the old file whole and says why in words: every way a
// save fails, what it leaves behind, its result and the reason's words in
// both languages (the built-in German ones where a language file lacks
// them).

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "platform/file_save.h"
#include "config/lang_texts.h"

#include "temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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
    void TearDown() override
    {
        SetSaveFault({});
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

private:
    TVortalinText english_;
    QString mounted_;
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
    auto saveAsMember = [this, &start](const QString& name) {
        const QString relative = QDir(dir()).relativeFilePath(name);
        int fds[2];
        TSaveResult r{-1, -1};
        if (::pipe(fds) != 0)
            return r;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const gid_t group = 2345;
            if (::chdir(start.constData()) == 0 && ::setgroups(1, &group) == 0 && ::setgid(4002) == 0
                && ::setuid(4002) == 0)
                r = SaveFileAtomically(relative, "new contents");
            (void)!::write(fds[1], &r, sizeof r);
            ::_exit(0);
        }
        ::close(fds[1]);
        if (pid > 0) {
            (void)!::read(fds[0], &r, sizeof r);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(fds[0]);
        return r;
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
        // A folder that takes no new file: in place, the old bytes held in
        // memory only.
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
