#pragma once

// Window checks on a screen of a given size. A test process's offscreen
// screen is the platform's own (800 x 600); a test that needs another size
// runs again in a process of its own whose offscreen screen has that size
// (the platform's configuration file, given on the command line).

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qeltest {

// Whether the running test is on a Width x Height screen. When it is not,
// the test runs again in a process with such a screen, and a failure there
// fails it here with that process's output; the caller then returns.
inline bool onScreenOfSize(int Width, int Height)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (s && s->geometry().size() == QSize(Width, Height))
        return true;
    if (qEnvironmentVariableIsSet("QEL_TEST_SCREEN_RUN")) {
        ADD_FAILURE() << "the platform gave no " << Width << " x " << Height << " screen";
        return false;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << config.toStdString();
        return false;
    }
    f.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96}]})")
                .arg(Width)
                .arg(Height)
                .toUtf8());
    f.close();
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_TEST_SCREEN_RUN"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config,
             QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(t->test_suite_name()), QLatin1String(t->name()))});
    const bool ended = p.waitForFinished(120000);
    const QByteArray out = p.readAll();
    EXPECT_TRUE(ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                && out.contains("[  PASSED  ] 1 test"))
        << "on a " << Width << " x " << Height << " screen:\n"
        << out.toStdString();
    return false;
}

} // namespace qeltest
