// Opening files by their kind (the Open command and the explorer's
// requests), the work lists' refresh on project changes, and the clipboard
// viewer.

#include "config/lang_lookup.h"
#include "fake_kinds.h"
#include "mainwin_fixture.h"

#include "comm/scheduler.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "config/vortalin_clpbrd.h"
#include "dialogs/clpbrd_qt_sink.h"
#include "dialogs/inv_sel_dlg.h"
#include "mainwin/shared_objects.h"
#include "dialogs/glyph_button.h"
#include "lists/rem_edit.h"
#include "mainwin/editor_windows.h"
#include "lists/fwrk_list.h"
#include "lists/fwrk_list_view.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"
#include "dialogs/window_tools.h"
#include "lists/wrk_lists.h"
#include "mainwin/file_kind.h"
#include "mainwin/prj_load_message.h"
#include "platform/codepage.h"
#include "srb_builder.h"
#include "wait_until.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

using namespace mwtest;

namespace {

// Only the last suffix of the last path part counts, and case does not matter. Dots in folder
// names are ignored, and "list.wr5.bak" ends in .bak, so it is Other. .trc counts as a work list,
// and .dwn, .dw5 and .op5 all count as download lists.
TEST(FileKind, TheLowerCasedExtensionOfTheNameAlone)
{
    const struct {
        const char* name;
        TFileKind kind;
    } cases[] = {
        {"/data/Plant.PR5", TFileKind::Project},
        {"/data/pumps.Wr5", TFileKind::WorkList},
        {"trace.TRC", TFileKind::WorkList},
        {"C:\\Lists\\set.DwN", TFileKind::DownloadList},
        {"a.dw5", TFileKind::DownloadList},
        {"ops.op5", TFileKind::DownloadList},
        {"rec.Sc5", TFileKind::Scope},
        {"/data/notes.txt", TFileKind::Other},
        {"/Data.WR5/Notes", TFileKind::Other},      // a dot in a folder is no extension
        {"/Projects.pr5/readme.txt", TFileKind::Other},
        {"noext", TFileKind::Other},
        {"list.wr5.bak", TFileKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileKindOf(QString::fromLatin1(c.name)), c.kind) << c.name;
}

// Without the language file's texts the message has the built-in words:
// the German file's, for every reason.
TEST(PrjLoadMessageTest, WithoutTheTextsTheWordsOfTheGermanFile)
{
    // The German language file is loaded as version 5, and "none" stays an empty text object. For
    // every error kind, with Kept false and true, the built-in words must equal the German file's
    // words and must not be empty.
    TVortalinText german;
    german.SetVersion(5);
    ASSERT_TRUE(german.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/lngprogd.srb"))));
    const TVortalinText none;
    using E = TPrjLoadError;
    for (const E::TKind kind : {E::Unreadable, E::NotAProject, E::BadValue, E::MissingValue, E::CutShort, E::CrAlone}) {
        for (const bool kept : {false, true}) {
            E error;
            error.Kind = kind;
            error.Kept = kept;
            const TPrjLoadMessage own = PrjLoadMessage(none, QStringLiteral("a.pr5"), error);
            EXPECT_EQ(own.Lines, PrjLoadMessage(german, QStringLiteral("a.pr5"), error).Lines) << int(kind);
            EXPECT_FALSE(own.Lines.isEmpty());
        }
    }
}

// Opens addresses only when told to.
class RefusingUi : public RecordingUi {
public:
    // Every address is recorded, but success is reported only when accept is set. accept starts
    // false, so each open fails until a test allows it.
    bool OpenUrl(const QUrl& Url) override
    {
        urls.append(Url);
        return accept;
    }
    bool accept = false;
};

class OpenFiles : public MainWinTest {
protected:
    // Makes the folders on the way, copies the demo project there and gives the owner read and
    // write rights on the copy. The copy then stays writable whatever rights the source file has.
    QString copyDemoTo(const QString& rel)
    {
        const QString target = path(rel);
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.pr5")), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    // True only once inverters 1 and 2 both exist and both have State -2. Tests wait on it, up to
    // a time limit, after a project has loaded.
    static bool bothAnswer()
    {
        return Project->GetInv(1) && Project->GetInv(2) && Project->GetInv(1)->State == -2
               && Project->GetInv(2)->State == -2;
    }
};

TEST_F(OpenFiles, AProjectFromTheDialogRunsAgainstTheSimulatorAndKeepsTheFolderCase)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    // The folder name has a space and capitals. OpenDlgDir must keep exactly that spelling and
    // must name a folder that exists.
    const QString other = copyDemoTo(QStringLiteral("prefix/data/Plant Folder/Line.PR5"));
    ui->openAnswers = {other};
    main->OpenBtn->click();
    EXPECT_EQ(Project->FileName, other);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Halvorn - Line.PR5"));
    // The next start folder names the same folder, with its capitals.
    EXPECT_EQ(main->OpenDlgDir, path(QStringLiteral("prefix/data/Plant Folder")));
    EXPECT_TRUE(QDir(main->OpenDlgDir).exists());
    EXPECT_TRUE(Scheduler->Active());
    // The restarted scheduler must use the main window's protocol choice as its selector. The test
    // then waits up to 20 seconds for both inverters to reach State -2.
    EXPECT_EQ(Scheduler->Selector(), main->ProtSel);
    EXPECT_TRUE(qeltest::waitUntil(bothAnswer, 20000));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(OpenFiles, ABrokenProjectFallsBackToANewOneAndWhenThatFailsTooTheProgramCloses)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    // Fourteen bytes that are no project text. Loading fails, so a new project with no file name
    // is built, and its search finds both inverters.
    const QString broken = writeFile(QStringLiteral("broken.pr5"), QByteArray("\x01\x02 no project", 14));
    ui->openAnswers = {broken};
    main->MenuOpen1->trigger();
    // The search of the default settings found both inverters again.
    EXPECT_EQ(Project->FileName, QString());
    EXPECT_TRUE(Scheduler->Active());
    EXPECT_TRUE(qeltest::waitUntil(bothAnswer, 20000));
    EXPECT_TRUE(ui->terminated.empty());

    // No protocol to search: the new project fails too.
    ProgCfg->DefProts = 0;
    ui->prj->messageAnswers = {1, 1, 1};
    ui->messages.clear();
    ui->openAnswers = {broken};
    main->MenuOpen1->trigger();
    // Two messages are shown: first why the file did not load, then text 0,42 with one button set.
    // After that the UI records a single termination with code 0.
    ASSERT_EQ(ui->messages.size(), 2u);  // why the file did not load, then this
    EXPECT_EQ(ui->messages[1].Msg, *LangTexts->GetStrings(0, 42));
    EXPECT_EQ(ui->messages[1].Buttons, ButtonList(1));
    EXPECT_EQ(ui->terminated, std::vector<int>{0});  // the main window closed
}

TEST_F(OpenFiles, ADamagedProjectIsNamedWithTheReasonBeforeTheNewProjectAndStaysUntouched)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    QFile demo(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.pr5")));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    QByteArray bigInterval = demo.readAll();
    QByteArray crAlone = bigInterval;
    // This copy of the demo has every CR LF replaced by a lone CR. It must be reported as no
    // project text, with text 57.
    crAlone.replace("\r\n", "\r");
    // The interval is made far larger than any normal value, so loading stops with text 50. The
    // message gets P2 "3" and the offending line as P3.
    bigInterval.replace("WATCHINTERVAL=5", "WATCHINTERVAL=99999999999");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Folder.pr5"))));
    const struct {
        const char* file;
        // A null body marks the folder case. Qt keeps QByteArray() (null) apart from "" (empty but
        // not null), so the Empty.pr5 case is still written as a file.
        QByteArray body;  // null: the folder
        int text;         // of section 0
        QString p2, p3;
    } cases[] = {
        {"Folder.pr5", {}, 29, QStringLiteral("5"), {}},
        {"Empty.pr5", "", 49, {}, {}},
        {"Random.pr5", QByteArray("\xd7\x1f\x00\x9c=[\xfe\r\n\x02\x80\n", 12), 49, {}, {}},
        // A last line without its line end, and before it no project.
        {"RandomCut.pr5", QByteArray("\xd7\x1f\x00\x9c=[\xfe\r\n\x02\x80", 11), 55, QStringLiteral("2"), {}},
        // Lines ended by CR alone: no text of a project file.
        {"CrAlone.pr5", crAlone, 57, {}, {}},
        {"Interval.pr5", bigInterval, 50, QStringLiteral("3"), QStringLiteral("WATCHINTERVAL=99999999999")},
    };
    QStringList captions;
    // Every caption the main window takes during an open is collected. No caption may contain the
    // damaged file's name, not even briefly.
    QObject::connect(main.get(), &QWidget::windowTitleChanged, [&captions](const QString& t) { captions << t; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = c.body.isNull() ? path(QString::fromLatin1(c.file)) : writeFile(QString::fromLatin1(c.file), c.body);
        QString nameAtMessage;
        // The hook records the project name at the moment the message appears. It must differ from
        // the default name afterwards, which proves the user is told before the new project
        // replaces the old one.
        ui->onMessage = [&nameAtMessage] { nameAtMessage = Project->PrjName; };
        ui->messages.clear();
        captions.clear();
        ui->openAnswers = {file};
        main->MenuOpen1->trigger();
        ASSERT_EQ(ui->messages.size(), 1u);
        const ShownMessage& m = ui->messages[0];
        // The text index per case is in section 0 of the language texts. P1 is always the file,
        // and P2 and P3 hold the case's extra values or stay empty.
        EXPECT_EQ(m.Msg, *LangTexts->GetStrings(0, c.text));
        EXPECT_EQ(m.P1, file);
        EXPECT_EQ(m.P2, c.p2);
        EXPECT_EQ(m.P3, c.p3);
        EXPECT_EQ(m.Buttons, ButtonList(1));
        // Told before the new project was built; the search then found both.
        EXPECT_NE(nameAtMessage, Project->DefPrjName());
        EXPECT_EQ(Project->PrjName, Project->DefPrjName());
        EXPECT_NE(Project->GetInv(1), nullptr);
        EXPECT_NE(Project->GetInv(2), nullptr);
        EXPECT_EQ(Project->FileName, QString());
        for (const QString& t : captions)
            EXPECT_FALSE(t.contains(QString::fromLatin1(c.file))) << t.toStdString();
        EXPECT_EQ(main->windowTitle(), main->PrjCaption());
        EXPECT_TRUE(Scheduler->Active());
        // Nothing was written to the damaged file; a save of the new
        // project asks for a name.
        const int dialogs = ui->prj->saveDialogs;
        // One empty answer cancels the save dialog. The test only checks that a dialog was asked
        // for, because the new project is bound to no file.
        ui->prj->saveAnswers = {QString()};
        main->MenuSavePrj->trigger();
        EXPECT_EQ(ui->prj->saveDialogs, dialogs + 1);
        // Every written body must still be on disk byte for byte. The folder case must still be a
        // folder.
        if (!c.body.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.body);
        } else {
            EXPECT_TRUE(QFileInfo(file).isDir());
        }
    }
}

// A project cut inside its last line opens with what stands before that
// line, as a cut list does: its name, its inverters (the Profibus one too),
// its linked files and window records, each window back. The message says
// so; the project is bound to no file (Save project asks for a name) and
// the file stays as it was.
TEST_F(OpenFiles, ACutProjectKeepsWhatStandsBeforeTheCut)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    QFile demoList(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.wr5")));
    ASSERT_TRUE(demoList.open(QIODevice::ReadOnly));
    const QString wr5 = writeFile(QStringLiteral("cut/list.wr5"), demoList.readAll());
    QFile demo(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.pr5")));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    QByteArray body = demo.readAll();
    // The demo must end with a line end, so the appended sections start on their own lines.
    ASSERT_TRUE(body.endsWith('\n'));
    // Both names are changed so the test can see that the values were read from this file and not
    // left from the open demo.
    body.replace("NAME=Demo line", "NAME=Cut line").replace("NAME=Pump", "NAME=Second pump");
    // A file list entry and a complete window record for the list are appended. A second window
    // record follows, broken off in its first key ("INV") with no line end, so the last line is
    // cut.
    body += "[GLOBALFILES]\r\nFILE0=" + wr5.toUtf8() + "\r\n[WINDOW1]\r\nWDWTYPE=3\r\nINVNR=1\r\nSTATE=0\r\n"
          + "HEIGHT=300\r\nWIDTH=400\r\nLEFT=30\r\nTOP=140\r\nFILENAME=" + wr5.toUtf8()
          + "\r\n[WINDOW2]\r\nWDWTYPE=4\r\nINV";
    const QString file = writeFile(QStringLiteral("cut/Line.pr5"), body);
    ui->messages.clear();
    ui->openAnswers = {file};
    main->MenuOpen1->trigger();

    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].Msg, *LangTexts->GetStrings(0, 58));
    EXPECT_EQ(ui->messages[0].P1, file);
    // P2 is the number of the cut line. If the body holds n line ends, the complete lines are 1 to
    // n and the cut one is line n+1; with 120 line ends, for example, P2 is "121".
    EXPECT_EQ(ui->messages[0].P2, QString::number(body.count('\n') + 1));
    EXPECT_EQ(Project->PrjName, QStringLiteral("Cut line"));
    ASSERT_NE(Project->GetInv(2), nullptr);
    EXPECT_EQ(Project->GetInv(2)->Name, QStringLiteral("Second pump"));
    ASSERT_NE(Project->GetInv(3), nullptr);
    EXPECT_EQ(Project->GetInv(3)->Name, QStringLiteral("Fan"));
    EXPECT_EQ(int(Project->GetInv(3)->Prot), 6);
    EXPECT_EQ(Project->WorkFiles, QStringList{wr5});
    // Two window records survive, and the second is the appended one, pointing at the list file.
    // The unfinished WINDOW2 record is dropped.
    ASSERT_EQ(Project->WdwCount(), 2);
    EXPECT_EQ(Project->GetWdw(1)->FileName, wr5);
    bool listBack = false;
    // Each scheduler slot is checked for an open window. Only a work-list window whose file is the
    // linked list counts as the list being back.
    for (int s = 0; s < TScheduler::SlotCount; ++s)
        if (auto* list = qobject_cast<TFWrkList*>(main->OpenWindowOfSlot(s)))
            listBack = listBack || list->Core().FileName == wr5;
    EXPECT_TRUE(listBack);
    EXPECT_EQ(Project->FileName, QString());
    EXPECT_FALSE(main->windowTitle().contains(QStringLiteral("Line.pr5")));
    EXPECT_TRUE(Scheduler->Active());

    const int dialogs = ui->prj->saveDialogs;
    ui->prj->saveAnswers = {QString()};
    main->MenuSavePrj->trigger();
    EXPECT_EQ(ui->prj->saveDialogs, dialogs + 1);
    QFile cut(file);
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    // The save was cancelled, so the cut file must still hold exactly what the test wrote.
    EXPECT_EQ(cut.readAll(), body);
}

// The English language file in the program folder is rewritten with every section copied in full
// except section 0. That section keeps only its first 49 entries, so every text from index 49 on
// is missing.
TEST_F(OpenFiles, ALanguageFileWithoutTheReasonsReadsQuestionMarksNotGerman)
{
    // An older translation: section 0 ends before the texts that say why
    // a project did not load.
    const QString lng = appPath() + QStringLiteral("lngproge.srb");
    TVortalinText full;
    full.SetVersion(5);
    ASSERT_TRUE(full.LoadFromFile(lng));
    qeltest::SrbBuilder older;
    for (int s = 0; full.HasSection(s); ++s) {
        auto& section = older.sections[s];
        for (int i = 0; i < (s == 0 ? 49 : full.SectionSize(s)); ++i) {
            qeltest::SrbBuilder::Entry e;
            for (const QString& line : *full.GetStrings(s, i))
                e.push_back(toCodePage(line, CodePage::Cp1252));
            section.push_back(e);
        }
    }
    QFile f(lng);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(older.build());
    f.close();

    start(demoProject());
    ASSERT_TRUE(main->Shown);
    ASSERT_EQ(LangTexts->GetStrings(0, 49), nullptr);
    ASSERT_EQ(LangLookup::Text(LangTexts, 5, 10), QStringLiteral("Open"));
    QFile demo(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.pr5")));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    QByteArray bigInterval = demo.readAll();
    bigInterval.replace("WATCHINTERVAL=5", "WATCHINTERVAL=99999999999");
    const struct {
        const char* file;
        QByteArray body;
        QStringList lines;
    } cases[] = {
        // The program runs in English: a key the file lacks is no German text.
        {"Empty.pr5", "", {QStringLiteral("???")}},
        {"Interval.pr5", bigInterval, {QStringLiteral("???")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ui->messages.clear();
        ui->openAnswers = {writeFile(QString::fromLatin1(c.file), c.body)};
        main->MenuOpen1->trigger();
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].Msg, c.lines);
        // Headed by the command, as the box of a list that does not open.
        EXPECT_EQ(ui->messages[0].Title, QStringLiteral("Open"));
    }
}

TEST_F(OpenFiles, AFileOfAKindTheProgramDoesNotOpenSaysWhichKindsItOpens)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    const QString projectFile = Project->FileName;
    // Text 11,13 lists the kinds the program opens. The test only checks that it names ".cp5,
    // .cpd", then opens files of those extensions and a .txt.
    const QStringList* words = LangTexts->GetStrings(11, 13);
    ASSERT_NE(words, nullptr);
    ASSERT_TRUE(words->join(u' ').contains(QStringLiteral(".cp5, .cpd")));
    for (const char* name : {"table.cp5", "plant.CPD", "notes.txt"}) {
        SCOPED_TRACE(name);
        const QString file = writeFile(QString::fromLatin1(name), "0,21,100,0\r\n");
        ui->messages.clear();
        ui->openAnswers = {file};
        main->MenuOpen1->trigger();
        ASSERT_EQ(ui->messages.size(), 1u);
        // Each of the three files gets the same text with the file as P1, headed by text 5,10. The
        // project and the running scheduler stay as they were.
        EXPECT_EQ(ui->messages[0].Msg, *words);
        EXPECT_EQ(ui->messages[0].P1, file);
        EXPECT_EQ(ui->messages[0].Title, LangLookup::Text(LangTexts, 5, 10));
        EXPECT_EQ(ui->messages[0].Buttons, ButtonList(1));
        // Nothing else happened.
        EXPECT_EQ(Project->FileName, projectFile);
        EXPECT_TRUE(Scheduler->Active());
    }
}

TEST_F(OpenFiles, AModifiedProjectIsKeptWhenTheSaveTheUserAskedForFails)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    // The project's file name now names a folder: it cannot be written.
    const QString before = path(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(before));
    Project->FileName = before;
    Project->Modified = true;
    const QString other = copyDemoTo(QStringLiteral("elsewhere/Other.pr5"));
    // Answer 0 says yes to saving. When that save fails, the open is dropped: the old file name
    // and the Modified flag stay, and the scheduler keeps running.
    ui->messageAnswers = {0};  // save: yes
    ui->prj->messageAnswers = {0, 0, 0};
    ui->openAnswers = {other};
    main->MenuOpen1->trigger();
    EXPECT_EQ(Project->FileName, before);
    EXPECT_TRUE(Project->Modified);
    EXPECT_TRUE(Scheduler->Active());

    // Answered No: the other project is loaded.
    ui->messageAnswers = {1};
    ui->openAnswers = {other};
    main->MenuOpen1->trigger();
    EXPECT_EQ(Project->FileName, other);
}

TEST_F(OpenFiles, ExplorerRequestsOpenLinkedFilesByKindForTheirInverter)
{
    // The refusing UI is set before makeMain so the new window uses it. The fake scope kind
    // records each inverter and file it is asked to show.
    auto refusing = std::make_shared<RefusingUi>();
    ui = refusing;
    makeMain(demoProject());
    std::vector<std::pair<int, QString>> scopes;
    FakeKind scope;
    scope.show = [&scopes](int Inv, int, const QString& F) -> QWidget* {
        scopes.emplace_back(Inv, F);
        return nullptr;
    };
    main->Kinds.Scope = &scope;
    main->FormShow();
    ASSERT_TRUE(main->Shown);

    const QString list = path(QStringLiteral("prefix/data/Pumps.wr5"));
    {
        TFWrkList writer(0);
        ASSERT_EQ(writer.SaveToFile(list), 0);
    }
    const QString globalScope = writeFile(QStringLiteral("g.sc5"), "x");
    const QString invScope = writeFile(QStringLiteral("i2.SC5"), "x");
    const QString notes = writeFile(QStringLiteral("notes.txt"), "x");
    const QString gone = path(QStringLiteral("gone.pdf"));
    const QString unlinked = writeFile(QStringLiteral("unlinked.wr5"), "x");
    // Files are linked to the project under inverter -1 or inverter 2. gone.pdf is linked, but the
    // file itself is never created.
    ASSERT_GE(Project->AddFile(list, -1), 0);
    ASSERT_GE(Project->AddFile(globalScope, -1), 0);
    ASSERT_GE(Project->AddFile(invScope, 2), 0);
    ASSERT_GE(Project->AddFile(notes, 2), 0);
    ASSERT_GE(Project->AddFile(gone, -1), 0);

    // Only request 0 for a file linked in the project opens anything. The work list is opened by
    // its kind into window 0.
    main->PrjChgReq(nullptr, 0, list);
    TFWrkList* w = WrkLists->Window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Core().FileName, list);
    main->PrjChgReq(nullptr, 0, unlinked);  // not in the project: ignored
    EXPECT_EQ(WrkLists->Window(1), nullptr);
    main->PrjChgReq(nullptr, 1, list);      // other requests: ignored
    EXPECT_EQ(WrkLists->Window(1), nullptr);

