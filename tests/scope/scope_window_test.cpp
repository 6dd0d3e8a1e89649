// The scope window offscreen, found by object names: opening, value entries
// and steps, the close question, print and copy, and a screenshot.

#include "config/cfg_records.h"
#include "fake_main_form.h"
#include "config/drag_drop.h"
#include "config/file_reason.h"
#include "lists/dwn_entry.h"
#include "lists/wrk_list_item.h"
#include "comm/scheduler.h"
#include "config/prog_cfg.h"
#include "dialogs/glyph_button.h"
#include "dialogs/print_form.h"
#include "dialogs/print_scrollbar.h"
#include <QPrinter>
#include "scope/scope_plot.h"
#include "scope/scope_window.h"
#include "desktop/text_fit.h"
#include "scope_fixture.h"
#include "resize_source.h"
#include <QFile>
#include "wait_until.h"
#include "pdf_text.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace scopetest {

// Fixture for a TScope built without a scheduler. A fake main form collects every set of operating
// functions and every context list the window hands over, including nulls, and closedUi counts the
// calls of OnScopeClosed.
class ScopeWindowTest : public ScopeTest {
protected:
    void SetUp() override
    {
        ScopeTest::SetUp();
        // The application name shows up in the printed PDF as "Halvorn Version", and the data path
        // is the fixture's folder, where the PDF and saved files land.
        cfg.AppName = QStringLiteral("Halvorn");
        cfg.DataPath = dir();
        env.Project = &prj;
        env.Texts = &texts;
        env.Cfg = &cfg;
        env.DragDrop = &drag;
        w = std::make_unique<TScope>(env);
        w->Engine().Interaction = ui;
        w->OnScopeClosed = [this] { ++closedUi; };
        mainForm.OnSetPrgOpFuncs = [this](PTOperatingFuncs f) { opFuncs.push_back(f); };
        mainForm.OnSetContextFuncs = [this](TContextList* l) { contextLists.push_back(l); };
        w->MainForm = &mainForm;
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture's teardown.
        w.reset();
        ScopeTest::TearDown();
    }
    // A recording of channel A (0x0109 of inverter 1): a ramp.
    void record(int n)
    {
        // Fills n samples of channel A with a sawtooth of (i % 50) * 20 - 500, which runs from
        // -500 to 480 in steps of 20 and repeats every 50 samples; each sample gets 100 as its
        // second value, and RecTime is 100 per sample, so n = 400 gives 40000.
        TScopeEngine& e = w->Engine();
        e.Setup.Chan[0].Inverter = 1;
        e.Setup.Chan[0].Address = 0x0109;
        e.Setup.Chan[0].YFactor = 200;
        // CheckChannels runs after the address is set; later checks read Chan[0].Para from the
        // channel it sets up.
        e.CheckChannels();
        for (int i = 0; i < n; ++i)
            e.Ring[i] = {{(i % 50) * 20 - 500, 0, 0, 0}, 100};
        e.RingStart = 0;
        e.RingEnd = n - 1;
        e.RecTime = 100 * int64_t(n);
        w->RedrawAll();
    }
    // Types the text into the value edit and confirms it with Return, as a user would.
    void enter(const QString& text)
    {
        w->Edit1->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->Edit1, &press);
    }
    void shot(const QString& name)
    {
        qeltest::saveScreenshot(*w, name);
    }

    TProgCfg cfg;
    TDragDrop drag;
    // What the window is given: no scheduler.
    TWindowTools env;
    std::unique_ptr<TScope> w;
    int closedUi = 0;
    qeltest::TFakeMainForm mainForm;
    std::vector<PTOperatingFuncs> opFuncs;
    std::vector<TContextList*> contextLists;
};

// With a project that has no inverters, message 0.15 is shown, the window stays hidden and
// OnScopeClosed fires once.
TEST_F(ScopeWindowTest, EmptyProjectKeepsTheWindowClosed)
{
    w->ShowScope(0, 0, QString());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("0.15")});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->ScopeOpen());
    EXPECT_EQ(closedUi, 1);
}

