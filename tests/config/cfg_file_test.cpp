/*
 * Checks the binary configuration format from both sides. Bytes lays out a small file by hand, and
 * tinyCfg builds the same configuration in memory. The tests compare the writer's output with
 * those bytes and the reader's records with those fields. Most other cases patch one header
 * offset, count or length in a copy of the hand-built file with putI32, then check what
 * TVortalinCfgList::LoadFromFile returns and leaves in LastError. A load that should add another
 * record first changes the configuration number at offset 18, because a number already in the list
 * is returned without reading the body.
 */
#include "config/cfg_codes.h"
#include "config/cfg_file.h"
#include "config/cfg_list.h"
#include "config/progress_iface.h"

#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Bytes laid out by hand, independently of the writer.
class Bytes {
public:
    // Appends the low 16 bits of v, least significant byte first, so -53 becomes 0xCB 0xFF.
    Bytes& i16(int v)
    {
        b_.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return *this;
    }
    // Takes int64_t so that values above INT32_MAX, such as the trailer's last word, pass without
    // narrowing; only the low four bytes are appended, least significant first.
    Bytes& i32(int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            b_.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& u8(int v)
    {
        b_.append(char(v));
        return *this;
    }
    // Appends the characters of s without their terminating zero, so the magic takes exactly its
    // 14 letters.
    Bytes& text(const char* s)
    {
        b_.append(s);
        return *this;
    }
    // Length byte and `size` - 1 bytes.
    Bytes& name(const char* s, int size = 48)
    {
        // Every name takes exactly size bytes: "Drive" with size 48 gives 1 + 5 + 42 bytes, "ru01"
        // with size 5 gives 1 + 4 + 0. The offsets the tests patch rely on this.
        const int n = int(qstrlen(s));
        u8(n);
        b_.append(s, n);
        b_.append(size - 1 - n, '\0');
        return *this;
    }
    Bytes& zeros(int n)
    {
        b_.append(n, '\0');
        return *this;
    }
    int size() const { return int(b_.size()); }
    const QByteArray& data() const { return b_; }

private:
    QByteArray b_;
};

// The tiny configuration: one group with one parameter, one table with one
// definition and one value; header, info and trailer.
QByteArray tinyFileBytes(int version = -53, const char* magic = "VORTALIN50_BIN")
{
    Bytes b;
    // Header: 2-byte version, 14-byte magic, NewStyle at offset 16, configuration number at 18.
    b.i16(version).text(magic).i16(1).i32(12);
    // The words at 22, 26, 30 and 34 hold the offsets of the group, plain-text index, info and
    // trailer blocks; 16 zero bytes pad the header to 54.
    b.i32(54).i32(214).i32(341).i32(466).zeros(16);
    // group block at 54
    b.i32(1).u8(1).text("ru").text("R").i16(0x17).u8(1).u8(0).i16(0x0100).name("Drive").i32(120);
    // parameter block at 120
    b.i32(1).i16(0x0101).i16(7).i32(0).i32(100).i32(5).i32(0x80).i32(0x0E).i16(1).i16(10).i16(0).i16(0x0112);
    // Four zero bytes, then the 5-byte identifier field at 160, the definition count at 165 and
    // the 48-byte name at 166; the tests patch 160 and 166 as 120 + 4 + 36 and 120 + 4 + 42.
    b.zeros(4).name("ru01", 5).u8(1).name("Freq");
    // plain-text index at 214
    b.i32(1).i16(7).i32(224);
    // definitions at 224, values at 284
    b.i32(1).i32(3).name("Mode").i32(284);
    // One value: number 1, a zero byte and the name "On", which ends at 341 where the info block
    // starts.
    b.i32(1).i32(1).u8(0).name("On");
    // info at 341
    b.name("Family").name("T12").i16(1).i16(3).i16(6).i16(2).i16(7).i32(683).i32(12).i32(1);
    // MaxSet at 459, then three 16-bit values matching QuintelCount, QuintelSel and QuintelBase in
    // tinyCfg, ending at 466.
    b.u8(3).i16(37).i16(-1).i16(0x0E00);
    // trailer at 466
    b.i32(1).i32(-1).i32(0xA55AA55A);
    // Guards the layout: a changed field size would move every later offset the tests patch.
    EXPECT_EQ(b.size(), 478);
    return b.data();
}

// Builds in memory the configuration that tinyFileBytes lays out, field for field. The parameter's
// PlainText points at the same table object that PlainTexts holds, as the reader test expects of a
// loaded file too.
std::shared_ptr<TCfgRec> tinyCfg()
{
    auto cfg = std::make_shared<TCfgRec>();
    cfg->CfgId = 12;
    cfg->NewStyle = 1;
    auto table = std::make_shared<TPlainTextRec>();
    table->TextId = 7;
    auto def = std::make_shared<TDefRec>();
    def->Mask = 3;
    def->Name.Set(0, QStringLiteral("Mode"));
    auto sub = std::make_shared<TSubRec>();
    sub->Value = 1;
    sub->Name.Set(0, QStringLiteral("On"));
    def->SubList.Add(sub);
    table->DefList.Add(def);
    cfg->PlainTexts.Add(table);
    auto g = std::make_shared<TGrpRec>();
    g->Index = 1;
    g->IdChar = {'r', 'u'};
    g->Shortcut = 'R';
    g->Prop = 0x17;
    g->MaxPara = 1;
    g->LastPara = 0;
    g->BaseAddr = 0x0100;
    g->Name.Set(0, QStringLiteral("Drive"));
    auto p = std::make_shared<TParaRec>();
    p->Addr = 0x0101;
    p->TextId = 7;
    p->UpperLim = 100;
    p->DefVal = 5;
    p->Attr = 0x80;
    p->Flags = 0x0E;
    p->Mul = 1;
    p->Div = 10;
    p->Format = 0x0112;
    p->SetIdText(QStringLiteral("ru01"));
    p->DefCount = 1;
    p->SetName(0, QStringLiteral("Freq"));
    p->PlainText = table;
    g->ParaList.Add(p);
    cfg->GrpList.Add(g);
    cfg->GroupName = QStringLiteral("Family");
    cfg->TypeName = QStringLiteral("T12");
    cfg->AccessParAdr = 1;
    cfg->SetPtrParAdr = 3;
    cfg->ActSetParAdr = 6;
    cfg->TypeParAdr = 2;
    cfg->FinishParAdr = 7;
    cfg->AccessValue = 683;
    cfg->TypeValue = 12;
    cfg->FinishValue = 1;
    cfg->MaxSet = 3;
    cfg->QuintelCount = 37;
    cfg->QuintelSel = -1;
    cfg->QuintelBase = 0x0E00;
    // The same -1 that the trailer's second word carries.
    cfg->ScopeBase = -1;
    return cfg;
}

// Overwrites four bytes at offset at with v, least significant first; the array must already reach
// at + 4, because indexing never grows it.
void putI32(QByteArray& b, int at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

// Counts calls and cancels at a given position.
class ScriptedProgress : public IProgress {
public:
    // -1 never matches a reported position, so loads run to the end.
    int cancelAtPosition = -1;
    // The counters are kept across loads so that one test can check several runs; lastMax holds
    // the latest SetMax value.
    int starts = 0, finishes = 0, lastMax = -1;
    QString title, cancelText;
    void Start(const QString& t, const QString& c) override
    {
        ++starts;
        title = t;
        cancelText = c;
        // Each Start clears the flag, so a later load does not begin cancelled.
        cancelled_ = false;
    }
    void SetText(const QString&) override {}
    void SetMax(int max) override { lastMax = max; }
    void SetPosition(int pos) override
    {
        // Once the scripted position is reported, Cancelled() stays true until the next Start.
        if (pos == cancelAtPosition)
            cancelled_ = true;
    }
    bool Cancelled() const override { return cancelled_; }
    void Finish() override { ++finishes; }

private:
    bool cancelled_ = false;
};

class CfgFileTest : public qeltest::TempDirTest {
protected:
    // Writes bytes under the temporary directory and returns the full path; a failed open is
    // reported by the expectation, but the path is still returned.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // Returns an empty array when the file can't be opened, so a missing file never equals a
    // non-empty expectation.
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(CfgFileTest, WriterProducesTheHandBuiltBytes)
{
    const QString file = path(QStringLiteral("Para0012.bin"));
    auto cfg = tinyCfg();
    ASSERT_EQ(cfg->SaveToFile(file).Code, 0);
    EXPECT_EQ(read(file), tinyFileBytes());
    // A successful save records the file name and its modification time in the record.
    EXPECT_EQ(cfg->FileName, file);
    EXPECT_EQ(cfg->FileDate, QFileInfo(file).lastModified());
}

TEST_F(CfgFileTest, ReaderTakesEveryFieldOfTheHandBuiltFile)
{
    TVortalinCfgList list;
    const QString file = write(QStringLiteral("Para0012.bin"), tinyFileBytes());
    // LoadFromFile returns the index of the new record, here 0.
    ASSERT_EQ(list.LoadFromFile(file, false), 0);
    EXPECT_EQ(list.LastError, 0);
    const TCfgRec* c = list.GetCfg(0);
    ASSERT_NE(c, nullptr);
    const auto want = tinyCfg();
    EXPECT_EQ(c->CfgId, 12);
    EXPECT_EQ(c->NewStyle, 1);
    EXPECT_EQ(c->GroupName, want->GroupName);
    EXPECT_EQ(c->TypeName, want->TypeName);
    EXPECT_EQ(c->AccessParAdr, 1);
    EXPECT_EQ(c->SetPtrParAdr, 3);
    EXPECT_EQ(c->ActSetParAdr, 6);
    EXPECT_EQ(c->TypeParAdr, 2);
    EXPECT_EQ(c->FinishParAdr, 7);
    EXPECT_EQ(c->AccessValue, 683);
    EXPECT_EQ(c->TypeValue, 12);
    EXPECT_EQ(c->FinishValue, 1);
    EXPECT_EQ(c->MaxSet, 3);
    EXPECT_EQ(c->QuintelCount, 37);
    EXPECT_EQ(c->QuintelSel, -1);
    EXPECT_EQ(c->QuintelBase, 0x0E00);
    EXPECT_EQ(c->ScopeBase, -1);
    EXPECT_EQ(c->FileName, file);
    ASSERT_EQ(c->GrpList.Count(), 1);
    const TGrpRec* g = c->GrpList.GetItem(0);
    EXPECT_EQ(g->IdText(), QStringLiteral("ru"));
    EXPECT_EQ(g->Shortcut, 'R');
    EXPECT_EQ(g->Prop, 0x17);
    EXPECT_EQ(g->MaxPara, 1);
    EXPECT_EQ(g->LastPara, 0);
    EXPECT_EQ(g->BaseAddr, 0x0100);
    EXPECT_EQ(g->GetName(0), QStringLiteral("Drive"));
    // Only one name is stored per group, and index 1 reads the same text as index 0.
    EXPECT_EQ(g->GetName(1), QStringLiteral("Drive"));
    const TParaRec* p = c->FindPara(0x0101);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TextId, 7);
    EXPECT_EQ(p->UpperLim, 100);
    EXPECT_EQ(p->DefVal, 5);
    EXPECT_EQ(p->Attr, 0x80u);
    EXPECT_EQ(p->Flags, 0x0Eu);
    EXPECT_EQ(p->Div, 10);
    EXPECT_EQ(p->Format, 0x0112);
    EXPECT_EQ(p->GetIdText(), QStringLiteral("ru01"));
    EXPECT_EQ(p->DefCount, 1);
    EXPECT_EQ(p->GetName(1), QStringLiteral("Freq"));
    ASSERT_NE(p->PlainText, nullptr);
    // The parameter's table is the list entry with TextId 7 itself, not a copy.
    EXPECT_EQ(p->PlainText.get(), c->PlainTexts.FindId(7));
    // Value 1 becomes text through that shared table.
    EXPECT_EQ(p->ValueToText(1, 0, QLatin1Char('+'), false), QStringLiteral("On"));
}

TEST_F(CfgFileTest, SaveThenLoadGivesTheSameFileAgain)
{
    TVortalinCfgList list;
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), tinyFileBytes()), false), 0);
    const QString again = path(QStringLiteral("b.bin"));
    ASSERT_EQ(list.GetCfg(0)->SaveToFile(again).Code, 0);
    // Load then save reproduces the hand-built bytes exactly, so no field is lost or reordered on
    // its way through memory.
    EXPECT_EQ(read(again), tinyFileBytes());
}