    main->PrjChgReq(nullptr, 0, globalScope);
    main->PrjChgReq(nullptr, 0, invScope);
    // The scope linked under -1 is shown for inverter 1. The one linked under inverter 2 is shown
    // for inverter 2.
    EXPECT_EQ(scopes, (std::vector<std::pair<int, QString>>{{1, globalScope}, {2, invScope}}));

    // Other files go to the desktop; a refusal is reported with the shell's
    // number.
    main->PrjChgReq(nullptr, 0, notes);
    main->PrjChgReq(nullptr, 0, gone);
    EXPECT_EQ(refusing->urls, (QList<QUrl>{QUrl::fromLocalFile(notes), QUrl::fromLocalFile(gone)}));
    // Each refused open is reported as "Error ShellExecute:" with a number. Here it is 31 for the
    // existing text file and 2 for the missing one. Once the UI accepts, no new box appears.
    EXPECT_EQ(refusing->errorBoxes,
              (QStringList{QStringLiteral("Error ShellExecute: 31"), QStringLiteral("Error ShellExecute: 2")}));
    refusing->accept = true;
    main->PrjChgReq(nullptr, 0, notes);
    EXPECT_EQ(refusing->errorBoxes.size(), 2);
    delete w;
}

TEST_F(OpenFiles, InverterListChangesRefreshOpenWorkListsWhileTheSchedulerIsStopped)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    main->NewWorkBtn->click();
    TFWrkList* w = WrkLists->Window(0);
    ASSERT_NE(w, nullptr);
    // A row for inverter 2, address 2, is bound to that inverter's parameter. Removing the
    // inverter later must clear that binding.
    auto row = std::make_shared<TWrkListItem>();
    row->Inverter = 2;
    row->Address = 0x0002;
    row->Para = FindParaShared(Project->GetInv(2)->Cfg, 0x0002);
    w->InsertItem(row, 0);
    ASSERT_NE(row->Para, nullptr);
    std::vector<bool> activeAtRefresh;
    // Each model refresh records whether the scheduler was running at that moment.
    QObject::connect(&w->Core().Model(), &QAbstractItemModel::dataChanged, w,
                     [&activeAtRefresh] { activeAtRefresh.push_back(Scheduler->Active()); });

    // A change of the general data and the file list alone must not refresh the open lists.
    main->PrjDataInvListChanged(Project, pcGeneral | pcFiles);
    EXPECT_TRUE(activeAtRefresh.empty());

    Project->RemoveInv(2);
    // Removing inverter 2 and firing the pending changes refreshes the list. The row loses its
    // parameter and shows the unknown-inverter text, and every refresh happens while the scheduler
    // is stopped. The scheduler must be running again afterwards.
    Project->FirePendingChanges();
    EXPECT_EQ(row->Para, nullptr);
    EXPECT_EQ(w->Core().Model().Text(0, TWrkListModel::colName), w->Core().UnknownInverterText());
    ASSERT_FALSE(activeAtRefresh.empty());
    for (bool active : activeAtRefresh)
        EXPECT_FALSE(active);
    EXPECT_TRUE(Scheduler->Active());
    w->Core().Modified = false;
    delete w;
}

