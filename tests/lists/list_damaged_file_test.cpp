// A list file that did not read whole (junk, nothing, a line the reader had
// to drop or stopped at, a column width that is no number, a trace file of
// an odd number of lines) says why, shows what it read and is never written
// over by the next Save; a file the program wrote reads silently and stays
// bound to its file, and the read-only kinds (the older *.dwn, the trace
// file) are never written over. Work lists, trace files and download lists
// (*.dw5, *.op5 and the older *.dwn) alike: each window keeps its reader's
// report, and its message is the one the report makes.

#include "dwn_fixture.h"
#include "wrk_fixture.h"

#include "lists/fwrk_list.h"
#include "lists/list_read_report.h"
#include "lists/wrk_list_file.h"
#include "lists/wrk_lists.h"
#include "config/vortalin_help.h"
#include "project/vortalin_prj.h"
#include "quintel/quintel.h"

#include <random>

namespace {

enum class DamagedKind { Wr5, Trc, Dw5, Op5, Dwn, Pr5, Cp5, Cpd };
constexpr DamagedKind kAllKinds[] = {DamagedKind::Wr5, DamagedKind::Trc, DamagedKind::Dw5, DamagedKind::Op5,
                                     DamagedKind::Dwn};
constexpr DamagedKind kEveryReader[] = {DamagedKind::Wr5, DamagedKind::Trc, DamagedKind::Dw5, DamagedKind::Op5,
                                        DamagedKind::Dwn, DamagedKind::Pr5, DamagedKind::Cp5, DamagedKind::Cpd};

const char* damagedExt(DamagedKind k)
{
    switch (k) {
    case DamagedKind::Wr5: return "wr5";
    case DamagedKind::Trc: return "trc";
    case DamagedKind::Dw5: return "dw5";
    case DamagedKind::Op5: return "op5";
    case DamagedKind::Pr5: return "pr5";
    case DamagedKind::Cp5: return "cp5";
    case DamagedKind::Cpd: return "cpd";
    default: return "dwn";
    }
}

bool isWorkList(DamagedKind k)
{
    return k == DamagedKind::Wr5 || k == DamagedKind::Trc;
}

// The kinds the program reads but never writes.
bool isReadOnly(DamagedKind k)
{
    return k == DamagedKind::Trc || k == DamagedKind::Dwn;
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

// A message as either window shows it.
struct Shown {
    QStringList Lines;
    QString Title, P1, P2, P3;
};

// A list opened from a file: its reader's report, what was shown, and
// whether the list is bound to the file.
struct Opened {
    TListReadReport Report;
    std::vector<Shown> Messages;
    QString FileName;     // empty: not bound
    QString Name;         // the list's caption or short name
    QString UntitledName; // that of a list without a file
    QString ErrorTitle;   // the title of the window's read messages
    size_t Rows = 0;
    QStringList RowsText; // every row (entry, remark, file) read, as text
    int CutLine = 0;      // the line reported to lack its line end
    TPrjLoadError::TKind PrjError = TPrjLoadError::None;
};

// A Save (Ctrl+S) whose dialog chooses the file again and whose overwrite
// question is answered No.
struct Saved {
    bool Written = false;
    size_t Dialogs = 0;
    std::vector<Shown> Messages;
    QString Target;              // where a name chosen in the dialog leads
    QStringList OverwriteQuestion;
};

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

    // A file as the program writes it, with a remark and a few lines; a
    // trace file as another program writes it, three rows.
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
        case DamagedKind::Trc:
            return "1\r\n257\r\n 1 \r\n258\r\n1\r\n264\r\n";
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
        case DamagedKind::Pr5:
            return "[PROJECT]\r\nNAME=Line 4\r\nWATCHINTERVAL=0\r\n[GLOBALFILES]\r\nFILE0=/d/a.wr5\r\n"
                   "[REMARKS]\r\nLINE0=first\r\nLINE1=second remark\r\n";
        case DamagedKind::Cp5:
            return "0,21,100,0\r\n257,150,0,2\r\n258,550,0,1\r\n";
        case DamagedKind::Cpd:
            return "21\r\n0\r\n257\r\n1\r\n150\r\n258\r\n0\r\n550\r\n";
        default:
            // The older form: two fields a line, the configuration line
            // (-32768, number), a blank line of the file that means nothing.
            return ";old\r\n-32768,21\r\n519,5\r\n\r\n-258,7\r\n-32768,0;gap\r\n";
        }
    }
    // One line the reader cannot take, put before the last good line (its
    // number is that of the last good line); in a trace file the last
    // pair's first line becomes no number.
    static QByteArray withBadLine(DamagedKind k, const QByteArray& good, int& lineNo)
    {
        QList<QByteArray> lines = damagedSplit(good);
        if (k == DamagedKind::Trc) {
            lineNo = int(lines.size()) - 1;
            lines[lineNo - 1] = "1x";
            return damagedJoin(lines);
        }
        lineNo = int(lines.size());
        const char* bad = k == DamagedKind::Wr5 ? "1,x,257;bad"
                        : k == DamagedKind::Dw5 ? "258,100.5;bad"  // no decimal point
                        : k == DamagedKind::Op5 ? "131,50,0,3,1;x,1,1,0,0,0,0;"  // five fields
                                                : "258,1x";
        lines.insert(lines.size() - 1, bad);
        return damagedJoin(lines);
    }
    // The file's frame broken: a column width that is no number (work
    // list: its fourth width line), a trace file of an odd number of lines.
    static QByteArray withBadFrame(DamagedKind k, const QByteArray& good, int& lineNo)
    {
        QList<QByteArray> lines = damagedSplit(good);
        if (k == DamagedKind::Wr5) {
            lineNo = 4;
            EXPECT_EQ(lines[3], ";#COLWIDTH_3=40");
            lines[3] = ";#COLWIDTH_3=4O";
        } else if (k == DamagedKind::Trc) {
            lines.append("1");
            lineNo = int(lines.size());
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

    // Opens the file in the window of its kind: a work list through the
    // manager, a download list in a new engine on inverter 1.
    Opened open(DamagedKind k, const QString& file)
    {
        Opened o;
        if (k == DamagedKind::Pr5) {
            // Bound or not is the main window's: a project that did not
            // load is not its file's.
            TVortalinPrj p;
            const bool loaded = p.LoadFromFile(file) == 0;
            o.FileName = loaded ? file : QString();
            o.CutLine = p.LoadError.Kind == TPrjLoadError::CutShort ? p.LoadError.Line : 0;
            o.PrjError = p.LoadError.Kind;
            o.RowsText = p.Remarks + p.WorkFiles;
            o.Rows = size_t(o.RowsText.size());
            return o;
        }
        if (k == DamagedKind::Cp5 || k == DamagedKind::Cpd) {
            // Bound or not is the program's: it keeps the name of a file
            // that read whole only.
            tQuintel q;
            q.Cfg = quintelCfg();
            const int rc = q.LoadFromFile(file);
            EXPECT_TRUE(rc == 0 || rc == tQuintel::CutShortFile) << rc;
            o.FileName = rc == 0 ? file : QString();
            o.CutLine = q.CutLine;
            for (const auto& e : q.Entries)
                if (e->Id >= 0)
                    o.RowsText << QStringLiteral("%1,%2,%3").arg(e->Address).arg(e->Value).arg(e->Def);
            o.Rows = size_t(o.RowsText.size());
            return o;
        }
        if (isWorkList(k)) {
            wui->messages.clear();
            wui->saveOptions.clear();
            delete list;
            list = mgr.OpenList(file);
            EXPECT_NE(list, nullptr);
            if (!list)
                return o;
            for (const listtest::ShownMessage& m : wui->messages)
                o.Messages.push_back({m.Msg, m.Title, m.P1, m.P2, m.P3});
            const TWrkListCore& c = list->Core();
            o.Report = c.LoadReport;
            o.FileName = c.FileName;
            o.Name = list->windowTitle();
            o.UntitledName = mgr.DefHeader() + QString::number(list->WindowNo() + 1);
            o.ErrorTitle = mgr.LoadErrorHeaderText();
            o.Rows = c.Rows().size();
            for (const auto& r : c.Rows())
                o.RowsText << QStringLiteral("%1,%2,%3;%4").arg(r->Inverter).arg(r->SetSel).arg(r->Address).arg(r->Remark);
            o.CutLine = c.LoadReport.Stop == TListReadReport::stCut ? c.LoadReport.StopLine : 0;
            return o;
        }
        ui.messages.clear();
        ui.saveDialogs.clear();
        engine = makeEngine();
        EXPECT_TRUE(engine->OpenFor(1, file));
        for (const TDwnMessage& m : ui.messages)
            o.Messages.push_back({m.Lines, m.Title, m.P1, m.P2, m.P3});
        o.Report = engine->LoadReport;
        o.FileName = engine->FileName;
        o.Name = engine->GetShortName();
        o.UntitledName = txt(2, 12) + QStringLiteral("1");
        o.ErrorTitle = o.UntitledName;
        o.Rows = engine->Lines.size();
        for (const TDwnEntryPtr& e : engine->Lines)
            o.RowsText << QStringLiteral("%1,%2,%3,%4;%5").arg(e->Address).arg(e->Value).arg(e->Mode).arg(e->SetMask).arg(e->Note);
        o.CutLine = engine->LoadReport.Stop == TListReadReport::stCut ? engine->LoadReport.StopLine : 0;
        return o;
    }
    // Ctrl+S on the list last opened.
    Saved save(DamagedKind k, const QString& file)
    {
        Saved s;
        if (isWorkList(k)) {
            wui->messages.clear();
            wui->saveOptions.clear();
            wui->saveAnswers = {file};
            wui->answers = {1};
            s.Written = list->Save();
            s.Dialogs = wui->saveOptions.size();
            for (const listtest::ShownMessage& m : wui->messages)
                s.Messages.push_back({m.Msg, m.Title, m.P1, m.P2, m.P3});
            s.Target = wrkfile::Extension(file) == QStringLiteral(".wr5") ? file : file + QStringLiteral(".wr5");
            s.OverwriteQuestion = msg(4, 18);
            return s;
        }
        ui.messages.clear();
        ui.saveDialogs.clear();
        ui.saveAnswers = {file};
        ui.answers = {1};
        s.Written = engine->SaveData(engine->FileName) == 0;
        s.Dialogs = ui.saveDialogs.size();
        for (const TDwnMessage& m : ui.messages)
            s.Messages.push_back({m.Lines, m.Title, m.P1, m.P2, m.P3});
        s.Target = ChangeExt(file, engine->OpList ? QStringLiteral("op5") : QStringLiteral("dw5"));
        s.OverwriteQuestion = msg(0, 13);
        return s;
    }

    // Quintel tables of four entries; parameters 257 to 260 are known.
    static std::shared_ptr<TCfgRec> quintelCfg()
    {
        auto cfg = std::make_shared<TCfgRec>();
        cfg->CfgId = 21;
        cfg->NewStyle = 1;
        cfg->QuintelCount = 4;
        cfg->QuintelBase = 0x0E00;
        cfg->QuintelSel = -1;
        TGrpRec* g = cfg->GrpList.AddNew();
        g->BaseAddr = 0x100;
        for (int a = 0x101; a <= 0x104; ++a) {
            auto p = std::make_shared<TParaRec>();
            p->Addr = int16_t(a);
            g->ParaList.Add(p);
        }
        return cfg;
    }

    TWrkLists mgr;
    std::shared_ptr<listtest::ScriptedListUi> wui = std::make_shared<listtest::ScriptedListUi>();
    TFWrkList* list = nullptr;
};

TEST_F(DamagedListTest, ADamagedFileSaysWhyAndSaveLeavesItAlone)
{
    enum Case { Random, Empty, BadLine, BadFrame };
    for (DamagedKind k : kAllKinds) {
        const QByteArray good = goodBytes(k);
        // The rows of the good file that a damaged one still shows.
        const size_t goodRows = k == DamagedKind::Op5 ? 2u : 3u;
        for (Case c : {Random, Empty, BadLine, BadFrame}) {
            SCOPED_TRACE(testing::Message() << damagedExt(k) << " case " << int(c));
            int lineNo = 0;
            if (c == Empty && k == DamagedKind::Trc)
                continue;  // no line at all: an empty trace list, read whole
            const QByteArray bytes = c == Random ? randomBytes()
                                   : c == Empty  ? QByteArray()
                                   : c == BadLine ? withBadLine(k, good, lineNo)
                                                  : withBadFrame(k, good, lineNo);
            const QString file = writeFile(QStringLiteral("case%1.%2").arg(int(c)).arg(QLatin1String(damagedExt(k))),
                                           bytes);
            const Opened o = open(k, file);
            EXPECT_FALSE(o.Report.Whole());
            ASSERT_EQ(o.Messages.size(), 1u);
            const Shown& m = o.Messages[0];
            // The message is the report's.
            const TListReadMessage want = ListReadMessage(o.Report, file, &texts);
            EXPECT_FALSE(want.Lines.isEmpty());
            EXPECT_EQ(m.Lines, want.Lines);
            EXPECT_EQ(m.P1, file);
            EXPECT_EQ(m.P2, want.P2);
            EXPECT_EQ(m.P3, want.P3);
            EXPECT_EQ(m.Title, o.ErrorTitle);
            // Why, in words, with the line and count where there is one.
            struct Why {
                QStringList lines;
                QString p2, p3;
                size_t rows;
            };
            const Why why = c == Empty ? Why{msg(0, 53), {}, {}, 0}
                : c == BadLine && k == DamagedKind::Trc
                    ? Why{msg(4, 26), QString::number(lineNo), {}, goodRows - 1}
                : c == BadLine ? Why{msg(0, 52), QString::number(lineNo), QStringLiteral("1"), goodRows}
                : k == DamagedKind::Wr5 ? Why{msg(4, 24), QString::number(lineNo), {}, 0}
                : k == DamagedKind::Trc ? Why{msg(4, 25), QString::number(lineNo), {}, 0}
                                        : Why{msg(0, 52), QString::number(lineNo), QStringLiteral("1"), goodRows};
            if (c != Random) {
                EXPECT_EQ(m.Lines, why.lines);
                EXPECT_EQ(m.P2, why.p2);
                EXPECT_EQ(m.P3, why.p3);
                EXPECT_EQ(o.Rows, why.rows);
            }
            // Shown, but not bound to the file.
            EXPECT_TRUE(o.FileName.isEmpty());
            EXPECT_EQ(o.Name, o.UntitledName);
            // Save: the dialog, and for the same file the overwrite
            // question, answered No; an older *.dwn or a trace file becomes
            // a new file of the list's own kind beside it.
            const Saved s = save(k, file);
            EXPECT_EQ(s.Dialogs, 1u);
            if (s.Target == file) {
                EXPECT_FALSE(s.Written);
                ASSERT_EQ(s.Messages.size(), 1u);
                EXPECT_EQ(s.Messages[0].Lines, s.OverwriteQuestion);
            }
            EXPECT_EQ(readFile(file), bytes);
        }
    }
}

TEST_F(DamagedListTest, AFileTheProgramWroteReadsSilentlyAndStaysBound)
{
    for (DamagedKind k : kAllKinds) {
        SCOPED_TRACE(damagedExt(k));
        const QByteArray bytes = goodBytes(k);
        const QString file = writeFile(QStringLiteral("good.%1").arg(QLatin1String(damagedExt(k))), bytes);
        const Opened o = open(k, file);
        EXPECT_TRUE(o.Report.Whole());
        EXPECT_TRUE(o.Messages.empty());
        EXPECT_EQ(o.FileName, file);
        EXPECT_EQ(o.Rows, k == DamagedKind::Op5 ? 2u : 3u);
        if (k == DamagedKind::Dwn) {
            // Two fields a line: modes from the configuration (0x0207 RO).
            EXPECT_EQ(engine->Lines[0]->Mode, DwnMode::RO);
            EXPECT_EQ(engine->Lines[1]->Mode, DwnMode::WA);
        }
        if (k == DamagedKind::Wr5)
            EXPECT_EQ(o.Name, file);
        // Save writes over the file without a question; a kind the program
        // only reads is never written over: Save asks for a name.
        const Saved s = save(k, file);
        EXPECT_EQ(s.Dialogs, isReadOnly(k) ? 1u : 0u);
        if (!isReadOnly(k))
            EXPECT_TRUE(s.Written);
        if (k == DamagedKind::Wr5 || k == DamagedKind::Dw5 || isReadOnly(k))
            EXPECT_EQ(readFile(file), bytes);
    }
}

TEST_F(DamagedListTest, ATraceListIsOfferedAsAWorkListOfItsName)
{
    const QString file = writeFile(QStringLiteral("trace.trc"), goodBytes(DamagedKind::Trc));
    const Opened o = open(DamagedKind::Trc, file);
    ASSERT_EQ(o.FileName, file);
    wui->saveAnswers = {path(QStringLiteral("trace.wr5"))};
    ASSERT_TRUE(list->Save());
    ASSERT_EQ(wui->saveOptions.size(), 1u);
    EXPECT_EQ(wui->saveOptions[0].FileName, QStringLiteral("trace.wr5"));
    EXPECT_EQ(wui->saveOptions[0].InitialDir, dir());
    // Now a work list: its rows in the work-list format, bound to it; the
    // trace file as it was.
    EXPECT_EQ(list->Core().FileName, path(QStringLiteral("trace.wr5")));
    EXPECT_TRUE(readFile(path(QStringLiteral("trace.wr5"))).endsWith("1,-1,257;\r\n1,-1,258;\r\n1,-1,264;\r\n"));
    EXPECT_EQ(readFile(file), goodBytes(DamagedKind::Trc));
    EXPECT_TRUE(list->Save());
    EXPECT_EQ(wui->saveOptions.size(), 1u);
}

}  // namespace

