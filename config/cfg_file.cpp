/*
 * Writes and reads the binary configuration file. BuildCfgFile writes a header with four offset
 * slots (groups at 22, plain texts at 26, info at 30, trailer at 34), then the blocks, patching
 * each slot once its block's position is known. ParseCfgHeader reads the header alone, and
 * LayoutOf derives from it which optional blocks the file had, so a rebuild writes the same ones.
 * ParseCfgBody then follows the offsets. A slot left at 0 means the block is absent.
 */
#include "config/cfg_file.h"

#include "config/cfg_bytes.h"
#include "config/cfg_codes.h"
#include "platform/file_save.h"
#include "config/progress_iface.h"
#include "platform/codepage.h"

#include <QFileInfo>

namespace {

// Header: version 2 + magic 14 + style 2 + number 4 + four offsets 16 + reserved 16 = 54 bytes.
// The other sizes are those of one record as written. For example, a definition is mask 4 + name
// 48 + value offset 4 = 56.
constexpr int kHeaderSize = 54;
constexpr int kGroupRecSize = 62;
constexpr int kParaRecSize = 90;
constexpr int kPlainIndexSize = 6;
constexpr int kDefRecSize = 56;
constexpr int kValueRecSize = 53;
// Info block: two names of 48 + five addresses 10 + three values 12 + MaxSet 1 + three quintel
// fields 6 = 125, which ParseCfgBody checks is left before reading it.
constexpr int kInfoSize = 125;
constexpr int kNameSize = 48;

void writeName(ByteWriter& w, const TNames& names)
{
    // Only name 0 is stored. Every reader sets name 1 to a copy of it.
    w.lenString(names.Get(0), kMaxNameLen);
}

void writeParam(ByteWriter& w, const TParaRec& p)
{
    w.i16(p.Addr);
    w.u16(p.TextId);
    w.i32(p.LowerLim);
    w.i32(p.UpperLim);
    w.i32(p.DefVal);
    w.u32(p.Attr);
    w.u32(p.Flags);
    w.i16(p.Mul);
    w.i16(p.Div);
    w.i16(p.Offset);
    w.u16(p.Format);
    // The four zero bytes keep the record at its fixed size, and readParam skips them. The link to
    // the table is rebuilt from TextId when the file is read.
    w.zeros(4);  // the PlainText reference is never written
    w.lenString(p.GetIdText(), kMaxIdTextLen);
    w.u8(p.DefCount);
    writeName(w, p.Name);
}

}  // namespace

