// End to end: the scope window records the simulator's sines through the
// scheduler, the protocol selector and the DIN 66019 II driver on a
// pseudo-terminal, and shows them.

#include "comm/custom_qel_prot.h"
#include "comm/prot_sel.h"
#include "config/prog_cfg.h"
#include "scope/scope_plot.h"
#include "scope/scope_window.h"

#include "scope_line_fixture.h"
#include "wait_until.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QToolButton>


namespace {

class ScopeWindowLineTest : public scopetest::ScopeLineFixture {
protected:
    void SetUp() override
    {
        ScopeLineFixture::SetUp();
        openLine();
        // When openLine records a fatal failure the method returns before an inverter is added or
        // a window is built.
        if (HasFatalFailure())
            return;
        addInv(1);
        TWindowTools env;
        env.Project = &prj;
        env.Texts = &texts;
        env.Cfg = &cfg;
        // The window gets the scheduler, so its engine records as a scheduler client over the line
        // and not from preset samples.
        env.Scheduler = &sch;
        w = std::make_unique<TScope>(env);
        // Messages go to the fixture's scripted interaction, so the check on ui->shown at the end
        // catches any error the window reported.
        w->Engine().Interaction = ui;
        sch.SetActive(true);
    }
    void TearDown() override
    {
        // The recording is stopped and the scheduler switched off before the window is destroyed,
        // and the line is closed last.
        w->Engine().Stop();
        sch.SetActive(false);
        w.reset();
        closeLine();
    }
    // Counts the pixels of the plot's picture that have exactly colour c, visiting every pixel, so
    // the drawn traces can be found by colour.
    int pixels(QRgb c) const
    {
        const QImage& img = w->PaintBox->Image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == c;
        return n;
    }

    TProgCfg cfg;
    std::unique_ptr<TScope> w;
};

TEST_F(ScopeWindowLineTest, RecordsAndShowsTheSine)
{
    // Inverter 1 is the one added in SetUp, and the empty file name loads no recording.
    w->ShowScope(1, 0, QString());
    ASSERT_TRUE(w->ScopeOpen());
    w->AssignChannel(0, 1, 0x0105);  // sine 500..1500, 2 s
    w->AssignChannel(2, 1, 0x0109);  // sine -800..800, 400 ms
    TScopeSetup& S = w->Engine().Setup;
    S.Chan[0].YFactor = 100;
    S.Chan[0].YOffset = 1000;
    S.Chan[2].YFactor = 200;
    // The time base and the channel factors and offsets feed CalcZeroLines, so the zero lines are
    // computed again before drawing.
    S.TimeBase() = 100;
    w->Display().CalcZeroLines();

    w->SpeedButton1->click();
    ASSERT_TRUE(w->SpeedButton1->isChecked());
    // RecState 1 with RingEnd at least 3 means four samples are already stored while the recording
    // runs.
    ASSERT_TRUE(qeltest::waitUntil([&] { return w->Engine().RecState == 1 && w->Engine().RingEnd >= 3; }, 20000));
    // Drawn while recording, sample by sample.
    ASSERT_TRUE(qeltest::waitUntil([&] { return pixels(qRgb(255, 0, 0)) > 20; }, 20000));
    // 600 ms of recording is more than one 400 ms period of channel C, so its sine passes through
    // its whole range.
    ASSERT_TRUE(qeltest::waitUntil(
        [&] { return w->Engine().RingEnd >= 20 && w->Engine().RecTime >= 600; }, 20000));
    w->SpeedButton1->click();
    EXPECT_EQ(w->Engine().RecState, 0);
    // On failure the message keys that were shown are printed, joined by commas.
    EXPECT_TRUE(ui->shown.empty()) << shownTexts().join(u',').toStdString();
    EXPECT_TRUE(w->Panel1->isEnabled());
    EXPECT_GT(pixels(qRgb(255, 0, 0)), 20);
    EXPECT_GT(pixels(qRgb(0, 128, 0)), 20);

    // A vertical cursor reads a sample of the recording.
    w->C1vert->trigger();
    // The cursor is put three divisions from the left edge, so its index falls inside the
    // recording.
    w->Display().MouseMove(w->Display().DivW * 3, 10);
    w->DrawCursors(0);
    const int idx = w->Display().Cursor[0].Index;
    ASSERT_GE(idx, 0);
    EXPECT_TRUE(w->Readout[1][1]->text().endsWith(
        QStringLiteral("[%1]").arg(w->Engine().Ring[idx].ChanVal[0])));
    // A screenshot and a recording file are written only when QEL_SCREENSHOT_DIR is set.
    const QString d = qEnvironmentVariable("QEL_SCREENSHOT_DIR");
    if (!d.isEmpty()) {
        w->grab().save(QDir(d).filePath(QStringLiteral("scope_sine.png")));
        w->Engine().SaveToFile(QDir(d).filePath(QStringLiteral("sine.sc5")));
    }
}

} // namespace