namespace {

// Every reader of a text file, with a small file cut at every point inside
// its last line: the cut is reported with its line, the list (project,
// table) is not bound to the file, and nothing of the cut line is taken:
// what was read is what the file without that line gives. The same file
// whole, with CR LF or LF alone, reads silently and bound.
TEST_F(DamagedListTest, AFileCutInsideItsLastLineSaysSoAndTakesNothingOfIt)
{
    for (DamagedKind k : kEveryReader) {
        SCOPED_TRACE(damagedExt(k));
        const QByteArray good = goodBytes(k);
        const QString ext = QLatin1String(damagedExt(k));
        QByteArray lfOnly = good;
        lfOnly.replace("\r\n", "\n");
        Opened whole;
        for (const QByteArray& bytes : {good, lfOnly}) {
            whole = open(k, writeFile(QStringLiteral("whole.") + ext, bytes));
            EXPECT_TRUE(whole.Messages.empty());
            EXPECT_EQ(whole.CutLine, 0);
            EXPECT_FALSE(whole.FileName.isEmpty());
        }
        // The file up to its last line (a trace file: its last pair) is
        // what a cut file may show.
        const qsizetype lastStart = good.lastIndexOf('\n', good.size() - 2) + 1;
        const qsizetype keptEnd = k == DamagedKind::Trc ? good.lastIndexOf('\n', lastStart - 2) + 1 : lastStart;
        const Opened before = open(k, writeFile(QStringLiteral("before.") + ext, good.left(keptEnd)));
        ASSERT_LT(before.RowsText.size(), whole.RowsText.size());
        const int lastLine = int(good.count('\n'));
        for (qsizetype end = lastStart + 1; end < good.size() - 1; ++end) {
            const QByteArray bytes = good.left(end);
            SCOPED_TRACE(bytes.mid(lastStart).toStdString());
            const QString file = writeFile(QStringLiteral("cut%1.").arg(end) + ext, bytes);
            const Opened o = open(k, file);
            EXPECT_EQ(o.CutLine, lastLine);
            EXPECT_TRUE(o.FileName.isEmpty());
            EXPECT_EQ(o.RowsText, before.RowsText);
            if (k == DamagedKind::Pr5 || k == DamagedKind::Cp5 || k == DamagedKind::Cpd)
                continue;  // their programs tell it
            EXPECT_FALSE(o.Report.Whole());
            EXPECT_EQ(o.Name, o.UntitledName);
            ASSERT_EQ(o.Messages.size(), 1u);
            EXPECT_EQ(o.Messages[0].Lines, msg(0, 54));
            EXPECT_EQ(o.Messages[0].P1, file);
            EXPECT_EQ(o.Messages[0].P2, QString::number(lastLine));
            EXPECT_EQ(o.Messages[0].Title, o.ErrorTitle);
        }
    }
}

// A trace file of no line at all (an even number) is an empty list, read
// whole: no message, and its Save asks for a name as for every trace file.
TEST_F(DamagedListTest, AnEmptyTraceFileIsAnEmptyList)
{
    const QString file = writeFile(QStringLiteral("empty.trc"), QByteArray());
    const Opened o = open(DamagedKind::Trc, file);
    EXPECT_TRUE(o.Report.Whole());
    EXPECT_TRUE(o.Messages.empty());
    EXPECT_EQ(o.Rows, 0u);
    EXPECT_EQ(o.FileName, file);
    const Saved s = save(DamagedKind::Trc, file);
    EXPECT_EQ(s.Dialogs, 1u);
    EXPECT_TRUE(readFile(file).isEmpty());
}

// Work lists and trace files end their lines in CR LF, CR or LF alone; the
// other kinds in CR LF or LF alone. A file of lines ended by CR alone is
// thus a whole work list, but no text of the other kinds: that is said in
// its own words and nothing of it is taken (it is not one cut line). A file
// whose last CR LF lost its LF is cut inside its last line, except where
// the kind takes CR alone as a line end.
TEST_F(DamagedListTest, LinesEndedByCrAloneAreReadByTheKindsOwnRule)
{
    for (DamagedKind k : kEveryReader) {
        SCOPED_TRACE(damagedExt(k));
        const QByteArray good = goodBytes(k);
        const QString ext = QLatin1String(damagedExt(k));
        QByteArray crOnly = good;
        crOnly.replace("\r\n", "\r");
        const QByteArray crEnded = good.left(good.size() - 1);
        const Opened whole = open(k, writeFile(QStringLiteral("whole.") + ext, good));
        const qsizetype lastStart = good.lastIndexOf('\n', good.size() - 2) + 1;
        const Opened before = open(k, writeFile(QStringLiteral("before.") + ext, good.left(lastStart)));

        const QString crFile = writeFile(QStringLiteral("cr.") + ext, crOnly);
        const Opened cr = open(k, crFile);
        const QString endFile = writeFile(QStringLiteral("crend.") + ext, crEnded);
        const Opened end = open(k, endFile);
        if (isWorkList(k)) {
            for (const Opened* o : {&cr, &end}) {
                EXPECT_TRUE(o->Messages.empty());
                EXPECT_TRUE(o->Report.Whole());
                EXPECT_EQ(o->RowsText, whole.RowsText);
            }
            EXPECT_EQ(cr.FileName, crFile);
            EXPECT_EQ(end.FileName, endFile);
            continue;
        }
        EXPECT_EQ(cr.CutLine, 0);
        EXPECT_TRUE(cr.RowsText.isEmpty());
        EXPECT_EQ(end.CutLine, int(good.count('\n')));
        EXPECT_EQ(end.RowsText, before.RowsText);
        EXPECT_TRUE(end.FileName.isEmpty());
        int line = -1;
        if (k == DamagedKind::Pr5) {
            EXPECT_EQ(cr.PrjError, TPrjLoadError::CrAlone);
            EXPECT_TRUE(cr.FileName.isEmpty());
        } else if (k == DamagedKind::Cp5 || k == DamagedKind::Cpd) {
            // The program asks before it reads a number (and then keeps no name).
            EXPECT_EQ(tQuintel::TextDamage(crFile, line), tQuintel::tdCrAlone);
            EXPECT_EQ(tQuintel::TextDamage(endFile, line), tQuintel::tdCut);
            EXPECT_EQ(line, end.CutLine);
        } else {
            EXPECT_TRUE(cr.FileName.isEmpty());
            EXPECT_EQ(cr.Report.Stop, TListReadReport::stCrAlone);
            ASSERT_EQ(cr.Messages.size(), 1u);
            EXPECT_EQ(cr.Messages[0].Lines, msg(0, 56));
            EXPECT_EQ(cr.Messages[0].P1, crFile);
            EXPECT_EQ(cr.Messages[0].Title, cr.ErrorTitle);
            ASSERT_EQ(end.Messages.size(), 1u);
            EXPECT_EQ(end.Messages[0].Lines, msg(0, 54));
        }
    }
}

// A "cpd" entry is three lines: a file that ends at a line end before an
// entry's third line is cut as well, named by the entry's first line, and
// shows the entries before it.
TEST_F(DamagedListTest, ACpdEndingInsideAnEntryAtALineEndIsCut)
{
    const QByteArray good = goodBytes(DamagedKind::Cpd);
    const qsizetype lastEntry = good.indexOf("258\r\n");
    const Opened before = open(DamagedKind::Cpd, writeFile(QStringLiteral("before.cpd"), good.left(lastEntry)));
    ASSERT_EQ(before.RowsText.size(), 1);
    for (const qsizetype end : {lastEntry + 5, good.indexOf("550")}) {
        SCOPED_TRACE(end);
        const Opened o = open(DamagedKind::Cpd, writeFile(QStringLiteral("entry%1.cpd").arg(end), good.left(end)));
        EXPECT_EQ(o.CutLine, 6);
        EXPECT_TRUE(o.FileName.isEmpty());
        EXPECT_EQ(o.RowsText, before.RowsText);
    }
}

}  // namespace
