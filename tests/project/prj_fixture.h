/*
 * Test doubles and a fixture for the project tests. ScriptedInteraction stands in for the user: it
 * appends each call to a public record vector and answers from the front of a matching queue, or
 * with a fixed default once that queue is empty. A test fills the queues before acting and reads
 * the records afterwards. RecordingProgress keeps what a long operation reports and never cancels.
 * PrjTest gives each test a project whose configuration folder is a fresh bin/ under the temporary
 * directory, with its interaction and its change events wired into vectors the test inspects.
 */
#pragma once

// Shared by the project tests: a scripted interaction that records what the
// project shows and answers from queues, and a fixture with a folder of
// configuration files.

#include "project/vortalin_prj.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <memory>
#include <vector>

namespace prjtest {

// Fields follow the parameter order of Message, because Message fills them by aggregate
// initialization in that order. Reordering fields of the same type would silently swap their
// values.
struct ShownMessage {
    QStringList Msg, Buttons;
    QString Title;
    int Icon = 0;
    QString P1, P2, P3;
    int Default = 0, Cancel = 0;
};

class ScriptedInteraction : public IPrjInteraction {
public:
    int Message(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                const QString& P1, const QString& P2, const QString& P3, int Default,
                int Cancel) override
    {
        messages.push_back({Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel});
        // With no answer queued, the Cancel index is returned, so an unscripted message acts as if
        // the user cancelled.
        return take(messageAnswers, Cancel);
    }
    QString ChooseSaveFile(const TSaveDlgOptions& Options) override
    {
        saveOptions.push_back(Options);
        return take(saveAnswers, QString());
    }
    int ChooseCfg(int InvAdr, bool AllowAuto) override
    {
        cfgChoices.push_back({InvAdr, AllowAuto});
        // Returns -1 once cfgAnswers is empty, which AddInv in the model tests treats as a
        // cancelled choice.
        return take(cfgAnswers, -1);
    }
    bool EditInv(TInvEditData& Data) override
    {
        invEdits.push_back(Data);
        // Always declines, since there is no answer queue for edits.
        return false;
    }
    int AskAddFile(const QString& FileName, const QStringList& Choices) override
    {
        addFileQuestions.push_back({FileName, Choices});
        // Returns -2 when the queue is empty, which AskAddFile handles as a refusal: nothing is
        // linked.
        return take(addFileAnswers, -2);
    }

    // Answer queues, consumed front first, so fill them before the call that asks.
    std::deque<int> messageAnswers;
    std::deque<QString> saveAnswers;
    std::deque<int> cfgAnswers;
    std::deque<int> addFileAnswers;

    // Records of every call, in call order.
    std::vector<ShownMessage> messages;
    std::vector<TSaveDlgOptions> saveOptions;
    std::vector<std::pair<int, bool>> cfgChoices;
    std::vector<TInvEditData> invEdits;
    std::vector<std::pair<QString, QStringList>> addFileQuestions;

private:
    // Pops the front answer, or gives def when the queue is empty. The queue is taken by
    // reference, so each answer is used once.
    template <class T>
    static T take(std::deque<T>& q, T def)
    {
        if (q.empty())
            return def;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

// Records what a long operation reports.
class RecordingProgress : public IProgress {
public:
    void Start(const QString& title, const QString&) override
    {
        started = true;
        this->title = title;
    }
    void SetText(const QString& t) override { text = t; }
    void SetMax(int m) override { max = m; }
    void SetPosition(int p) override { positions.push_back(p); }
    // Never cancels, so operations run to their end.
    bool Cancelled() const override { return false; }
    void Finish() override { finished = true; }

    bool started = false, finished = false;
    QString title, text;
    // Stays -1 until SetMax is called.
    int max = -1;
    std::vector<int> positions;
};

// A project with a scripted interaction and a folder "bin/" of
// configuration files; events are recorded.
class PrjTest : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        // ASSERT ends SetUp on failure, so no test body runs without the folder.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("bin"))));
        // The trailing slash is needed because file names are appended to BinPath by plain
        // concatenation, as makeCfgFile and copySample do.
        prj.BinPath = path(QStringLiteral("bin")) + u'/';
        prj.SetInteraction(ui);
        prj.OnPrjChanged = [this](QObject* s, TPrjChanges c) {
            // Every change event must come from the fixture's own project.
            EXPECT_EQ(s, &prj);
            changes.push_back(c);
        };
        prj.OnInvProtChanged = [this](QObject*, int a, TProt p) { protChanges.push_back({a, p}); };
        prj.OnInvStateChanged = [this](QObject*, int a, int s) { stateChanges.push_back({a, s}); };
    }

    // Writes bin/ParaNNNN.bin holding configuration `fileId` (default: number).
    void makeCfgFile(int number, int fileId = -1)
    {
        TCfgRec cfg;
        // A fileId differing from number lets a file name point at another configuration. For
        // example, makeCfgFile(9, 8) writes Para0009.bin holding CfgId 8.
        cfg.CfgId = fileId < 0 ? number : fileId;
        cfg.NewStyle = 1;
        // A Code of 0 is the success the fixture requires.
        ASSERT_EQ(cfg.SaveToFile(prj.BinPath + TVortalinCfgList::BinFileName(number)).Code, 0);
    }

    // The sample configuration file of `type` from the build tree, in
    // place of any file of that name.
    void copySample(int type)
    {
        const QString name = TVortalinCfgList::BinFileName(type);
        const QString from = QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/configs/") + name);
        ASSERT_TRUE(QFile::exists(from)) << "build the sample_configs target";
        // QFile::copy does not overwrite an existing file, so the old one is removed first.
        QFile::remove(prj.BinPath + name);
        ASSERT_TRUE(QFile::copy(from, prj.BinPath + name));
    }

    // The addresses that have an inverter, in order.
    std::vector<int> entries() const
    {
        std::vector<int> a;
        // Scans every address below kPrjInvCount, so the result is ascending.
        for (int i = 0; i < kPrjInvCount; ++i)
            if (prj.GetInv(i))
                a.push_back(i);
        return a;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        // A failed open is reported, but the test goes on and the path is returned regardless.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }

    static QByteArray readBytes(const QString& p)
    {
        QFile f(p);
        // A missing or unreadable file yields empty bytes rather than an error.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Shared with the project through SetInteraction, while the test keeps its own handle to
    // script answers and read records.
    std::shared_ptr<ScriptedInteraction> ui = std::make_shared<ScriptedInteraction>();
    TVortalinPrj prj;
    std::vector<TPrjChanges> changes;
    std::vector<std::pair<int, TProt>> protChanges;
    std::vector<std::pair<int, int>> stateChanges;
};

}  // namespace prjtest