TEST_F(CfgFileTest, SecondFileWithTheSameNumberReturnsTheLoadedOne)
{
    TVortalinCfgList list;
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), tinyFileBytes()), false), 0);
    // Set beforehand to show that the call clears LastError.
    list.LastError = 77;
    // Only the header is read: a damaged body does not matter.
    EXPECT_EQ(list.LoadFromFile(write(QStringLiteral("b.bin"), tinyFileBytes().left(30)), false), 0);
    EXPECT_EQ(list.LastError, 0);
    EXPECT_EQ(list.Count(), 1);
    // The list keeps the record and file name of the first load.
    EXPECT_EQ(list.GetCfg(0)->FileName, path(QStringLiteral("a.bin")));
}

TEST_F(CfgFileTest, VersionAndMagicChecks)
{
    const struct {
        int version;
        const char* magic;
        bool ok;
    } cases[] = {
        {-53, "VORTALIN50_BIN", true}, {-52, "VORTALIN50_BIN", true}, {-60, "VORTALIN50_BIN", true},
        {-53, "vortalin50_bin", true},  {-51, "VORTALIN50_BIN", false}, {0, "VORTALIN50_BIN", false},
        {53, "VORTALIN50_BIN", false},  {-53, "VORTALIN50_ADD", false}, {-53, "VORTALIN40_BIN", false},
    };
    // Versions -52, -53 and -60 and a lowercase magic are accepted; -51, 0, 53 and other magics
    // are not. A rejected file adds no record.
    for (const auto& c : cases) {
        // A fresh list per case, because the same configuration number would otherwise return the
        // first record.
        TVortalinCfgList list;
        const int r = list.LoadFromFile(write(QStringLiteral("v.bin"), tinyFileBytes(c.version, c.magic)), false);
        EXPECT_EQ(r, c.ok ? 0 : -1) << c.version << c.magic;
        EXPECT_EQ(list.LastError, c.ok ? 0 : kErrNotCfgFile) << c.version << c.magic;
        EXPECT_EQ(list.Count(), c.ok ? 1 : 0);
    }
}

