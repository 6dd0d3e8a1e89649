// The one table of the main program's built-in texts and the lookup every
// core and dialog reads its texts through.

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "tools/lngtool/lang_source.h"

#include "srb_builder.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

lngsrc::ParseResult germanSource()
{
    QFile f(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/lang/halvorn-de.lng")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return lngsrc::parseSource(QString::fromUtf8(f.readAll()));
}

TEST(LangLookup, BuiltInTextsAreTheGermanLanguageFilesTexts)
{
    // A built-in text that drifts from the German file would show one
    // wording before start-up and another after it.
    const auto src = germanSource();
    ASSERT_TRUE(src.errors.isEmpty()) << src.errors.join('\n').toStdString();
    const auto keys = LangLookup::BuiltInKeys();
    ASSERT_FALSE(keys.empty());
    for (const auto& [section, index] : keys) {
        SCOPED_TRACE(testing::Message() << "(" << section << "," << index << ")");
        const auto s = src.sections.find(section);
        ASSERT_NE(s, src.sections.end());
        ASSERT_LT(size_t(index), s->second.size());
        const QStringList* builtIn = LangLookup::BuiltIn(section, index);
        ASSERT_NE(builtIn, nullptr);
        EXPECT_EQ(*builtIn, s->second[size_t(index)]);
    }
}

TEST(LangLookup, LoadedTextsReplaceTheBuiltInOnesWhole)
{
    qeltest::SrbBuilder b;
    b.sections[0] = {{"zero"}, {"one", "two"}};
    TVortalinText t;
    t.SetVersion(5);
    ASSERT_TRUE(t.LoadFromBytes(b.build()));

    struct Case {
        const TVortalinText* texts;
        int section, index;
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        // Without language texts: the built-in German ones, "???" beyond the table.
        {nullptr, 0, 7, QStringLiteral("&Abbrechen"), {QStringLiteral("&Abbrechen")}},
        {nullptr, 7, 58, QStringLiteral("Datei @P1"), {QStringLiteral("Datei @P1"), QStringLiteral("konnte nicht geschrieben werden")}},
        {nullptr, 7, 24, QStringLiteral("???"), {QStringLiteral("???")}},
        {nullptr, 21, 0, QStringLiteral("???"), {QStringLiteral("???")}},
        // With them: their entries, and "???" where they lack one, never a
        // built-in text in between.
        {&t, 0, 0, QStringLiteral("zero"), {QStringLiteral("zero")}},
        {&t, 0, 1, QStringLiteral("one"), {QStringLiteral("one"), QStringLiteral("two")}},
        {&t, 0, 7, QStringLiteral("???"), {QStringLiteral("???")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.texts ? "loaded " : "built-in ") << c.section << "," << c.index);
        EXPECT_EQ(LangLookup::Text(c.texts, c.section, c.index), c.text);
        EXPECT_EQ(LangLookup::Lines(c.texts, c.section, c.index), c.lines);
        EXPECT_EQ(LangLookup::Joined(c.texts, c.section, c.index), c.lines.join(u'\n'));
    }
}

} // namespace
