// The work-list window's own behaviour: its widgets, the real save dialog,
// the close question and the column widths.

#include "lists/fwrk_list.h"
#include "lists/list_interaction_dlg.h"
#include "lists/wrk_list_file.h"
#include "wrk_fixture.h"

#include "modal.h"
#include "wait_until.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <QPointer>
#include <QTableView>
#include <QTimer>

using namespace listtest;

namespace {

using qeltest::answerModal;

// The fixture gives each test a project with two inverters and a window in slot 3. guard is a
// QPointer, so TearDown deletes the window only if it still exists.
struct WrkWindowTest : qeltest::TempDirTest {
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        FillProject(prj);
        w = new TFWrkList(3);
        w->Core().Project = &prj;
        guard = w;
    }
    void TearDown() override { delete guard.data(); }
    TVortalinPrj prj;
    TFWrkList* w = nullptr;
    QPointer<TFWrkList> guard;
};

TEST_F(WrkWindowTest, SaveDialogIsPresetWithTheCaption)
{
    // The real dialog-based interaction is used here, and answerModal accepts the file dialog it
    // opens.
    w->Core().SetInteraction(std::make_shared<TListInteractionDlg>(w));
    w->Core().SaveDlgInitialDir = dir();
    QString chosenDir;
    w->Core().OnDataPath = [&](const QString& d) { chosenDir = d; };
    // Inserting a parsed line gives the list content to save.
    w->InsertItem(w->Core().ParseLine(QStringLiteral("1,1,257;x")), -1);
    w->show();
    QStringList preset;
    answerModal([&](QDialog& dlg) {
        auto* fd = qobject_cast<QFileDialog*>(&dlg);
        ASSERT_NE(fd, nullptr);
        preset = fd->selectedFiles();
        dlg.accept();
    });
    EXPECT_TRUE(w->Save());
    ASSERT_EQ(preset.size(), 1);
    // The preset name is "Arbeitsliste.wr5" inside SaveDlgInitialDir.
    EXPECT_EQ(preset[0], path(QStringLiteral("Arbeitsliste.wr5")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Arbeitsliste.wr5"))));
    EXPECT_EQ(w->windowTitle(), path(QStringLiteral("Arbeitsliste.wr5")));
    // OnDataPath received the folder of the chosen file.
    EXPECT_EQ(QDir(chosenDir), QDir(dir()));
}

TEST_F(WrkWindowTest, CloseQuestionKeepsAChangedListOpen)
{
    auto ui = std::make_shared<ScriptedListUi>();
    w->Core().SetInteraction(ui);
    w->show();
    auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("RemarkMemo"));
    ASSERT_TRUE(memo);
    memo->setPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(w->Core().Comments, (QStringList{"a", "b"}));
    w->InsertItem(w->Core().ParseLine(QStringLiteral("1,1,257;x")), -1);
    // Answer 2 is the Cancel button of the save question.
    ui->answers = {2};
    // After Cancel, close returns false, the window stays shown, and the question was asked once.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui->messages.size(), 1u);
}

TEST_F(WrkWindowTest, ATypedCommentIsAChangeTheCloseQuestionAsksAbout)
{
    auto ui = std::make_shared<ScriptedListUi>();
    w->Core().SetInteraction(ui);
    const QString file = path(QStringLiteral("c.wr5"));
    // The file holds a comment line ";memo" and one item, with CRLF line ends.
    WriteBytes(file, ";memo\r\n1,1,257;x\r\n");
    // Loading fills the memo without counting as a change.
    ASSERT_EQ(w->LoadFromFile(file), 0);
    EXPECT_FALSE(w->Core().Modified);
    w->show();
    auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("RemarkMemo"));
    ASSERT_TRUE(memo);
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Typing into the memo sets Modified, while setting text during a load does not.
    QTest::keyClicks(memo, QStringLiteral(" note"));
    EXPECT_TRUE(w->Core().Modified);
    ui->answers = {2};  // Cancel
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ui->messages.size(), 1u);
    // Saved, it closes without a question, and the comment is in the file.
    ASSERT_EQ(w->SaveToFile(file), 0);
    EXPECT_FALSE(w->Core().Modified);
    // With nothing unsaved, close succeeds and asks no further question.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ui->messages.size(), 1u);
    // The memo text is written as a ';' comment line ending in CRLF.
    EXPECT_TRUE(ReadBytes(file).contains(";memo note\r\n"));
}

TEST_F(WrkWindowTest, EachMemoLineIsOneCommentLineAndAFinalBreakAddsNone)
{
    auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("RemarkMemo"));
    ASSERT_TRUE(memo);
    // A final line break adds no empty comment, but an empty line before it stays. "a\n\n" gives
    // "a" and "", "\n" gives one empty comment, and empty text gives none.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("a\nb\n"), {"a", "b"}},
        {QStringLiteral("a\n\n"), {"a", ""}},
        {QStringLiteral("\n"), {""}},
        {QStringLiteral("a"), {"a"}},
        {QString(), {}},
    };
    for (const auto& [text, comments] : cases) {
        memo->setPlainText(text);
        EXPECT_EQ(w->Core().Comments, comments) << text.toStdString();
        // Read back from the file, the comments are the memo's lines again.
        const wrkfile::WrkFileContent back = wrkfile::ReadWrkFile(wrkfile::WrkFileBytes({}, w->Core().Comments, {}));
        EXPECT_EQ(back.Comments, comments) << text.toStdString();
    }
}

TEST_F(WrkWindowTest, WidthsFromAFileAndTheTrailingRow)
{
    // The width line for column 0 sets 60, while the negative width for column 4 is not applied.
    // The file's comment line fills the memo.
    WriteBytes(path(QStringLiteral("w.wr5")), ";#COLWIDTH_0=60\r\n;#COLWIDTH_4=-3\r\n;memo\r\n1,1,257;x\r\n");
    ASSERT_EQ(w->LoadFromFile(path(QStringLiteral("w.wr5"))), 0);
    w->show();
    auto* pl = w->findChild<QTableView*>(QStringLiteral("PL"));
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->horizontalHeader()->sectionSize(0), 60);
    EXPECT_EQ(pl->horizontalHeader()->sectionSize(4), 170);
    EXPECT_EQ(w->findChild<QPlainTextEdit*>(QStringLiteral("RemarkMemo"))->toPlainText(), QStringLiteral("memo"));
    // With one item, row 1 is the empty trailing row, and the focus starts there.
    EXPECT_EQ(pl->currentIndex().row(), 1);  // the trailing row
    // A row inserted at the focus goes before the trailing row.
    w->InsertItem(w->Core().ParseLine(QStringLiteral("1,1,258;y")), -1);
    EXPECT_EQ(w->Core().Model().Item(1)->Address, 258);
    // With 300 the listed widths, 470 in total, already exceed the space, and the result is 100.
    // With 700 the result is 230, which equals 700 minus 470.
    EXPECT_EQ(WrkRemarkColumnWidth(300, {40, 50, 70, 40, 170, 100, 0}), 100);
    EXPECT_EQ(WrkRemarkColumnWidth(700, {40, 50, 70, 40, 170, 100, 0}), 230);
}

} // namespace