TEST_F(CfgFileTest, MissingFileGivesTheIoCode)
{
    TVortalinCfgList list;
    // A missing file and a missing directory give different codes.
    EXPECT_EQ(list.LoadFromFile(path(QStringLiteral("none.bin")), false), -1);
    EXPECT_EQ(list.LastError, kIoFileNotFound);
    EXPECT_EQ(list.LoadFromFile(path(QStringLiteral("nodir/none.bin")), false), -1);
    EXPECT_EQ(list.LastError, kIoPathNotFound);
}

TEST_F(CfgFileTest, OlderVersionDerivesScopeBase)
{
    // -52 ignores the trailer offset: ScopeBase from NewStyle.
    QByteArray b = tinyFileBytes(-52);
    TVortalinCfgList list;
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), b), false), 0);
    // With NewStyle set, -1 is derived, the same value the trailer holds, so only the second load
    // shows the derivation.
    EXPECT_EQ(list.GetCfg(0)->ScopeBase, -1);
    b[16] = 0;  // NewStyle clear
    // A new number, so the list reads this file into index 1 instead of returning index 0.
    putI32(b, 18, 13);
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("b.bin"), b), false), 1);
    EXPECT_EQ(list.GetCfg(1)->ScopeBase, 0x3200);
    EXPECT_EQ(list.GetCfg(1)->NewStyle, 0);
}

