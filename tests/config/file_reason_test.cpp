// A failed save keeps the old file whole and says why in words: every way a
// save fails, what it leaves behind, its result and the reason's words in
// both languages (the built-in German ones where a language file lacks
// them).

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "config/file_save.h"
#include "config/lang_texts.h"

#include "temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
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
        if (S_ISREG(st.st_mode))
            return QStringLiteral("file: ") + QString::fromLatin1(read(p));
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
              (QStringList{QStringLiteral("device.pr5"), QStringLiteral("list.dw5"), QStringLiteral("loop.dw5"),
                           QStringLiteral("pipe"), QStringLiteral("pipe.wr5"), QStringLiteral("plain"),
                           QStringLiteral("protected.dw5")}));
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
        const char* samples;
    };
    const Case cases[] = {
        {"lngproge.srb", "No space left on the device.", "The name is not that of a regular file.",
         "The file ends early: 120 of 500 samples read."},
        {"lngprogd.srb", "Auf dem Datenträger ist kein Platz mehr frei.", "Der Name bezeichnet keine reguläre Datei.",
         "Die Datei endet vorzeitig: 120 von 500 Abtastwerten gelesen."},
        {"cpe.srb", "No space left on the device.", "The name is not that of a regular file.", nullptr},
        {"cpd.srb", "Auf dem Datenträger ist kein Platz mehr frei.", "Der Name bezeichnet keine reguläre Datei.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.srb);
        TVortalinText t;
        load(c.srb, t);
        EXPECT_EQ(FileReason::OfSave(&t, {kIoWriteError, ENOSPC}), QString::fromUtf8(c.noSpace));
        EXPECT_EQ(FileReason::OfSave(&t, {kIoAccessDenied, kSysNotRegularFile}), QString::fromUtf8(c.notRegular));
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
    // A language file without the section: the built-in German words.
    const TVortalinText empty;
    EXPECT_EQ(FileReason::OfSave(&empty, {kIoAccessDenied, EACCES}), QStringLiteral("Zugriff verweigert."));
    EXPECT_EQ(FileReason::Lines(&empty, FileReason::OtherKind), FileReason::Lines(&halvorn, FileReason::OtherKind));
}

} // namespace
