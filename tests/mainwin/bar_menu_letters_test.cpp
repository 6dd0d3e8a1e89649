// Every entry of every menu of the bar carries a letter, unique within its
// menu, in each language: the fixed menus, the Windows menu's window
// entries and the active window's own menu.
#include "mainwin_fixture.h"

#include "dialogs/menu_letters.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace mwtest;

namespace {

class BarMenuLetters : public MainWinTest, public ::testing::WithParamInterface<int> {};

TEST_P(BarMenuLetters, EveryEntryCarriesALetterOfItsOwnInItsMenu)
{
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), quint32(GetParam()));
    start(demoProject());
    ASSERT_TRUE(main->Shown);
    // A download list in front: the Windows menu lists it beside the
    // explorer, and the bar's fourth menu is the list's.
    main->MenuNewWorkList1->trigger();
    main->MenuNewDownloadList1->trigger();
    QWidget* list = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().startsWith(QLatin1String("DwnLoad")))
            list = w;
    ASSERT_NE(list, nullptr);
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    ASSERT_TRUE(main->MenuContext0->menuAction()->isEnabled());

    int entries = 0;
    for (QMenu* menu : {main->MenuFile1, main->MenuEdit1, main->MenuView1, main->MenuContext0, main->miWindows,
                        main->MenuHelp1}) {
        SCOPED_TRACE(menu->title().toStdString());
        QSet<QChar> letters;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            ++entries;
            const QChar c = TitleLetter(a->text());
            EXPECT_FALSE(c.isNull()) << "no letter: " << a->text().toStdString();
            EXPECT_FALSE(letters.contains(c)) << "letter taken twice: " << a->text().toStdString();
            letters.insert(c);
        }
    }
    // Save and Save as keep the letters a desktop user looks for first.
    EXPECT_EQ(TitleLetter(main->MenuSave1->text()), QChar('s'));
    EXPECT_EQ(TitleLetter(main->MenuSaveAs1->text()), GetParam() == 0 ? QChar('a') : QChar('u'));
    EXPECT_EQ(TitleLetter(main->MenuOpen1->text()), GetParam() == 0 ? QChar('o') : QChar(u'ö'));
    // A picture of the File menu with its letters, where one is asked for.
    main->MenuFile1->popup(main->mapToGlobal(QPoint(0, 0)));
    qeltest::saveScreenshot(*main->MenuFile1, GetParam() == 0 ? QStringLiteral("file-menu-en.png")
                                                               : QStringLiteral("file-menu-de.png"));
    main->MenuFile1->close();
    // The Windows menu holds the three windows, the list's menu its commands.
    EXPECT_GE(main->miWindows->actions().size(), 8);
    EXPECT_GE(main->MenuContext0->actions().size(), 3);
    EXPECT_GT(entries, 35);
}

INSTANTIATE_TEST_SUITE_P(Languages, BarMenuLetters, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == 0 ? std::string("English") : std::string("German");
                         });

} // namespace
