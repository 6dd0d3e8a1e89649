/*
 * Checks SettingsStore, a file-backed store of keys holding dword and string values in the
 * registry export syntax, with values of other types kept line for line. A store is loaded from
 * its path, read and changed in memory, and written back by save. Key and value names compare
 * without regard to case, and each call answers with a Status that tells a missing key, a missing
 * value, a wrong type and an invalid value apart. Changes stay pending until a save succeeds, and
 * a save merges only those changes into the file as it is at that moment, so two stores on one
 * file keep each other's values. The tests also cover hard links, failed saves with their errno,
 * output that reads back the same, and the default path.
 */
#include "platform/settings_store.h"

#include "platform/file_save.h"

#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using St = SettingsStore::Status;

class SettingsStoreTest : public qeltest::TempDirTest {
protected:
    QString file() const { return path(QStringLiteral("sub/registry.reg")); }

    void writeFile(const QByteArray& bytes)
    {
        // QFile does not create folders, so sub is made first.
        QDir().mkpath(path(QStringLiteral("sub")));
        QFile f(file());
        // An ASSERT here returns only from writeFile; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile() const
    {
        QFile f(file());
        // A missing or unreadable file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SettingsStoreTest, ReadsExportSyntaxWithEscapesCaseAndUnknownTypes)
{
    // CRLF line ends, doubled backslashes and escaped quotes, a hex value continued on the next
    // line, a default value written as @, and a comment line.
    writeFile("Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\QEL\\Vortalin5\\Appl]\r\n"
              "\"lng\"=dword:00000001\r\n"
              "\"DataPath\"=\"C:\\\\data\\\\ \\\"q\\\"\"\r\n"
              "\"Blob\"=hex:01,02,\\\r\n"
              "  03,04\r\n"
              "\"Neg\"=dword:ffffffff\r\n"
              "@=\"default\"\r\n"
              "; comment\r\n");
    SettingsStore s(file());
    ASSERT_TRUE(s.load());

    quint32 d = 0;
    // Key and value names match whatever their case.
    EXPECT_EQ(s.readDword(QStringLiteral("software\\qel\\VORTALIN5\\appl"), QStringLiteral("LNG"), d), St::Ok);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(s.readDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("Neg"), d), St::Ok);
    // dword:ffffffff comes back as 0xffffffff, which as qint32 is -1.
    EXPECT_EQ(qint32(d), -1);
    QString str;
    EXPECT_EQ(s.readString(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("datapath"), str), St::Ok);
    EXPECT_EQ(str, QStringLiteral("C:\\data\\ \"q\""));
    // An empty value name reads the @ default.
    EXPECT_EQ(s.readString(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QString(), str), St::Ok);
    EXPECT_EQ(str, QStringLiteral("default"));

    // Missing key, missing value and wrong type are told apart.
    EXPECT_EQ(s.readDword(QStringLiteral("Software\\QEL\\Nothing"), QStringLiteral("lng"), d), St::KeyMissing);
    EXPECT_EQ(s.readDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("x"), d), St::ValueMissing);
    EXPECT_EQ(s.readDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("DataPath"), d), St::WrongType);
    EXPECT_EQ(s.readString(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("lng"), str), St::WrongType);
    // The hex value of unknown type is WrongType for readString as well.
    EXPECT_EQ(s.readString(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("Blob"), str), St::WrongType);
    // A parent of a stored key exists, without values.
    EXPECT_TRUE(s.keyExists(QStringLiteral("Software\\QEL")));
    // The key exists only as the parent of a stored key, so a read finds the key but no value.
    EXPECT_EQ(s.readDword(QStringLiteral("Software\\QEL"), QStringLiteral("lng"), d), St::ValueMissing);

    // Saving after a change keeps the unknown value's lines intact.
    ASSERT_EQ(s.writeDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("Lng"), 2), St::Ok);
    ASSERT_TRUE(s.save());
    const QByteArray out = readFile();
    // The unknown value's continuation is kept, with its line ends now written as \n.
    EXPECT_TRUE(out.contains("\"Blob\"=hex:01,02,\\\n  03,04\n")) << out.constData();
    EXPECT_TRUE(out.contains("\"lng\"=dword:00000002\n")) << out.constData();  // case first written
    EXPECT_TRUE(out.contains("\"DataPath\"=\"C:\\\\data\\\\ \\\"q\\\"\"\n")) << out.constData();
    // Saved without the HKEY_CURRENT_USER root.
    EXPECT_TRUE(out.contains("[Software\\QEL\\Vortalin5\\Appl]\n"));
}