QByteArray BuildCfgFile(const TCfgRec& cfg, const CfgFileLayout& layout)
{
    ByteWriter w;
    w.i16(layout.version);
    w.raw(kCfgMagic, 14);
    w.i16(cfg.NewStyle ? 1 : 0);
    w.i32(cfg.CfgId);
    // The zeros fill the four offset slots and the reserved bytes. A slot whose block is not
    // written keeps 0, which the reader takes as absent.
    w.zeros(4 * 4 + 16);  // four offsets, reserved

    // Groups, then the parameter block of each.
    w.patchI32(22, static_cast<int32_t>(w.pos()));
    w.i32(cfg.GrpList.Count());
    // Each group record ends in a 0 placeholder for its parameter block. Its position is kept, so
    // the second loop can patch it once the blocks follow all group records.
    std::vector<qsizetype> groupOffsetAt;
    for (const auto& g : cfg.GrpList) {
        w.u8(g->Index);
        w.raw(g->IdChar.data(), 2);
        w.raw(&g->Shortcut, 1);
        w.i16(g->Prop);
        w.u8(g->MaxPara);
        w.u8(g->LastPara);
        w.i16(g->BaseAddr);
        writeName(w, g->Name);
        groupOffsetAt.push_back(w.pos());
        w.i32(0);
    }
    for (int i = 0; i < cfg.GrpList.Count(); ++i) {
        const TGrpRec* g = cfg.GrpList.GetItem(i);
        w.patchI32(groupOffsetAt[static_cast<size_t>(i)], static_cast<int32_t>(w.pos()));
        w.i32(g->ParaList.Count());
        for (const auto& p : g->ParaList)
            writeParam(w, *p);
    }

    // Plain-text index, then per table its definitions and their values.
    w.patchI32(26, static_cast<int32_t>(w.pos()));
    w.i32(cfg.PlainTexts.Count());
    // The same two passes are used for tables, and inside each table for its definitions and their
    // value lists.
    std::vector<qsizetype> tableOffsetAt;
    for (const auto& t : cfg.PlainTexts) {
        w.i16(t->TextId);
        tableOffsetAt.push_back(w.pos());
        w.i32(0);
    }
    for (int i = 0; i < cfg.PlainTexts.Count(); ++i) {
        const TPlainTextRec* t = cfg.PlainTexts.GetItem(i);
        w.patchI32(tableOffsetAt[static_cast<size_t>(i)], static_cast<int32_t>(w.pos()));
        w.i32(t->DefList.Count());
        std::vector<qsizetype> defOffsetAt;
        for (const auto& d : t->DefList) {
            w.u32(d->Mask);
            writeName(w, d->Name);
            defOffsetAt.push_back(w.pos());
            w.i32(0);
        }
        for (int k = 0; k < t->DefList.Count(); ++k) {
            const TDefRec* d = t->DefList.GetItem(k);
            w.patchI32(defOffsetAt[static_cast<size_t>(k)], static_cast<int32_t>(w.pos()));
            w.i32(d->SubList.Count());
            for (const auto& s : d->SubList) {
                w.i32(s->Value);
                w.u8(s->Attr);
                writeName(w, s->Name);
            }
        }
    }

    // Without info, slot 30 stays 0, and ParseCfgBody then fills default addresses and MaxSet 7.
    if (layout.withInfo) {
        w.patchI32(30, static_cast<int32_t>(w.pos()));
        w.lenString(cfg.GroupName, kMaxNameLen);
        w.lenString(cfg.TypeName, kMaxNameLen);
        w.i16(cfg.AccessParAdr);
        w.i16(cfg.SetPtrParAdr);
        w.i16(cfg.ActSetParAdr);
        w.i16(cfg.TypeParAdr);
        w.i16(cfg.FinishParAdr);
        w.i32(cfg.AccessValue);
        w.i32(cfg.TypeValue);
        w.i32(cfg.FinishValue);
        w.u8(cfg.MaxSet);
        w.u16(static_cast<uint16_t>(cfg.QuintelCount));
        w.i16(cfg.QuintelSel);
        w.i16(cfg.QuintelBase);
    }
    // The trailer is count 1, ScopeBase and the end mark. Only versions up to kCfgFileVersion
    // carry it, matching LayoutOf and the reader.
    if (layout.withTrailer && layout.version <= kCfgFileVersion) {
        w.patchI32(34, static_cast<int32_t>(w.pos()));
        w.i32(1);
        w.i32(cfg.ScopeBase);
        w.u32(kCfgTrailerEndMark);
    }
    return w.data();
}

// A short read gives kIoReadError. A version above kCfgFileOldVersion, or a different magic
// (compared ignoring case), gives kErrNotCfgFile.
int ParseCfgHeader(const QByteArray& data, CfgFileHeader& h)
{
    ByteReader r(data);
    h.version = r.i16();
    if (r.failed())
        return kIoReadError;
    if (h.version > kCfgFileOldVersion)
        return kErrNotCfgFile;
    const QByteArray magic = r.bytes(14);
    if (r.failed())
        return kIoReadError;
    if (magic.compare(QByteArray(kCfgMagic), Qt::CaseInsensitive) != 0)
        return kErrNotCfgFile;
    h.newStyle = r.i16() != 0;
    h.cfgId = r.i32();
    if (r.failed())
        return kIoReadError;
    h.groupOffset = r.i32();
    h.plainOffset = r.i32();
    h.infoOffset = r.i32();
    h.trailerOffset = r.i32();
    // The offsets may run past the data and still yield 0. offsetsRead records this, and
    // ParseCfgBody returns kIoReadError for such a header.
    h.offsetsRead = !r.failed();
    return 0;
}

CfgFileLayout LayoutOf(const CfgFileHeader& h)
{
    CfgFileLayout l;
    l.version = h.version;
    l.withInfo = h.infoOffset != 0;
    // A trailer offset in a version that takes no trailer is ignored, as the reader ignores it.
    l.withTrailer = h.version <= kCfgFileVersion && h.trailerOffset != 0;
    return l;
}