// Named on the command line, a recording cut inside its header leaves a
// project without inverters: the window says what is wrong with the file,
// as File, Open does, and nothing about the project.
TEST_F(ScopeWindowTest, ARecordingCutInItsHeaderSaysSoAlsoInAnEmptyProject)
{
    const QString file = path(QStringLiteral("cuthead.sc5"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Six bytes are too few for a whole header, so reading stops inside it.
    f.write(QByteArray("\x05\x4B\x0A\x39\x00\x00", 6));
    f.close();
    w->ShowScope(1, 0, file);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("0.29")});
    ASSERT_FALSE(ui->shown.empty());
    // The message's last line is the file reason text for a file that ends in its header.
    EXPECT_EQ(ui->shown[0].Msg.last(), FileReason::Text(&texts, FileReason::EndsInHeader));
    EXPECT_FALSE(w->ScopeOpen());
    EXPECT_EQ(closedUi, 1);
}

TEST_F(ScopeWindowTest, OpensForTheLowestInverterWithItsComponents)
{
    // Inverter 300 is not in the project, so the window opens for 3, the lowest of inverters 3 and
    // 5; the second argument becomes the engine's language.
    addInv(3);
    addInv(5);
    w->ShowScope(300, 1, QString());
    ASSERT_TRUE(w->ScopeOpen());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Engine().ScopeInv, 3);
    EXPECT_EQ(w->Engine().Language, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("1.44 - Inv 3"));
    EXPECT_EQ(w->objectName(), QStringLiteral("Scope"));
    // Every widget and action is looked up by its object name.
    for (const char* n : {"SpeedButton1", "Panel1", "ComboBox1", "Dnbtn", "Edit1", "Upbtn", "Panel2", "ButtonCH_A",
                          "ButtonCH_D", "PaintBox", "TimeBox", "MoveCursor", "PopupMenu1", "Timer1"})
        EXPECT_NE(w->findChild<QObject*>(QString::fromLatin1(n)), nullptr) << n;
    for (const char* n : {"RunStop1", "CursorI1", "C1vert", "C2off", "HLine", "Messart", "FullGrid1", "AddProj1"})
        EXPECT_NE(w->findChild<QAction*>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_EQ(w->RunStop1->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_FALSE(w->AddProj1->isEnabled());
    // There are nine entries: 0 is the time base, 1 to 4 are offsets and 5 to 8 are factors, as
    // the value entries below use indexes 0, 1 and 5 for the time base and channel A.
    EXPECT_EQ(w->ComboBox1->count(), 9);
    EXPECT_EQ(w->ComboBox1->itemText(5), QStringLiteral("A: 1.1"));
    // The context items go to the main window: type 21 has an offline block.
    ASSERT_EQ(contextLists.size(), 2u);
    EXPECT_EQ(contextLists[0], nullptr);
    TContextList* l = contextLists[1];
    ASSERT_EQ(l->Count(), 4);
    EXPECT_EQ(l->Item(0)->Caption(), QStringLiteral("1.44"));
    EXPECT_EQ(l->Item(1)->Caption(), QStringLiteral("0.11"));
    EXPECT_EQ(l->Item(3)->HelpContext, 141);
    EXPECT_TRUE(l->Item(3)->Enabled);
    // Only the save, save as, copy and print command slots are filled.
    const TOperatingFuncs& f = w->Commands();
    for (int s = 0; s < TOperatingFuncs::SlotCount; ++s)
        EXPECT_EQ(f.Filled(s), s == osSave || s == osSaveAs || s == osCopy || s == osPrint) << s;

    // Open again with another inverter and language: both kept.
    w->ShowScope(5, 0, QString());
    EXPECT_EQ(w->Engine().ScopeInv, 3);
    EXPECT_EQ(w->Engine().Language, 1);
}

TEST_F(ScopeWindowTest, ShowingAgainKeepsTheRecordingsDate)
{
    addInv(1);
    w->ShowScope(1, 0, QString());
    // A start date set on the engine survives a second show and a show after closing.
    w->Engine().StartDate = 45000.25;
    w->ShowScope(1, 0, QString());
    EXPECT_EQ(w->Engine().StartDate, 45000.25);
    w->close();
    w->ShowScope(1, 0, QString());
    EXPECT_EQ(w->Engine().StartDate, 45000.25);
    // While recording a file name is ignored.
    w->Engine().RecState = TScopeEngine::recSampling;
    w->ShowScope(1, 0, path(QStringLiteral("none.sc5")));
    EXPECT_TRUE(ui->shown.empty());
    w->Engine().RecState = TScopeEngine::recIdle;
}

TEST_F(ScopeWindowTest, ValueEntriesAndSteps)
{
    addInv(1);
    w->ShowScope(1, 0, QString());
    TScopeSetup& S = w->Engine().Setup;
    w->ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("1000"));
    // Entered time bases and their results: 0 and -5 become 1, an entry too large for the range
    // ends at 214748364, and 250 is taken as it stands; the edit then shows the stored value.
    const std::pair<const char*, int> bases[] = {{"0", 1}, {"-5", 1}, {"999999999", 214748364}, {"250", 250}};
    for (auto [t, v] : bases) {
        enter(QString::fromLatin1(t));
        EXPECT_EQ(S.TimeBase(), v) << t;
        EXPECT_EQ(w->Edit1->text(), QString::number(v));
    }
    // A time base with letters after it is refused: 250 stays and message 0.12 is shown.
    enter(QStringLiteral("12ms"));
    EXPECT_EQ(S.TimeBase(), 250);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("0.12")});
    // Down at a time base of 1 stays at 1, and up goes to 2.
    S.TimeBase() = 1;
    w->Dnbtn->click();
    EXPECT_EQ(S.TimeBase(), 1);
    w->Upbtn->click();
    EXPECT_EQ(S.TimeBase(), 2);
    // Offset of channel A without a description.
    w->ComboBox1->setCurrentIndex(1);
    // With an offset of 5 and a factor of 5, one step down lands the offset of channel A on 0.
    S.Chan[0].YOffset = 5;
    S.Chan[0].YFactor = 5;
    w->Dnbtn->click();
    EXPECT_EQ(S.Chan[0].YOffset, 0);
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("0"));
    w->ComboBox1->setCurrentIndex(5);
    // For the factor, leading digits are taken ("12abc" gives 12) and an entry with no digits
    // gives 1.
    enter(QStringLiteral("12abc"));
    EXPECT_EQ(S.Chan[0].YFactor, 12);
    enter(QStringLiteral("abc"));
    EXPECT_EQ(S.Chan[0].YFactor, 1);
}