TEST_F(SettingsStoreTest, WriteSaveReloadRoundTrip)
{
    SettingsStore s(file());
    // load succeeds on a missing file and starts with an empty store.
    ASSERT_TRUE(s.load());  // no file yet: empty
    const QString key = QStringLiteral("Software\\QEL\\Vortalin5\\Din");
    // Backslashes, quotes, a doubled backslash before a quote and non-ASCII letters, all of which
    // must survive escaping and the file's encoding.
    const QString odd = QStringLiteral("a\\b\"c\\\\\" ü €");
    // The high bit is set, so a signed reading would come back negative.
    EXPECT_EQ(s.writeDword(key, QStringLiteral("TimeOut"), 0x80000001u), St::Ok);
    EXPECT_EQ(s.writeString(key, QStringLiteral("ModemCmd"), odd), St::Ok);
    EXPECT_EQ(s.writeString(key, QStringLiteral("Empty"), QString()), St::Ok);
    // A line break can't be written within one line of the file, so the value is refused with
    // Invalid and never stored, as the read after reloading shows.
    EXPECT_EQ(s.writeString(key, QStringLiteral("Bad"), QStringLiteral("two\nlines")), St::Invalid);
    // Writes stay pending until a save succeeds.
    EXPECT_TRUE(s.hasPendingChanges());
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(s.hasPendingChanges());

    SettingsStore r(file());
    ASSERT_TRUE(r.load());
    quint32 d = 0;
    QString str = QStringLiteral("x");
    EXPECT_EQ(r.readDword(key, QStringLiteral("timeout"), d), St::Ok);
    EXPECT_EQ(d, 0x80000001u);
    EXPECT_EQ(r.readString(key, QStringLiteral("ModemCmd"), str), St::Ok);
    EXPECT_EQ(str, odd);
    EXPECT_EQ(r.readString(key, QStringLiteral("Empty"), str), St::Ok);
    EXPECT_TRUE(str.isEmpty());
    EXPECT_EQ(r.readString(key, QStringLiteral("Bad"), str), St::ValueMissing);
    // Value names come back in the order they were first written, without the refused Bad.
    EXPECT_EQ(r.valueNames(key), (QStringList{QStringLiteral("TimeOut"), QStringLiteral("ModemCmd"), QStringLiteral("Empty")}));
    // The parent path is matched without regard to case; the child comes back in its stored case.
    EXPECT_EQ(r.subKeyNames(QStringLiteral("software\\qel")), QStringList{QStringLiteral("Vortalin5")});

    // A string overwritten by a dword changes its type.
    EXPECT_EQ(r.writeDword(key, QStringLiteral("modemcmd"), 7), St::Ok);
    EXPECT_EQ(r.readString(key, QStringLiteral("ModemCmd"), str), St::WrongType);
}

TEST_F(SettingsStoreTest, DeleteValueAndKey)
{
    SettingsStore s(file());
    ASSERT_TRUE(s.load());
    // Writing to A\B\C also makes A and A\B.
    EXPECT_EQ(s.writeDword(QStringLiteral("A\\B\\C"), QStringLiteral("v"), 1), St::Ok);
    EXPECT_EQ(s.writeDword(QStringLiteral("A\\B"), QStringLiteral("w"), 2), St::Ok);
    EXPECT_EQ(s.deleteValue(QStringLiteral("A\\B\\C"), QStringLiteral("V")), St::Ok);
    // A second deletion finds nothing.
    EXPECT_EQ(s.deleteValue(QStringLiteral("A\\B\\C"), QStringLiteral("V")), St::ValueMissing);
    // Key A\X never existed.
    EXPECT_EQ(s.deleteValue(QStringLiteral("A\\X"), QStringLiteral("V")), St::KeyMissing);
    EXPECT_TRUE(s.keyExists(QStringLiteral("a\\b\\c")));
    // Removes A\B together with A\B\C, whatever the case of the path.
    EXPECT_EQ(s.deleteKey(QStringLiteral("a\\B")), St::Ok);  // with its children
    EXPECT_FALSE(s.keyExists(QStringLiteral("A\\B\\C")));
    EXPECT_FALSE(s.keyExists(QStringLiteral("A\\B")));
    EXPECT_TRUE(s.keyExists(QStringLiteral("A")));  // the parent stays
    EXPECT_EQ(s.deleteKey(QStringLiteral("A\\B")), St::KeyMissing);
    // Deletions are saved too and survive reloading.
    ASSERT_TRUE(s.save());
    SettingsStore r(file());
    ASSERT_TRUE(r.load());
    EXPECT_TRUE(r.keyExists(QStringLiteral("A")));
    EXPECT_FALSE(r.keyExists(QStringLiteral("A\\B")));
}

