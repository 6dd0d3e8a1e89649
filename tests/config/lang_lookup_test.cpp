// The one lookup every text of both programs is read through, and the
// built-in texts it falls back on.

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "tools/lngtool/lang_source.h"

#include "srb_builder.h"
#include "temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readSource(const QString& rel)
{
    QFile f(QDir(qeltest::sourceDir()).filePath(rel));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Program {
    TLangProgram program;
    const char* name;
};

const Program kPrograms[] = {{TLangProgram::Halvorn, "halvorn"}, {TLangProgram::Quintel, "quintel"}};

// The second program's own files; every other file reads Halvorn's texts
// (the Quintel-mode window in quintel/ included).
bool readsQuintelTexts(const QString& rel)
{
    static const QRegularExpression own(
        QStringLiteral("^quintel/(cp_program|cp_commands|cp_cycle|cp_form|cp_dialogs_ui|cp_settings|quintel_file)"));
    return own.match(rel).hasMatch();
}

TEST(LangLookup, BuiltInTextsHoldEveryKeyTheProgramsLookUp)
{
    // Every key of a program's inventory ...
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const auto inv =
            lngsrc::parseInventory(readSource(QStringLiteral("data/lang/inventory-%1.tsv").arg(QLatin1String(p.name))));
        ASSERT_TRUE(inv.errors.isEmpty()) << inv.errors.join('\n').toStdString();
        ASSERT_FALSE(inv.keys.empty());
        for (const auto& k : inv.keys) {
            const QStringList* b = LangLookup::BuiltIn(p.program, k.section, k.index);
            EXPECT_TRUE(b && !b->isEmpty()) << "(" << k.section << "," << k.index << ")";
        }
    }
    // ... and every key the code names with numbers.
    static const QRegularExpression call(
        QStringLiteral(R"(LangLookup::(?:Text|Lines|Joined)\([^,()]*(?:\([^()]*\))?[^,()]*,\s*(\d+),\s*(\d+)\))"));
    int found = 0;
    for (const char* dir : {"config", "project", "dialogs", "lists", "quintel", "scope", "explorer", "mainwin"}) {
        QDirIterator it(QDir(qeltest::sourceDir()).filePath(QLatin1String(dir)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
        while (it.hasNext()) {
            const QString rel = QDir(qeltest::sourceDir()).relativeFilePath(it.next());
            const TLangProgram program = readsQuintelTexts(rel) ? TLangProgram::Quintel : TLangProgram::Halvorn;
            for (auto m = call.globalMatch(readSource(rel)); m.hasNext();) {
                const auto hit = m.next();
                ++found;
                const int section = hit.captured(1).toInt();
                const int index = hit.captured(2).toInt();
                const QStringList* b = LangLookup::BuiltIn(program, section, index);
                EXPECT_TRUE(b && !b->isEmpty()) << rel.toStdString() << ": (" << section << "," << index << ")";
            }
        }
    }
    EXPECT_GT(found, 100); // the scan found the lookups
}

TEST(LangLookup, BuiltInTextsAreTheGermanLanguageSources)
{
    // A built-in text that drifted from the German file would show one
    // wording before start-up and another after it.
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const auto src =
            lngsrc::parseSource(readSource(QStringLiteral("data/lang/%1-de.lng").arg(QLatin1String(p.name))));
        ASSERT_TRUE(src.errors.isEmpty()) << src.errors.join('\n').toStdString();
        size_t withLines = 0;
        for (const auto& [section, entries] : src.sections) {
            for (size_t i = 0; i < entries.size(); ++i) {
                const QStringList* b = LangLookup::BuiltIn(p.program, section, int(i));
                if (entries[i].isEmpty()) {
                    EXPECT_EQ(b, nullptr) << "(" << section << "," << i << ")";
                    continue;
                }
                ++withLines;
                ASSERT_NE(b, nullptr) << "(" << section << "," << i << ")";
                EXPECT_EQ(*b, entries[i]);
            }
        }
        EXPECT_EQ(LangLookup::BuiltInKeys(p.program).size(), withLines);
    }
}

TEST(LangLookup, ALoadedFileDecidesAloneAndBeforeOneTheBuiltInTextsStandIn)
{
    // A file of an older translation: section 0 shorter than the program's,
    // entry 2 without lines, no section 9, section 4 not defined.
    qeltest::SrbBuilder b;
    b.sections[0] = {{"zero"}, {"one", "two"}, {}};
    TVortalinText t;
    t.SetVersion(5);
    ASSERT_TRUE(t.LoadFromBytes(b.build()));
    TVortalinText q;
    q.SetVersion(5);
    q.SetProgram(TLangProgram::Quintel);
    ASSERT_TRUE(q.LoadFromBytes(b.build()));
    // Created, not loaded yet (or a file that was refused).
    TVortalinText none;
    none.SetVersion(5);
    TVortalinText noneQ;
    noneQ.SetVersion(5);
    noneQ.SetProgram(TLangProgram::Quintel);

    const QStringList cancel{QStringLiteral("&Abbrechen")};
    const QStringList trace{
        QStringLiteral("Die Trace-Datei @P1 konnte nicht vollständig gelesen werden:"),
        QStringLiteral("Zeile @P2 ist keine Zahl."),
        QStringLiteral("Die Zeilen davor werden als neue Liste gezeigt; Speichern fragt nach einem Dateinamen.")};
    struct Case {
        const TVortalinText* texts;
        int section, index;
        QStringList lines;
    };
    const Case cases[] = {
        {nullptr, 0, 7, cancel},                                    // no texts yet: Halvorn's built-in ones
        {&none, 4, 26, trace},                                      // nothing loaded into the store yet
        {&noneQ, 0, 5, {QStringLiteral("&OK")}},                    // Quintel's own numbering
        {nullptr, 21, 0, {QStringLiteral("???")}},                  // neither holds the key
        {&t, 0, 1, {QStringLiteral("one"), QStringLiteral("two")}}, // the loaded entry, whole
        {&t, 0, 7, {QStringLiteral("???")}},                        // beyond the loaded section
        {&t, 0, 2, {QStringLiteral("???")}},                        // a loaded entry without lines
        {&t, 4, 26, {QStringLiteral("???")}},                       // a section the file lacks
        {&t, 0, 14, {QStringLiteral("???")}},                       // an index no window uses
        {&q, 0, 5, {QStringLiteral("???")}},
        {&q, 0, 1, {QStringLiteral("one"), QStringLiteral("two")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.texts ? "loaded " : "none ") << c.section << "," << c.index);
        EXPECT_EQ(LangLookup::Lines(c.texts, c.section, c.index), c.lines);
        EXPECT_EQ(LangLookup::Text(c.texts, c.section, c.index), c.lines.first());
        EXPECT_EQ(LangLookup::Joined(c.texts, c.section, c.index), c.lines.join(u'\n'));
    }
}

TEST(LangLookup, ErrorTextsComeFromTheLoadedCodeLinesOrBeforeALoadFromTheBuiltInOnes)
{
    qeltest::SrbBuilder b;
    b.sections[0] = {{"zero"}};
    TVortalinText without;
    without.SetVersion(5);
    ASSERT_TRUE(without.LoadFromBytes(b.build()));
    for (int s = 1; s < 9; ++s)
        b.sections[s] = {};
    b.sections[9] = {{"-10=no answer", "5="}};
    TVortalinText with;
    with.SetVersion(5);
    ASSERT_TRUE(with.LoadFromBytes(b.build()));

    const QString builtIn = LangLookup::ErrorText(nullptr, -10);
    EXPECT_NE(builtIn, QStringLiteral("Error Code -10"));
    TVortalinText none;
    EXPECT_EQ(LangLookup::ErrorText(&none, -10), builtIn);
    EXPECT_EQ(LangLookup::ErrorText(&without, -10), QStringLiteral("Error Code -10"));
    EXPECT_EQ(LangLookup::ErrorText(&with, -10), QStringLiteral("no answer"));
    // The loaded code lines decide alone, as the store's own lookup does.
    EXPECT_EQ(LangLookup::ErrorText(&with, 5), QStringLiteral("Error Code 5"));
    EXPECT_EQ(LangLookup::ErrorText(&with, 1), QStringLiteral("Error Code 1"));
    EXPECT_EQ(LangLookup::ErrorText(nullptr, 4711), QStringLiteral("Error Code 4711"));
}

} // namespace
