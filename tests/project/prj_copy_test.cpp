// Copying a project with its linked files.

#include "prj_fixture.h"

#include <gtest/gtest.h>

using namespace prjtest;

namespace {

// Each test starts from a configuration file for number 8 and two entries at addresses 1 and 4.
// Linked files can then hang on an entry's address, or on -1 for the project itself. The progress
// object belongs to the project; progressRec is only a view of it.
class PrjCopyTest : public PrjTest {
protected:
    void SetUp() override
    {
        PrjTest::SetUp();
        makeCfgFile(8);
        ASSERT_EQ(prj.AddInv(1, 8, QStringLiteral("A"), prANSI, false), 0);
        ASSERT_EQ(prj.AddInv(4, 8, QStringLiteral("B"), prANSI, false), 0);
        // The raw pointer is taken before the move empties the unique_ptr. It stays valid for as
        // long as the project keeps the object.
        auto progress = std::make_unique<RecordingProgress>();
        progressRec = progress.get();
        prj.SetProgress(std::move(progress));
        prj.CopyPrjTitle = QStringLiteral("Copy");
        prj.CopyPrjText = QStringLiteral("Copying files");
    }

    // Writes a source file whose content is its own name, and links it.
    QString link(const QString& name, int invAdr)
    {
        // The name is also the content, so a copy shows which source it came from. For example,
        // dest/Run.SCO must hold the bytes "other/Run.SCO".
        const QString p = writeFile(name, name.toUtf8());
        EXPECT_GE(prj.AddFile(p, invAdr), 0);
        return p;
    }

    void expectContent(const QString& name, const QString& content)
    {
        EXPECT_EQ(readBytes(path(name)), content.toUtf8()) << name.toStdString();
    }

