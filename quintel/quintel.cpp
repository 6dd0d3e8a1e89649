/*
 * Implements the engine's state machine, which learns the table and then keeps its values current.
 * The owner calls GetRequest for the request of the current State, sends it, and hands the answer
 * to ResponseAvail with its tag; each accepted answer moves State on. States 1 and 2 read an
 * entry's address and definition, 9 selects an entry in selector mode, 4 to 7 read a normalisation
 * set, 3 polls the entries in turn, 8 writes one value, and 0 is idle. Start, Stop and SetValue
 * first come to rest through waitForRest; FWaits and FAlive link that nested wait with notifyRest
 * and the destructor.
 */
#include "quintel/quintel.h"
#include "platform/clock.h"

#include "config/para_answer.h"
#include "config/vortalin_help.h"

#include <QEventLoop>

#include <algorithm>
#include <climits>

tCpEntry::tCpEntry() : Para(std::make_shared<TParaRec>()) {}

tQuintel::tQuintel() = default;

tQuintel::~tQuintel()
{
    // A wait still running (the owner freed the engine from inside it)
    // must not touch the engine any more.
    *FAlive = false;
    // Each wait still running returns from its loop, sees FAlive false and leaves without touching
    // the engine.
    for (QEventLoop* loop : FWaits)
        loop->quit();
}

int tQuintel::quintelCount() const { return Cfg ? std::max<int>(Cfg->QuintelCount, 0) : 0; }
int tQuintel::base() const { return Cfg ? Cfg->QuintelBase : 0; }
// A negative base means selector mode: QuintelBase -40 gives selector S = 40, while QuintelBase
// 100 gives -1 (pair mode).
int tQuintel::selectorPar() const { return base() < 0 ? -base() : -1; }
int tQuintel::valuePar() const { return Cfg ? Cfg->QuintelSel : -1; }
bool tQuintel::newStyle() const { return Cfg && Cfg->NewStyle; }

QString tQuintel::entryName(int n)
{
    // Seven gives "CP07" and twelve gives "CP12"; left(4) keeps the name within tCpEntry's four
    // characters.
    const QString name = n < 10 ? QStringLiteral("CP0%1").arg(n) : QStringLiteral("CP%1").arg(n);
    return name.left(4);
}

std::shared_ptr<TParaRec> tQuintel::paraCopy(const TParaRec* src)
{
    // A null source gives an empty description, so an entry's Para is never null.
    auto p = std::make_shared<TParaRec>();
    if (src)
        src->CopyTo(*p);
    return p;
}

void tQuintel::clearEntries() { Entries.clear(); }

tCpEntry* tQuintel::GetEntry(int Id) const
{
    const int k = IndexOfId(Id);
    // The pointer is owned by Entries and only valid until the table is cleared, as Start does.
    return k < 0 ? nullptr : Entries[size_t(k)].get();
}

int tQuintel::IndexOfId(int Id) const
{
    for (size_t k = 0; k < Entries.size(); ++k)
        if (Entries[k]->Id == Id)
            return int(k);
    return -1;
}

QString tQuintel::SetSelText(int Def)
{
    // Bits 8-9 of Def pick the set text: 0 uses the mask in bits 0-7 (Def 0x0005 gives mask 5), 2
    // uses mask -1, and 1 or 3 use mask 0 (Def 0x0105 gives 0).
    switch ((Def >> 8) & 3) {
    case 0: return SetMaskToStr(int16_t(Def & 0xFF));
    case 2: return SetMaskToStr(-1);
    default: return SetMaskToStr(0);  // 1, and 3, which requests treat as 1
    }
}

// Waiting

// The machine is at rest when no request is outstanding or it stands in
// state 0. The wait lets the message loop run so that the owner's next
// GetRequest or the outstanding answer reaches the engine (Abort then
// stops the machine); it ends when one of them did or after WaitLimitMs.
// Whatever was outstanding is forgotten afterwards: its answer, should it
// still come, belongs to no request of the engine. False when the engine
// was freed meanwhile.
bool tQuintel::waitForRest()
{
    // There is only something to wait for while a request is outstanding outside state 0. Abort
    // makes the next GetRequest or ResponseAvail stop the machine and call notifyRest, which ends
    // the loop.
    if (Busy && State != 0) {
        Abort = true;
        QEventLoop loop;
        qel::TTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &qel::TTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(WaitLimitMs);
        FWaits.push_back(&loop);
        // The flag is copied before exec because the destructor may run inside the loop; after it,
        // neither the engine nor FWaits may be touched.
        const std::shared_ptr<bool> alive = FAlive;
        loop.exec();
        if (!*alive)
            return false;
        FWaits.erase(std::find(FWaits.begin(), FWaits.end(), &loop));
    }
    // With FOutTag 0, a late answer to the forgotten request fails ResponseAvail's tag check.
    Busy = false;
    FOutTag = 0;
    return true;
}

