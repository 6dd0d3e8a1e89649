// A project whose last save was interrupted (its old bytes still in the
// copy the save keeps) opens with what the file holds, says where the old
// bytes are, and is not bound: Save project asks for a name.

#include "mainwin_fixture.h"

#include "config/file_reason.h"
#include "interrupted_save.h"
#include "mainwin/shared_objects.h"
#include "project/vortalin_prj.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace mwtest;

namespace {

class PrjSaveCopy : public MainWinTest {};

TEST_F(PrjSaveCopy, AProjectWhoseSaveWasInterruptedOpensUnboundAndNamesTheCopy)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    QFile demo(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.pr5")));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QByteArray old = demo.readAll();
    ASSERT_TRUE(old.contains("NAME="));
    QByteArray renamed = old;
    renamed.replace("NAME=", "NAME=Renamed ");
    const QString file = writeFile(QStringLiteral("plant/Line.pr5"), old);
    const QString copy = file + QStringLiteral(".save-copy");
    // Ended after every new byte was written: the file reads whole.
    ASSERT_TRUE(qeltest::InterruptSave(file, renamed, TSaveStep::Sync));

    ui->messages.clear();
    ui->openAnswers = {file};
    main->MenuOpen1->trigger();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].Msg, FileReason::InterruptedSaveLines(LangTexts, file, copy));
    EXPECT_TRUE(ui->messages[0].Msg.value(1).contains(copy));
    EXPECT_TRUE(Project->PrjName.startsWith(QStringLiteral("Renamed ")));
    EXPECT_EQ(Project->FileName, QString());
    // Save project asks for a name; the file and its copy stay.
    const int dialogs = ui->prj->saveDialogs;
    ui->prj->saveAnswers = {QString()};
    main->MenuSavePrj->trigger();
    EXPECT_EQ(ui->prj->saveDialogs, dialogs + 1);
    QFile now(file);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), renamed);
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
}

} // namespace
