// The explorer's layout against texts that arrive while it is open: a long
// status or field text (an error text with the simulator silent) neither
// widens the window nor takes the tree's room, and opening a project lays
// the window out as the start-up does.
#include "config/lang_lookup.h"
#include "mainwin_fixture.h"

#include "comm/scheduler.h"
#include "config/lang_texts.h"
#include "desktop/max_placement.h"
#include "desktop/text_fit.h"
#include "desktop/window_place.h"
#include "explorer/prj_expl.h"
#include "mainwin/bar_layout.h"
#include "mainwin/shared_objects.h"
#include "sim/sim_fault.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QScreen>

#include <gtest/gtest.h>

using namespace mwtest;

namespace {

class PrjExplLayout : public MainWinTest {
protected:
    // In German: the longest texts.
    TFPrjExpl* startWith(const QString& prj)
    {
        setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), 1);
        start(prj);
        TFPrjExpl* w = windows->PrjExpl().Window();
        QCoreApplication::processEvents();
        return w;
    }
    // The simulator answers nothing from now on.
    void silence()
    {
        qelsim::SimFault f;
        QString error;
        ASSERT_TRUE(qelsim::SimFault::parse(QStringLiteral("silence*always"), f, &error)) << error.toStdString();
        din.faults().push(f);
    }
    static bool isErrorText(const QString& text)
    {
        for (int code = -40; code <= 40; ++code)
            if (code && text.endsWith(LangLookup::ErrorText(LangTexts, code)))
                return true;
        return false;
    }
};

TEST_F(PrjExplLayout, ALongStatusTextIsCutInItsPanelAndTheWindowKeepsItsWidth)
{
    TFPrjExpl* w = startWith(demoProject());
    ASSERT_TRUE(w->isVisible());
    const QSize size = w->size();
    const QList<int> panes = w->Splitter1->sizes();
    QLabel* password = w->Panels[4];
    silence();
    ASSERT_TRUE(qeltest::waitUntil([&] { return isErrorText(password->text()); }, 30000)) << password->text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(password->text().startsWith(LangLookup::Text(LangTexts, 3, 62))) << password->text().toStdString();
    // Wider than its panel, which cuts it.
    EXPECT_GT(password->fontMetrics().horizontalAdvance(password->text()), password->width());
    EXPECT_EQ(w->size(), size);
    EXPECT_EQ(w->Splitter1->sizes(), panes);
}

TEST_F(PrjExplLayout, OpeningAProjectLaysTheWindowOutAsTheStartUpDoes)
{
    const QString prj = demoProject();
    TFPrjExpl* w = startWith(prj);
    ASSERT_TRUE(w->isVisible());
    const QRect geometry = w->geometry();
    const QList<int> panes = w->Splitter1->sizes();
    EXPECT_EQ(DescribeCutTexts(FindCutTexts(w)).toStdString(), "");

    // The inverter page polls the configuration number; silent, its field
    // shows a long error text.
    QTreeWidgetItem* inverter = w->TV->topLevelItem(0)->child(0);
    w->TV->setCurrentItem(inverter);
    auto* cfgId = w->findChild<QLabel*>(QLatin1String(TPrjExplCore::CfgIdLabel));
    ASSERT_TRUE(cfgId);
    silence();
    ASSERT_TRUE(qeltest::waitUntil([&] { return isErrorText(cfgId->text()); }, 30000)) << cfgId->text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Splitter1->sizes(), panes) << "the tree gave its room to the page";
    EXPECT_EQ(w->size(), geometry.size());

    din.faults().clear();
    ui->openAnswers = {prj};
    main->OpenBtn->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), geometry);
    EXPECT_EQ(w->Splitter1->sizes(), panes);
    EXPECT_EQ(DescribeCutTexts(FindCutTexts(w)).toStdString(), "");
}

// The explorer of a project at a long path tiled with a work list and a
// download list: whatever its caption and its tallest page, each frame is
// the place the arrangement computes, normal or maximised before, in
// English and German.
TEST_F(PrjExplLayout, TiledWindowsKeepTheirPlacesWhateverTheCaption)
{
    const QString folder =
        path(QStringLiteral("prefix/data/Anlage Nord mit einem sehr langen Ordnernamen/Halle 2 Foerderband Linie 7/"
                            "Inbetriebnahme und Wartung der Umrichter"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString prj = folder + QStringLiteral("/demo.pr5");
    ASSERT_TRUE(QFile::copy(demoProject(), prj));
    for (quint32 lng : {0u, 1u}) {
        SCOPED_TRACE(lng ? "German" : "English");
        setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), lng);
        start(prj);
        ASSERT_TRUE(main->Shown);
        main->show();
        TFPrjExpl* expl = windows->PrjExpl().Window();
        ASSERT_TRUE(expl->isVisible());
        ASSERT_TRUE(expl->windowTitle().endsWith(prj)) << expl->windowTitle().toStdString();
        main->MenuNewWorkList1->trigger();
        main->MenuNewDownloadList1->trigger();
        QCoreApplication::processEvents();
        // Four tiled windows on 1280 x 1024 below the bar: the explorer's
        // least size fits either way.
        const QSize least = expl->minimumSize().grownBy(FrameMargins(expl));
        for (TArrangeKind kind : {akSideBySide, akAboveEachOther}) {
            const QRect slot = ArrangeBounds(kind, QRect(0, 0, 1280, 1024), main->frameGeometry(), 4)[0];
            EXPECT_LE(least.width(), slot.width());
            EXPECT_LE(least.height(), slot.height());
        }
        const QRect work = main->screen()->availableGeometry();
        for (bool maximised : {false, true}) {
            for (QAction* entry : {main->miArrangeVertical, main->miArrangeHorizontal, main->miArrangeOverlapped}) {
                SCOPED_TRACE(entry->objectName().toStdString() + (maximised ? ", maximised" : ""));
                if (maximised) {
                    expl->showMaximized();
                    ASSERT_TRUE(qeltest::waitUntil([&] { return CountsAsMaximised(expl); }));
                }
                entry->trigger();
                QCoreApplication::processEvents();
                std::vector<QWidget*> shown;
                for (int s = 0; s < TScheduler::SlotCount; ++s)
                    if (QWidget* w = main->OpenWindowOfSlot(s); w && w->isVisible())
                        shown.push_back(w);
                ASSERT_EQ(shown.size(), 3u);
                const TArrangeKind kind = entry == main->miArrangeVertical     ? akSideBySide
                                          : entry == main->miArrangeHorizontal ? akAboveEachOther
                                                                               : akOverlapped;
                const auto bounds = ArrangeBounds(kind, work, main->frameGeometry(), 3);
                for (size_t k = 0; k < shown.size(); ++k) {
                    const QRect f = shown[k]->frameGeometry(), b = bounds[k];
                    EXPECT_EQ(f, b) << shown[k]->objectName().toStdString() << ": frame " << f.width() << " x "
                                    << f.height() << " at " << f.x() << "," << f.y() << ", its place " << b.width()
                                    << " x " << b.height() << " at " << b.x() << "," << b.y() << "; least size "
                                    << shown[k]->minimumWidth() << " x " << shown[k]->minimumHeight();
                }
            }
        }
        main->CloseAllWindows();
        endMain();
    }
}

} // namespace