// The message about a wrong entry takes the focus from the edit, which
// reads the entry again: shown once.
class FocusTakingUi : public ScriptedScopeUi {
public:
    // Sends the edit a focus-out before passing the message on, so the edit reads its entry again
    // while the message is being shown.
    int Message(const QStringList& Msg, int ButtonList, const QString& Title, int Icon, const QString& P1,
                const QString& P2, const QString& P3, int Default, int Cancel) override
    {
        if (shown.size() < 5 && edit) {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(edit, &out);
        }
        return ScriptedScopeUi::Message(Msg, ButtonList, Title, Icon, P1, P2, P3, Default, Cancel);
    }
    QWidget* edit = nullptr;
};

TEST_F(ScopeWindowTest, WrongEntryIsReportedOnce)
{
    addInv(1);
    w->ShowScope(1, 0, QString());
    auto focusUi = std::make_shared<FocusTakingUi>();
    focusUi->edit = w->Edit1;
    w->Engine().Interaction = focusUi;
    // The wrong entry "x" still produces a single message, even though the focus-out reads it
    // again.
    enter(QStringLiteral("x"));
    EXPECT_EQ(focusUi->shown.size(), 1u);
}

TEST_F(ScopeWindowTest, DropsOnTheChannelButtons)
{
    addInv(1);
    addInv(7);
    w->ShowScope(1, 0, QString());
    // The window's drag object.
    TDragDrop& dd = drag;
    QObject source;
    // Drag-enter, then the drop, with the running drag's data: accepted?
    auto drop = [&](int k) {
        const std::unique_ptr<QMimeData> mime = dd.MimeData();
        QMimeData none;
        const QMimeData* data = mime ? mime.get() : &none;
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->ButtonCH[size_t(k)], &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->ButtonCH[size_t(k)], &drop);
        return drop.isAccepted();
    };
    const TScopeSetup& S = w->Engine().Setup;
    // Builds a work-list row with the given address and inverter.
    auto row = [](int adr, int inv) {
        auto r = std::make_shared<TWrkListItem>();
        r->Address = adr;
        r->Inverter = inv;
        return r;
    };

    // Work-list rows: the first row's own inverter; the others are not taken.
    ASSERT_TRUE(dd.Start(&source, ddkWrkRows, {row(0x0109, 7), row(0x0105, 1)}, 1, 0));
    EXPECT_TRUE(drop(1));
    EXPECT_EQ(S.Chan[1].Inverter, 7);
    EXPECT_EQ(S.Chan[1].Address, 0x0109);
    EXPECT_NE(S.Chan[1].Para, nullptr);
    EXPECT_EQ(S.Chan[0].Address, -1);
    // A blank row changes nothing.
    ASSERT_TRUE(dd.Start(&source, ddkWrkRows, {row(-1, -1)}, 1, 0));
    EXPECT_TRUE(drop(2));
    EXPECT_EQ(S.Chan[2].Address, -1);
    // An explorer parameter and a download line take the drag's inverter.
    auto para = std::make_shared<TParaRec>();
    para->Addr = 0x0105;
    ASSERT_TRUE(dd.Start(&source, ddkExplParams, {para}, 1, 0));
    EXPECT_TRUE(drop(2));
    EXPECT_EQ(S.Chan[2].Address, 0x0105);
    EXPECT_EQ(S.Chan[2].Inverter, 1);
    // The channel's button shows the parameter's ident text.
    ASSERT_NE(S.Chan[2].Para, nullptr);
    EXPECT_FALSE(S.Chan[2].Para->GetIdText().isEmpty());
    EXPECT_EQ(w->ButtonCH[2]->text(), S.Chan[2].Para->GetIdText());
    auto line = std::make_shared<TDwnEntry>();
    line->Address = 0x0109;
    // A download line also takes the drag's inverter, here 7.
    ASSERT_TRUE(dd.Start(&source, ddkDwnLines, {line}, 7, 0));
    EXPECT_TRUE(drop(3));
    EXPECT_EQ(S.Chan[3].Address, 0x0109);
    EXPECT_EQ(S.Chan[3].Inverter, 7);
    // An address the configuration lacks switches the channel off.
    ASSERT_TRUE(dd.Start(&source, ddkWrkRows, {row(0x7777, 7)}, 1, 0));
    EXPECT_TRUE(drop(3));
    EXPECT_EQ(S.Chan[3].Address, -1);
    // Channels that are off show their letters.
    EXPECT_EQ(w->ButtonCH[3]->text(), QStringLiteral("D"));
    EXPECT_EQ(w->ButtonCH[0]->text(), QStringLiteral("A"));
    // Operator lines, an ended drag and foreign data are refused.
    ASSERT_TRUE(dd.Start(&source, ddkOpLines, {line}, 7, 0));
    EXPECT_FALSE(drop(0));
    ASSERT_TRUE(dd.Start(&source, ddkExplParams, {para}, 1, 0));
    const std::unique_ptr<QMimeData> stale = dd.MimeData();
    dd.End();
    EXPECT_FALSE(drop(0));
    EXPECT_FALSE(w->ButtonCH_XXDragOver(stale.get(), 0));
    EXPECT_EQ(S.Chan[0].Address, -1);
}

