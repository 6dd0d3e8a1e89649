/*
 * Reads and writes the scope's binary recording files and turns a recording into a text export.
 * ParseScopeFile and ReadScopeFileCfgIds decode the little-endian layout through Reader: a magic
 * that selects the one- or multi-inverter variant, a header, one record per slot, the last sample
 * index and the samples, then an optional notes block found through an offset in the header.
 * SaveToFile writes the same layout with Writer and patches the notes offset once it is known.
 * LoadFromFile works in steps: it settles an unsaved recording, stops any run, reads and parses
 * the file and maps the slots onto a setup. It then matches the file's configuration numbers to
 * project inverters, takes the recording and ends with messages and screen updates.
 */
#include "scope/scope_file.h"

#include "config/cfg_codes.h"
#include "config/lang_lookup.h"
#include "config/cfg_records.h"
#include "config/file_reason.h"
#include "platform/file_save.h"
#include "config/lang_texts.h"
#include "config/vortalin_help.h"
#include "platform/codepage.h"
#include "project/vortalin_prj.h"
#include "scope/scope_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <set>

namespace {

// Sequential little-endian reader over a byte view.
class Reader {
public:
    // Only a view is kept, so the bytes must outlive the reader. When too few bytes remain, every
    // read returns false and leaves the position unmoved, so callers can chain reads with &&.
    explicit Reader(QByteArrayView b) : b_(b) {}
    bool i32(int32_t& v) { return get(v); }
    bool u16(uint16_t& v) { return get(v); }
    bool f64(double& v) { return get(v); }
    bool u8(uint8_t& v) { return get(v); }
    // A negative count is refused as well as one that runs past the end; on failure out is left
    // untouched.
    bool bytes(int n, QByteArray& out)
    {
        if (n < 0 || left() < n)
            return false;
        out = QByteArray(b_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool skip(int64_t n)
    {
        if (n < 0 || left() < n)
            return false;
        pos_ += n;
        return true;
    }
    // The end itself is a valid position; any read from there fails.
    bool seek(int64_t p)
    {
        if (p < 0 || p > b_.size())
            return false;
        pos_ = p;
        return true;
    }
    int64_t left() const { return b_.size() - pos_; }

private:
    // memcpy and then the little-endian conversion read the value whatever the alignment of the
    // data, and give the same result on any host byte order.
    template <class T> bool get(T& v)
    {
        if (left() < int64_t(sizeof(T)))
            return false;
        std::memcpy(&v, b_.data() + pos_, sizeof(T));
        v = qFromLittleEndian(v);
        pos_ += sizeof(T);
        return true;
    }
    QByteArrayView b_;
    int64_t pos_ = 0;
};

// Appends each value little-endian to out. patch32 overwrites four bytes already written at offset
// at, which must lie inside out.
class Writer {
public:
    template <class T> void put(T v)
    {
        v = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&v), sizeof(T));
    }
    void patch32(int at, int32_t v)
    {
        v = qToLittleEndian(v);
        std::memcpy(out.data() + at, &v, 4);
    }
    QByteArray out;
};

} // namespace