namespace {

// Definitions and values of one table at the reader's position.
bool readDefinitions(ByteReader& r, TPlainTextRec& table)
{
    const int32_t defCount = r.count(kDefRecSize);
    for (int32_t k = 0; k < defCount && !r.failed(); ++k) {
        auto def = std::make_shared<TDefRec>();
        def->Mask = r.u32();
        def->Name.Set(0, r.lenString(kMaxNameLen));
        def->Name.Set(1, def->Name.Get(0));
        const int32_t valueOffset = r.i32();
        if (r.failed())
            return false;
        if (valueOffset != 0) {
            // The reader jumps to the value list and comes back, so the next definition record is
            // read right behind this one.
            const qsizetype back = r.pos();
            r.seek(valueOffset);
            const int32_t valueCount = r.count(kValueRecSize);
            for (int32_t s = 0; s < valueCount && !r.failed(); ++s) {
                auto sub = std::make_shared<TSubRec>();
                sub->Value = r.i32();
                sub->Attr = r.u8();
                sub->Name.Set(0, r.lenString(kMaxNameLen));
                sub->Name.Set(1, sub->Name.Get(0));
                // A value or definition whose read failed is not added, and the failed reader ends
                // both loops.
                if (!r.failed())
                    def->SubList.Add(std::move(sub));
            }
            r.seek(back);
        }
        if (!r.failed())
            table.DefList.Add(std::move(def));
    }
    return !r.failed();
}

bool readParam(ByteReader& r, TParaRec& p)
{
    p.Addr = r.i16();
    p.TextId = r.u16();
    p.LowerLim = r.i32();
    p.UpperLim = r.i32();
    p.DefVal = r.i32();
    p.Attr = r.u32();
    p.Flags = r.u32();
    p.Mul = r.i16();
    p.Div = r.i16();
    p.Offset = r.i16();
    p.Format = r.u16();
    // These are the four reserved bytes that writeParam zeroes.
    r.bytes(4);
    p.SetIdText(r.lenString(kMaxIdTextLen));
    p.DefCount = r.u8();
    p.Name.Set(0, r.lenString(kMaxNameLen));
    p.Name.Set(1, p.Name.Get(0));
    return !r.failed();
}

}  // namespace

