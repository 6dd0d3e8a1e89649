// The bar's title for the active window's menu, and every entry of a
// bar menu, get a letter of their own.
#include "dialogs/menu_letters.h"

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

// Each entry of a menu gets a letter no entry before it has: its own
// marked one where that is free, else a free word start, else any free
// letter or digit.
TEST(MenuLetters, EveryEntryOfAMenuGetsALetterOfItsOwn)
{
    struct Case {
        const char* what;
        QStringList entries, marked;
    };
    const Case cases[] = {
        {"word starts first",
         {"New project", "New download list", "New work list", "Open", "Save", "Save as"},
         {"&New project", "New &download list", "New &work list", "&Open", "&Save", "Save &as"}},
        {"a marked letter is kept; an unmarked entry takes another",
         {"Save", "Sa&ve as", "&Save project"},
         {"S&ave", "Sa&ve as", "&Save project"}},
        {"the second entry marking the same letter moves",
         {"&Save", "&Save as"},
         {"&Save", "Save &as"}},
        {"a marked letter counts before earlier unmarked entries",
         {"Print", "&Project"},
         {"P&rint", "&Project"}},
        {"German umlauts and digits",
         {"Öffnen", "Ordner", "Liste 1", "Liste 2"},
         {"&Öffnen", "&Ordner", "&Liste 1", "Liste &2"}},
        {"a literal \"&\" stays shown",
         {"R&&D.dw5", "Run"},
         {"&R&&D.dw5", "R&un"}},
        {"every letter taken: none",
         {"ab", "ba", "ab"},
         {"&ab", "&ba", "ab"}},
        {"already marked: unchanged",
         {"&Open", "&Save", "Save &as"},
         {"&Open", "&Save", "Save &as"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MenuEntryLetters(c.entries), c.marked);
    }
    EXPECT_EQ(LiteralMenuCaption("R&D - Conveyor"), QStringLiteral("R&&D - Conveyor"));
}

// The entries a menu names as its more used ones choose first, in the order
// named; a rarer entry above them gives way.
TEST(MenuLetters, MoreUsedEntriesChooseBeforeRarerOnes)
{
    const QStringList english{"New work list", "Save inverter parameters", "Open", "Save", "Save as", "Quit"};
    EXPECT_EQ(MenuEntryLetters(english, {2, 3, 4}),
              (QStringList{"&New work list", "Save &inverter parameters", "&Open", "&Save", "Save &as", "&Quit"}));
    // In menu order the rare entry takes S, as before.
    EXPECT_EQ(MenuEntryLetters(english).mid(1, 4),
              (QStringList{"&Save inverter parameters", "&Open", "S&ave", "Sa&ve as"}));
    const QStringList german{"Neue Arbeitsliste", "Parameter sichern", "Öffnen", "Speichern", "Speichern unter"};
    EXPECT_EQ(MenuEntryLetters(german, {2, 3, 4}),
              (QStringList{"&Neue Arbeitsliste", "&Parameter sichern", "&Öffnen", "&Speichern", "Speichern &unter"}));
    // A letter an entry marks itself still comes first; indices outside the
    // menu are passed over.
    EXPECT_EQ(MenuEntryLetters({"&Save inverter parameters", "Save", "Save as"}, {1, 2, 7}),
              (QStringList{"&Save inverter parameters", "S&ave", "Sa&ve as"}));
}

} // namespace
