// The inverter choice offscreen, modal and as tool window.

#include "desktop/max_placement.h"
#include "desktop/text_fit.h"
#include "dialogs/glyph_button.h"
#include "dialogs/inv_sel_dlg.h"
#include "project/vortalin_prj.h"

#include "choice_dlg_support.h"
#include "screen_size.h"
#include "temp_dir.h"
#include "screenshot.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

using qeltest::answerModal;

// Builds a project in the temp directory with three inverters of config 8, added at addresses 12,
// 3 and 150 in that order, and a choice dialog f that each test binds to it or leaves unbound.
class InvSelDlgTest : public qeltest::TempDirTest {
protected:
    void SetUp() override
    {
        qeltest::TempDirTest::SetUp();
        // The trailing slash lets the config file name be appended directly.
        prj.BinPath = dir() + u'/';
        TCfgRec cfg;
        cfg.CfgId = 8;
        cfg.NewStyle = 1;
        // Writes config 8 under the binary path before the inverters that use it are added; a
        // nonzero Code stops SetUp.
        ASSERT_EQ(cfg.SaveToFile(prj.BinPath + TVortalinCfgList::BinFileName(8)).Code, 0);
        // The addresses go in unsorted, so ModalChoice can check that the combo box lists them by
        // address: 3, 12, 150.
        for (auto [adr, name] : {std::pair{12, "Lüfter"}, {3, "Pumpe"}, {150, "Band"}})
            ASSERT_EQ(prj.AddInv(adr, 8, QString::fromUtf8(name), prOffline, true), 0);
    }
    // Collects every entry text of the combo box in display order.
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < f.ComboBox1->count(); ++i)
            out << f.ComboBox1->itemText(i);
        return out;
    }

    TVortalinPrj prj;
    TfrmInvSel f;
};

// Without SetProject, SelectInv returns 2 (the same value as a cancel in ModalChoice) and
// ShowSelect fails, with the window left hidden.
TEST_F(InvSelDlgTest, WithoutAProjectNothingIsShown)
{
    int16_t adr = 4;
    EXPECT_EQ(f.SelectInv(QStringLiteral("?"), adr), 2);
    EXPECT_FALSE(f.ShowSelect(QStringLiteral("?"), 4, [](int16_t) {}));
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.SetProject(nullptr));
    EXPECT_EQ(f.SelectedAdr(), -1);
}

