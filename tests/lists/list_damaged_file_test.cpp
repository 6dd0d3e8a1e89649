// A list file that did not read whole (junk, nothing, a line the reader had
// to drop, a column width that is no number) says why, shows what it read
// and is never written over by the next Save; a file the program wrote
// reads silently and stays bound to its file. Work lists and download
// lists (*.dw5, *.op5 and the older *.dwn) alike.

#include "dwn_fixture.h"
#include "wrk_fixture.h"

#include "lists/fwrk_list.h"
#include "lists/wrk_list_file.h"
#include "lists/wrk_lists.h"
#include "config/vortalin_help.h"

#include <random>

namespace {

enum class DamagedKind { Wr5, Dw5, Op5, Dwn };

const char* damagedExt(DamagedKind k)
{
    switch (k) {
    case DamagedKind::Wr5: return "wr5";
    case DamagedKind::Dw5: return "dw5";
    case DamagedKind::Op5: return "op5";
    default: return "dwn";
    }
}

QByteArray damagedJoin(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

QList<QByteArray> damagedSplit(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        l.chop(l.endsWith('\r') ? 1 : 0);
    return lines;
}

class DamagedListTest : public dwntest::DwnTest {
protected:
    void SetUp() override
    {
        dwntest::DwnTest::SetUp();
        addInv(1, 21, QStringLiteral("A"));
        mgr.SetInteraction(wui);
        mgr.SetProject(&prj);
        mgr.SetTexts(texts, QStringLiteral("Halvorn"), QStringLiteral("5"));
    }
    void TearDown() override
    {
        for (int i = 0; i < TWrkLists::MaxLists; ++i)
            delete mgr.Window(i);
    }

    // A file as the program writes it, with a remark and a few lines.
    QByteArray goodBytes(DamagedKind k)
    {
        switch (k) {
        case DamagedKind::Wr5: {
            auto row = std::make_shared<TWrkListItem>();
            EXPECT_TRUE(wrkfile::ParseLine(QStringLiteral("1,1,257;first"), *row));
            auto blank = std::make_shared<TWrkListItem>();
            blank->Remark = QStringLiteral("gap");
            auto second = std::make_shared<TWrkListItem>();
            wrkfile::ParseLine(QStringLiteral("1,0,258;second"), *second);
            return wrkfile::WrkFileBytes({40, 50, 70, 40, 170, 100}, {QStringLiteral("memo")},
                                         {row, blank, second});
        }
        case DamagedKind::Dw5: {
            TDwnFileHeader h;
            h.Remark = {QStringLiteral("memo")};
            h.CfgId = 21;
            TDwnList lines;
            for (auto [adr, value, mode] : {std::tuple{0x0101, 600, 0}, {0, 0, 5}, {0x0102, 7, 3}}) {
                auto e = std::make_shared<TDwnEntry>();
                e->Address = int16_t(adr);
                e->Value = value;
                e->Mode = uint8_t(mode);
                lines.push_back(e);
            }
            return DwnListBytes(h, lines);
        }
        case DamagedKind::Op5: {
            TParaRec a, b;
            a.SetName(0, QStringLiteral("Ident"));
            b.SetName(0, QStringLiteral("Contrast"));
            b.Flags = 0x8;
            return OpParaListBytes(0x10001, {{0x80, 0x10001, 1, &a}, {0x81, 50, 1, &b}});
        }
        default:
            // The older form: two fields a line, the configuration line
            // (-32768, number), a blank line of the file that means nothing.
            return ";old\r\n-32768,21\r\n519,5\r\n\r\n-258,7\r\n-32768,0;gap\r\n";
        }
    }
    // One line the reader cannot take, put before the last good line; its
    // number is that of the last good line.
    static QByteArray withBadLine(DamagedKind k, const QByteArray& good, int& lineNo)
    {
        QList<QByteArray> lines = damagedSplit(good);
        lineNo = int(lines.size());
        const char* bad = k == DamagedKind::Wr5 ? "1,x,257;bad"
                        : k == DamagedKind::Dw5 ? "258,100.5;bad"  // no decimal point
                        : k == DamagedKind::Op5 ? "131,50,0,3,1;x,1,1,0,0,0,0;"  // five fields
                                                : "258,1x";
        lines.insert(lines.size() - 1, bad);
        return damagedJoin(lines);
    }
    // A column width that is no number. Work list: its fourth width line.
    static QByteArray withBadWidth(DamagedKind k, const QByteArray& good, int& lineNo)
    {
        QList<QByteArray> lines = damagedSplit(good);
        if (k == DamagedKind::Wr5) {
            lineNo = 4;
            EXPECT_EQ(lines[3], ";#COLWIDTH_3=40");
            lines[3] = ";#COLWIDTH_3=4O";
        } else {
            lineNo = 3;
            lines.insert(2, "3,4O,101,0");
        }
        return damagedJoin(lines);
    }
    static QByteArray randomBytes()
    {
        std::mt19937 rng(52);
        QByteArray b(3000, '\0');
        for (char& c : b)
            c = char(rng() & 0xFF);
        return b;
    }

    TWrkLists mgr;
    std::shared_ptr<listtest::ScriptedListUi> wui = std::make_shared<listtest::ScriptedListUi>();
};

TEST_F(DamagedListTest, ADamagedFileSaysWhyAndSaveLeavesItAlone)
{
    enum Case { Random, Empty, BadLine, BadWidth };
    for (DamagedKind k : {DamagedKind::Wr5, DamagedKind::Dw5, DamagedKind::Op5, DamagedKind::Dwn}) {
        const QByteArray good = goodBytes(k);
        for (Case c : {Random, Empty, BadLine, BadWidth}) {
            SCOPED_TRACE(testing::Message() << damagedExt(k) << " case " << int(c));
            int lineNo = 0;
            const QByteArray bytes = c == Random ? randomBytes()
                                   : c == Empty  ? QByteArray()
                                   : c == BadLine ? withBadLine(k, good, lineNo)
                                                  : withBadWidth(k, good, lineNo);
            const QString file = writeFile(QStringLiteral("case%1.%2").arg(int(c)).arg(QLatin1String(damagedExt(k))),
                                           bytes);
            if (k == DamagedKind::Wr5) {
                wui->messages.clear();
                wui->saveOptions.clear();
                TFWrkList* w = mgr.OpenList(file);
                ASSERT_NE(w, nullptr);
                ASSERT_EQ(wui->messages.size(), 1u);
                const listtest::ShownMessage& m = wui->messages[0];
                EXPECT_EQ(m.P1, file);
                if (c == Empty) {
                    EXPECT_EQ(m.Msg, msg(0, 53));
                }
                if (c == BadLine) {
                    EXPECT_EQ(m.Msg, msg(0, 52));
                    EXPECT_EQ(m.P2, QString::number(lineNo));
                    EXPECT_EQ(m.P3, QStringLiteral("1"));
                    // Every good row is shown.
                    EXPECT_EQ(w->Core().Rows().size(), 3u);
                }
                if (c == BadWidth) {
                    EXPECT_EQ(m.Msg, msg(4, 24));
                    EXPECT_EQ(m.P2, QString::number(lineNo));
                }
                EXPECT_TRUE(w->Core().FileName.isEmpty());
                EXPECT_EQ(w->windowTitle(), mgr.DefHeader() + QString::number(w->WindowNo() + 1));
                // Save: the dialog, and for the same file the overwrite
                // question, answered No.
                wui->saveAnswers = {file};
                wui->answers = {1};
                EXPECT_FALSE(w->Save());
                EXPECT_EQ(wui->saveOptions.size(), 1u);
                ASSERT_EQ(wui->messages.size(), 2u);
                EXPECT_EQ(wui->messages[1].Msg, msg(4, 18));
                delete w;
            } else {
                ui.messages.clear();
                ui.saveDialogs.clear();
                engine = makeEngine();
                ASSERT_TRUE(engine->OpenFor(1, file));
                ASSERT_EQ(ui.messages.size(), 1u);
                const TDwnMessage& m = ui.messages[0];
                EXPECT_EQ(m.P1, file);
                EXPECT_EQ(m.Title, txt(2, 12) + QStringLiteral("1"));
                if (c == Empty)
                    EXPECT_EQ(m.Lines, msg(0, 53));
                else
                    EXPECT_EQ(m.Lines, msg(0, 52));
                if (c == BadLine || c == BadWidth) {
                    EXPECT_EQ(m.P2, QString::number(lineNo));
                    EXPECT_EQ(m.P3, QStringLiteral("1"));
                    EXPECT_EQ(engine->Lines.size(), k == DamagedKind::Op5 ? 2u : 3u);
                }
                EXPECT_TRUE(engine->FileName.isEmpty());
                // Ctrl+S: the dialog; the file chosen again is asked about
                // (No), an older *.dwn becomes a new *.dw5 beside it.
                ui.messages.clear();
                ui.saveAnswers = {file};
                ui.answers = {1};
                engine->DoSave();
                EXPECT_EQ(ui.saveDialogs.size(), 1u);
                const QString target = ChangeExt(file, engine->OpList ? QStringLiteral("op5") : QStringLiteral("dw5"));
                if (target == file) {
                    ASSERT_EQ(ui.messages.size(), 1u);
                    EXPECT_EQ(ui.messages[0].Lines, msg(0, 13));
                }
            }
            EXPECT_EQ(readFile(file), bytes);
        }
    }
}

TEST_F(DamagedListTest, AFileTheProgramWroteReadsSilentlyAndStaysBound)
{
    for (DamagedKind k : {DamagedKind::Wr5, DamagedKind::Dw5, DamagedKind::Op5, DamagedKind::Dwn}) {
        SCOPED_TRACE(damagedExt(k));
        const QByteArray bytes = goodBytes(k);
        const QString file = writeFile(QStringLiteral("good.%1").arg(QLatin1String(damagedExt(k))), bytes);
        if (k == DamagedKind::Wr5) {
            TFWrkList* w = mgr.OpenList(file);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(wui->messages.empty());
            EXPECT_EQ(w->Core().FileName, file);
            EXPECT_EQ(w->windowTitle(), file);
            EXPECT_EQ(w->Core().Rows().size(), 3u);
            EXPECT_TRUE(w->Save());
            EXPECT_TRUE(wui->saveOptions.empty());
            EXPECT_EQ(readFile(file), bytes);
            delete w;
            continue;
        }
        engine = makeEngine();
        ASSERT_TRUE(engine->OpenFor(1, file));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(engine->FileName, file);
        EXPECT_EQ(engine->Lines.size(), k == DamagedKind::Op5 ? 2u : 3u);
        if (k == DamagedKind::Dwn) {
            // Two fields a line: modes from the configuration (0x0207 RO).
            EXPECT_EQ(engine->Lines[0]->Mode, DwnMode::RO);
            EXPECT_EQ(engine->Lines[1]->Mode, DwnMode::WA);
            continue;
        }
        EXPECT_EQ(engine->SaveData(engine->FileName), 0);
        EXPECT_TRUE(ui.saveDialogs.empty());
        if (k == DamagedKind::Dw5) {
            EXPECT_EQ(readFile(file), bytes);
        }
    }
}

}  // namespace