TEST_F(CfgFileTest, TrailerRules)
{
    TVortalinCfgList list;
    QByteArray noTrailer = tinyFileBytes();
    // Trailer offset 0 means no trailer, and ScopeBase becomes 0.
    putI32(noTrailer, 34, 0);
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), noTrailer), false), 0);
    EXPECT_EQ(list.GetCfg(0)->ScopeBase, 0);
    QByteArray zeroEntries = tinyFileBytes();
    putI32(zeroEntries, 18, 13);
    // A trailer count of 0; the file is then cut right after that count at 470.
    putI32(zeroEntries, 466, 0);
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("b.bin"), zeroEntries.left(470)), false), 1);
    EXPECT_EQ(list.GetCfg(1)->ScopeBase, 0);  // the words behind a count of 0 are not needed
    QByteArray scope = tinyFileBytes();
    putI32(scope, 18, 14);
    putI32(scope, 470, 0x12F00);  // low 16 bits
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("c.bin"), scope), false), 2);
    EXPECT_EQ(list.GetCfg(2)->ScopeBase, 0x2F00);
}

TEST_F(CfgFileTest, MissingInfoGivesTheDefaults)
{
    QByteArray b = tinyFileBytes();
    // Info offset 0 leaves the info fields at their defaults: empty names, -1 addresses, MaxSet 7
    // and zero values.
    putI32(b, 30, 0);
    TVortalinCfgList list;
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), b), false), 0);
    const TCfgRec* c = list.GetCfg(0);
    EXPECT_EQ(c->GroupName, QString());
    EXPECT_EQ(c->TypeName, QString());
    EXPECT_EQ(c->AccessParAdr, -1);
    EXPECT_EQ(c->SetPtrParAdr, -1);
    EXPECT_EQ(c->ActSetParAdr, -1);
    EXPECT_EQ(c->TypeParAdr, -1);
    EXPECT_EQ(c->FinishParAdr, -1);
    EXPECT_EQ(c->MaxSet, 7);
    EXPECT_EQ(c->QuintelCount, 0);
    EXPECT_EQ(c->AccessValue, 0);
}