TEST_F(InvSelDlgTest, ModalChoice)
{
    ASSERT_TRUE(f.SetProject(&prj));
    // pick is the combo index chosen in the open dialog, result the expected return of SelectInv
    // (1 after OK, 2 after Cancel), end the address afterwards, and shownSelection the index
    // preselected on opening.
    struct Case {
        const char* name;
        int16_t start;
        int pick;  // -1 none, -2 cancel
        int result;
        int16_t end;
        int shownSelection;
    };
    // With the sorted list 3, 12, 150, start 12 preselects index 1 and pick 2 returns 150; 77 and
    // -1 match no entry, so the index is -1 and adr stays as given; in "cancel", start 3
    // preselects index 0, index 1 is chosen, and adr comes back 12 with result 2.
    const Case cases[] = {
        {"keep", 12, -1, 1, 12, 1},
        {"pick", 12, 2, 1, 150, 1},
        {"no such entry", 77, -1, 1, 77, -1},
        {"negative", -1, -1, 1, -1, -1},
        {"cancel", 3, 1, 2, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -5 is no valid combo index, so the check fails if the dialog never opened.
        int shown = -5;
        QString prompt;
        // Runs once the modal dialog is open: it records the opening state, then ends the dialog
        // with Cancel or OK as the case's result requires.
        answerModal([&](QDialog&) {
            shown = f.ComboBox1->currentIndex();
            prompt = f.Label1->text();
            EXPECT_TRUE(f.OkButton->isEnabled());
            if (c.pick >= 0)
                f.ComboBox1->setCurrentIndex(c.pick);
            (c.result == 2 ? f.CancelButton : f.OkButton)->click();
        });
        int16_t adr = c.start;
        EXPECT_EQ(f.SelectInv(QStringLiteral("Umrichter?"), adr), c.result);
        EXPECT_EQ(adr, c.end);
        EXPECT_EQ(shown, c.shownSelection);
        EXPECT_EQ(prompt, QStringLiteral("Umrichter?"));
    }
    EXPECT_EQ(items(), (QStringList{QStringLiteral("3   Pumpe"), QStringLiteral("12  Lüfter"),
                                    QStringLiteral("150 Band")}));
}

TEST_F(InvSelDlgTest, ToolWindowCallsBackItsCallerOnly)
{
    ASSERT_TRUE(f.SetProject(&prj));
    std::vector<int> got;
    // The callback's context object; deleting it later must stop the dialog from calling back.
    auto* caller = new QObject;
    ASSERT_TRUE(f.ShowSelect(QStringLiteral("Scope"), 3,
                             [&](int16_t a) { got.push_back(a); }, caller));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.OkButton->isEnabled());
    // Visible: the project cannot be changed.
    EXPECT_TRUE(f.SetProject(nullptr));
    EXPECT_TRUE(f.HasProject());

    // With CloseOnOK off, OK calls back with the chosen address (index 2 is 150) and the window
    // stays open.
    f.CloseOnOK = false;
    f.ComboBox1->setCurrentIndex(2);
    f.OkButton->click();
    EXPECT_EQ(got, std::vector<int>{150});
    EXPECT_TRUE(f.isVisible());

    // The caller closes without detaching: no call into it.
    delete caller;
    // The context is gone, so this OK leaves got unchanged.
    f.OkButton->click();
    EXPECT_EQ(got, std::vector<int>{150});

    // Another caller; CloseOnOK closes after the call.
    f.CloseOnOK = true;
    // No context object this time; start 12 preselects index 1, so OK reports 12.
    ASSERT_TRUE(f.ShowSelect(QStringLiteral("List"), 12, [&](int16_t a) { got.push_back(a); }));
    EXPECT_EQ(f.ComboBox1->currentIndex(), 1);
    f.OkButton->click();
    EXPECT_EQ(got, (std::vector<int>{150, 12}));
    EXPECT_FALSE(f.isVisible());

    // Detached: OK disabled; Cancel closes only with CloseOnCancel.
    ASSERT_TRUE(f.ShowSelect(QString(), 0, nullptr));
    EXPECT_FALSE(f.OkButton->isEnabled());
    f.CloseOnCancel = false;
    f.CancelButton->click();
    EXPECT_TRUE(f.isVisible());
    f.CloseOnCancel = true;
    f.CancelButton->click();
    EXPECT_FALSE(f.isVisible());
    // Now hidden, SetProject(nullptr) returns false, unlike at the earlier call while the window
    // showed.
    EXPECT_FALSE(f.SetProject(nullptr));
}

