// The message dialog's button lists of the started main program, in both
// languages: every button answers Alt and its underlined letter.
#include "mainwin_fixture.h"

#include "config/lang_texts.h"
#include "dialogs/message_dlg.h"
#include "mainwin/shared_objects.h"
#include "alt_letter.h"
#include "modal.h"
#include "screenshot.h"
#include "project/prj_edit_rows.h"
#include "project/vortalin_prj.h"

#include <QAbstractButton>
#include <QDialog>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace mwtest;

namespace {

// Fixture that starts the main program in one chosen language; the test restarts it once for each
// language.
class ButtonLetters : public MainWinTest {
protected:
    void startIn(int ProgLng)
    {
        // Written before start, so the program that starts next finds the chosen language.
        setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), quint32(ProgLng));
        start(demoProject());
        // A failed ASSERT inside this void helper returns only from startIn, so the calling test
        // carries on.
        ASSERT_TRUE(main->Shown);
    }
    // The answer of the message dialog with `Buttons` when Alt and `Key`
    // are pressed in it; -1 when the key chose nothing.
    int answerTo(const QStringList& Buttons, Qt::Key Key)
    {
        // Set up before UserMessageDlg runs, because that call blocks while its dialog is modal;
        // the lambda itself only saves a screenshot.
        qeltest::answerWithAltLetter(Key, [](QDialog& d) {
            // The file is named after button btn0's caption with '&' and spaces removed, so "&Yes"
            // gives letters_Yes.png; lists whose first captions match write the same file.
            if (const auto* b = d.findChild<QAbstractButton*>(QStringLiteral("btn0")))
                qeltest::saveScreenshot(d, QStringLiteral("letters_%1.png").arg(b->text().remove(u'&').remove(u' ')));
        });
        // Any message will do here, because only the buttons are under test.
        const QStringList msg{QStringLiteral("?")};
        // The dialog's result is compared with Row::answer, the index of the chosen button in
        // Buttons.
        return UserMessageDlg(&msg, &Buttons, QString(), icConfirmation, {}, {}, {}, -1, -1);
    }
};

// One expectation: in language lng, Alt with key in list `list` answers `answer`.
struct Row {
    int lng;  // 0 English, 1 German
    const char* list;
    Qt::Key key;
    int answer;
};

TEST_F(ButtonLetters, EveryButtonOfEveryListAnswersItsAltLetter)
{
    // Each list is built only when called, after startIn, so its captions come from the language
    // that is running; lists.at throws for a name that is not a key here.
    const std::map<std::string, std::function<QStringList()>> lists{
        {"1", [] { return ButtonList(1); }},
        {"2", [] { return ButtonList(2); }},
        {"3", [] { return ButtonList(3); }},
        {"4", [] { return ButtonList(4); }},
        {"5", [] { return ButtonList(5); }},
        {"project yes/no", [] { return Project->YesNoButtons(); }},
        {"not on disk", [] { return Project->NotOnDiscButtons(); }},
        {"new or old id", [] { return Project->NewOldIdButtons(); }},
        {"linked files", [] {
             const TPrjEditRows& r = Project->PrjEdit();
             // Buttons 7, 6 and 0 of the project edit rows, in that order, so answer 0 means
             // ButtonText(7).
             return QStringList{r.ButtonText(7), r.ButtonText(6), r.ButtonText(0)};
         }},
    };
    // The German rows differ where the captions differ, e.g. list "2" answers to J and N there
    // instead of Y and N.
    const Row rows[] = {
        {0, "1", Qt::Key_O, 0},
        {0, "2", Qt::Key_Y, 0}, {0, "2", Qt::Key_N, 1},
        {0, "3", Qt::Key_I, 0}, {0, "3", Qt::Key_C, 1},
        {0, "4", Qt::Key_Y, 0}, {0, "4", Qt::Key_N, 1}, {0, "4", Qt::Key_C, 2},
        {0, "5", Qt::Key_C, 0}, {0, "5", Qt::Key_P, 1}, {0, "5", Qt::Key_S, 2},
        {0, "project yes/no", Qt::Key_Y, 0}, {0, "project yes/no", Qt::Key_N, 1},
        {0, "not on disk", Qt::Key_S, 0}, {0, "not on disk", Qt::Key_C, 1},
        {0, "new or old id", Qt::Key_N, 0}, {0, "new or old id", Qt::Key_O, 1},
        {0, "linked files", Qt::Key_T, 0}, {0, "linked files", Qt::Key_R, 1}, {0, "linked files", Qt::Key_C, 2},
        {1, "1", Qt::Key_O, 0},
        {1, "2", Qt::Key_J, 0}, {1, "2", Qt::Key_N, 1},
        {1, "3", Qt::Key_I, 0}, {1, "3", Qt::Key_A, 1},
        {1, "4", Qt::Key_J, 0}, {1, "4", Qt::Key_N, 1}, {1, "4", Qt::Key_A, 2},
        {1, "5", Qt::Key_Z, 0}, {1, "5", Qt::Key_P, 1}, {1, "5", Qt::Key_S, 2},
        {1, "project yes/no", Qt::Key_J, 0}, {1, "project yes/no", Qt::Key_N, 1},
        {1, "not on disk", Qt::Key_W, 0}, {1, "not on disk", Qt::Key_A, 1},
        {1, "new or old id", Qt::Key_N, 0}, {1, "new or old id", Qt::Key_A, 1},
        {1, "linked files", Qt::Key_Udiaeresis, 0}, {1, "linked files", Qt::Key_D, 1},
        {1, "linked files", Qt::Key_A, 2},
    };
    // The program is started and ended once for each language, so every row runs with that
    // language's captions.
    for (int lng : {0, 1}) {
        SCOPED_TRACE(lng ? "German" : "English");
        startIn(lng);
        for (const Row& r : rows) {
            // Both languages share one table, and rows of the other language are skipped.
            if (r.lng != lng)
                continue;
            const QStringList buttons = lists.at(r.list)();
            // The trace lists the actual captions, so a failure shows which letters the list
            // really has.
            SCOPED_TRACE(std::string(r.list) + ": " + buttons.join(u',').toStdString());
            EXPECT_EQ(answerTo(buttons, r.key), r.answer);
        }
        // A letter no button has chooses nothing.
        EXPECT_EQ(answerTo(ButtonList(4), Qt::Key_Q), -1);
        // Ends the program before the next language starts it again.
        endMain();
    }
}

} // namespace
