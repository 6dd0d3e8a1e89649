// A list whose last save was interrupted (its old bytes still in the copy
// the save keeps) is shown but not bound, and says where the old bytes are,
// even where what the save wrote reads whole.

#include "dwn_fixture.h"
#include "wrk_fixture.h"

#include "config/file_reason.h"
#include "interrupted_save.h"
#include "lists/fwrk_list.h"
#include "lists/list_read_report.h"
#include "lists/wrk_list_file.h"
#include "lists/wrk_lists.h"

namespace {

// Fixture for lists whose last save was interrupted: inverter 1 with configuration 21, and a
// work-list manager wired to the scripted interaction, the project and the texts, so that both the
// work-list window and the download engine can open a file.
class ListSaveCopyTest : public dwntest::DwnTest {
protected:
    void SetUp() override
    {
        dwntest::DwnTest::SetUp();
        addInv(1, 21, QStringLiteral("A"));
        mgr.SetInteraction(wui);
        mgr.SetProject(&prj);
        mgr.SetTexts(texts, QStringLiteral("Halvorn"), QStringLiteral("5"));
    }
    void TearDown() override
    {
        // Deletes the window in each of the manager's MaxLists slots; deleting a null slot does
        // nothing, so slots that were never filled are harmless.
        for (int i = 0; i < TWrkLists::MaxLists; ++i)
            delete mgr.Window(i);
    }
    // The two lines the reader appends when a save copy stands beside the file; the copy's name is
    // the file's name with ".save-copy" appended, which the tests below also check on disk.
    QStringList interruptedLines(const QString& file) const
    {
        return {QStringLiteral("A save of ") + file + QStringLiteral(" was interrupted: the file may be incomplete."),
                QStringLiteral("Its old contents are kept in ") + file + QStringLiteral(".save-copy.")};
    }

    TWrkLists mgr;
    std::shared_ptr<listtest::ScriptedListUi> wui = std::make_shared<listtest::ScriptedListUi>();
};

TEST_F(ListSaveCopyTest, AWorkListWhoseSaveWasInterruptedIsShownUnboundAndNamesTheCopy)
{
    auto row = [](const char* line) {
        auto r = std::make_shared<TWrkListItem>();
        EXPECT_TRUE(wrkfile::ParseLine(QString::fromLatin1(line), *r));
        return r;
    };
    const std::array<int, 6> widths{40, 50, 70, 40, 170, 100};
    const QByteArray old = wrkfile::WrkFileBytes(widths, {}, {row("1,1,257;first")});
    const QByteArray fresh = wrkfile::WrkFileBytes(widths, {}, {row("1,1,257;first"), row("1,0,258;second")});
    // The file starts with the old one-row list; after the interrupted save it holds the two-row
    // list while the copy keeps the one-row bytes.
    const QString file = writeFile(QStringLiteral("list.wr5"), old);
    // Ended after every new byte was written: the file reads whole.
    ASSERT_TRUE(qeltest::InterruptSave(file, fresh, TSaveStep::Sync));
    ASSERT_EQ(readFile(file), fresh);

    TFWrkList* list = mgr.OpenList(file);
    ASSERT_NE(list, nullptr);
    // Two rows means the fresh bytes were read, not the copy, yet the list stays unbound because
    // the copy exists.
    EXPECT_EQ(list->Core().Rows().size(), 2u);
    EXPECT_TRUE(list->Core().FileName.isEmpty());
    EXPECT_EQ(list->Core().LoadReport.SaveCopy, file + QStringLiteral(".save-copy"));
    ASSERT_EQ(wui->messages.size(), 1u);
    EXPECT_EQ(wui->messages[0].Msg, interruptedLines(file));

    // Without the copy the same file reads whole and is bound.
    ASSERT_TRUE(QFile::remove(file + QStringLiteral(".save-copy")));
    wui->messages.clear();
    delete list;
    list = mgr.OpenList(file);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Core().FileName, file);
    EXPECT_TRUE(wui->messages.empty());
}

TEST_F(ListSaveCopyTest, ADownloadListCutByAnInterruptedSaveSaysBothWhyAndWhereTheOldBytesAre)
{
    // Builds a dw5 list of n entries at addresses 0x0101 onward with values 600 onward; old has 2
    // entries and fresh has 6.
    auto bytesOf = [](int entries) {
        TDwnFileHeader h;
        h.CfgId = 21;
        TDwnList lines;
        for (int i = 0; i < entries; ++i) {
            auto e = std::make_shared<TDwnEntry>();
            e->Address = int16_t(0x0101 + i);
            e->Value = 600 + i;
            lines.push_back(e);
        }
        return DwnListBytes(h, lines);
    };
    const QByteArray old = bytesOf(2);
    const QByteArray fresh = bytesOf(6);
    struct Case {
        const char* name;
        TSaveStep at;
        QByteArray file;
    };
    // Three interruption points: Write leaves an empty file, WriteRest leaves fresh.size()/2
    // bytes, and Sync leaves every fresh byte.
    const Case cases[] = {
        {"ended before the new bytes", TSaveStep::Write, QByteArray()},
        {"half written", TSaveStep::WriteRest, fresh.left(fresh.size() / 2)},
        {"all written", TSaveStep::Sync, fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // int(c.at) in the name gives each case its own file and its own copy.
        const QString file = writeFile(QStringLiteral("list%1.dw5").arg(int(c.at)), old);
        ASSERT_TRUE(qeltest::InterruptSave(file, fresh, c.at));
        ASSERT_EQ(readFile(file), c.file);
        ui.messages.clear();
        engine = makeEngine();
        ASSERT_TRUE(engine->OpenFor(1, file));
        EXPECT_TRUE(engine->FileName.isEmpty());
        EXPECT_FALSE(engine->LoadReport.Whole());
        ASSERT_EQ(ui.messages.size(), 1u);
        // The reader's own lines (an empty or a cut file) come first.
        const QStringList shown = ui.messages[0].Lines;
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown.mid(shown.size() - 2), interruptedLines(file));
        // Only Sync leaves a whole file, so only there the message is just the two
        // interrupted-save lines; an empty or cut file adds the reader's own lines first.
        EXPECT_EQ(shown.size() > 2, c.at != TSaveStep::Sync);
        // Saved under its own name again: refused while the copy stands,
        // with the words that say so.
        ui.saveAnswers = {file};
        ui.answers = {0};
        // A nonzero return means nothing was written: the file keeps its bytes, the copy keeps the
        // old ones, and the last message names the copy.
        EXPECT_NE(engine->SaveData(engine->FileName), 0);
        EXPECT_EQ(readFile(file), c.file);
        EXPECT_EQ(readFile(file + QStringLiteral(".save-copy")), old);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_TRUE(ui.messages.back().Lines.contains(
            QStringLiteral("A copy of the file's old contents, left by an interrupted save, is still at ") + file
            + QStringLiteral(".save-copy: move or remove it first.")))
            << ui.messages.back().Lines.join(u'|').toStdString();
    }
}

} // namespace