TEST_F(CfgFileTest, GroupWithoutParametersIsDropped)
{
    TVortalinCfgList list;
    QByteArray noBlock = tinyFileBytes();
    putI32(noBlock, 54 + 4 + 58, 0);  // group's parameter offset
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), noBlock), false), 0);
    // A group whose parameter offset is 0 is not added.
    EXPECT_EQ(list.GetCfg(0)->GrpList.Count(), 0);
    QByteArray empty = tinyFileBytes();
    putI32(empty, 18, 13);
    putI32(empty, 120, 0);  // parameter count
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("b.bin"), empty), false), 1);
    // A parameter count of 0 drops the group as well.
    EXPECT_EQ(list.GetCfg(1)->GrpList.Count(), 0);
}

TEST_F(CfgFileTest, CountsAndLengthsFromTheFileAreNotTrusted)
{
    TVortalinCfgList list;
    // Negative counts read as 0.
    QByteArray negative = tinyFileBytes();
    // The plain-text index count -5 and the group count -1 both read as 0.
    putI32(negative, 214, -5);
    putI32(negative, 54, -1);
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), negative), false), 0);
    EXPECT_EQ(list.GetCfg(0)->PlainTexts.Count(), 0);
    EXPECT_EQ(list.GetCfg(0)->GrpList.Count(), 0);
    // Length bytes above the field are cut to the field.
    QByteArray longNames = tinyFileBytes();
    putI32(longNames, 18, 13);
    longNames[120 + 4 + 36] = char(200);  // IdText length
    longNames[120 + 4 + 42] = char(255);  // name length
    ASSERT_EQ(list.LoadFromFile(write(QStringLiteral("b.bin"), longNames), false), 1);
    const TParaRec* p = list.GetCfg(1)->FindPara(0x0101);
    ASSERT_NE(p, nullptr);
    // Length 200 is cut to the 4-byte field, which holds "ru01".
    EXPECT_EQ(p->GetIdText(), QStringLiteral("ru01"));
    // The name field holds 47 bytes after its length byte, so 255 is cut to 47, and the zero
    // padding after "Freq" becomes part of the name.
    EXPECT_EQ(p->GetName(0).size(), 47);
    EXPECT_TRUE(p->GetName(0).startsWith(QStringLiteral("Freq")));
    // A huge count with no bytes behind it fails without allocating.
    QByteArray huge = tinyFileBytes();
    putI32(huge, 18, 14);
    putI32(huge, 120, 0x7FFFFFFF);
    // Count 0x7FFFFFFF with only a few bytes behind it gives the same read error as a cut file.
    EXPECT_EQ(list.LoadFromFile(write(QStringLiteral("c.bin"), huge), false), -1);
    EXPECT_EQ(list.LastError, kIoReadError);
    // An offset outside the file fails.
    QByteArray far = tinyFileBytes();
    putI32(far, 18, 15);
    // The plain-text index offset points far beyond the 478 bytes.
    putI32(far, 26, 1 << 30);
    EXPECT_EQ(list.LoadFromFile(write(QStringLiteral("d.bin"), far), false), -1);
    EXPECT_EQ(list.LastError, kIoReadError);
    putI32(far, 26, -4);
    EXPECT_EQ(list.LoadFromFile(write(QStringLiteral("e.bin"), far), false), -1);
    // Both failed loads leave only the two records from a.bin and b.bin.
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(CfgFileTest, TruncationAtEveryLengthFailsCleanly)
{
    const QByteArray whole = tinyFileBytes();
    TVortalinCfgList list;
    // The trailer's end mark is written but not read: 474 bytes are enough.
    for (int len = 0; len < 474; ++len) {
        // One list serves all lengths: every cut, whether in the header or in the middle of a
        // name, must report kIoReadError and leave Count at 0.
        const int r = list.LoadFromFile(write(QStringLiteral("t.bin"), whole.left(len)), false);
        ASSERT_EQ(r, -1) << len;
        EXPECT_EQ(list.LastError, kIoReadError) << len;
        EXPECT_EQ(list.Count(), 0) << len;
    }
    // The whole file still loads into index 0 after all the failed attempts.
    EXPECT_EQ(list.LoadFromFile(write(QStringLiteral("t.bin"), whole), false), 0);
}