// out is reset first, so a failed parse leaves a default image apart from ShortReason. ShortReason
// starts as Empty for no bytes or EndsInHeader otherwise, and is refined as reading gets further.
TScopeFileResult ParseScopeFile(QByteArrayView bytes, TScopeFileImage& out)
{
    out = TScopeFileImage{};
    Reader r(bytes);
    int32_t magic = 0;
    out.ShortReason = bytes.isEmpty() ? FileReason::Empty : FileReason::EndsInHeader;
    if (!r.i32(magic))
        return sfShortHeader;
    if (uint32_t(magic) != kScopeMagic && uint32_t(magic) != kScopeMagicMulti)
        return sfBadMagic;
    out.Multi = uint32_t(magic) == kScopeMagicMulti;
    int32_t lastSlot = 0;
    if (!r.i32(out.NotesOffset) || !r.i32(out.CfgId) || !r.i32(out.TimeBase) || !r.f64(out.StartDate)
        || !r.i32(lastSlot))
        return sfShortHeader;
    // A single-inverter record lacks value 1 (inverter and configuration), so its value v goes to
    // index v+1 for v ≥ 1. For example, the second value (SetSel) lands in Slot[s][2] and index 1
    // stays 0.
    const int values = out.Multi ? 10 : 9;
    // The whole slot table must be present. A negative lastSlot skips this check and is then
    // refused as a bad header by the next test.
    if (lastSlot >= 0 && r.left() < (int64_t(lastSlot) + 1) * values * 4)
        return sfShortHeader;
    // Fewer slots than the scope has is a bad header. Extra slots are read past, and only the
    // first kScopeSlots are kept.
    if (lastSlot < kScopeSlots - 1)
        return sfBadHeader;
    for (int s = 0; s <= lastSlot; ++s)
        for (int v = 0; v < values; ++v) {
            int32_t x = 0;
            // This read is not checked because the length test above already proved that the bytes
            // are there.
            r.i32(x);
            if (s < kScopeSlots)
                out.Slot[s][out.Multi || v == 0 ? v : v + 1] = x;
        }

    // Samples: M + 1 of them; beyond the ring's size they are not read.
    bool shortData = false;
    // The stored value is the last index M, so M+1 samples follow. Above kScopeLastIndex the count
    // is cut and the remaining samples are never read. The notes are still reached, because they
    // are found by seeking.
    int32_t last = 0;
    // A file ending right after the slot table counts as short data, but ShortReason stays
    // EndsInHeader.
    if (!r.i32(last)) {
        shortData = true;  // the sample count is the header's last value
    } else if (last < 0) {
        return sfBadHeader;
    } else {
        const int n = std::min(last, kScopeLastIndex) + 1;
        out.SamplesAnnounced = n;
        out.Samples.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            TScopeSample s;
            if (!(r.i32(s.ChanVal[0]) && r.i32(s.ChanVal[1]) && r.i32(s.ChanVal[2]) && r.i32(s.ChanVal[3])
                  && r.u16(s.TimeDelta))) {
                shortData = true;
                out.ShortReason = FileReason::EndsInSamples;
                break;
            }
            out.Samples.push_back(s);
        }
    }
    // SamplesRead and SamplesAnnounced feed the message about a short file. The image always holds
    // at least one sample (a zero one when none was read), so RingEnd never drops below 0.
    out.SamplesRead = int(out.Samples.size());
    if (out.Samples.empty())
        out.Samples.push_back(TScopeSample{});

    // Notes.
    if (out.NotesOffset > 100) {
        int32_t count = 0;
        if (!r.seek(out.NotesOffset) || !r.i32(count)) {
            // The first cause found is kept: a file already short in its samples keeps that
            // reason.
            if (!shortData)
                out.ShortReason = FileReason::EndsInNotes;
            shortData = true;
        } else {
            for (int i = 0; i < count; ++i) {
                uint8_t len = 0;
                QByteArray line;
                if (!r.u8(len) || !r.bytes(len, line)) {
                    if (!shortData)
                        out.ShortReason = FileReason::EndsInNotes;
                    shortData = true;
                    break;
                }
                // Each note is a one-byte length followed by that many Cp1252 bytes, so a line
                // holds at most 255 bytes.
                out.Notes << fromCodePage(line, CodePage::Cp1252);
            }
        }
    }
    // -1 marks a whole file. On sfShortData everything read so far stays in out.
    if (!shortData)
        out.ShortReason = -1;
    return shortData ? sfShortData : sfOk;
}