int ParseCfgBody(const QByteArray& data, const CfgFileHeader& h, TCfgRec& cfg, IProgress* progress)
{
    if (!h.offsetsRead)
        return kIoReadError;
    ByteReader r(data);

    // Plain texts are read before groups, although written after them, because each parameter is
    // linked by TextId to a table already read.
    if (h.plainOffset != 0) {
        r.seek(h.plainOffset);
        const int32_t tableCount = r.count(kPlainIndexSize);
        // Each section sets its own maximum, so the position restarts at 0 for the groups. A
        // cancel returns at once with what has been read so far left in cfg.
        if (progress)
            progress->SetMax(tableCount);
        for (int32_t i = 0; i < tableCount && !r.failed(); ++i) {
            if (progress) {
                progress->SetPosition(i);
                if (progress->Cancelled())
                    return kErrCancelled;
            }
            auto table = std::make_shared<TPlainTextRec>();
            table->TextId = r.i16();
            const int32_t defOffset = r.i32();
            // A break leaves the reader failed, so the check after the loop returns kIoReadError.
            if (r.failed())
                break;
            if (defOffset != 0) {
                const qsizetype back = r.pos();
                r.seek(defOffset);
                if (!readDefinitions(r, *table))
                    break;
                r.seek(back);
            }
            cfg.PlainTexts.Add(std::move(table));
        }
        if (r.failed())
            return kIoReadError;
    }

    if (h.groupOffset != 0) {
        r.seek(h.groupOffset);
        const int32_t groupCount = r.count(kGroupRecSize);
        if (progress)
            progress->SetMax(groupCount);
        for (int32_t i = 0; i < groupCount && !r.failed(); ++i) {
            if (progress) {
                progress->SetPosition(i);
                if (progress->Cancelled())
                    return kErrCancelled;
            }
            auto g = std::make_shared<TGrpRec>();
            g->Index = r.u8();
            const QByteArray id = r.bytes(2);
            const QByteArray shortcut = r.bytes(1);
            g->Prop = r.i16();
            g->MaxPara = r.u8();
            g->LastPara = r.u8();
            g->BaseAddr = r.i16();
            g->Name.Set(0, r.lenString(kMaxNameLen));
            g->Name.Set(1, g->Name.Get(0));
            const int32_t paraOffset = r.i32();
            if (r.failed())
                break;
            // The id and shortcut bytes are stored only after the read of the whole record
            // succeeded.
            g->IdChar = {id[0], id[1]};
            g->Shortcut = shortcut[0];
            // A group with offset 0 is dropped here, and one whose block held no parameters is
            // dropped below.
            if (paraOffset == 0)
                continue;
            const qsizetype back = r.pos();
            r.seek(paraOffset);
            const int32_t paraCount = r.count(kParaRecSize);
            for (int32_t k = 0; k < paraCount && !r.failed(); ++k) {
                auto p = std::make_shared<TParaRec>();
                if (!readParam(r, *p))
                    break;
                p->PlainText = cfg.PlainTexts.FindIdShared(p->TextId);
                g->ParaList.Add(std::move(p));
            }
            // Returning to the position after the group record lets the next group be read in
            // sequence.
            r.seek(back);
            if (r.failed())
                break;
            if (g->ParaList.Count() > 0)
                cfg.GrpList.Add(std::move(g));
        }
        if (r.failed())
            return kIoReadError;
    }

    if (h.infoOffset != 0) {
        r.seek(h.infoOffset);
        if (r.remaining() < kInfoSize)
            return kIoReadError;
        cfg.GroupName = r.lenString(kMaxNameLen);
        cfg.TypeName = r.lenString(kMaxNameLen);
        cfg.AccessParAdr = r.i16();
        cfg.SetPtrParAdr = r.i16();
        cfg.ActSetParAdr = r.i16();
        cfg.TypeParAdr = r.i16();
        cfg.FinishParAdr = r.i16();
        cfg.AccessValue = r.i32();
        cfg.TypeValue = r.i32();
        cfg.FinishValue = r.i32();
        cfg.MaxSet = r.u8();
        cfg.QuintelCount = r.u16();
        cfg.QuintelSel = r.i16();
        cfg.QuintelBase = r.i16();
        if (r.failed())
            return kIoReadError;
    } else {
        cfg.GroupName.clear();
        cfg.TypeName.clear();
        // Without an info block, the addresses become -1, MaxSet 7 and the quintel count 0. The
        // access, type and finish values and QuintelSel and QuintelBase keep what cfg held.
        cfg.AccessParAdr = cfg.SetPtrParAdr = cfg.ActSetParAdr = cfg.TypeParAdr = cfg.FinishParAdr = -1;
        cfg.MaxSet = 7;
        cfg.QuintelCount = 0;
    }

    // Versions up to kCfgFileVersion take ScopeBase from the trailer, or 0 without one. Later
    // versions get a fixed base by style: -1 for new style, 0x3200 otherwise.
    if (h.version <= kCfgFileVersion) {
        cfg.ScopeBase = 0;
        if (h.trailerOffset != 0) {
            r.seek(h.trailerOffset);
            const int32_t entries = r.i32();
            // Only the first entry is read. A count of 0 or below keeps 0, and the end mark is not
            // checked.
            if (entries > 0)
                cfg.ScopeBase = static_cast<int16_t>(r.i32());
            if (r.failed())
                return kIoReadError;
        }
    } else {
        cfg.ScopeBase = cfg.NewStyle ? -1 : 0x3200;
    }
    return 0;
}

TSaveResult TCfgRec::SaveToFile(const QString& fileName)
{
    // Written beside the target and renamed over it only when complete, so a
    // failed save leaves the old file as it was.
    const TSaveResult result = SaveFileAtomically(fileName, BuildCfgFile(*this));
    if (!result.Ok())
        return result;
    // The file name and date change only after a successful save, so on failure the record still
    // names its old file.
    FileName = fileName;
    FileDate = QFileInfo(fileName).lastModified();
    return result;
}
