// A Quintel table whose last save was interrupted (its old bytes still in
// the copy the save keeps) is shown, says where the old bytes are and keeps
// no name, so that Save proposes none.

#include "q2_fixture.h"

#include "config/file_reason.h"
#include "interrupted_save.h"
#include "platform/file_save.h"

#include <QFile>

using q2::ProgramTest;

namespace {

class QuintelSaveCopyTest : public ProgramTest {};

TEST_F(QuintelSaveCopyTest, ATableWhoseSaveWasInterruptedIsShownWithoutItsName)
{
    create();
    ASSERT_TRUE(start());
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->Mode() == TQuintelProgram::cmRunning; }, 10000));
    const QString file = path(QStringLiteral("plant.cp5"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0,21,100,0\r\n257,150,0,1\r\n");
    }
    // Ended after every new byte was written: the file reads whole.
    ASSERT_TRUE(qeltest::InterruptSave(file, "0,21,100,0\r\n257,150,0,1\r\n258,550,0,1\r\n", TSaveStep::Sync));
    const QString copy = file + QStringLiteral(".save-copy");
    ui.openFile = file;
    ui.messages.clear();
    prog->OpenReq = true;
    ASSERT_TRUE(qeltest::waitUntil([&] { return !prog->OpenReq; }, 10000));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].Msg, FileReason::InterruptedSaveLines(&prog->Texts, file, copy));
    EXPECT_EQ(ui.messages[0].Msg.value(1), QStringLiteral("Its old contents are kept in ") + copy + u'.');
    ASSERT_GE(prog->Engine.Entries.size(), 2u);
    EXPECT_EQ(prog->Engine.Entries[1]->Value, 550);
    EXPECT_TRUE(prog->FileName.isEmpty());
    ui.saveFile.clear();
    prog->Save();
    EXPECT_TRUE(ui.saveProposed.isEmpty());
}

} // namespace
