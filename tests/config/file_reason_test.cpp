// A failed save keeps the old file whole and says why in words: the
// system's error number of every way a save fails, and its words in both
// languages (the program's English ones where a language file lacks them).

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "config/file_save.h"
#include "config/lang_texts.h"

#include "temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class FileReasonTest : public qeltest::TempDirTest {
protected:
    void TearDown() override { SetSaveFault({}); }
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
    static TVortalinText* load(const char* srb, TVortalinText& t)
    {
        t.SetVersion(5);
        EXPECT_TRUE(t.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/")
                                                                        + QLatin1String(srb))));
        return &t;
    }
};

TEST_F(FileReasonTest, EveryFailedSaveKeepsTheOldFileAndNamesTheSystemsReason)
{
    const QString old = write(QStringLiteral("list.dw5"), "old contents");
    const QString protectedFile = write(QStringLiteral("protected.dw5"), "protected");
    ASSERT_TRUE(QFile::setPermissions(protectedFile, QFile::ReadOwner | QFile::ReadGroup));
    write(QStringLiteral("plain"), "a file, not a folder");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.dw5"))));

    struct Case {
        const char* name;
        QString file;
        int fault;  // errno the seam gives the write, 0 none
        int code;
        int sysError;
        const char* words;
    };
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = read(c.file);
        SetSaveFault([&c](const QString&) { return c.fault; });
        int sysError = -1;
        EXPECT_EQ(SaveFileAtomically(c.file, "new contents", &sysError), c.code);
        EXPECT_EQ(sysError, c.sysError);
        EXPECT_EQ(FileReason::OfSystemError(nullptr, sysError), QString::fromUtf8(c.words));
        EXPECT_EQ(read(c.file), before);
    }
    SetSaveFault({});
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files),
              (QStringList{QStringLiteral("list.dw5"), QStringLiteral("plain"), QStringLiteral("protected.dw5")}));
    // A save that succeeds reports no error.
    int sysError = -1;
    EXPECT_EQ(SaveFileAtomically(old, "new contents", &sysError), 0);
    EXPECT_EQ(sysError, 0);
    EXPECT_EQ(read(old), QByteArray("new contents"));
    EXPECT_EQ(FileReason::OfSystemError(nullptr, 0), QString());
}

TEST_F(FileReasonTest, TheWordsComeFromTheLanguageFilesOfBothPrograms)
{
    struct Case {
        const char* srb;
        const char* noSpace;
        const char* samples;
    };
    const Case cases[] = {
        {"lngproge.srb", "No space left on the device.", "The file ends early: 120 of 500 samples read."},
        {"lngprogd.srb", "Auf dem Datenträger ist kein Platz mehr frei.",
         "Die Datei endet vorzeitig: 120 von 500 Abtastwerten gelesen."},
        {"cpe.srb", "No space left on the device.", nullptr},
        {"cpd.srb", "Auf dem Datenträger ist kein Platz mehr frei.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.srb);
        TVortalinText t;
        load(c.srb, t);
        EXPECT_EQ(FileReason::OfSystemError(&t, ENOSPC), QString::fromUtf8(c.noSpace));
        if (c.samples) {
            EXPECT_EQ(FileReason::Text(&t, FileReason::EndsInSamples, QStringLiteral("120"), QStringLiteral("500")),
                      QString::fromUtf8(c.samples));
        }
    }
    TVortalinText quintel;
    load("cpd.srb", quintel);
    EXPECT_EQ(FileReason::Text(&quintel, FileReason::NoCfgNumber),
              QStringLiteral("Die Datei nennt keine Umrichterkonfiguration (keine Quintel-Datei)."));
    // A language file without the section: the program's own English words.
    const TVortalinText empty;
    EXPECT_EQ(FileReason::OfSystemError(&empty, EACCES), QStringLiteral("Permission denied."));
}

} // namespace