// Only the header and the slot table are read. The result is -1 when the bytes run out and 0
// otherwise, including for a file of another kind, where all four numbers stay 0. A
// single-inverter file gives its header number to all four slots. A multi-inverter file gives the
// low 16 bits of value 1 of slots 0 to 3.
int ReadScopeFileCfgIds(QByteArrayView bytes, int& A, int& B, int& C, int& D)
{
    A = B = C = D = 0;
    Reader r(bytes);
    int32_t magic = 0, notes = 0, cfg = 0, timeBase = 0, lastSlot = 0;
    double date = 0;
    if (!r.i32(magic))
        return -1;
    if (uint32_t(magic) != kScopeMagic && uint32_t(magic) != kScopeMagicMulti)
        return 0;
    const bool multi = uint32_t(magic) == kScopeMagicMulti;
    if (!r.i32(notes) || !r.i32(cfg) || !r.i32(timeBase) || !r.f64(date))
        return -1;
    if (!multi)
        A = B = C = D = cfg;
    if (!r.i32(lastSlot))
        return -1;
    int* ids[4] = {&A, &B, &C, &D};
    // A negative lastSlot skips the loop and returns 0, with the numbers found so far.
    for (int s = 0; s <= lastSlot; ++s)
        for (int v = 0; v < (multi ? 10 : 9); ++v) {
            int32_t x = 0;
            if (!r.i32(x))
                return -1;
            if (multi && v == 1 && s < 4)
                *ids[s] = x & 0xFFFF;
        }
    return 0;
}