TEST_F(SettingsStoreTest, SaveMergesOnlyOwnChangesIntoTheFile)
{
    // Two programs hold the store open; each save keeps the other's values.
    SettingsStore a(file());
    SettingsStore b(file());
    ASSERT_TRUE(a.load());
    // b is loaded before a saves, so b's copy lacks a's value.
    ASSERT_TRUE(b.load());
    a.writeDword(QStringLiteral("Software\\QEL\\Quintel5"), QStringLiteral("Inverter"), 3);
    ASSERT_TRUE(a.save());
    b.writeDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("lng"), 1);
    // b's save merges its one change into the file a wrote, not into b's own older copy.
    ASSERT_TRUE(b.save());

    quint32 d = 0;
    // After its save, b also sees a's value in memory.
    EXPECT_EQ(b.readDword(QStringLiteral("Software\\QEL\\Quintel5"), QStringLiteral("Inverter"), d), St::Ok);
    EXPECT_EQ(d, 3u);
    SettingsStore r(file());
    ASSERT_TRUE(r.load());
    EXPECT_EQ(r.readDword(QStringLiteral("Software\\QEL\\Quintel5"), QStringLiteral("Inverter"), d), St::Ok);
    EXPECT_EQ(r.readDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("lng"), d), St::Ok);
    EXPECT_EQ(d, 1u);
}

// The store is saved as every file is: a second name of it (a hard link
// kept elsewhere) reads the saved values too.
TEST_F(SettingsStoreTest, SaveKeepsTheOtherNamesOfTheFile)
{
    writeFile("Windows Registry Editor Version 5.00\r\n");
    const QString other = path(QStringLiteral("other.reg"));
    // link() gives the same file a second name in another folder; a save that wrote a new file and
    // renamed it over the first name would leave other.reg with the old bytes.
    ASSERT_EQ(::link(QFile::encodeName(file()).constData(), QFile::encodeName(other).constData()), 0);
    SettingsStore s(file());
    ASSERT_TRUE(s.load());
    ASSERT_EQ(s.writeDword(QStringLiteral("Software\\QEL"), QStringLiteral("lng"), 1), St::Ok);
    ASSERT_TRUE(s.save());
    SettingsStore o(other);
    ASSERT_TRUE(o.load());
    quint32 d = 0;
    EXPECT_EQ(o.readDword(QStringLiteral("Software\\QEL"), QStringLiteral("lng"), d), St::Ok);
    EXPECT_EQ(d, 1u);
}

TEST_F(SettingsStoreTest, UnreadableFileFailsAndKeepsChangesPending)
{
    // A folder where the file should be: neither readable nor replaceable.
    ASSERT_TRUE(QDir().mkpath(file()));
    SettingsStore s(file());
    EXPECT_FALSE(s.load());
    // loadError holds the errno the system gave, here EISDIR for a folder.
    EXPECT_EQ(s.loadError(), EISDIR);  // the system's reason, not a made-up one
    // The write succeeds in memory even though the load failed.
    EXPECT_EQ(s.writeDword(QStringLiteral("A"), QStringLiteral("v"), 2), St::Ok);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.saveError(), EISDIR);
    // The failed save keeps the change for a later attempt.
    EXPECT_TRUE(s.hasPendingChanges());
}