    // Not owned; the project deletes the object it points to.
    RecordingProgress* progressRec = nullptr;
};

TEST_F(PrjCopyTest, CopiesTheProjectAndEveryLinkedFile)
{
    // Addresses 1 and 4 tie files to the two entries; -1 ties the third file to the project
    // itself.
    link(QStringLiteral("src/Press.dw5"), 1);
    link(QStringLiteral("other/Run.SCO"), 4);
    link(QStringLiteral("src/Plan.txt"), -1);
    ASSERT_EQ(prj.SaveToFile(path(QStringLiteral("src/Plant.pr5"))), 0);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dest"))));
    // The one queued answer of the save dialog names the target project file, and so the target
    // folder.
    ui->saveAnswers = {path(QStringLiteral("dest/Copy.pr5"))};

    // With true, this call runs the progress window; the false calls in the other tests leave it
    // unstarted.
    EXPECT_EQ(prj.CopyPrj(true), 0);
    expectContent(QStringLiteral("dest/Press.dw5"), QStringLiteral("src/Press.dw5"));
    expectContent(QStringLiteral("dest/Run.SCO"), QStringLiteral("other/Run.SCO"));
    expectContent(QStringLiteral("dest/Plan.txt"), QStringLiteral("src/Plan.txt"));
    const QByteArray copy = readBytes(path(QStringLiteral("dest/Copy.pr5")));
    // The copied project file now points entry 4's scope file at its new place in dest.
    EXPECT_TRUE(copy.contains("FILES4SCOPE0=" + QFile::encodeName(path(QStringLiteral("dest/Run.SCO")))));
    EXPECT_TRUE(ui->messages.empty());
    // The open project stays the source; only the written copy carries the new name.
    EXPECT_EQ(prj.FileName, path(QStringLiteral("src/Plant.pr5")));
    // Progress over the entries' files; the project's own go beyond.
    EXPECT_TRUE(progressRec->started);
    EXPECT_EQ(progressRec->title, QStringLiteral("Copy"));
    EXPECT_EQ(progressRec->text, QStringLiteral("Copying files"));
    // Position 0 is the start, followed by three steps.
    EXPECT_EQ(progressRec->max, 2);
    EXPECT_EQ(progressRec->positions, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(progressRec->finished);
}

// Copying into the source project's own folder. Press.dw5 must not be truncated by a copy onto
// itself, and Run.wr5 is added beside it.
TEST_F(PrjCopyTest, CopyIntoItsOwnFolderLeavesEverySourceWhole)
{
    link(QStringLiteral("src/Press.dw5"), 1);
    link(QStringLiteral("other/Run.wr5"), 4);
    ASSERT_EQ(prj.SaveToFile(path(QStringLiteral("src/Plant.pr5"))), 0);
    ui->saveAnswers = {path(QStringLiteral("src/Second.pr5"))};
    EXPECT_EQ(prj.CopyPrj(false), 0);
    expectContent(QStringLiteral("src/Press.dw5"), QStringLiteral("src/Press.dw5"));
    expectContent(QStringLiteral("other/Run.wr5"), QStringLiteral("other/Run.wr5"));
    expectContent(QStringLiteral("src/Run.wr5"), QStringLiteral("other/Run.wr5"));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(progressRec->started);
}

TEST_F(PrjCopyTest, FilesOfOneNameNeverOverwriteASourceOrEachOther)
{
    link(QStringLiteral("a/Same.wr5"), 1);
    link(QStringLiteral("b/Same.wr5"), -1);
    // Into a third folder: the first is copied, the second is refused.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dest"))));
    // The two queued answers serve the two CopyPrj calls below, in order.
    ui->saveAnswers = {path(QStringLiteral("dest/c.pr5")), path(QStringLiteral("a/c.pr5"))};
    // A result of 1 means at least one file was not copied. The file that was copied stays in
    // place.
    EXPECT_EQ(prj.CopyPrj(false), 1);
    expectContent(QStringLiteral("dest/Same.wr5"), QStringLiteral("a/Same.wr5"));
    ASSERT_EQ(ui->messages.size(), 1u);
    // An error message lists its text first, then the name of each file that failed.
    EXPECT_EQ(ui->messages[0].Msg, (QStringList{prj.MsgCopyErrText(), QStringLiteral("Same.wr5")}));
    EXPECT_EQ(ui->messages[0].Buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(ui->messages[0].Icon, pmiError);
    // Into the folder of the first: the second would replace a source.
    EXPECT_EQ(prj.CopyPrj(false), 1);
    expectContent(QStringLiteral("a/Same.wr5"), QStringLiteral("a/Same.wr5"));
    expectContent(QStringLiteral("b/Same.wr5"), QStringLiteral("b/Same.wr5"));
}

// A linked file that does not exist is accepted by AddFile. It only fails when copied.
TEST_F(PrjCopyTest, FailuresAreListedAndTheRestIsCopied)
{
    const QString gone = path(QStringLiteral("src/Gone.dw5"));
    ASSERT_GE(prj.AddFile(gone, 1), 0);
    link(QStringLiteral("src/Here.dw5"), 4);
    ASSERT_EQ(prj.SaveToFile(path(QStringLiteral("src/p.pr5"))), 0);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dest"))));
    // The project's own file is never a target; the overwrite question
    // comes first.
    ui->saveAnswers = {path(QStringLiteral("src/p.pr5")), path(QStringLiteral("dest/q.pr5"))};
    ui->messageAnswers = {0};
    // Snapshot taken so the test can show the source project file is unchanged, even though the
    // overwrite question got button 0.
    const QByteArray before = readBytes(path(QStringLiteral("src/p.pr5")));
    EXPECT_EQ(prj.CopyPrj(false), 1);
    EXPECT_EQ(readBytes(path(QStringLiteral("src/p.pr5"))), before);
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].Msg, prj.MsgOverride());
    // The refused project file and the missing linked file end up in one list.
    EXPECT_EQ(ui->messages[1].Msg,
              (QStringList{prj.MsgCopyErrText(), QStringLiteral("p.pr5"), QStringLiteral("Gone.dw5")}));

    // The second call takes the queued dest/q.pr5 answer.
    ui->messages.clear();
    EXPECT_EQ(prj.CopyPrj(false), 1);
    expectContent(QStringLiteral("dest/Here.dw5"), QStringLiteral("src/Here.dw5"));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].Msg, (QStringList{prj.MsgCopyErrText(), QStringLiteral("Gone.dw5")}));
}

TEST_F(PrjCopyTest, CancelledOrWrongNameCopiesNothing)
{
    link(QStringLiteral("src/Press.dw5"), 1);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dest"))));
    // No save answer is queued, so the dialog gives no name and the copy stops with 1.
    EXPECT_EQ(prj.CopyPrj(true), 1);
    // A name without the project extension is refused without any message, and nothing is written.
    ui->saveAnswers = {path(QStringLiteral("dest/c.txt"))};
    EXPECT_EQ(prj.CopyPrj(true), 1);
    EXPECT_TRUE(QDir(path(QStringLiteral("dest"))).isEmpty());
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(progressRec->started);
}

}  // namespace
