// The README names the bar's menus as they are: every "Menu, Entry" (or
// "Menu → Entry") it writes is an entry of that menu in the program's bar,
// English paths in the English bar and German ones in the German bar.
#include "mainwin_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mwtest;

namespace {

QString readmeCaption(QString text)
{
    text.remove(u'&');
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0)
        text.truncate(tab);
    return text.trimmed();
}

} // namespace

class ReadmeMenus : public MainWinTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReadmeMenus, EveryMenuPathIsAnEntryOfThatMenu)
{
    setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), quint32(GetParam()));
    start(demoProject());
    ASSERT_TRUE(main->Shown);

    QFile file(QDir(qeltest::sourceDir()).filePath(QStringLiteral("README.md")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Paths may wrap across lines.
    const QString readme = QString::fromUtf8(file.readAll()).simplified();

    QStringList found;
    for (QMenu* menu : {main->MenuFile1, main->MenuEdit1, main->MenuView1, main->miWindows, main->MenuHelp1}) {
        const QString title = readmeCaption(menu->title());
        QStringList entries;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                entries << readmeCaption(a->text());
        const QRegularExpression path(QStringLiteral("(?<![\\w-])%1(?:,| →) ").arg(QRegularExpression::escape(title)));
        for (auto it = path.globalMatch(readme); it.hasNext();) {
            const auto m = it.next();
            const QString after = readme.mid(m.capturedEnd());
            const bool known = std::any_of(entries.begin(), entries.end(), [&](const QString& e) {
                return after.startsWith(e) && (after.size() == e.size() || !after.at(e.size()).isLetterOrNumber());
            });
            const QString named = m.captured(0) + after.section(u' ', 0, 2);
            EXPECT_TRUE(known) << "the README names \"" << named.toStdString() << "\"; the menu " << title.toStdString()
                               << " holds \"" << entries.join(QStringLiteral("\", \"")).toStdString() << '"';
            found << named;
        }
    }
    // The README does name paths in this language (a changed title would
    // otherwise leave nothing to check).
    EXPECT_FALSE(found.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadmeMenus, ::testing::Values(0, 1));