// Returns -1 when the file is missing, cannot be opened or fails while being read; otherwise the
// result of the byte version.
int ReadScopeFileCfgIds(const QString& FileName, int& A, int& B, int& C, int& D)
{
    A = B = C = D = 0;
    QFile f(FileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return -1;
    return ReadScopeFileCfgIds(QByteArrayView(bytes), A, B, C, D);
}

// ---- the scope's file operations

namespace {
// Prefers the number of the inverter's loaded configuration over the one in its record. Returns 0
// when there is no project or no such inverter.
int cfgNumber(const TVortalinPrj* prj, int inv)
{
    const TPrjInvRec* r = prj ? prj->GetInv(inv) : nullptr;
    if (!r)
        return 0;
    return r->Cfg ? r->Cfg->CfgId : r->CfgId;
}

// Takes the part before the last slash of either kind, e.g. "C:\data\a.sc5" gives "C:\data"; a
// bare name gives an empty string.
QString folderOf(const QString& name)
{
    const int cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : name.left(cut);
}
} // namespace

// With an empty name, the user chooses a file and the extension is forced to sc5. An existing file
// is overwritten only on the first answer to the question.
int TScopeEngine::SaveToFile(const QString& Name)
{
    if (RecState != recIdle)
        return 1;
    QString target = Name;
    if (target.isEmpty()) {
        TSaveDlgOptions opt;
        opt.DefaultExt = QStringLiteral("sc5");
        opt.Filter = FileFilter;
        opt.FilterIndex = 1;
        opt.InitialDir = DataPath;  // the given name has no folder
        const QString chosen = Interaction->ChooseSaveFile(opt, FileName);
        if (chosen.isEmpty())
            return 1;
        target = ChangeExt(chosen, QStringLiteral("sc5"));
        if (QFileInfo::exists(target) &&
            Interaction->Message(LangLookup::Lines(Texts, 0, 13), sbYesNo, Title, 4, target, QString(), QString(), 0,
                                 1) != 0)
            return 1;
    }

    // Channels on more than one inverter make the multi-inverter variant.
    bool multi = false;
    // Only used channels (Address ≥ 0) count. For example, channels on inverters 1, 1 and 2 make
    // the file multi-inverter.
    int inv = -1;
    for (int k = 0; k < kScopeChannels; ++k)
        if (Setup.Chan[k].Address >= 0) {
            if (inv >= 0 && Setup.Chan[k].Inverter != inv)
                multi = true;
            inv = Setup.Chan[k].Inverter;
        }

    Screen->Busy(true);
    Writer w;
    w.put<uint32_t>(multi ? kScopeMagicMulti : kScopeMagic);
    // This placeholder for the notes offset stays 0 when there are no notes, which the parser
    // reads as "no notes".
    w.put<int32_t>(0);
    // The header number comes from channel 0's inverter even when channel 0 is unused.
    w.put<int32_t>(cfgNumber(Project, Setup.Chan[0].Inverter));
    w.put<int32_t>(Setup.TimeBase());
    w.put<double>(StartDate);
    w.put<int32_t>(kScopeSlots - 1);
    // The screen's current scroll position is put into the setup before the slot records are
    // written.
    Setup.ScrollPos() = Screen->ScrollPosition();
    for (const TScopeChannel& c : Setup.Chan) {
        w.put<int32_t>(c.Address);
        if (multi)
            w.put<uint32_t>((uint32_t(uint16_t(c.Inverter)) << 16) + uint32_t(cfgNumber(Project, c.Inverter) & 0xFFFF));
        w.put<int32_t>(c.SetSel);
        w.put<int32_t>(c.YOffset);
        w.put<int32_t>(c.YFactor);
        w.put<uint32_t>(c.Colour);
        w.put<int32_t>(c.TrigLevel);
        w.put<int32_t>(c.General1);
        w.put<int32_t>(c.General2);
        w.put<int32_t>(c.General3);
    }
    // Writes the last index M; the loop then writes M+1 samples from RingStart, wrapping after
    // LastIndex back to 0.
    const int last = Wrapped ? LastIndex : RingEnd;
    w.put<int32_t>(last);
    for (int n = 0, i = RingStart; n <= last; ++n, i = i >= LastIndex ? 0 : i + 1) {
        const TScopeSample& s = Ring[i];
        for (int32_t v : s.ChanVal)
            w.put<int32_t>(v);
        w.put<uint16_t>(s.TimeDelta);
    }
    if (!ScopeNotes.isEmpty()) {
        w.patch32(4, int32_t(w.out.size()));
        w.put<int32_t>(int32_t(ScopeNotes.size()));
        for (const QString& line : ScopeNotes) {
            // Each line is cut to 255 bytes so that its length fits the one-byte field.
            const QByteArray b = toCodePage(line, CodePage::Cp1252).left(255);
            w.put<uint8_t>(uint8_t(b.size()));
            w.out.append(b);
        }
    }
    w.put<uint32_t>(kScopeEndMarker);
    const TSaveResult r = SaveFileAtomically(target, w.out);
    Screen->Busy(false);
    // On failure the message carries the error code, and the recording stays unsaved and keeps its
    // old name.
    if (!r.Ok()) {
        Interaction->Message(FileReason::SaveFailureLines(Texts, LangLookup::Lines(Texts, 0, 30), r), sbOk, Title, 2,
                             target, QString::number(r.Code), QString(), 0, -1);
        return 1;
    }
    Unsaved = false;
    FileName = target;
    Screen->FileChanged();
    Screen->CaptionChanged();
    // The scheduler's entry is refreshed only while the engine is registered with it.
    if (client_.Registered()) {
        client_.SetState(SchedState);
        sched_->ItemChanged(SchedSlot());
    }
    return 0;
}

// Returns the lowest project address whose configuration matches. Otherwise it asks the user. The
// first answer adds an offline inverter with that configuration and returns it, or -1 if adding
// fails or there is no project. Cancel returns -2 only while the scope's inverter is in the
// project; every other case returns -1.
int TScopeEngine::FindInverterByCfg(int CfgId)
{
    for (int a = 0; a <= MaxInvAdr; ++a)
        if (inProject(a) && cfgNumber(Project, a) == CfgId)
            return a;
    const int r = Interaction->Message(LangLookup::Lines(Texts, 0, 44), sbYesNoCancel, Title, 4, QString::number(CfgId),
                                       QString(), QString(), 0, 1);
    if (r == 0 && Project) {
        const int n = Project->NewInv(-1, CfgId, QString(), prOffline, true, true, true, false, true);
        return n < 0 ? -1 : n;
    }
    if (r == 2)
        return inProject(ScopeInv) ? -2 : -1;
    return -1;
}

namespace {
// The scope's setup with the file's slot records in it, in range; the
// configuration number of each slot of a multi-inverter file goes to cfgs.
TScopeSetup setupOfFile(const TScopeSetup& base, const TScopeFileImage& img, int (&cfgs)[kScopeSlots])
{
    // Starting from the current setup keeps fields the file does not carry. A single-inverter file
    // leaves each Inverter as it is, to be matched later. An inverter number outside 0..MaxInvAdr
    // becomes 1. Para is cleared, and Clamp brings the values into range.
    TScopeSetup s = base;
    s.TimeBase() = img.TimeBase;
    for (int k = 0; k < kScopeSlots; ++k) {
        TScopeChannel& c = s.Chan[k];
        const int32_t* v = img.Slot[k];
        cfgs[k] = 0;
        c.Address = int16_t(v[0]);
        if (img.Multi) {
            cfgs[k] = v[1] & 0xFFFF;
            const int inv = v[1] >> 16;
            c.Inverter = int16_t(inv < 0 || inv > MaxInvAdr ? 1 : inv);
        }
        c.SetSel = int16_t(v[2]);
        c.YOffset = v[3];
        c.YFactor = v[4];
        c.Colour = uint32_t(v[5]);
        c.TrigLevel = v[6];
        c.General1 = v[7];
        c.General2 = v[8];
        c.General3 = v[9];
        c.Para = nullptr;
    }
    s.Clamp();
    return s;
}
} // namespace

// The question loops because a save can be cancelled or fail and leave Unsaved set. The first
// answer saves, the second gives the recording up, and any other answer cancels.
bool TScopeEngine::settleUnsaved()
{
    while (Unsaved) {
        const int r = Interaction->Message(LangLookup::Lines(Texts, 0, 24), sbYesNoCancel, Title, 4, QString(),
                                           QString(), QString(), 0, 2);
        if (r == 0)
            SaveToFile(QString());
        else if (r == 1)
            Unsaved = false;
        else
            return false;
    }
    return true;
}

// On failure it also clears the busy state the caller set and marks the file as refused.
bool TScopeEngine::readRecordingFile(const QString& Name, QByteArray& bytes)
{
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly)) {
        Screen->Busy(false);
        FileRefused = true;
        Interaction->Message(LangLookup::Lines(Texts, 0, 29), sbOk, Title, 2, Name, QString::number(IoOpenErrorCode(Name, false)), QString(), 0, -1);
        return false;
    }
    bytes = f.readAll();
    return true;
}