TEST_F(OpenFiles, TheClipboardViewerTakesOtherProgramsTextOnly)
{
    QClipboard* cb = QGuiApplication::clipboard();
    // Text there before the program starts is taken once.
    cb->setText(QStringLiteral("before start"));
    // Text already on the system clipboard when the window is built is taken over as one line.
    makeMain(demoProject());
    ASSERT_NE(ClpBrd->Content(), nullptr);
    EXPECT_EQ(ClpBrd->Content()->Lines, QStringList{QStringLiteral("before start")});

    // Three lines from another program, with mixed breaks.
    cb->setText(QStringLiteral("one\r\ntwo\nthree\r"));
    ASSERT_TRUE(qeltest::waitUntil([] {
        return ClpBrd->Content() && ClpBrd->Content()->Lines.size() == 3;
    }));
    const TIntClpBrd* c = ClpBrd->Content();
    EXPECT_EQ(c->Flags, cbfTextOnly);
    EXPECT_EQ(c->Lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(c->Count(), 0);
    // Nothing written back: the system clipboard holds the other text as it was.
    EXPECT_EQ(cb->text(), QStringLiteral("one\r\ntwo\nthree\r"));
    // Taking over other text writes nothing back. The system clipboard keeps the original bytes
    // and carries no marker of this program.
    EXPECT_FALSE(IsOwnClpBrdData(cb->mimeData()));

    // The program's own content stays what it is.
    auto own = std::make_unique<TIntClpBrd>();
    own->Flags = cbfRows;
    own->Items.resize(1);
    own->Lines = {QStringLiteral("1 ; 0101h")};
    const TIntClpBrd* ownPtr = own.get();
    // Setting own content puts its text on the system clipboard with the marker. After the events
    // are processed the internal content must still be the same object: the viewer ignores the
    // program's own write.
    ClpBrd->SetIntClpBrd(std::move(own));
    QCoreApplication::processEvents();
    EXPECT_EQ(ClpBrd->Content(), ownPtr);
    EXPECT_TRUE(IsOwnClpBrdData(cb->mimeData()));
    EXPECT_EQ(cb->text(), QStringLiteral("1 ; 0101h"));

    // Other data only empties the internal clipboard.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // An image carries no text, so the internal clipboard is only emptied and not filled.
    cb->setImage(img);
    EXPECT_TRUE(qeltest::waitUntil([] { return ClpBrd->Content() == nullptr; }));

    // Another instance's content counts as another program's.
    auto* foreign = new QMimeData;
    foreign->setText(QStringLiteral("x"));
    // Content that has the marker type with data "1" is still taken over as text, here one line
    // "x".
    foreign->setData(ClpBrdMarkerType, "1");
    cb->setMimeData(foreign);
    EXPECT_TRUE(qeltest::waitUntil([] { return ClpBrd->Content() && ClpBrd->Content()->Lines.size() == 1; }));

    // After the close query the window no longer follows the clipboard.
    main->close();
    cb->setText(QStringLiteral("after"));
    QCoreApplication::processEvents();
    ASSERT_NE(ClpBrd->Content(), nullptr);
    EXPECT_EQ(ClpBrd->Content()->Lines, QStringList{QStringLiteral("x")});
}

TEST_F(OpenFiles, TheDemoWorkListOpensAndReadsBothInverters)
{
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    const QString list = path(QStringLiteral("prefix/data/demo.wr5"));
    ASSERT_TRUE(QFile::copy(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/demo/demo.wr5")), list));
    ui->openAnswers = {list};
    main->MenuOpen1->trigger();
    TFWrkList* w = WrkLists->Window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(w->Core().FileName, list);
    EXPECT_FALSE(w->Core().Comments.isEmpty());
    std::set<int> invs;
    // Blank rows are skipped. Every other row of the demo list must be bound to a parameter, and
    // together the rows must name inverters 1 and 2.
    for (const auto& row : w->Core().Rows()) {
        if (row->IsBlank())
            continue;
        invs.insert(row->Inverter);
        EXPECT_NE(row->Para, nullptr) << row->Address;
    }
    EXPECT_EQ(invs, (std::set<int>{1, 2}));
    // The test waits up to 20 seconds until every row that is not blank holds a valid value read
    // from its inverter.
    EXPECT_TRUE(qeltest::waitUntil(
        [w] {
            for (const auto& row : w->Core().Rows())
                if (!row->IsBlank() && !row->ValueValid)
                    return false;
            return true;
        },
        20000));
    delete w;
}

TEST_F(OpenFiles, WorkListsOpenTheProgramsEditorsForTheirRows)
{
    makeMain(demoProject());
    main->FormShow();
    ASSERT_TRUE(main->Shown);
    ASSERT_TRUE(windows->Editors().SetEdit() && windows->Editors().RemEdit());
    TfrmSetEdit& setEd = *windows->Editors().SetEdit();
    main->NewWorkBtn->click();
    TFWrkList* w = WrkLists->Window(0);
    ASSERT_NE(w, nullptr);
    // The tools are held by shared pointer so they can be checked after the list window and the
    // main window are gone.
    const std::shared_ptr<const TWindowTools> tools = w->Tools;
    EXPECT_EQ(tools->InvSel.data(), main->InvSel);
    auto row = std::make_shared<TWrkListItem>();
    row->Inverter = 1;
    row->Address = 0x0101;
    row->SetSel = 2;
    row->Para = FindParaShared(Project->GetInv(1)->Cfg, 0x0101);
    w->InsertItem(row, 0);
    w->List()->selectRow(0);
    // The set editor opens for the selected row, and the row's SetSel 2 becomes its starting
    // choice.
    w->EditSet();
    EXPECT_TRUE(setEd.isVisible());
    EXPECT_EQ(setEd.OrgSel(), 2);
    setEd.hide();
    // The remark editor: its OK takes the text into the row.
    w->EditRemark();
    ASSERT_TRUE(windows->Editors().RemEdit()->isVisible());
    windows->Editors().RemEdit()->RemEdit->setText(QStringLiteral("checked"));
    windows->Editors().RemEdit()->OkButton->click();
    EXPECT_EQ(row->Remark, QStringLiteral("checked"));
    EXPECT_EQ(w->Core().Model().Text(0, TWrkListModel::colRemark), QStringLiteral("checked"));
    windows->Editors().RemEdit()->hide();
    // Settings changes reach the value and address editors every time.
    ProgCfg->lng = 1;
    main->ProgCfgChanged(ProgCfg);
    EXPECT_EQ(windows->Editors().ValEdit()->Core().Language, 1);
    w->Core().Modified = false;
    delete w;
    endMain();
    // After endMain the tools' set-editor reference is null, even though the tools object itself
    // still lives through the shared pointer.
    EXPECT_EQ(tools->SetEdit, nullptr);
}

}  // namespace
