// Every kind of message of both programs is the message dialog: no minimise
// or maximise button on any, a close box only where it has a cancel.
#include "mainwin_fixture.h"

#include "config/prog_cfg.h"
#include "dialogs/message_dlg.h"
#include "dialogs/opt_dlg.h"
#include "lists/fwrk_list.h"
#include "mainwin/shared_objects.h"
#include "platform/file_save.h"
#include "quintel/cp_dialogs_ui.h"

#include "modal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace mwtest;

namespace {

struct SeenWindow {
    bool shown = false;
    QString name;
    bool minMax = true;
    bool closeBox = true;
};

// Reads the next modal window's kind and frame and ends it with its first
// button (or done(0) where there is none).
void readNextMessage(SeenWindow& seen)
{
    qeltest::onModal<QDialog>([&seen](QDialog& d) {
        seen.shown = true;
        seen.name = d.objectName();
        const Qt::WindowFlags f = d.windowFlags();
        seen.minMax = f.testFlag(Qt::WindowMinimizeButtonHint) || f.testFlag(Qt::WindowMaximizeButtonHint);
        seen.closeBox = f.testFlag(Qt::WindowCloseButtonHint);
        if (auto* b = d.findChild<QPushButton*>(QStringLiteral("btn0")))
            b->click();
        else
            d.done(0);
    });
}

class MessagePath : public MainWinTest {};

TEST_F(MessagePath, EveryKindOfMessageIsTheMessageDialog)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    ui->realMessages = true;
    QFile demoList(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.wr5")));
    ASSERT_TRUE(demoList.open(QIODevice::ReadOnly));
    const QByteArray listBytes = demoList.readAll();
    const QString cutList = writeFile(QStringLiteral("cut.wr5"), listBytes.left(listBytes.size() - 4));

    TMainInteractionDlg halvornDlgs;
    TCpDialogsUi quintelDlgs;
    TfrmOptDlg options;
    const struct {
        const char* name;
        std::function<void()> show;
        bool cancel;  // the message has a cancel: a close box
    } kinds[] = {
        {"Halvorn's error before its texts", [&] { halvornDlgs.ErrorBox(QStringLiteral("Error loading resources.")); },
         true},
        {"Quintel's error before its texts",
         [&] { quintelDlgs.ErrorBox(QStringLiteral("Quintel"), QStringLiteral("Error reading registry.")); }, true},
        {"the options dialog's driver version", [&] { options.ShowMessage(QStringLiteral("DIN 66019 1.0")); },
         true},
        {"the work-list cut message",
         [&] {
             ui->openAnswers = {cutList};
             main->MenuOpen1->trigger();
         },
         true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        SeenWindow seen;
        readNextMessage(seen);
        k.show();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.name, QStringLiteral("UserDlg"));
        EXPECT_FALSE(seen.minMax);
        EXPECT_EQ(seen.closeBox, k.cancel);
    }
    // The list the cut file opened as goes with the program.
    QList<QPointer<TFWrkList>> lists;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<TFWrkList*>(w))
            lists << l;
    for (const QPointer<TFWrkList>& l : lists)
        delete l.data();
    endMain();
}

// At Quit: the settings store that cannot be written, then the project
// question and, its save failing, the question without a cancel.
TEST_F(MessagePath, TheMessagesAtQuitAreTheMessageDialog)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    ui->realMessages = true;
    SetSaveFault([this](const QString& f) { return f == registryPath() || f == Project->FileName ? EROFS : 0; });
    ProgCfg->Din.TimeOut = 300;
    ProgCfg->Modified = true;
    Project->Modified = true;
    std::vector<SeenWindow> atQuit(3);
    std::function<void(size_t)> next = [&](size_t i) {
        qeltest::onModal<QDialog>([&, i](QDialog& d) {
            SeenWindow& seen = atQuit[i];
            seen.shown = true;
            seen.name = d.objectName();
            const Qt::WindowFlags f = d.windowFlags();
            seen.minMax = f.testFlag(Qt::WindowMinimizeButtonHint) || f.testFlag(Qt::WindowMaximizeButtonHint);
            seen.closeBox = f.testFlag(Qt::WindowCloseButtonHint);
            if (i + 1 < atQuit.size())
                next(i + 1);
            // OK, Yes, and at last Quit without saving.
            d.findChild<QPushButton*>(i + 1 < atQuit.size() ? QStringLiteral("btn0") : QStringLiteral("btn1"))
                ->click();
        }, nullptr);
    };
    next(0);
    main->MenuQuit1->trigger();
    const bool cancels[] = {true, true, false};
    for (size_t i = 0; i < atQuit.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(atQuit[i].shown);
        EXPECT_EQ(atQuit[i].name, QStringLiteral("UserDlg"));
        EXPECT_FALSE(atQuit[i].minMax);
        EXPECT_EQ(atQuit[i].closeBox, cancels[i]);
    }
    SetSaveFault({});
    endMain();
}

} // namespace