// The scope's inverter is kept when it is in the project with the file's number; otherwise the
// user is asked. A result of -1 keeps the current scopeInv. Only cancel returns false, and
// afterwards every channel is placed on scopeInv.
bool TScopeEngine::matchOneInverter(int CfgId, TScopeSetup& s, int& scopeInv)
{
    if (!(inProject(scopeInv) && cfgNumber(Project, scopeInv) == CfgId)) {
        const int r = FindInverterByCfg(CfgId);
        if (r == -2)
            return false;
        if (r >= 0)
            scopeInv = r;
    }
    for (TScopeChannel& c : s.Chan)
        c.Inverter = int16_t(scopeInv);
    return true;
}

// Cancel stops the questions, and the remaining channels keep the inverters from the file. Only
// channel 0 moves scopeInv. A declined channel keeps its file inverter.
void TScopeEngine::matchSlotInverters(int (&cfgs)[kScopeSlots], TScopeSetup& s, int& scopeInv)
{
    std::set<int> declined;
    for (int k = 0; k < kScopeChannels; ++k) {
        TScopeChannel& c = s.Chan[k];
        if (declined.count(cfgs[k]))
            continue;
        if (inProject(c.Inverter) && cfgNumber(Project, c.Inverter) == cfgs[k])
            continue;
        const int r = FindInverterByCfg(cfgs[k]);
        if (r == -2)
            break;
        if (r >= 0) {
            c.Inverter = int16_t(r);
            if (k == 0)
                scopeInv = r;
            continue;
        }
        // Declined: later channels of that number take the scope's own
        // configuration; without one they count as declined too.
        if (inProject(scopeInv)) {
            // Later channels with the declined number now look for the scope's configuration,
            // which the project holds, so the declined number is not asked about again.
            for (int j = k + 1; j < kScopeChannels; ++j)
                if (cfgs[j] == cfgs[k])
                    cfgs[j] = cfgNumber(Project, scopeInv);
        } else {
            declined.insert(cfgs[k]);
        }
    }
}

