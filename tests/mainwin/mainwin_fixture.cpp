/*
 * Test doubles and the fixture for the main-window tests. The recording interactions log what is
 * asked into vectors and counters, run the test's hook while it is shown, and answer from the
 * front of a queue, falling back to a default once the queue is empty. SetUp prepares the
 * temporary folder, the environment and a simulated DIN line with two inverters, then installs the
 * program into the folder and narrows its settings. makeMain builds the main window around the
 * shared RecordingUi, and TearDown frees the windows before stopping the line.
 */
#include "mainwin_fixture.h"

#include "dialogs/message_dlg.h"

#include "comm/prot_sel.h"
#include "config/progress_iface.h"
#include "desktop/window_rules.h"
#include "installer.h"
#include "platform/settings_store.h"
#include "sim/sim_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace mwtest {

namespace {

// Queued answers are used in order, one per call; an empty queue yields def. For example, Message
// with no answers left returns its Cancel index.
template <class T>
T take(std::deque<T>& q, T def)
{
    if (q.empty())
        return def;
    T v = q.front();
    q.pop_front();
    return v;
}

// Progress that is never cancelled and shows nothing.
class SilentProgress : public IProgress {
public:
    void Start(const QString&, const QString&) override {}
    void SetText(const QString&) override {}
    void SetMax(int) override {}
    void SetPosition(int) override {}
    bool Cancelled() const override { return false; }
    void Finish() override {}
};

} // namespace

int ScriptedPrjInteraction::Message(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                                    const QString&, const QString&, const QString&, int, int Cancel)
{
    // The message is stored before the hook runs, so onMessage can read it through
    // messages.back(). P1 to P3 stay empty, and Default, Cancel and Escape keep -1.
    messages.push_back({Msg, Buttons, Title, Icon, {}});
    if (onMessage)
        onMessage();
    return take(messageAnswers, Cancel);
}

QString ScriptedPrjInteraction::ChooseSaveFile(const TSaveDlgOptions&)
{
    ++saveDialogs;
    return take(saveAnswers, QString());
}

int ScriptedPrjInteraction::AskAddFile(const QString& FileName, const QStringList&)
{
    addFileQuestions.append(FileName);
    // An empty queue answers -2.
    return take(addFileAnswers, -2);
}

int RecordingUi::Message(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                         const QString& P1, const QString& P2, const QString& P3, int Default, int Cancel,
                         int Escape)
{
    // All ten arguments are kept, unlike the project's Message.
    messages.push_back({Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel, Escape});
    if (onMessage)
        onMessage();
    // With realMessages set, the real dialog's result is returned and messageAnswers is left
    // untouched.
    if (realMessages)
        return UserMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel, Escape);
    return take(messageAnswers, Cancel);
}

QString RecordingUi::ChooseOpenFile(const QString&, int, const QString&)
{
    ++openDialogs;
    // The count rises before onOpen runs, so a hook that shows and closes a real dialog sees this
    // call counted. The returned path still comes from openAnswers and is empty when none is
    // queued.
    if (onOpen)
        onOpen();
    return take(openAnswers, QString());
}

QString RecordingUi::ChooseSaveFile(const TSaveDlgOptions&)
{
    ++saveDialogs;
    return take(saveAnswers, QString());
}

void RecordingUi::InstallPrjDialogs(TVortalinPrj& Prj, QWidget*)
{
    // Every project gets the one shared ScriptedPrjInteraction, so answers queued in ui->prj reach
    // whichever project asks. It also gets a progress that is never cancelled.
    Prj.SetInteraction(prj);
    Prj.SetProgress(std::make_unique<SilentProgress>());
}

void MainWinTest::SetUp()
{
    qeltest::TempDirTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("run"))));
    // The run folder is made owner-only before XDG_RUNTIME_DIR points at it, since a runtime
    // folder is expected to be private.
    QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QEL_REGISTRY", registryPath().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("run")).toLocal8Bit());
    qunsetenv("QEL_COM1");
    // Two inverters of type 21 that answer only at 9600 bit/s.
    for (int addr : {1, 2}) {
        qelsim::SimModel model;
        QString error;
        ASSERT_TRUE(qelsim::SimModel::fromJsonFile(
            QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/configs/type0021.json")), model, &error))
            << error.toStdString();
        din.addInverter(std::make_shared<qelsim::SimInverter>(addr, model));
    }
    din.setLineRate(9600);
    QString error;
    // The line is started before install(), which maps COM1 to din.path().
    ASSERT_TRUE(din.start({}, &error)) << error.toStdString();
    install();
}

void MainWinTest::TearDown()
{
    endMain();
    din.stop();
    qunsetenv("QEL_REGISTRY");
    qunsetenv("XDG_RUNTIME_DIR");
}

void MainWinTest::install()
{
    InstallOptions o;
    o.prefix = path(QStringLiteral("prefix"));
    o.registryPath = registryPath();
    const QDir build(qeltest::binaryDir());
    o.langDir = build.filePath(QStringLiteral("data/lang"));
    o.configDir = build.filePath(QStringLiteral("data/configs"));
    o.helpDir = build.filePath(QStringLiteral("data/help"));
    o.resourceDir = build.filePath(QStringLiteral("data/icons"));
    o.ports.insert(QStringLiteral("COM1"), din.path());
    InstallReport r;
    ASSERT_TRUE(runInstall(o, r)) << r.errors.join(u'\n').toStdString();
    // Each test stays within two addresses, so that a search's silent
    // addresses and rates cost little.
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\DefPrj"), QStringLiteral("MinInvAdr"), 1);
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\DefPrj"), QStringLiteral("MaxInvAdr"), 2);
    // Far above a pty round trip (a few ms) even on a loaded machine; each
    // silent address costs five of them.
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Din"), QStringLiteral("TimeOut"), 200);
}

void MainWinTest::setDword(const QString& key, const QString& name, quint32 value)
{
    SettingsStore s(registryPath());
    ASSERT_TRUE(s.load());
    ASSERT_EQ(s.writeDword(key, name, value), SettingsStore::Status::Ok);
    ASSERT_TRUE(s.save());
}

quint32 MainWinTest::readDword(const QString& key, const QString& name) const
{
    SettingsStore s(registryPath());
    // Returned when the store cannot be loaded.
    quint32 v = 0xFFFFFFFF;
    if (s.load())
        s.readDword(key, name, v);
    return v;
}

QByteArray MainWinTest::registryBytes() const
{
    QFile f(registryPath());
    // An empty array means the file could not be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString MainWinTest::demoProject()
{
    const QString target = path(QStringLiteral("prefix/data/demo.pr5"));
    QDir().mkpath(path(QStringLiteral("prefix/data")));
    // QFile::copy does not overwrite an existing file, so a stale copy is removed first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.pr5")), target));
    // The copy may carry the source's read-only permissions; the owner is given write so the
    // project can be saved.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString MainWinTest::writeFile(const QString& rel, const QByteArray& bytes) const
{
    const QString p = path(rel);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
}

TFMain& MainWinTest::makeMain(const QString& cmdLine)
{
    // A second makeMain frees the previous main window and its windows first.
    endMain();
    // As the program's entry does before its first window.
    InstallWindowRules();
    main = std::make_unique<TFMain>(ui);
    main->CmdLineParam = cmdLine;
    // THalvornWindows holds the main window by reference, so endMain resets it before main.
    windows = std::make_unique<THalvornWindows>(*main);
    return *main;
}

void MainWinTest::endMain()
{
    windows.reset();
    main.reset();
}

void MainWinTest::start(const QString& cmdLine)
{
    makeMain(cmdLine).FormShow();
}

} // namespace mwtest
