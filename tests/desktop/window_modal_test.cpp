// What waits for the program's modal windows: it runs after the handler
// that asked, in the order asked, only once every message box or dialog
// open meanwhile has closed, and not for an asker that has gone.

#include "desktop/window_modal.h"

#include "wait_until.h"

#include <QDialog>
#include <QMetaObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs Act on the event after the ones posted so far: a run that did not
// wait for a modal window would have happened by then.
void afterPosted(QObject* Context, std::function<void()> Act)
{
    QMetaObject::invokeMethod(Context, std::move(Act), Qt::QueuedConnection);
}

TEST(RunAfterModalWindows, RunsAfterTheAskingHandlerInTheOrderAsked)
{
    QStringList ran;
    RunAfterModalWindows(nullptr, [&] { ran << QStringLiteral("first"); });
    RunAfterModalWindows(nullptr, [&] { ran << QStringLiteral("second"); });
    EXPECT_TRUE(ran.isEmpty());  // not inside the handler that asks
    ASSERT_TRUE(qeltest::waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
}

// A message box asked over a dialog (its own question) and the dialog: what
// was asked meanwhile runs after both have closed, and what it opens itself
// holds back the next one.
TEST(RunAfterModalWindows, WaitsUntilTheLastModalWindowHasClosed)
{
    QDialog outer, inner;
    outer.setModal(true);
    inner.setModal(true);
    QStringList ran;
    QStringList openWhenRun;
    bool ranWhileOpen = false;
    QTimer::singleShot(0, &outer, [&] {
        RunAfterModalWindows(nullptr, [&] {
            ran << QStringLiteral("a");
            // A box of its own: b waits for it too.
            QDialog own;
            own.setModal(true);
            afterPosted(&own, [&] {
                openWhenRun = ran;
                own.accept();
            });
            own.exec();
        });
        RunAfterModalWindows(nullptr, [&] { ran << QStringLiteral("b"); });
        QTimer::singleShot(0, &inner, [&] {
            afterPosted(&inner, [&] {
                ranWhileOpen = !ran.isEmpty();
                inner.accept();
            });
        });
        inner.exec();
        afterPosted(&outer, [&] {
            ranWhileOpen = ranWhileOpen || !ran.isEmpty();
            outer.accept();
        });
    });
    outer.exec();
    EXPECT_FALSE(ranWhileOpen);
    ASSERT_TRUE(qeltest::waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(openWhenRun, QStringList{QStringLiteral("a")});
}

TEST(RunAfterModalWindows, NothingRunsForAnAskerThatHasGone)
{
    auto asker = std::make_unique<QObject>();
    bool gone = false, kept = false;
    QObject keeper;
    RunAfterModalWindows(asker.get(), [&] { gone = true; });
    RunAfterModalWindows(&keeper, [&] { kept = true; });
    asker.reset();
    ASSERT_TRUE(qeltest::waitUntil([&] { return kept; }));
    EXPECT_FALSE(gone);
}

} // namespace