void tQuintel::notifyRest()
{
    if (Busy && State != 0)
        return;
    for (QEventLoop* loop : FWaits)
        loop->quit();
}

// Control

int tQuintel::Start(int Inverter_, std::shared_ptr<TCfgRec> Cfg_, TQuintelOnError OnError_)
{
    // The engine was freed during the wait, so none of its members can be set.
    if (!waitForRest())
        return 0;
    Abort = false;
    clearEntries();
    Inverter = Inverter_;
    Cfg = std::move(Cfg_);
    OnError = std::move(OnError_);
    // Status -2 marks the reading of definitions. Index -1 in state 1 makes the next GetRequest
    // build CP00 first; without a configuration the machine stays at 0.
    Status = -2;
    State = 0;
    if (Cfg) {
        State = 1;
        NextId = 0;
        Index = -1;
        ErrCount = 0;
    }
    return 0;
}

void tQuintel::Stop()
{
    if (!waitForRest())
        return;
    Abort = false;
    Status = -1;
    State = 0;
}

void tQuintel::Reset()
{
    // Reset does not wait: zeroing FOutTag makes the outstanding answer be dropped when it comes.
    Busy = false;
    FOutTag = 0;
    State = 0;
    Status = -1;
    notifyRest();
}

void tQuintel::SetValue(int Id, int Value)
{
    // The first check avoids waiting for an unknown Id; the second is needed because the table may
    // be rebuilt during the wait.
    if (IndexOfId(Id) < 0)
        return;
    if (!waitForRest())
        return;
    Abort = false;
    // The table may have changed while waiting.
    const int k = IndexOfId(Id);
    if (k < 0)
        return;
    // The next GetRequest writes Entries[k], and its answer returns the machine to polling in
    // state 3.
    State = 8;
    Index = k;
    Entries[size_t(k)]->Value = Value;
}

void tQuintel::RequestNotSent()
{
    Busy = false;
    FOutTag = 0;
    notifyRest();
}

// Requests

void tQuintel::fillRequest(TReqRec& Req, bool isRead, int service, int parAdr)
{
    Req.Valid = 1;
    Req.InvAdr = Inverter;
    Req.IsRead = isRead ? 1 : 0;
    Req.Service = service;
    Req.Data.Clear();
    Req.Data.ParAdr = uint16_t(parAdr);
    // The counter wraps from INT_MAX to 1 and never hands out 0, since ResponseAvail takes tag 0
    // as no request.
    FTagCounter = FTagCounter == INT_MAX ? 1 : FTagCounter + 1;
    Req.Tag = FTagCounter;
    FOutTag = FTagCounter;
    FOutService = service;
    Busy = true;
}

// The access of one entry: service -1 without sets, else service 0 with
// the set mask or service 1 with the set addressing.
void tQuintel::fillEntryAccess(TReqRec& Req, const tCpEntry& e, bool isRead)
{
    // The old style carries the value in the 16-bit ParSet field, which is why state 8 refuses
    // values outside int16.
    if (!newStyle()) {
        fillRequest(Req, isRead, QelService::Plain, e.Address);
        if (!isRead)
            Req.Data.ParSet = uint16_t(e.Value);
        return;
    }
    int service = QelService::ParaSetAdr;
    int sel = 1;
    // Def 0x0203 has addressing 2: service ParaSetAdr with ParSet 0. Addressing 0 sends the mask
    // from bits 0-7 with service ParaSet.
    switch ((e.Def >> 8) & 3) {
    case 0:
        service = QelService::ParaSet;
        sel = e.Def & 0xFF;
        break;
    case 2: sel = 0; break;
    default: break;
    }
    fillRequest(Req, isRead, service, e.Address);
    Req.Data.ParSet = uint16_t(sel & 0xFF);
    if (!isRead)
        Req.Data.Value = e.Value;
}

// States 4 to 7: the four reads of normalisation set CpNo. False when
// there is nothing left to read.
bool tQuintel::normRequest(TReqRec& Req)
{
    // Checked at state 4, the start of each set: the old style, or a CpNo past 7, ends the
    // reading.
    if (State == 4 && !(newStyle() && CpNo <= 7))
        return false;
    const int s = selectorPar();
    // With S = 40, states 4 to 7 read parameters 43 to 46. ParSet is Index, which is 2 for set 1
    // and doubles per set (128 for set 7).
    const int first = s >= 0 ? s + 3 : base() + 72;
    fillRequest(Req, true, QelService::ParaSet, first + (State - 4));
    Req.Data.ParSet = uint16_t(Index & 0xFF);
    return true;
}

