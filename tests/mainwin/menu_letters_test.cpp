// The bar's title for the active window's menu gets a letter of its own.
#include "mainwin/menu_letters.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuLetters, ContextTitleMarksTheFirstLetterNoOtherTitleHas)
{
    const QStringList english{"&File", "&Edit", "&View", "&Window", "&Help"};
    const QStringList german{"&Datei", "&Bearbeiten", "&Ansicht", "&Fenster", "&Hilfe"};
    struct Case {
        const char* caption;
        const QStringList* others;
        const char* title;
    };
    const Case cases[] = {
        {"Scope", &english, "&Scope"},
        {"Work list", &english, "W&ork list"},           // W is the Window menu's
        {"Projekt-Explorer", &german, "&Projekt-Explorer"},
        {"Liste1.dw5", &german, "&Liste1.dw5"},
        {"R&D.dw5", &english, "&R&&D.dw5"},             // a file name's "&" is shown
        {"12 Fehde", &german, "12 F&ehde"},             // digits and taken letters skipped
        {"FEWHV", &english, "FEWHV"},                   // every letter taken: none marked
        {"", &english, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ContextMenuTitle(QString::fromUtf8(c.caption), *c.others), QString::fromUtf8(c.title));
    }
    EXPECT_EQ(TitleLetter("R&&D &x"), QChar('x'));
    EXPECT_TRUE(TitleLetter("R&&D").isNull());
}

} // namespace