// The samples fill the ring from index 0, and RecTime is the sum of their deltas. For example,
// deltas 0, 10 and 10 give 20. A start date that is not finite becomes 0.
void TScopeEngine::takeRecording(const TScopeSetup& s, const TScopeFileImage& img, int scopeInv, const QString& Name,
                                 bool shortRead, bool unfinishedSave)
{
    ScopeInv = scopeInv;
    Setup = s;
    for (int k = 0; k < kScopeChannels; ++k)
        Setup.Chan[k].Invisible = 0;
    LastIndex = kScopeLastIndex;
    RecTime = 0;
    for (size_t i = 0; i < img.Samples.size(); ++i) {
        Ring[i] = img.Samples[i];
        RecTime += img.Samples[i].TimeDelta;
    }
    ScopeNotes = img.Notes;
    StartDate = std::isfinite(img.StartDate) ? img.StartDate : 0;
    RingStart = 0;
    RingEnd = int(img.Samples.size()) - 1;
    Wrapped = false;
    Unsaved = false;
    TrigIndex = -1;
    // A recording cut short is shown but not bound to its file: Save asks
    // for a name rather than writing the shorter recording over it. So is
    // one whose last save did not end, which may be cut anywhere.
    FileName = shortRead || unfinishedSave ? QString() : Name;
    ReadFrom = Name;
}

// Without the scope's inverter in the project, short data raises no message and the screen is not
// updated. Returns 0 only when the file was taken.
int TScopeEngine::endLoad(const QString& Name, const TScopeFileImage& img, bool shortRead, bool shortHeader,
                          bool taken)
{
    Screen->Busy(false);
    // A header cut short is the file's fault whatever the project holds,
    // as a file of another kind is.
    if ((shortRead && inProject(ScopeInv)) || shortHeader) {
        QStringList lines = LangLookup::Lines(Texts, 0, 29);
        lines << FileReason::Text(Texts, img.ShortReason, QString::number(img.SamplesRead),
                                  QString::number(img.SamplesAnnounced));
        Interaction->Message(lines, sbOk, Title, 2, Name, QString::number(kIoReadError), QString(), 0, -1);
    }
    if (inProject(ScopeInv)) {
        CheckChannels();
        FileLoading = false;
        Screen->RedrawAll();
        Screen->CaptionChanged();
        if (client_.Registered()) {
            client_.SetState(SchedState);
            sched_->ItemChanged(SchedSlot());
        }
        Screen->FileChanged();
    }
    FileLoading = false;
    return taken ? 0 : 1;
}

// Returns 0 only when the whole file was taken and no interrupted-save copy exists. A missing file
// returns 1 without a message and without FileRefused.
int TScopeEngine::LoadFromFile(const QString& Name)
{
    FileRefused = false;
    if (!settleUnsaved() || !QFileInfo::exists(Name))
        return 1;
    // The file replaces the recording: one still running ends first.
    Stop();
    Screen->Busy(true);
    QByteArray bytes;
    if (!readRecordingFile(Name, bytes))
        return 1;

    TScopeFileImage img;
    const TScopeFileResult res = ParseScopeFile(QByteArrayView(bytes), img);
    const bool shortRead = res == sfShortData;
    const bool shortHeader = res == sfShortHeader;
    // Kept for the layout when the file is damaged as well as when it is
    // taken whole; a file whose inverter question is cancelled is not.
    if (res != sfOk)
        ReadFrom = Name;
    if (res == sfBadMagic || res == sfBadHeader) {
        FileRefused = true;
        Interaction->Message(LangLookup::Lines(Texts, 0, 25), sbOk, Title, 2, Name, QString(), QString(), 0, -1);
        return endLoad(Name, img, shortRead, shortHeader, false);
    }
    if (shortHeader) {
        FileRefused = true;
        return endLoad(Name, img, shortRead, shortHeader, false);
    }

    // cfgs receives each slot's configuration number and is then used, and changed, only for a
    // multi-inverter file.
    int cfgs[kScopeSlots];
    TScopeSetup s = setupOfFile(Setup, img, cfgs);
    FileLoading = true;
    int scopeInv = ScopeInv;
    if (img.Multi)
        matchSlotInverters(cfgs, s, scopeInv);
    else if (!matchOneInverter(img.CfgId, s, scopeInv))
        return endLoad(Name, img, shortRead, shortHeader, false);  // cancelled: nothing of the file is taken

    // A copy left by an interrupted save keeps the recording unbound and is reported after the
    // screen has been updated.
    const QString copy = FindSaveCopy(Name);
    takeRecording(s, img, scopeInv, Name, shortRead, !copy.isEmpty());
    const bool shown = endLoad(Name, img, shortRead, shortHeader, true) == 0;
    if (!copy.isEmpty())
        Interaction->Message(FileReason::InterruptedSaveLines(Texts, Name, copy), sbOk, Title, 2, Name, QString(),
                             QString(), 0, -1);
    return shown && !shortRead && copy.isEmpty() ? 0 : 1;
}