void tQuintel::finishDefinitions()
{
    // AllSet0 stays true only if every shown entry has set mask 1; undefined entries (Id -1) do
    // not count.
    AllSet0 = true;
    for (const auto& e : Entries) {
        if (e->NormSet > 0 && e->NormSet <= 7) {
            // NormSet 0 leaves the target's own scaling in place.
            const TNormRec& n = Norm[size_t(e->NormSet)];
            e->Para->Mul = n.Mul;
            e->Para->Div = n.Div;
            e->Para->Offset = n.Offset;
            e->Para->Format = uint16_t(n.Format);
        }
        if (e->Id >= 0 && (e->Def & 0xFF) != 1)
            AllSet0 = false;
    }
    // Polling starts at the first entry, and Status -1 ends the "reading definitions" mark.
    Index = 0;
    State = 3;
    Status = -1;
}

void tQuintel::GetRequest(TReqRec& Req)
{
    // Each path that returns without fillRequest leaves Valid 0: nothing to send.
    Req.Valid = 0;
    if (Abort) {
        State = 0;
        Status = -1;
        notifyRest();
        return;
    }
    if (!Cfg)
        State = 0;
    const int n = quintelCount();
    const int s = selectorPar();
    // After a transition that needs no answer, continue re-runs the switch, so a due request is
    // still handed out in this call.
    for (;;) {
        switch (State) {
        case 1:
        case 2:
            // CP00 is built without a read: its address is AccessParAdr, or QuintelSel when that
            // is set.
            if (State == 1 && Index == -1) {
                if (n == 0) {
                    State = 0;
                    return;
                }
                CpNo = 0;
                auto cp0 = std::make_unique<tCpEntry>();
                cp0->Address = Cfg->AccessParAdr;
                cp0->Para = paraCopy(Cfg->FindPara(Cfg->AccessParAdr));
                cp0->Status = NotReadYet;
                cp0->Name = QStringLiteral("CP00");
                cp0->Def = 1;
                cp0->Id = NextId++;
                if (valuePar() >= 0)
                    cp0->Address = int16_t(valuePar());
                Entries.push_back(std::move(cp0));
                Index = base();
                CpNo = 1;
                if (s >= 0)
                    State = 9;
                continue;
            }
            // CpNo counts CP00 as well. When all n entries are known, set 1 of the normalisation
            // reads comes next, starting with Index 2.
            if (CpNo >= n) {
                State = 4;
                Index = 2;
                CpNo = 1;
                continue;
            }
            // In pair mode state 1 reads the address at Index and state 2 reads the definition at
            // Index+1. In selector mode these are S+1 and S+2 after state 9.
            fillRequest(Req, true, QelService::Plain, Index);
            return;
        case 9:
            if (CpNo >= n) {
                State = 4;
                Index = 2;
                CpNo = 1;
                continue;
            }
            // Writing CpNo into S selects the entry whose pair the next two reads return.
            fillRequest(Req, false, QelService::Plain, s);
            Req.Data.ParSet = uint16_t(CpNo);
            Index = s;
            return;
        case 3: {
            const int count = int(Entries.size());
            // Polling continues where ResponseAvail left Index, wrapping to the first entry.
            const int from = Index >= 0 && Index < count ? Index : 0;
            // One round at most: a table without addresses sends nothing.
            for (int i = 0; i < count; ++i) {
                const int k = (from + i) % count;
                if (Entries[size_t(k)]->Address != -1) {
                    Index = k;
                    fillEntryAccess(Req, *Entries[size_t(k)], true);
                    return;
                }
            }
            return;
        }
        case 8: {
            if (Index < 0 || Index >= int(Entries.size())) {
                State = 3;
                Index = 0;
                return;
            }
            const tCpEntry& e = *Entries[size_t(Index)];
            // In the old style a value such as 40000 does not fit: OnError gets code 3 and nothing
            // is sent.
            if (!newStyle() && (e.Value > 32767 || e.Value < -32768)) {
                // A 16-bit write cannot carry the value.
                State = 3;
                const QString name = e.Name;
                if (OnError)
                    OnError(name, 3);
                return;
            }
            fillEntryAccess(Req, e, false);
            return;
        }
        case 4:
        case 5:
        case 6:
        case 7:
            if (!normRequest(Req))
                finishDefinitions();
            return;
        default:
            State = 0;
            Status = -1;
            return;
        }
    }
}

// Answers