// The tool window is open with a counting callback; the modal choice of index 0 yields address 3,
// the tool window's callback is never called, and afterwards the window is hidden.
TEST_F(InvSelDlgTest, ModalChoiceClosesTheToolWindowFirst)
{
    ASSERT_TRUE(f.SetProject(&prj));
    int calls = 0;
    ASSERT_TRUE(f.ShowSelect(QStringLiteral("Scope"), 3, [&](int16_t) { ++calls; }));
    answerModal([&](QDialog&) {
        f.ComboBox1->setCurrentIndex(0);
        f.OkButton->click();
    });
    int16_t adr = 12;
    EXPECT_EQ(f.SelectInv(QStringLiteral("?"), adr), 1);
    EXPECT_EQ(adr, 3);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(InvSelDlgTest, GeometryAndScreenshot)
{
    // Both buttons keep at least 5 pixels to the bottom and right edges.
    EXPECT_GE(f.height(), f.OkButton->geometry().bottom() + 1 + 5);
    EXPECT_LE(f.CancelButton->geometry().right() + 1 + 5, f.width());
    // The combo box is centred: its left margin plus its width plus an equal right margin fill the
    // width.
    EXPECT_EQ(f.ComboBox1->x() + f.ComboBox1->width() + f.ComboBox1->x(), f.width());
    ASSERT_TRUE(f.SetProject(&prj));
    f.SetOkText(QStringLiteral("OK"));
    f.SetCancelText(QStringLiteral("Abbrechen"));
    f.SetCaptionText(QStringLiteral("Umrichter wählen"));
    ASSERT_TRUE(f.ShowSelect(QStringLiteral("Umrichter für die Liste:"), 12, [](int16_t) {}));
    qeltest::saveScreenshot(f, "inv_sel_dlg.png");
    f.close();
}

// A bar at the top for the test's time: its frame is the estimate of the
// choice's before that is framed, and the work area lies below it.
struct ChoiceBar {
    ChoiceBar()
    {
        window.setWindowTitle(QStringLiteral("Bar"));
        window.setGeometry(0, 0, 400, 60);
        window.show();
        SetMaxPlacementBar(&window);
    }
    // Unregisters the bar, so no pointer to the destroyed window stays registered.
    ~ChoiceBar() { SetMaxPlacementBar(nullptr); }
    QWidget window;
};

// A work list saved under a long name, on a 1024 x 768 screen: its prompt
// is cut with an ellipsis inside the work area, the buttons keep their size
// in sight, and a short prompt after it gives the small window again.
TEST_F(InvSelDlgTest, ALongPromptStaysInsideTheWorkAreaOfA1024x768ScreenAndAShortOneShrinksItAgain)
{
    // On any other screen size, the test returns early and passes.
    if (!qeltest::onScreenOfSize(1024, 768))
        return;
    InstallTextFit();
    const ChoiceBar bar;
    // The screen's available area less the bar's frame; every frame below must fit inside it.
    const QRect work = MaxPlacementFrame(QGuiApplication::primaryScreen()->availableGeometry(), bar.window.frameGeometry());
    ASSERT_TRUE(f.SetProject(&prj));
    f.SetCancelText(QStringLiteral("Abbrechen"));
    // The phrase has 23 characters, so ten copies give exactly 230 and left(230) keeps them all;
    // mid is the first 60.
    const QString name = QStringLiteral("Kesselpumpe Halle drei ").repeated(10).left(230);
    const QString mid = name.left(60);
    struct Shown {
        int width;
        bool cut;
        QSize ok, cancel;
    };
    QList<Shown> shown;
    for (const QString& prompt : {name, mid, QStringLiteral("pumpe.wr5")}) {
        SCOPED_TRACE(prompt.size());
        ASSERT_TRUE(f.ShowSelect(prompt, 12, [](int16_t) {}));
        EXPECT_TRUE(work.contains(f.frameGeometry())) << f.frameGeometry().x() << ", " << f.frameGeometry().width();
        EXPECT_EQ(f.CancelButton->geometry().right() + 1 + 5, f.width());
        EXPECT_EQ(f.OkButton->geometry().right() + 1 + 5, f.CancelButton->x());
        EXPECT_LE(f.Label1->geometry().right() + 1, f.width());
        // The label keeps the whole prompt as its text; whether it is cut shows only through
        // Elided.
        EXPECT_EQ(f.Label1->text(), prompt);
        shown.append({f.width(), f.Label1->Elided(), f.OkButton->size(), f.CancelButton->size()});
        if (prompt == name)
            qeltest::saveScreenshot(f, "inv_sel_dlg_long.png");
        f.close();
    }
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].cut);
    EXPECT_FALSE(shown[1].cut);
    EXPECT_FALSE(shown[2].cut);
    // Widths fall strictly from 230 to 60 to 9 characters, so a shorter prompt after a long one
    // shrinks the window again.
    EXPECT_LT(shown[1].width, shown[0].width);
    EXPECT_LT(shown[2].width, shown[1].width);
    // The buttons have the same size for every prompt, whatever the window width.
    for (const Shown& s : shown) {
        EXPECT_EQ(s.ok, shown[2].ok);
        EXPECT_EQ(s.cancel, shown[2].cancel);
    }
    // "Abbrechen" may need more than the 85 pixels the window is made with.
    EXPECT_LE(shown[2].cancel.width(), 2 * 85);
}

}  // namespace