// Lines end in CRLF. The first line is AppName, FileName and four empty fields, then come the
// notes and a header row of TIME plus each channel's id text or OFF. Each sample row has the
// running time (sum of deltas, e.g. 0, 10, 20) and the four values, each followed by a comma.
QByteArray TScopeEngine::ExportText() const
{
    QString t;
    const QString crlf = QStringLiteral("\r\n");
    t += AppName + u',' + FileName + QStringLiteral(", , , ,") + crlf;
    for (const QString& n : ScopeNotes)
        t += n + crlf;
    t += QStringLiteral("TIME ,");
    for (int k = 0; k < kScopeChannels; ++k)
        t += Setup.Chan[k].Para ? Setup.Chan[k].Para->GetIdText() + u',' : QStringLiteral("OFF,");
    t += crlf;
    // A wrapped ring exports all LastIndex+1 samples; otherwise the span from RingStart to
    // RingEnd.
    const int count = Wrapped ? LastIndex + 1 : RingEnd - RingStart + 1;
    int64_t time = 0;
    for (int n = 0, i = RingStart; n < count; ++n, i = i >= LastIndex ? 0 : i + 1) {
        const TScopeSample& s = Ring[i];
        time += s.TimeDelta;
        t += QString::number(time) + u',';
        for (int32_t v : s.ChanVal)
            t += QString::number(v) + u',';
        t += crlf;
    }
    return toCodePage(t, CodePage::Cp1252);
}

// Refused while recording. The suggested name is the recording's name without its extension, in
// its folder or else in DataPath. Unlike a save, the recording's FileName and Unsaved flag stay
// unchanged.
int TScopeEngine::DoExport()
{
    if (RecState != recIdle)
        return 1;
    TSaveDlgOptions opt;
    opt.DefaultExt = QStringLiteral("se5");
    opt.Filter = FileFilter;
    opt.FilterIndex = 2;
    opt.InitialDir = folderOf(FileName).isEmpty() ? DataPath : folderOf(FileName);
    const int dot = FileName.lastIndexOf(u'.');
    const QString chosen = Interaction->ChooseSaveFile(opt, dot < 0 ? FileName : FileName.left(dot));
    if (chosen.isEmpty())
        return 1;
    const QString target = ChangeExt(chosen, QStringLiteral("se5"));
    if (QFileInfo::exists(target) &&
        Interaction->Message(LangLookup::Lines(Texts, 0, 13), sbYesNo, Title, 4, target, QString(), QString(), 0, 1) !=
            0)
        return 1;
    Screen->Busy(true);
    const TSaveResult r = SaveFileAtomically(target, ExportText());
    Screen->Busy(false);
    if (!r.Ok()) {
        Interaction->Message(FileReason::SaveFailureLines(Texts, LangLookup::Lines(Texts, 0, 30), r), sbOk, Title, 2,
                             target, QString::number(r.Code), QString(), 0, -1);
        return 1;
    }
    return 0;
}

void TScopeEngine::AddProj1Click()
{
    // The file is added, bound to the scope's inverter, only when FindFile answers -2 for it.
    if (Project && !FileName.isEmpty() && Project->FindFile(FileName) == -2)
        Project->AddFile(FileName, ScopeInv);
}
