// Fuzz target: the Quintel value-file reader (cp5 and cpd layouts) and the
// configuration-number scan, on arbitrary file contents. The first byte
// chooses the layout; the rest is the file.

#include "quintel/quintel.h"
#include "platform/text_lines.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

std::shared_ptr<TCfgRec> makeCfg()
{
    auto cfg = std::make_shared<TCfgRec>();
    cfg->CfgId = 21;
    cfg->NewStyle = 1;
    cfg->AccessParAdr = 1;
    cfg->QuintelCount = 37;
    cfg->QuintelBase = 0x0E00;
    cfg->QuintelSel = 0x0E40;
    TGrpRec* g = cfg->GrpList.AddNew();
    g->BaseAddr = 0x100;
    for (int a = 0x100; a < 0x110; ++a) {
        auto p = std::make_shared<TParaRec>();
        p->Addr = int16_t(a);
        g->ParaList.Add(p);
    }
    return cfg;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const std::shared_ptr<TCfgRec> cfg = makeCfg();
    if (size == 0 || !dir.isValid())
        return 0;
    const bool cpd = data[0] & 1;
    const QString name = QDir(dir.path()).filePath(cpd ? QStringLiteral("in.cpd") : QStringLiteral("in.cp5"));
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    int id = 0;
    tQuintel::ScanCfgId(name, id);
    tQuintel q;
    q.Cfg = cfg;
    const int rc = q.LoadFromFile(name);
    const bool read = rc == 0 || rc == tQuintel::CutShortFile;
    // Whatever was read, the table never exceeds N entries and saves.
    if (read && int(q.Entries.size()) != cfg->QuintelCount)
        __builtin_trap();
    // A last line without its line end is never taken: the table is that of
    // the file without it, and the load says so. A "cpd" file ending at a
    // line end inside an entry is cut there too; lines ended by CR alone
    // give no line at all.
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const TTextLines text = SplitTextLines(bytes, TLineEnds::CrLf);
    const qsizetype wholeEnd = bytes.lastIndexOf('\n') + 1;
    if (read && (rc == tQuintel::CutShortFile) != (text.CutLine > 0 || q.CutInEntry))
        __builtin_trap();
    if (q.CutInEntry && (!cpd || text.CutLine))
        __builtin_trap();
    if (read && text.CrAlone && q.NextId != 0)
        __builtin_trap();
    if (rc == tQuintel::CutShortFile && !q.CutInEntry) {
        const QString wholeName = QDir(dir.path()).filePath(cpd ? QStringLiteral("whole.cpd") : QStringLiteral("whole.cp5"));
        QFile f(wholeName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes.left(wholeEnd));
        f.close();
        tQuintel w;
        w.Cfg = cfg;
        const int wholeRc = w.LoadFromFile(wholeName);
        if ((wholeRc != 0 && !(wholeRc == tQuintel::CutShortFile && w.CutInEntry))
            || w.Entries.size() != q.Entries.size())
            __builtin_trap();
        for (size_t i = 0; i < q.Entries.size(); ++i)
            if (w.Entries[i]->Value != q.Entries[i]->Value || w.Entries[i]->Address != q.Entries[i]->Address
                || w.Entries[i]->Def != q.Entries[i]->Def)
                __builtin_trap();
        for (int k = 1; k <= 7; ++k)
            if (w.Norm[size_t(k)].Format != q.Norm[size_t(k)].Format || w.Norm[size_t(k)].Mul != q.Norm[size_t(k)].Mul)
                __builtin_trap();
    }
    if (!q.Entries.empty())
        q.SaveToFile(QDir(dir.path()).filePath(QStringLiteral("out.cp5")));
    return 0;
}