// A save that fails keeps its changes pending and says why: the error its
// write met (a full disk through the save's fault seam), or the system's
// where the folder takes no file (a read-only file system, where the test
// may mount one); the next save that works clears it.
TEST_F(SettingsStoreTest, AFailedSaveKeepsItsChangesAndSaysWhy)
{
    writeFile("Windows Registry Editor Version 5.00\r\n");
    // Kept to show that the failed save leaves the file byte for byte as it was.
    const QByteArray before = readFile();
    SettingsStore s(file());
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.writeDword(QStringLiteral("A"), QStringLiteral("v"), 2), St::Ok);
    // Makes saves to this file fail with ENOSPC and leaves other paths alone by returning 0 for
    // them.
    SetSaveFault([this](const QString& f) { return f == file() ? ENOSPC : 0; });
    EXPECT_FALSE(s.save());
    // Cleared at once, so later saves run normally whatever the checks below find.
    SetSaveFault({});
    EXPECT_EQ(s.saveError(), ENOSPC);
    EXPECT_TRUE(s.hasPendingChanges());
    EXPECT_EQ(readFile(), before);

    const QString ro = path(QStringLiteral("ro"));
    const QByteArray roName = QFile::encodeName(ro);
    // A read-only tmpfs needs a private mount namespace. unshare gives this process its own, and
    // the private remount of / keeps mounts from spreading back. Where any step is refused, the
    // whole block is skipped.
    if (QDir().mkpath(ro) && ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", roName.constData(), "tmpfs", MS_RDONLY, "size=64k") == 0) {
        // The file doesn't exist on the empty read-only mount, so load succeeds with an empty
        // store.
        SettingsStore r(QDir(ro).filePath(QStringLiteral("registry.reg")));
        ASSERT_TRUE(r.load());
        EXPECT_EQ(r.writeDword(QStringLiteral("A"), QStringLiteral("v"), 2), St::Ok);
        EXPECT_FALSE(r.save());
        EXPECT_EQ(r.saveError(), EROFS);
        EXPECT_TRUE(r.hasPendingChanges());
        ::umount2(roName.constData(), MNT_DETACH);
    }

    // The fault is gone, so the change still pending from the failed save is written now and the
    // error resets to 0.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(s.saveError(), 0);
    EXPECT_FALSE(s.hasPendingChanges());
}