TEST_F(ScopeWindowTest, ActivationHandsOverAndMinimisingPausesTheClient)
{
    addInv(1);
    TScheduler sch;
    TWindowTools withSch = env;
    withSch.Scheduler = &sch;
    TScope s(withSch);
    s.Engine().Interaction = ui;
    s.MainForm = &mainForm;
    // The slot is taken as the window is built, before it is shown; showing it sets client state
    // 2.
    ASSERT_GE(s.Engine().SchedSlot(), 0);
    s.ShowScope(1, 0, QString());
    EXPECT_EQ(sch.GetState(s.Engine().SchedSlot()), 2);
    opFuncs.clear();
    contextLists.clear();
    // Activating the window hands its commands and its context items to the main form once each.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&s, &activate);
    ASSERT_EQ(opFuncs.size(), 1u);
    EXPECT_EQ(opFuncs[0], &s.Commands());
    ASSERT_EQ(contextLists.size(), 1u);
    EXPECT_EQ(contextLists[0], &s.ContextItems());

    // A client state of 3 (a recording with a read cycle) pauses while minimised.
    s.Engine().SchedState = sch.SetState(s.Engine().SchedSlot(), 3);
    ASSERT_EQ(s.Engine().SchedState, 3);
    s.showMinimized();
    // Minimising drops the client state to 2 and restoring brings back 3; the change is polled for
    // up to 5 s.
    ASSERT_TRUE(qeltest::waitUntil([&] { return sch.GetState(s.Engine().SchedSlot()) == 2; }, 5000));
    s.showNormal();
    ASSERT_TRUE(qeltest::waitUntil([&] { return sch.GetState(s.Engine().SchedSlot()) == 3; }, 5000));
    // Closing sets state 1.
    s.close();
    EXPECT_EQ(sch.GetState(s.Engine().SchedSlot()), 1);
}