// A failed answer while the definitions are read: transmission failures
// are retried up to five times in a row, anything else ends the reading.
bool tQuintel::definitionFailed(int Result)
{
    // Checksum to Parity failures count up, and the sixth in a row ends the reading with Status
    // -3. Any other failure ends it at once. While not ended, State and Index stay put, so
    // GetRequest repeats the same read.
    if (Result >= QelResult::Checksum && Result <= QelResult::Parity)
        ++ErrCount;
    else
        ErrCount = 1000;
    if (ErrCount > 5) {
        Status = -3;
        State = 0;
        return true;
    }
    return false;
}

// After an entry's definition: the next pair of parameters, or in selector
// mode the selection of the next entry.
void tQuintel::afterEntry()
{
    if (selectorPar() >= 0) {
        State = 9;
        Index = selectorPar();
    } else {
        State = 1;
    }
}

void tQuintel::ResponseAvail(const TRecTel& Tel, int Tag)
{
    // Answers with tag 0, or to a forgotten request, are dropped.
    if (Tag == 0 || Tag != FOutTag)
        return;
    FOutTag = 0;
    Busy = false;
    // ParaValue decodes the data by the service of the request.
    const int service = FOutService;
    if (Abort) {
        State = 0;
        Status = -1;
        notifyRest();
        return;
    }
    const int r = Tel.Status;
    // The engine takes every 16-bit value as signed, whatever an entry's
    // description says.
    const int16_t v16 = int16_t(PlainValue(Tel.Data));
    switch (State) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
        if (r != 0) {
            definitionFailed(r);
            break;
        }
        ErrCount = 0;
        if (State == 1) {
            auto e = std::make_unique<tCpEntry>();
            e->Address = v16;
            // For an address of -1, or an unknown parameter, the entry is undefined (Id -1). It is
            // still stored so that later entries keep their numbers, and the definition read is
            // skipped.
            const TParaRec* p = (v16 != -1 && Cfg) ? Cfg->FindPara(v16) : nullptr;
            if (p) {
                e->Para = paraCopy(p);
                e->Status = NotReadYet;
                e->Id = NextId++;
                e->Name = entryName(CpNo);
                Index += 1;
                State = 2;
            } else {
                e->Id = -1;
                Index += 2;
                CpNo += 1;
                afterEntry();
            }
            Entries.push_back(std::move(e));
        } else if (State == 2) {
            if (!Entries.empty()) {
                tCpEntry& e = *Entries.back();
                // In the new style Def is the word itself. In the old style the answer is a set
                // number made into a mask: 3 gives Def 8.
                e.Def = newStyle() ? int32_t(v16) : int32_t(uint32_t(1) << (v16 & 31));
                // With QuintelSel set, the value lives at QuintelSel + CpNo instead of at the
                // learnt address.
                if (valuePar() >= 0)
                    e.Address = int16_t(valuePar() + CpNo);
                e.NormSet = int16_t((e.Def >> 10) & 7);
            }
            Index += 1;
            CpNo += 1;
            afterEntry();
        } else if (State == 9) {
            State = 1;
            Index += 1;
        } else {
            const int16_t low = int16_t(LongValue(Tel.Data) & 0xFFFF);
            if (CpNo >= 1 && CpNo <= 7) {
                TNormRec& n = Norm[size_t(CpNo)];
                switch (State) {
                // Div 0 is stored as 1 so that the scaling never divides by zero.
                case 4: n.Div = low == 0 ? 1 : low; break;
                case 5: n.Mul = low; break;
                case 6: n.Offset = low; break;
                default: n.Format = low; break;
                }
            }
            // Format is the last of a set: the next set follows with the doubled Index.
            if (State == 7) {
                Index <<= 1;
                CpNo += 1;
                State = 4;
            } else {
                State += 1;
            }
        }
        break;
    case 3:
        if (Index >= 0 && Index < int(Entries.size())) {
            tCpEntry& e = *Entries[size_t(Index)];
            // Status tells the owner which row just changed. CP00 reading -3 turns on ShowIdText.
            e.Status = r;
            Status = e.Id;
            if (r == 0) {
                e.Value = ParaValue(service, Tel.Data, nullptr);
                if (Index == 0)
                    ShowIdText = e.Value == -3;
            }
        }
        Index += 1;
        break;
    case 8: {
        State = 3;
        if (Index < 0 || Index >= int(Entries.size()))
            break;
        tCpEntry& e = *Entries[size_t(Index)];
        e.Status = r;
        Status = e.Id;
        // notifyRest runs before the callback, and nothing of the engine is used after it.
        if (r != 0 && OnError) {
            const QString name = e.Name;
            notifyRest();
            OnError(name, r);
            return;
        }
        break;
    }
    default:
        break;
    }
    // The answer is taken and Busy is false, so any wait can end.
    notifyRest();
}