TEST_F(CfgFileTest, ProgressAndCancel)
{
    TVortalinCfgList list;
    auto progress = std::make_unique<ScriptedProgress>();
    ScriptedProgress* prog = progress.get();
    list.SetProgress(std::move(progress));
    list.LoadTitle = QStringLiteral("Loading");
    list.CancelText = QStringLiteral("Cancel");
    // Cancels at the first reported position, so the load keeps no record and returns
    // kErrCancelled instead of an index.
    prog->cancelAtPosition = 0;
    EXPECT_EQ(list.LoadFromFile(write(QStringLiteral("a.bin"), tinyFileBytes()), true), kErrCancelled);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(prog->starts, 1);
    // Finish runs even for a cancelled load.
    EXPECT_EQ(prog->finishes, 1);
    EXPECT_EQ(prog->title, QStringLiteral("Loading"));
    EXPECT_EQ(prog->cancelText, QStringLiteral("Cancel"));
    prog->cancelAtPosition = -1;
    // The file from the first load is read again; position -1 never matches, so the load completes
    // into index 0.
    EXPECT_EQ(list.LoadFromFile(path(QStringLiteral("a.bin")), true), 0);
    // SetMax last received 1 for this one-group, one-parameter file.
    EXPECT_EQ(prog->lastMax, 1);
    EXPECT_EQ(prog->finishes, 2);
    // Without ShowProgress nothing is shown.
    list.Delete(0);
    EXPECT_EQ(list.LoadFromFile(path(QStringLiteral("a.bin")), false), 0);
    // starts is still 2: a load with ShowProgress false never calls Start.
    EXPECT_EQ(prog->starts, 2);
}

TEST_F(CfgFileTest, FailedSaveKeepsTheOldFile)
{
    const QString file = path(QStringLiteral("Para0012.bin"));
    auto cfg = tinyCfg();
    ASSERT_EQ(cfg->SaveToFile(file).Code, 0);
    const QByteArray before = read(file);
    // A file size limit below the file's size makes the write fail half way
    // (as a full disk would), whatever rights the test runs with.
    struct rlimit old {};
    // The old limit is saved so it can be restored right after the failing save.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write return an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 100 bytes is below the file's 478, so the write stops partway.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // A changed number makes the new content differ from the old file.
    cfg->CfgId = 99;
    const int r = cfg->SaveToFile(path(QStringLiteral("Para0012.bin"))).Code;
    // The limit and the handler are restored before any expectation runs.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, kIoWriteError);
    // The old bytes survive the failed save.
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{QStringLiteral("Para0012.bin")});  // no temporary left
    // Saving into a directory that doesn't exist gives kIoPathNotFound.
    EXPECT_EQ(cfg->SaveToFile(path(QStringLiteral("nodir/x.bin"))).Code, kIoPathNotFound);
}