TEST_F(ScopeWindowTest, CloseQuestion)
{
    addInv(1);
    w->ShowScope(1, 0, QString());
    TScopeEngine& e = w->Engine();
    e.Unsaved = true;
    // Yes with the save dialog cancelled asks again; Cancel keeps the window.
    ui->answers = {0, 2};
    w->close();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ui->shown.size(), 2u);
    EXPECT_EQ(ui->shown[0].Msg,
              (QStringList{QStringLiteral("1.15"), QStringLiteral("0.24"), QStringLiteral("0.24/2")}));
    EXPECT_EQ(ui->shown[0].Buttons, int(sbYesNoCancel));
    EXPECT_EQ(ui->shown[0].Icon, 4);
    EXPECT_EQ(ui->proposals.size(), 1);
    EXPECT_TRUE(e.Unsaved);

    // During a recording: Cancel leaves it running.
    w->SpeedButton1->click();
    ASSERT_NE(e.RecState, 0);
    ui->answers = {2};
    w->close();
    EXPECT_NE(e.RecState, 0);
    EXPECT_TRUE(w->SpeedButton1->isChecked());
    // No stops it at once and closes.
    ui->answers = {1};
    w->close();
    EXPECT_EQ(e.RecState, 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->ScopeOpen());
    EXPECT_FALSE(e.Unsaved);
    EXPECT_EQ(closedUi, 1);
    EXPECT_EQ(opFuncs.back(), nullptr);
    EXPECT_EQ(contextLists.back(), nullptr);
    EXPECT_FALSE(w->Timer1->isActive());

    // Yes with a name saves and closes.
    w->ShowScope(1, 0, QString());
    e.Unsaved = true;
    ui->answers = {0};
    ui->files = {path(QStringLiteral("kept.sc5"))};
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("kept.sc5")))) << shownTexts().join(u',').toStdString();
}

