// Every pop-up menu of every window kind, opened as the Menu key or a right
// click opens it, carries a letter on each enabled entry, unique within its
// menu (its submenus each on their own), in each language; so does the
// bar's menu of the windows that have no pop-up menu of their own.
#include "mainwin_fixture.h"

#include "desktop/alt_letters.h"
#include "dialogs/menu_letters.h"
#include "lists/rem_edit.h"
#include "scope/scope_plot.h"
#include "scope/scope_window.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSet>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace mwtest;

namespace {

// Each test runs once per language index given at the instantiation below, 0 or 1. menus_ counts
// every menu that expectLetters checks, submenus included.
class PopupMenuLetters : public MainWinTest, public ::testing::WithParamInterface<int> {
protected:
    // What the Menu key on `w` pops up.
    static QMenu* openByMenuKey(QWidget* w)
    {
        // A context-menu event with the Keyboard reason, as the Menu key sends it, placed at (4,4)
        // inside `w` and mapped to global coordinates for the event's global position.
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(w, &e);
        // Returns whatever pop-up became active, or null if the widget opened none; expectLetters
        // fails on null.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Checks the open menu and its submenus, then closes it.
    void expectLetters(QMenu* menu, const std::string& what)
    {
        // ASSERT in a void helper returns only from this helper, so a missing menu is reported and
        // the test goes on to the next window.
        ASSERT_NE(menu, nullptr) << what << ": no menu popped up";
        SCOPED_TRACE(what);
        QSet<QChar> letters;
        int enabled = 0;
        for (QAction* a : menu->actions()) {
            // Separators and hidden entries are not checked. A disabled entry need not carry a
            // letter, but any letter it does carry still counts against uniqueness.
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QChar c = TitleLetter(a->text());
            if (a->isEnabled()) {
                ++enabled;
                EXPECT_FALSE(c.isNull()) << "no letter: " << a->text().toStdString();
            }
            if (!c.isNull()) {
                EXPECT_FALSE(letters.contains(c)) << "letter taken twice: " << a->text().toStdString();
                letters.insert(c);
            }
            // A submenu is popped to the right of its parent and checked with a fresh letter set.
            // Its trace names the path, for example "work list > Sets", built from the entry's
            // text without its marking "&".
            if (QMenu* sub = a->menu()) {
                sub->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
                expectLetters(sub, what + " > " + WithoutLetter(a->text()).toStdString());
            }
        }
        EXPECT_GT(enabled, 0);
        // Counted for nested submenus as well; the final total of 10 relies on this.
        menus_ += 1;
        // Closed after its submenus, so the next active pop-up the test reads is not this one.
        menu->close();
    }

    // Returns the first visible top-level window of that class, or null if none is visible.
    static QWidget* shown(const char* className)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(className))
                return w;
        return nullptr;
    }

    int menus_ = 0;
};

TEST_P(PopupMenuLetters, EveryEnabledEntryHasALetterOfItsOwn)
{
    // Written before start() so that the program starts in the language under test.
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), quint32(GetParam()));
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("EnableFbsWindow"), 1);
    start(demoProject());
    ASSERT_TRUE(main->Shown);

    main->MenuNewWorkList1->trigger();
    QWidget* work = shown("TFWrkList");
    ASSERT_NE(work, nullptr);
    // The work list's pop-up comes from its child PL. A screenshot is saved only when a menu
    // appeared, with the file name chosen by language.
    QMenu* workMenu = openByMenuKey(work->findChild<QWidget*>(QStringLiteral("PL")));
    if (workMenu)
        qeltest::saveScreenshot(*workMenu, GetParam() == 0 ? QStringLiteral("work-list-menu-en.png")
                                                            : QStringLiteral("work-list-menu-de.png"));
    expectLetters(workMenu, "work list");
    expectLetters(openByMenuKey(work->findChild<QWidget*>(QStringLiteral("RemarkMemo"))), "work list's remark");

    main->MenuNewDownloadList1->trigger();
    QWidget* dwn = shown("TDwnLoad");
    ASSERT_NE(dwn, nullptr);
    expectLetters(openByMenuKey(dwn->findChild<QWidget*>(QStringLiteral("ListView1"))), "download list");

    main->MenuInverterScope->trigger();
    TScope* scope = windows->Scope().Window();
    ASSERT_TRUE(scope && scope->isVisible());
    // The scope is opened by a right click on its PaintBox, not by the Menu key.
    QTest::mouseClick(scope->PaintBox, Qt::RightButton, {}, QPoint(20, 20));
    expectLetters(qobject_cast<QMenu*>(QApplication::activePopupWidget()), "scope");

    main->MenuPrjExpl->trigger();
    QWidget* expl = shown("TFPrjExpl");
    ASSERT_NE(expl, nullptr);
    QMenu* pm = expl->findChild<QMenu*>(QStringLiteral("PM"));
    ASSERT_NE(pm, nullptr);
    // The explorer's PM is popped up directly by object name, not through an event.
    pm->popup(expl->mapToGlobal(QPoint(10, 10)));
    expectLetters(pm, "explorer");

    TfrmRemEdit* rem = windows->Editors().RemEdit();
    ASSERT_NE(rem, nullptr);
    expectLetters(openByMenuKey(rem->findChild<QWidget*>(QStringLiteral("RemEdit"))), "remark editor");

    // No pop-up menu of their own: their commands are the bar's menu.
    main->MenuOperatorParameter->trigger();
    main->MenuQuintel->trigger();
    main->MenuFBS->trigger();
    // Each window must be active for the bar's context menu to be enabled. That menu is then
    // popped at the main window's origin and checked as that window's menu.
    for (const char* kind : {"Top_para", "TfrmCpWindow"}) {
        QWidget* w = shown(kind);
        ASSERT_NE(w, nullptr) << kind;
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << kind;
        ASSERT_TRUE(main->MenuContext0->menuAction()->isEnabled()) << kind;
        main->MenuContext0->popup(main->mapToGlobal(QPoint(0, 0)));
        expectLetters(main->MenuContext0, std::string("bar's menu of ") + kind);
    }
    // Eight top-level menus are opened above, six from the windows and two from the bar, so two of
    // the ten counted are submenus.
    EXPECT_EQ(menus_, 10);
}

// The name generator turns parameter 0 into "English" and 1 into "German" in the test names.
INSTANTIATE_TEST_SUITE_P(Languages, PopupMenuLetters, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == 0 ? std::string("English") : std::string("German");
                         });

} // namespace