// Found by fuzzing: a value of unknown type whose last line ends in a
// backslash (a continuation with nothing after it) took in the blank line
// the writer puts after each key, so it changed and grew with every save;
// a continuation line kept a stray carriage return that the next reading
// dropped; a key with a blank before "HKEY_CURRENT_USER\" kept the root in
// its path, which the next reading took off; dropping a backslash at either
// end of a path bared a blank there, which the next reading trimmed off, or
// a minus, which made the key a deletion entry on the next reading.
TEST_F(SettingsStoreTest, WhatIsSavedReadsBackTheSame)
{
    // Each input is loaded and its serialization kept; then three rounds of write, save and reload
    // must each read back exactly what the saving store holds.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"at the end of the file", "[Software\\QEL]\r\n\"Blob\"=hex:01,02,\\"},
        {"before a blank line and the next key",
         "[Software\\QEL]\r\n\"Blob\"=hex:01,\\\r\n\r\n[Software\\QEL\\Ports]\r\n\"COM1\"=\"/dev/ttyS0\"\r\n"},
        {"a continuation line with a stray carriage return",
         "[Software\\QEL]\r\n\"Blob\"=hex:01,\\\r\n  02\r\r\n"},
        {"blank before the root", "[ \tHKEY_CURRENT_USER\\Software\\QEL]\r\n\"a\"=dword:00000001\r\n"},
        {"backslash before the root", "[\\HKEY_CURRENT_USER\\Software\\QEL]\r\n\"a\"=dword:00000001\r\n"},
        {"a blank bared by dropping a leading backslash", "[\\\\ \\Software\\QEL]\r\n\"a\"=dword:00000001\r\n"},
        {"a blank bared by dropping a trailing backslash", "[Software\\QEL \\\\]\r\n\"a\"=dword:00000001\r\n"},
        {"a blank bared after the root", "[HKEY_CURRENT_USER\\ \\Software]\r\n\"a\"=dword:00000001\r\n"},
        {"a key beginning with a minus once a backslash is dropped",
         "[\\\\-\\Software\\QEL]\r\n\"a\"=dword:00000001\r\n[-Software\\Gone]\r\n"},
        {"a key named like the root", "[HKEY_CURRENT_USER\\HKEY_CURRENT_USER\\QEL]\r\n\"a\"=dword:00000001\r\n"},
        {"the third input the fuzzer found",
         QByteArray(
                  "Windows Registry Editor Version 5.00\x0d\x0a\x0a[\x0dHKEY_CURRENT_USER\\S"
                  "oftware\\QEL\\Vortalin2\\Appl]\x0d\x0anl\"g\"=dword:0000010\x0a""0\x0d\"DataPath"
                  "\"=\"C\xbc\xa3\\data\\\\ \\\"q\\\"\"\x0d\x0a\"Blob\"=hex:01,02,\\\x0d\x0a  03,04\x0d\x0a\"Neg\"=dwo"
                  "rd:\x9f\x99\x99\x99""ffff\x0d\x0a@=\"default\"\x0d\x0a; comment\x0d\x0a\x0d\x0a[Software\\QEL\\Ports]\x0d"
                  "\x0a\"COM2\"=\"/de\x01\x00\x00\x00\x00\x00\x00\x00""0\"\x0d\x0a", 264)},
        {"the second input the fuzzer found",
         QByteArray(
                  "Windows Registry Editor Version 5.0!0\x0d\x0a\x0d\x0a[HKEY_CURRENT\xda\x00\x00\x00R\\"
                  "Software\\QEL\\Vortalin5\\Appl]\x0d\x0a\"lng\"=dword:0000010\x0a""0\x0d\"DataPat"
                  "h\"=\"C\xbc\xa3\\data\\\\ \\\"q\\\"\"\x0d\x0a\"Blob\"=hex:01,02,\\\x0d\x0a  03,04\x0d\x0d\x0a@=\"defa"
                  "ult\"\x0d\x0a; commen\"\x0d\x0a", 197)},
        {"the first input the fuzzer found",
         QByteArray(
                  "Win Editor Verrion 5.00\x0d\x0a\x0d\x0a[H\xff\xff\xff\xff\xff\xff\xff\xff""ENTalin5\\Appl]\x0d\x0awlng\"=d"
                  "word:00000001\x0d\x0a\"DataPath\"=\"C:\\\\data\\\\ \\\"q03,04\x0d\x0a\"Neg\"=dwWind"
                  "ows ReWgistry ord:ffffffff\x0d\x0a@=\"defad:00000001\x0d\x0a\"DiatnEdidaPa"
                  "th\"=\"tC:\\\\data\\\\", 196)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.file);
        SettingsStore s(file());
        ASSERT_TRUE(s.load());
        // The serialization before any write; written out as a file, it must read back unchanged.
        const QByteArray first = s.serialize();
        // Three rounds, so output that changed or grew with each save would show a difference.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(s.writeDword(QStringLiteral("Software\\QEL\\Test"), QStringLiteral("n"), 7), St::Ok);
            ASSERT_TRUE(s.save());
            SettingsStore again(file());
            ASSERT_TRUE(again.load());
            EXPECT_EQ(again.serialize(), s.serialize());
        }
        // The first serialization, written as the whole file, must serialize to itself.
        writeFile(first);
        SettingsStore reread(file());
        ASSERT_TRUE(reread.load());
        EXPECT_EQ(reread.serialize(), first);
    }
    // Beyond reading back the same, two of the inputs must still give their values.
    QString com;
    SettingsStore s(file());
    writeFile(cases[1].file);
    // The same store is loaded again on the new file contents.
    ASSERT_TRUE(s.load());
    // The hex value that ends in a backslash before a blank line doesn't swallow the next key, so
    // COM1 is still found under Ports.
    EXPECT_EQ(s.readString(QStringLiteral("Software\\QEL\\Ports"), QStringLiteral("COM1"), com), St::Ok);
    EXPECT_EQ(com, QStringLiteral("/dev/ttyS0"));
    quint32 d = 0;
    writeFile(cases[3].file);
    ASSERT_TRUE(s.load());
    // The key written with a blank and a tab before the root is found as Software\QEL.
    EXPECT_EQ(s.readDword(QStringLiteral("Software\\QEL"), QStringLiteral("a"), d), St::Ok);
}

TEST(SettingsStorePath, EnvironmentOverrideAndXdgDefault)
{
    // qgetenv gives a null array for an unset variable, which tells unset apart from empty when
    // the values are restored.
    const QByteArray oldReg = qgetenv("QEL_REGISTRY");
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("QEL_REGISTRY", "/tmp/x/reg.reg");
    // QEL_REGISTRY, when set, is taken as the path unchanged.
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/x/reg.reg"));
    qunsetenv("QEL_REGISTRY");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    // Without it, the file lies in a qel folder under XDG_CONFIG_HOME.
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/cfg/qel/registry.reg"));
    qunsetenv("XDG_CONFIG_HOME");
    // With neither variable set, ~/.config takes the place of XDG_CONFIG_HOME.
    EXPECT_EQ(SettingsStore::defaultPath(), QDir::homePath() + QStringLiteral("/.config/qel/registry.reg"));
    // Restores what was set before; a variable that was unset stays unset.
    if (!oldReg.isNull())
        qputenv("QEL_REGISTRY", oldReg);
    if (!oldXdg.isNull())
        qputenv("XDG_CONFIG_HOME", oldXdg);
}

} // namespace