TEST_F(ScopeWindowTest, StatusBlink)
{
    addInv(1);
    w->ShowScope(1, 0, QString());
    w->Engine().SpeedButton1Click(true);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_FALSE(w->Panel1->isEnabled());
    EXPECT_FALSE(w->Panel2->isEnabled());
    // Hints are off while recording.
    QHelpEvent hint(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
    // The event filter swallows tool tip events while recording, which turns hints off.
    EXPECT_TRUE(w->eventFilter(w->SpeedButton1, &hint));
    // Each tick alternates between the state's text and twelve spaces; the offline trigger state
    // shows "Triggering".
    w->Timer1Timer();
    EXPECT_EQ(w->StatusText(), QStringLiteral("Running"));
    w->Timer1Timer();
    EXPECT_EQ(w->StatusText(), QString(12, u' '));
    w->Engine().RecState = TScopeEngine::recOfflineTrigger;
    w->Timer1Timer();
    EXPECT_EQ(w->StatusText(), QStringLiteral("Triggering"));
    // Stop ends the blink timer, enables the panel again and lets hints through.
    w->Engine().Stop();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(w->Panel1->isEnabled());
    EXPECT_FALSE(w->eventFilter(w->SpeedButton1, &hint));
}

// The cursor read-outs never widen the shown window, whoever gave it its
// size: they are cut inside it (their tool tips hold them whole).
TEST_F(ScopeWindowTest, ReadOutsNeverWidenTheShownWindow)
{
    InstallTextFit();
    addInv(1);
    // Each resize source gets a new window, started at 240 x 400 and made 20 pixels narrower by
    // that source.
    for (const qeltest::TResizeSource source : qeltest::kResizeSources) {
        SCOPED_TRACE(qeltest::ResizeSourceName(source));
        w = std::make_unique<TScope>(env);
        w->Engine().Interaction = ui;
        w->MainForm = &mainForm;
        w->resize(240, 400);
        w->ShowScope(1, 0, QString());
        ASSERT_TRUE(w->isVisible());
        ASSERT_TRUE(qeltest::ResizeBy(*w, source, QSize(w->width() - 20, 400)));
        const int given = w->width();
        record(400);
        w->Engine().Setup.TimeBase() = 2000;
        w->RedrawAll();
        w->C1vert->trigger();
        w->C2Vert->trigger();
        ASSERT_TRUE(w->Display().ShowReadouts);
        ASSERT_TRUE(w->Readout[1][0]->isVisible());
        w->Display().SelCursor = 0;
        w->Display().MouseMove(100, 10);
        w->Display().SelCursor = 1;
        w->Display().MouseMove(300, 10);
        w->DrawCursors(0);
        ASSERT_FALSE(w->Readout[1][1]->text().isEmpty());
        // The width given stays as it was, the read-out lies inside it, and at least one text is
        // cut.
        EXPECT_EQ(w->width(), given);
        EXPECT_LE(w->Readout[3][0]->geometry().right(), given);
        EXPECT_FALSE(FindCutTexts(w.get()).isEmpty());  // cut, not widened for
    }
}

TEST_F(ScopeWindowTest, CursorsOverTheTracesAndScreenshots)
{
    addInv(1);
    w->resize(557, 400);
    w->ShowScope(1, 0, QString());
    record(400);
    w->Engine().Setup.TimeBase() = 2000;
    w->RedrawAll();
    // The trace is in the picture in channel A's colour (red).
    const QImage& img = w->PaintBox->Image();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            red += img.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 100);
    // Cursors: the picture stays, lines lie over it.
    w->C1vert->trigger();
    w->C2Vert->trigger();
    ASSERT_TRUE(w->Display().ShowReadouts);
    EXPECT_TRUE(w->Readout[1][0]->isVisible());
    // The cursor lines go into the overlay, two entries, so the picture stays unchanged pixel for
    // pixel.
    const QImage before = w->PaintBox->Image().copy();
    w->Display().SelCursor = 0;
    w->Display().MouseMove(100, 10);
    w->Display().SelCursor = 1;
    w->Display().MouseMove(300, 10);
    w->DrawCursors(0);
    EXPECT_EQ(w->PaintBox->Image(), before);
    EXPECT_EQ(w->PaintBox->Overlay.size(), 2u);
    // Row 0 shows the parameter's ident text, row 3 starts with measurement key 1.41, and each
    // tool tip holds the whole text.
    EXPECT_EQ(w->Readout[0][1]->text(), w->Engine().Setup.Chan[0].Para->GetIdText());
    EXPECT_TRUE(w->Readout[3][0]->text().startsWith(QStringLiteral("1.41:")));
    EXPECT_EQ(w->Readout[1][1]->toolTip(), w->Readout[1][1]->text());
    // Every read-out fits its cell: the columns and the window grew.
    EXPECT_EQ(DescribeCutTexts(FindCutTexts(w.get())), QString());
    EXPECT_GE(w->Readout[0][1]->width(), w->Readout[0][1]->sizeHint().width());
    // A click on column 3 cycles the measurement.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A click on row 3, column 2 moves the measurement to mode 2, whose key is 1.42.
    QApplication::sendEvent(w->Readout[3][2], &click);
    EXPECT_EQ(w->Display().MeasMode, 2);
    EXPECT_EQ(w->Readout[3][0]->text(), QStringLiteral("1.42"));
    shot(QStringLiteral("scope_time.png"));

    // Roll mode while samples arrive.
    TScopeEngine& e = w->Engine();
    // Roll mode with time base 500: the cursor actions are triggered, recording starts, and after
    // RestartDrawing 300 samples are drawn one by one.
    e.Setup.RollMode() = 1;
    e.Setup.TimeBase() = 500;
    w->C1vert->trigger();
    w->c1off->trigger();
    w->C2off->trigger();
    e.SpeedButton1Click(true);
    w->RestartDrawing();
    for (int i = 0; i < 300; ++i)
        w->DrawSample(i);
    shot(QStringLiteral("scope_roll.png"));
    e.Stop();

    // X/Y mode: A against B.
    e.Setup.RollMode() = 0;
    // Channel B gets a ramp from 500 to 1475 in steps of 25, repeating every 40 samples; XY
    // channel 2 plots A against B, and the scroll bar is then hidden.
    e.Setup.Chan[1].Inverter = 1;
    e.Setup.Chan[1].Address = 0x0105;
    e.Setup.Chan[1].YFactor = 200;
    e.Setup.Chan[1].YOffset = 500;
    e.CheckChannels();
    for (int i = 0; i < 400; ++i)
        e.Ring[i].ChanVal[1] = 500 + (i % 40) * 25;
    e.Setup.XYChannel() = 2;
    w->RedrawAll();
    w->ShowEditValue();
    EXPECT_FALSE(w->ScrollBar1->isVisible());
    shot(QStringLiteral("scope_xy.png"));
}