TEST_F(CfgFileTest, WriteProtectedFileIsNotOverwritten)
{
    const QString file = path(QStringLiteral("Para0012.bin"));
    auto cfg = tinyCfg();
    ASSERT_EQ(cfg->SaveToFile(file).Code, 0);
    const QByteArray before = read(file);
    // Read-only for everyone, so replacing the file must be refused.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString other = path(QStringLiteral("other.bin"));
    // FileName is set to another path to show whether a refused save changes it.
    cfg->FileName = other;
    cfg->CfgId = 99;
    EXPECT_EQ(cfg->SaveToFile(file).Code, kIoAccessDenied);
    EXPECT_EQ(read(file), before);
    // A refused save leaves FileName as it was.
    EXPECT_EQ(cfg->FileName, other);
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{QStringLiteral("Para0012.bin")});
    // Gives the owner write rights back at the end.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(CfgFileTest, NewFileFollowsTheUmaskAndAnOldOneKeepsItsRights)
{
    // Mask 077 removes all group and other rights from files created now.
    const mode_t oldMask = ::umask(077);
    const QString file = path(QStringLiteral("Para0012.bin"));
    auto cfg = tinyCfg();
    const int r = cfg->SaveToFile(file).Code;
    ::umask(oldMask);
    // The mask is restored before the assertion, so a failure leaves it unchanged.
    ASSERT_EQ(r, 0);
    // Unix rights as QFile reports them: user, group, other.
    const auto unixRights = [&file] { return QFile::permissions(file) & QFileDevice::Permissions(0x0777); };
    // A new file gets 0600, as the umask allows.
    EXPECT_EQ(unixRights(), QFile::ReadUser | QFile::WriteUser);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Saving over an existing file keeps the 0640 set just before.
    ASSERT_EQ(cfg->SaveToFile(file).Code, 0);
    EXPECT_EQ(unixRights(), QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

TEST_F(CfgFileTest, SaveThroughASymbolicLinkWritesTheLinkedFile)
{
    const QString real = path(QStringLiteral("real.bin"));
    const QString link = path(QStringLiteral("Para0012.bin"));
    auto cfg = tinyCfg();
    ASSERT_EQ(cfg->SaveToFile(real).Code, 0);
    // Para0012.bin becomes a symbolic link to real.bin.
    ASSERT_TRUE(QFile::link(real, link));
    cfg->CfgId = 99;
    ASSERT_EQ(cfg->SaveToFile(link).Code, 0);
    // The link stays a link, and the new bytes land in the file it points to.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(real), BuildCfgFile(*cfg));
    // FileName stays the path the caller gave, which is the link.
    EXPECT_EQ(cfg->FileName, link);
}

TEST_F(CfgFileTest, NamesUseWindows1252)
{
    auto cfg = tinyCfg();
    // Thirteen characters, three of them outside ASCII but inside Windows-1252.
    cfg->GrpList.GetItem(0)->ParaList.GetItem(0)->SetName(0, QStringLiteral("K\u00FChlk\u00F6rper \u00B0C"));
    const QString file = path(QStringLiteral("x.bin"));
    ASSERT_EQ(cfg->SaveToFile(file).Code, 0);
    const QByteArray bytes = read(file);
    // One byte per character: length 13 (0x0D) at the name field's offset 166, then the
    // Windows-1252 codes.
    EXPECT_EQ(bytes.mid(120 + 4 + 42, 14), QByteArray("\x0DK\xFChlk\xF6rper \xB0" "C", 14));
    TVortalinCfgList list;
    ASSERT_EQ(list.LoadFromFile(file, false), 0);
    // Reading decodes the same bytes back to the original text.
    EXPECT_EQ(list.GetCfg(0)->FindPara(0x0101)->GetName(0), QStringLiteral("K\u00FChlk\u00F6rper \u00B0C"));
}

}  // namespace
