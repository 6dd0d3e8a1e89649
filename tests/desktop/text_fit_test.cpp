// Cut texts that a window's layout cannot see: a tab bar that scrolls its
// tabs, a tree pane narrower than its rows; and controls that measure their
// own texts.
#include "desktop/text_fit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

bool tabsScroll(const QTabWidget& t)
{
    for (const QToolButton* arrow : t.tabBar()->findChildren<QToolButton*>())
        if (arrow->isVisible())
            return true;
    return false;
}

TEST(TextFit, ATabBarThatScrollsItsTabsIsCutAndItsDialogGrows)
{
    // Placed by coordinates in a dialog of fixed size, one pixel narrower
    // than its tabs.
    QDialog dlg;
    auto* tabs = new QTabWidget(&dlg);
    for (const char* t : {"Recording", "X", "CH A", "CH B", "CH C", "CH D", "Trigger", "Offline", "Notes"})
        tabs->addTab(new QWidget, QString::fromLatin1(t));
    const int needed = tabs->tabBar()->sizeHint().width();
    tabs->setGeometry(4, 4, needed - 1, 100);
    dlg.setFixedSize(needed + 7, 140);

    const QList<TCutText> cuts = FindCutTexts(&dlg);
    ASSERT_EQ(cuts.size(), 1) << DescribeCutTexts(cuts).toStdString();
    EXPECT_EQ(cuts[0].Control, tabs);
    EXPECT_EQ(cuts[0].Room, needed - 1);
    dlg.show();
    EXPECT_TRUE(tabsScroll(*tabs));

    FitTexts(&dlg);
    EXPECT_FALSE(tabsScroll(*tabs));
    EXPECT_GE(tabs->width(), needed);
    EXPECT_EQ(dlg.width(), tabs->width() + 8);
    EXPECT_TRUE(FindCutTexts(&dlg).isEmpty());
}

TEST(TextFit, ATreePaneNarrowerThanItsRowsIsCutAndTakesRoomFromItsNeighbour)
{
    QWidget w;
    auto* layout = new QHBoxLayout(&w);
    auto* splitter = new QSplitter(Qt::Horizontal, &w);
    layout->addWidget(splitter);
    auto* tree = new QTreeWidget(splitter);
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Demo line")});
    new QTreeWidgetItem(root, {QStringLiteral("All linked files of the project")});
    auto* collapsed = new QTreeWidgetItem(root, {QStringLiteral("Groups")});
    new QTreeWidgetItem(collapsed, {QStringLiteral("A hidden row far longer than any shown one, not counted")});
    root->setExpanded(true);
    auto* right = new QWidget(splitter);
    right->setMinimumWidth(100);
    w.resize(600, 300);
    w.show();
    splitter->setSizes({60, 500});  // as narrow as the tree goes
    const int narrow = splitter->sizes()[0];

    const QList<TCutText> cuts = FindCutTexts(&w);
    ASSERT_EQ(cuts.size(), 1) << DescribeCutTexts(cuts).toStdString();
    EXPECT_EQ(cuts[0].Control, tree);
    EXPECT_EQ(cuts[0].Text, QStringLiteral("All linked files of the project"));
    EXPECT_EQ(cuts[0].Room, narrow);

    FitTexts(&w);
    EXPECT_EQ(w.width(), 600);
    EXPECT_EQ(splitter->sizes()[0], cuts[0].Needed);
    EXPECT_TRUE(FindCutTexts(&w).isEmpty()) << DescribeCutTexts(FindCutTexts(&w)).toStdString();

    // A neighbour at its minimum gives no more; the cut stays reported.
    splitter->setSizes({60, 500});
    right->setMinimumWidth(splitter->width() - narrow - splitter->handleWidth());
    FitTexts(&w);
    EXPECT_EQ(w.width(), 600);
    EXPECT_EQ(FindCutTexts(&w).size(), 1);
}

// A control of the program's own class measures its text: the fit adds the
// room it gives beside it, and leaves one that cuts its text on purpose.
class MeasuredButton : public QPushButton, public ITextFitMeasure {
public:
    MeasuredButton(int Margin, QWidget* Parent) : QPushButton(Parent), margin_(Margin) {}
    int TextFitMargin() const override { return margin_; }

private:
    int margin_;
};

TEST(TextFit, AControlThatMeasuresItselfIsFittedByItsOwnMargin)
{
    const QString text = QStringLiteral("&Read from the inverter");
    for (const int margin : {0, 40, ITextFitMeasure::kCutsOnPurpose}) {
        SCOPED_TRACE(margin);
        QDialog dlg;
        auto* button = new MeasuredButton(margin, &dlg);
        button->setText(text);
        button->setGeometry(4, 4, 20, 24);
        dlg.setFixedSize(28, 32);

        const QList<TCutText> cuts = FindCutTexts(&dlg);
        if (margin < 0) {
            EXPECT_TRUE(cuts.isEmpty()) << DescribeCutTexts(cuts).toStdString();
            continue;
        }
        ASSERT_EQ(cuts.size(), 1) << DescribeCutTexts(cuts).toStdString();
        EXPECT_EQ(cuts[0].Control, button);
        EXPECT_EQ(cuts[0].Needed, button->fontMetrics().horizontalAdvance(QStringLiteral("Read from the inverter")) + margin);
        FitTexts(&dlg);
        EXPECT_EQ(button->width(), cuts[0].Needed);
    }
}

// A prompt above a right-aligned button grows: the button moves along at
// its size, and neither the window nor the prompt passes the work area.
TEST(TextFit, AGrowingPromptMovesTheButtonBelowAtItsSizeAndStaysInTheWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int words : {6, 60}) {
        SCOPED_TRACE(words);
        QDialog dlg;
        dlg.resize(260, 80);
        dlg.move(work.right() - 300, work.top() + 100);
        auto* prompt = new QLabel(QStringLiteral("Conveyor pump ").repeated(words), &dlg);
        prompt->setGeometry(8, 6, 244, 16);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dlg);
        cancel->setGeometry(170, 54, 85, 25);
        const int needed = prompt->sizeHint().width();
        ASSERT_GT(needed, 244);

        FitTexts(&dlg);
        EXPECT_EQ(cancel->size(), QSize(85, 25));
        EXPECT_EQ(dlg.width() - cancel->geometry().right(), 260 - 254);
        EXPECT_LE(dlg.width(), TextFitWidthLimit(&dlg));
        EXPECT_LE(dlg.geometry().right(), work.right());
        EXPECT_LE(prompt->geometry().right(), dlg.width() - 1);
        if (needed + 16 <= TextFitWidthLimit(&dlg))
            EXPECT_EQ(prompt->width(), needed);
    }
}

} // namespace