TEST_F(ScopeWindowTest, PrintToPdfAndCopyAPicture)
{
    addInv(1);
    // The print form writes its PDF into the data folder on A4.
    TFrmvortalinprint form;
    form.SetDataPath(dir());
    form.UsePdfInDataFolder();
    form.Printer().setPageSize(QPageSize(QPageSize::A4));
    w->PrintForm = &form;
    w->ShowScope(1, 0, QString());
    record(200);
    w->Engine().ScopeNotes = {QStringLiteral("Sine test")};
    w->C1vert->trigger();

    // While recording nothing is printed.
    w->Engine().RecState = TScopeEngine::recSampling;
    EXPECT_FALSE(w->PrintScope(0));
    w->Engine().RecState = TScopeEngine::recIdle;

    // Every 5 ms the timer checks whether the print form is visible and then clicks its print
    // button once, so PrintScope(0) can come back.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form.isVisible()) {
            poll.stop();
            form.printbtn->click();
        }
    });
    poll.start();
    ASSERT_TRUE(w->PrintScope(0));
    QString pdf;
    // The first PDF found in the folder is the printout.
    QDirIterator it(dir(), {QStringLiteral("*.pdf")}, QDir::Files);
    if (it.hasNext())
        pdf = it.next();
    ASSERT_FALSE(pdf.isEmpty());
    // The PDF's text is checked only when a PDF-to-text tool is found.
    if (!qeltest::pdfToTextTool().isEmpty()) {
        const qeltest::PdfText read = qeltest::pdfText(pdf);
        ASSERT_TRUE(read.finished);
        const QString text = read.text;
        EXPECT_TRUE(text.contains(QStringLiteral("Halvorn Version"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Sine test")));
        EXPECT_TRUE(text.contains(QStringLiteral("21: VX-210")));
        EXPECT_TRUE(text.contains(QStringLiteral("1.2: 1000")));
        EXPECT_TRUE(text.contains(w->Engine().Setup.Chan[0].Para->GetIdText()));
        EXPECT_TRUE(text.contains(QStringLiteral("0.5")));  // channels B to D off
    }

    // Copy: a 640 x 480 picture on the clipboard.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(w->PrintScope(1));
    EXPECT_EQ(form.Picture().size(), QSize(640, 480));
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

} // namespace scopetest
