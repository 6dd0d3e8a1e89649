/*
 * Runs a scope recording through a scheduler client, whose callbacks ask for the next request
 * (BuildRequest), deliver answers tagged by origin (HandleReply) and report project changes.
 * RecState is a state machine: start() takes either the online path (channel set-up, then
 * sampling) or the offline path (writing the inverter's scope block, polling its status, then
 * reading its memory sample by sample). Answers are assembled channel by channel in stage_ and
 * committed into the Ring, with time deltas, wrap-around, an optional software trigger and screen
 * updates. CheckChannels resolves every channel against the project and decides whether one fast
 * read of all channels (FastService 18) can replace per-channel reads.
 */
#include "scope/scope_engine.h"

#include "config/answer_fields.h"
#include "config/cfg_records.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "config/para_answer.h"
#include "project/vortalin_prj.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

namespace {
// Tags from kTagChannel up belong to sample values. Lower tags are set-up writes or stored-setting
// reads: the low nibble is the channel, bits 0x30 the kind (0x10 address, 0x20 selection, 0x30
// offline setting), and 0x100 marks a read whose value is kept.
constexpr int kTagChannel = 10000;
constexpr int kTagStatus = 20000;
constexpr int kTagSelect = 20001;
constexpr int kTagStopOffline = 20002;
// Largest time delta that fits the uint16 TimeDelta of a sample.
constexpr int kMaxDelta = 0xFFFF;

// A plain parameter access (service -1); a write carries its 16-bit value
// in ParSet.
void plainRequest(TReqRec& Req, int parAdr, bool read, int tag, int value = 0)
{
    Req.Valid = 1;
    Req.Service = QelService::Plain;
    Req.IsRead = read ? 1 : 0;
    Req.Data.ParAdr = uint16_t(parAdr);
    // A read always sends ParSet 0; a write puts its value there truncated to 16 bits.
    Req.Data.ParSet = read ? 0 : uint16_t(value);
    Req.Tag = tag;
}

// A steady clock, so changes to the wall clock do not distort sample deltas.
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// The engine reads time only through these two members: milliseconds from the steady clock, and
// the current date as a DateOf day count.
TScopeEngine::TScopeEngine()
    : NowMs(steadyMs), NowDate([] { return DateOf(QDateTime::currentDateTime()); })
{
}

TScopeEngine::~TScopeEngine()
{
    // Unregistering stops the scheduler from calling the callbacks, which capture this, after the
    // engine is gone.
    SetScheduler(nullptr);
}

double TScopeEngine::DateOf(const QDateTime& t)
{
    // Whole days since the epoch plus the fraction of the day, e.g. 06:00 adds 0.25.
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

void TScopeEngine::SetScheduler(TScheduler* Sch, QObject* Form)
{
    // Any earlier registration is dropped first; a null scheduler leaves the engine with none. A
    // new client starts paused.
    client_.Unregister();
    sched_ = Sch;
    if (!sched_)
        return;
    client_ = TSchClient(
        *sched_, Form, [this](TReqRec& req) { BuildRequest(req); },
        [this](const TRecTel& rsp, int tag) { HandleReply(rsp, tag); }, [this] { ProjectChanged(); });
    if (client_.Registered())
        SchedState = client_.SetState(csPaused);
}

// ---- helpers

void TScopeEngine::message(const QStringList& lines, int icon)
{
    Interaction->Message(lines, sbOk, Title, icon, QString(), QString(), QString(), 0, -1);
}

bool TScopeEngine::inProject(int inv) const
{
    return Project && Project->GetInv(inv) != nullptr;
}

TCfgRec* TScopeEngine::cfgOf(int inv) const
{
    const TPrjInvRec* r = Project ? Project->GetInv(inv) : nullptr;
    return r ? r->Cfg.get() : nullptr;
}

QString TScopeEngine::invLine(int inv) const
{
    const TPrjInvRec* r = Project ? Project->GetInv(inv) : nullptr;
    const QString name = r ? r->GetName().trimmed() : QString();
    // Uses the drive's trimmed name, or a generic text plus its address when there is no name.
    return name.isEmpty() ? LangLookup::Text(Texts, 0, 0) + u':' + QString::number(inv) : name;
}

void TScopeEngine::usedChannels()
{
    // LastChan -1 means no used channel. Example: channels 1 and 3 used give FirstChan 1 and
    // LastChan 3.
    FirstChan = 4;
    LastChan = -1;
    for (int k = 0; k < kScopeChannels; ++k)
        if (Setup.Chan[k].Address >= 0) {
            LastChan = k;
            FirstChan = std::min(FirstChan, k);
        }
}

int TScopeEngine::nextChannel(int from) const
{
    // Searches from channel 'from', wrapping around, for the first used channel; from above 3
    // restarts at 0. Example: channels 0 and 2 used, from 3 gives 0. Returns -1 when none is used.
    int k = from > 3 ? 0 : std::max(from, 0);
    for (int n = 0; n < kScopeChannels; ++n, k = (k + 1) % kScopeChannels)
        if (Setup.Chan[k].Address >= 0)
            return k;
    return -1;
}

// ---- start and stop

void TScopeEngine::SpeedButton1Click(bool Down)
{
    // Pressing starts only from idle. The first release during an offline trigger wait asks the
    // inverter to stop and keeps the button down; any other release stops at once.
    if (Down) {
        if (RecState == recIdle)
            start();
        return;
    }
    // The inverter still records: have it stop and read out what it has.
    if (RecState == recOfflineTrigger && !StopAsked) {
        RecState = recOfflineStop;
        StopAsked = true;
        Screen->SetRunButton(true);
        return;
    }
    Stop();
}

void TScopeEngine::start()
{
    // Offline needs offline mode and a known scope block. A read cycle or offline run shares the
    // bus by polling; otherwise exclusive access is needed, and a refusal ends with a message and
    // the button released. Without registration the wanted state is assumed.
    const bool offline = Setup.OfflineMode() == 1 && OfflineBase >= 0;
    const int want = Setup.ReadCycle() > 0 || offline ? csPolled : csExclusive;
    SchedState = client_.Registered() ? client_.SetState(want) : want;
    if (want == csExclusive && SchedState != csExclusive) {
        message(LangLookup::Lines(Texts, 0, 23));
        Screen->SetRunButton(false);
        return;
    }
    Screen->ClearPlot();
    // Nothing is sent here; the scheduler's next BuildRequest acts on the new state.
    RecState = offline ? recOfflineSetup : recTimingSetup;
    ReqStep = 0;
    StopAsked = false;
    offlineRun_ = offline;
    offlineBegun_ = false;
    Screen->SetRecordingLook(true);
}

void TScopeEngine::Stop()
{
    if (RecState == recIdle)
        return;
    Screen->SetRunButton(false);
    RecState = recIdle;
    StopAsked = false;
    SchedState = client_.Registered() ? client_.SetState(csPaused) : csPaused;
    // After an offline read-out the ring is shown from index 0, and RingEnd is pulled back onto
    // the newest stored sample.
    if (offlineRun_ && offlineBegun_) {
        // RingEnd is one past the newest complete sample.
        if (RingEnd > 0)
            --RingEnd;
        RingStart = 0;
    }
    offlineRun_ = false;
    Setup.ScrollPos() = 0;
    Screen->SetRecordingLook(false);
    Screen->RedrawAll();
}

void TScopeEngine::FormDeactivate()
{
    // Only an exclusive recording ends when the window loses focus; a polled one keeps running.
    if (RecState != recIdle && SchedState == csExclusive)
        Stop();
}

void TScopeEngine::FormClose()
{
    Stop();
    WindowOpen = false;
    // The client stays registered but is no longer active.
    if (client_.Registered())
        SchedState = client_.SetState(csRegistered);
}

void TScopeEngine::DoReadOfflineMem()
{
    // Reads an earlier offline recording: all channels move to channel 0's drive, and a regular
    // start is made. If that start took the offline path, set-up writes are replaced by reading
    // the settings stored in the drive.
    if (RecState != recIdle || OfflineBase < 0)
        return;
    Setup.OfflineMode() = 1;
    for (int k = 1; k < kScopeChannels; ++k)
        Setup.Chan[k].Inverter = Setup.Chan[0].Inverter;
    Screen->SetRunButton(true);
    SpeedButton1Click(true);
    if (RecState == recOfflineSetup) {
        RecState = recOfflineSettings;
        ReqStep = 0;
    }
}

void TScopeEngine::beginOnline()
{
    // PrevStamp -1 marks that no sample has been stored yet. The trigger is armed (state 1) only
    // when its channel is valid and used. LastIndex starts at full ring size, and StartDate is
    // taken now.
    RecState = recSampling;
    RingStart = 0;
    RingEnd = 0;
    Wrapped = false;
    PrevStamp = -1;
    RecTime = 0;
    Unsaved = true;
    CycleStart = NowMs();
    const int trig = Setup.TrigChannel();
    TrigState = trig >= 0 && trig < kScopeChannels && Setup.Chan[trig].Address >= 0 ? 1 : 0;
    TrigIndex = -1;
    LastIndex = kScopeLastIndex;
    StartDate = NowDate();
    Ring[0] = TScopeSample{};
    stage_ = TScopeSample{};
}

// No date is known offline, so StartDate is 0. ReqStep 4 makes the first read-out request select a
// sample, and offlineBegun_ tells Stop to adjust RingEnd.
void TScopeEngine::beginOffline()
{
    RingStart = 0;
    RingEnd = 0;
    Wrapped = false;
    PrevStamp = -1;
    RecTime = 0;
    Unsaved = true;
    CycleStart = 0;
    TrigState = 0;
    TrigIndex = -1;
    LastIndex = kScopeLastIndex;
    StartDate = 0;
    ReqStep = 4;
    Ring[0] = TScopeSample{};
    stage_ = TScopeSample{};
    offlineBegun_ = true;
}

// ---- requests

void TScopeEngine::BuildRequest(TReqRec& Req)
{
    // Defaults to an invalid request that the state handlers fill in. CycleSkip belongs only to
    // the request built now.
    Req.Valid = 0;
    Req.InvAdr = Setup.Chan[0].Inverter;
    Req.Service = QelService::Plain;
    Req.IsRead = 1;
    Req.Tag = 0;
    Req.Data.Clear();
    CycleSkip = false;

    switch (RecState) {
    case recSampling:
        samplingRequest(Req);
        return;
    case recOfflineStop:
        // The stop write goes out once, then status polling resumes.
        plainRequest(Req, OfflineBase + 7, false, kTagStopOffline, 0);
        RecState = recOfflineTrigger;
        return;
    case recOfflineTrigger:
    case recOfflineStoring:
        // Both waiting states poll the drive's status word, which HandleReply turns into the next
        // state.
        plainRequest(Req, OfflineBase + 8, true, kTagStatus);
        return;
    case recOfflineReadOut:
        readOutRequest(Req);
        return;
    case recStopRequested:
        Stop();
        return;
    case recTimingSetup:
        // The steady clock always counts milliseconds.
        RecState = recChannelSetup;
        [[fallthrough]];
    case recChannelSetup:
        channelSetupRequest(Req);
        return;
    case recOfflineSetup:
        offlineSetupRequest(Req);
        return;
    case recOfflineSettings:
        offlineSettingsRequest(Req);
        return;
    case recIdle:
        return;
    }
}

bool TScopeEngine::noChannels()
{
    // With no used channel the recording cannot run: a message is shown and it stops.
    usedChannels();
    if (LastChan >= 0)
        return false;
    message(LangLookup::Lines(Texts, 1, 16));
    Stop();
    return true;
}

// Online: the next channel's value, or one fast read of all four; the
// read cycle decides whether its answer is stored.
void TScopeEngine::samplingRequest(TReqRec& Req)
{
    // A read cycle begins with each fast read, or after the last channel of a per-channel pass. If
    // fewer than ReadCycle ms have passed, the answer is discarded. Example: ReadCycle 100,
    // CycleStart 1000: now 1060 skips, now 1100 starts a new cycle at 1100.
    if (Setup.ReadCycle() > 0 && (FastService == 18 || ReqStep == LastChan + 1)) {
        const int64_t now = NowMs();
        if (now - CycleStart < Setup.ReadCycle())
            CycleSkip = true;  // sent all the same; its answer is not stored
        else
            CycleStart = now;
    }
    Req.Valid = 1;
    Req.IsRead = 1;
    if (FastService == 18) {
        Req.InvAdr = FastInv;
        Req.Service = QelService::ScopeRead;
        Req.Tag = kTagChannel;
        return;
    }
    const int k = nextChannel(ReqStep);
    if (k < 0) {
        Req.Valid = 0;
        return;
    }
    const TScopeChannel& c = Setup.Chan[k];
    Req.Data.ParAdr = uint16_t(c.Address);
    // Old-style drives get a plain read. New-style ones read by address when no set is selected,
    // otherwise with the set's bit, e.g. SetSel 2 gives ParSet 4.
    if (!c.NewStyle) {
        Req.Service = QelService::Plain;
    } else if (c.SetSel < 0) {
        Req.Service = QelService::ParaSetAdr;
        Req.Data.ParSet = 0;
    } else {
        Req.Service = QelService::ParaSet;
        Req.Data.ParSet = uint16_t(1 << c.SetSel);
    }
    Req.InvAdr = c.Inverter;
    Req.Tag = kTagChannel + k;
    ReqStep = k + 1;
}

// Offline read-out: select the next sample, then read its channels.
void TScopeEngine::readOutRequest(TReqRec& Req)
{
    // Step 4 writes the sample index RingStart into the select register. Later steps read the used
    // channels from OfflineBase+10+k. A missing channel leaves the request invalid.
    if (ReqStep == 4) {
        plainRequest(Req, OfflineBase + 9, false, kTagSelect, RingStart);
        ReqStep = 5;
        return;
    }
    const int k = nextChannel(ReqStep);
    if (k < 0)
        return;
    plainRequest(Req, OfflineBase + 10 + k, true, kTagChannel + k);
    if (Setup.Chan[k].NewStyle) {
        Req.Service = QelService::ParaSetAdr;
        Req.Data.ParSet = 0;
    }
    ReqStep = k + 1;
}

// Online set-up: per-channel reading begins at once; the fast read first
// writes the channel selection, each parameter once, in order, an off
// channel's two skipped.
void TScopeEngine::channelSetupRequest(TReqRec& Req)
{
    if (noChannels())
        return;
    // Without the fast read, sampling starts at once. Otherwise steps 1-8 write, per channel
    // k=(ReqStep-1)/2, its address (odd step) then its set mask (even step) to parameter
    // 32+ReqStep.
    if (FastService < 18) {
        ReqStep = 0;
        beginOnline();
        return;
    }
    if (ReqStep < 1)
        ReqStep = 1;
    // An unused channel is skipped: from an odd step by 2, from an even step by 1. Example:
    // channel 1 unused, step 3 becomes 5.
    while (ReqStep <= 8 && Setup.Chan[(ReqStep - 1) / 2].Address < 0)
        ReqStep += 2 - ((ReqStep - 1) & 1);
    if (ReqStep > 8) {
        beginOnline();
        return;
    }
    const int k = (ReqStep - 1) / 2;
    const bool address = ((ReqStep - 1) & 1) == 0;
    const TScopeChannel& c = Setup.Chan[k];
    // A missing set selection is written as set 0.
    const int mask = 1 << std::max<int>(c.SetSel, 0);
    Req.Valid = 1;
    Req.InvAdr = FastInv;
    Req.Service = QelService::ParaSet;
    Req.IsRead = 0;
    Req.Data.ParAdr = uint16_t(32 + ReqStep);
    Req.Data.ParSet = uint16_t(mask);
    Req.Data.Value = address ? c.Address : mask;
    // Tags 16+k and 32+k let setupWriteFailed tell an address write from a selection write.
    Req.Tag = (address ? 16 : 32) + k;
    ++ReqStep;
}

// Offline set-up: the channel addresses, time base, trigger and trigger
// position into the inverter's scope block, then its start.
void TScopeEngine::offlineSetupRequest(TReqRec& Req)
{
    if (noChannels())
        return;
    // Steps 0-3 write the channel addresses to OfflineBase+0..3 (tags 16+k). Steps 4-6 write time
    // base, trigger and trigger position to OfflineBase+4..6 (tags 0x30..0x32). Step 7 writes 255
    // to OfflineBase+7, and step 8 switches to status polling.
    if (ReqStep <= 3) {
        plainRequest(Req, OfflineBase + ReqStep, false, 16 + ReqStep, Setup.Chan[ReqStep].Address);
    } else if (ReqStep <= 6) {
        const int32_t v = ReqStep == 4 ? Setup.OfflineTimeBase()
            : ReqStep == 5             ? Setup.OfflineTrigger()
                                       : Setup.OfflineTrigPos();
        plainRequest(Req, OfflineBase + ReqStep, false, 48 + ReqStep - 4, v);
    } else if (ReqStep == 7) {
        plainRequest(Req, OfflineBase + 7, false, 0, 255);
    } else {
        RecState = recOfflineTrigger;
        beginOffline();
        return;
    }
    ++ReqStep;
}

// Reading a memory recorded earlier: the settings stored in the inverter
// first, then its samples.
void TScopeEngine::offlineSettingsRequest(TReqRec& Req)
{
    if (ReqStep <= 6) {
        // The same registers are read back with 0x100 tags, so HandleReply stores the addresses
        // and offline settings.
        plainRequest(Req, OfflineBase + ReqStep, true, ReqStep <= 3 ? 0x110 + ReqStep : 0x130 + ReqStep - 4);
        ++ReqStep;
        return;
    }
    // The addresses just read are resolved against the project before read-out.
    CheckChannels();
    if (noChannels())
        return;
    RecState = recOfflineReadOut;
    beginOffline();
}

// ---- answers

void TScopeEngine::setupWriteFailed(const TRecTel& Rsp, int Tag)
{
    // The low nibble, capped at 3, names the channel letter A-D; bits 0x30 pick the wording.
    const int k = Tag & 0xF;
    const QString letter(QChar(u'A' + std::min(k, 3)));
    QStringList lines{invLine(Setup.Chan[std::min(k, 3)].Inverter)};
    switch (Tag & 0x30) {
    case 0x20:
        lines << LangLookup::Text(Texts, 1, 5) + u' ' + letter + QStringLiteral(" (") + LangLookup::Text(Texts, 0, 2) +
                u')';
        break;
    case 0x10:
        lines << LangLookup::Text(Texts, 1, 5) + u' ' + letter + QStringLiteral(" (") + LangLookup::Text(Texts, 0, 1) +
                u')';
        break;
    case 0x30:
        lines << LangLookup::Text(Texts, 1, 33);
        // For an offline setting, the parameter name at OfflineBase+4+k is added when the
        // configuration has it.
        if (TCfgRec* cfg = cfgOf(ScopeInv))
            if (TParaRec* p = cfg->FindPara(OfflineBase + 4 + k))
                lines << p->GetName(Language);
        break;
    default: lines << LangLookup::Text(Texts, 0, 22); break;
    }
    lines << (LangLookup::ErrorText(Texts, Rsp.Status));
    message(lines);
    // Any failed set-up access ends the recording.
    Stop();
}

void TScopeEngine::storeValue(TScopeSample& s, int k, const TRecTel& Rsp) const
{
    // The answer is converted through the channel's parameter.
    s.ChanVal[k] = ParaValue(Rsp, Setup.Chan[k].Para);
}

void TScopeEngine::HandleReply(const TRecTel& Rsp, int Tag)
{
    // Answers arriving while paused or idle belong to a recording that has ended and are dropped.
    if (SchedState == csPaused || RecState == recIdle)
        return;
    // Set-up answers: a nonzero status aborts; a 0x100 read-back is stored as a signed 16-bit
    // value.
    if (Tag < kTagChannel) {
        if (Rsp.Status != 0) {
            setupWriteFailed(Rsp, Tag);
            return;
        }
        if (Tag & 0x100) {
            const int16_t v = int16_t(PlainValue(Rsp.Data));
            if ((Tag & 0x30) == 0x10 && (Tag & 0xF) < kScopeChannels)
                Setup.Chan[Tag & 0xF].Address = v;
            else if ((Tag & 0x3F) == 0x30)
                Setup.OfflineTimeBase() = v;
            else if ((Tag & 0x3F) == 0x31)
                Setup.OfflineTrigger() = v;
            else if ((Tag & 0x3F) == 0x32)
                Setup.OfflineTrigPos() = v;
        }
        return;
    }
    if (Tag == kTagStatus) {
        if (Rsp.Status != 0)
            return;  // read again
        const int v = PlainValue(Rsp.Data);
        // Status 0 starts the read-out. Status 2 means storing, unless a stop is still waiting to
        // be sent.
        if (v == 0)
            RecState = recOfflineReadOut;
        else if (v == 2 && RecState != recOfflineStop)  // a stop asked for is still sent
            RecState = recOfflineStoring;
        return;
    }
    // The stop write's answer changes nothing; the next status poll decides.
    if (Tag == kTagStopOffline)
        return;
    if (RecState == recOfflineReadOut) {
        offlineAnswer(Rsp, Tag);
        return;
    }
    // During sampling only the channel tags carry values.
    if (RecState == recSampling && Tag >= kTagChannel && Tag < kTagChannel + kScopeChannels)
        onlineAnswer(Rsp, Tag - kTagChannel);
}

void TScopeEngine::offlineAnswer(const TRecTel& Rsp, int Tag)
{
    // Statuses 2, 8 and 13, or 3 on the select, end the read-out. Any other error repeats the
    // current sample from its select.
    if (Rsp.Status != 0) {
        const int s = Rsp.Status;
        if ((Tag == kTagSelect && s == 3) || s == 2 || s == 8 || s == 13)
            Stop();
        else
            ReqStep = 4;  // the same sample again, all its channels
        return;
    }
    const int k = Tag - kTagChannel;
    if (Tag == kTagSelect || k < 0 || k >= kScopeChannels)
        return;
    // The staging sample is cleared at the first channel and committed at the last.
    if (k == FirstChan)
        stage_ = TScopeSample{};
    storeValue(stage_, k, Rsp);
    if (k != LastChan)
        return;
    const bool first = PrevStamp == -1;
    // The first sample gets delta 1; later ones get the offline time base.
    stage_.TimeDelta = first ? 1 : uint16_t(Setup.OfflineTimeBase());
    Ring[RingEnd] = stage_;
    RecTime = first ? 1 : RecTime + stage_.TimeDelta;
    if (first) {
        Screen->RestartDrawing();
        PrevStamp = 0;
    }
    Screen->DrawSample(RingEnd);
    // In X/Y mode a sample equal to the one before it is not kept: RingEnd stays, so the next
    // sample overwrites it. RingStart, the drive-side index, still advances.
    if (!(RingEnd > 0 && xyDuplicateOf(RingEnd, RingEnd - 1)))
        ++RingEnd;
    ++RingStart;
    ReqStep = 4;
    if (RingStart == LastIndex - 1)
        Stop();
}

bool TScopeEngine::xyDuplicateOf(int a, int b) const
{
    // Outside X/Y mode nothing counts as a duplicate; only used channels are compared.
    if (Setup.XYChannel() <= 0)
        return false;
    for (int k = 0; k < kScopeChannels; ++k)
        if (Setup.Chan[k].Address >= 0 && Ring[a].ChanVal[k] != Ring[b].ChanVal[k])
            return false;
    return true;
}

void TScopeEngine::onlineAnswer(const TRecTel& Rsp, int k)
{
    const bool fast = FastService == 18;
    // An error on the very first per-channel answer is reported and stops; later errors only
    // restart the pass.
    if (PrevStamp == -1 && !fast && Rsp.Status != 0) {
        message({invLine(Setup.Chan[k].Inverter),
                 LangLookup::Text(Texts, 1, 5) + u' ' + QChar(u'A' + k) + QStringLiteral(" (") +
                     LangLookup::Text(Texts, 0, 1) + u')',
                 LangLookup::ErrorText(Texts, Rsp.Status)});
        Stop();
        return;
    }
    if (CycleSkip) {
        // Sends the per-channel sequence straight to its cycle check, so no values are read until
        // the cycle time has passed.
        if (!fast)
            ReqStep = LastChan + 1;
        return;
    }
    if (Rsp.Status != 0 || !Rsp.IsRead) {
        // The incomplete sample is given up; the pass starts again.
        if (!fast)
            ReqStep = 0;
        return;
    }
    if (fast) {
        stage_ = TScopeSample{};
        // One answer carries all four values and a stamp; only used channels are copied.
        const TFastScopeRead r = FastScopeRead(Rsp.Data);
        for (int c = 0; c < kScopeChannels; ++c)
            if (Setup.Chan[c].Address >= 0)
                stage_.ChanVal[c] = r.Values[size_t(c)];
        commitOnline(r.Stamp);
        return;
    }
    if (k == FirstChan)
        stage_ = TScopeSample{};
    storeValue(stage_, k, Rsp);
    if (k == LastChan)
        commitOnline(0);
}

// A complete sample enters the ring.
void TScopeEngine::commitOnline(uint16_t stamp)
{
    // The first sample goes to Ring[0] with delta 1 and sets the time baseline: the fast-read
    // stamp, or the steady clock with PrevStamp 0 as a marker.
    const bool fast = FastService == 18;
    if (PrevStamp == -1) {
        stage_.TimeDelta = 1;
        Ring[0] = stage_;
        RingEnd = 0;
        RecTime = 1;
        Screen->RestartDrawing();
        if (fast) {
            PrevStamp = stamp;
        } else {
            PrevMs = NowMs();
            PrevStamp = 0;
        }
    } else {
        int64_t delta = 0, newStamp = 0, now = 0;
        if (fast) {
            // The 16-bit stamp wraps around. Example: previous 65530 and stamp 4 give 65540, so
            // delta 10 and the new stamp is 4.
            int64_t s = stamp;
            if (s < PrevStamp)
                s += 0x10000;
            delta = s - PrevStamp;
            newStamp = s & 0xFFFF;
        } else {
            now = NowMs();
            // The delta is clamped into the uint16 TimeDelta range.
            delta = std::clamp<int64_t>(now - PrevMs, 0, kMaxDelta);
        }
        // X/Y mode: a sample equal in every used channel to the newest is
        // not kept; the time goes on from the newest.
        if (Setup.XYChannel() > 0) {
            bool same = true;
            for (int c = 0; c < kScopeChannels; ++c)
                if (Setup.Chan[c].Address >= 0 && stage_.ChanVal[c] != Ring[RingEnd].ChanVal[c])
                    same = false;
            if (same)
                return;
        }
        if (fast)
            PrevStamp = newStamp;
        else
            PrevMs = now;
        // Once MaxReadTime is reached before the first wrap, the ring is cut at the current end,
        // so its length follows the time limit.
        if (!Wrapped && RecTime >= Setup.MaxReadTime())
            LastIndex = RingEnd;
        // Wrapping: RingEnd becomes -1 so the increment lands on 0.
        if (RingEnd == LastIndex) {
            RingEnd = -1;
            Wrapped = true;
        }
        ++RingEnd;
        // The delta of the sample being overwritten is removed from RecTime, TrigTime and
        // StartDate, since the oldest sample drops out; RingStart then points just past the
        // newest.
        const uint16_t old = Ring[RingEnd].TimeDelta;
        stage_.TimeDelta = uint16_t(delta);
        Ring[RingEnd] = stage_;
        RecTime += delta;
        if (Wrapped) {
            RingStart = RingEnd + 1 > LastIndex ? 0 : RingEnd + 1;
            RecTime -= old;
            if (TrigState == 3)
                TrigTime -= old;
            StartDate += old / 86400000.0;
        }
    }

    // Software trigger on the trigger channel's value of this sample.
    if (TrigState != 0) {
        // State 1 takes the first value, and state 2 tests each new value against the level. Slope
        // 0 fires when falling to or below L, 1 when rising to or above it, 2 on either, and 3 on
        // equality. Example: L=100, previous 120, new 100, slope 0 fires.
        const int32_t v = Ring[RingEnd].ChanVal[Setup.TrigChannel()];
        const int32_t L = Setup.Chan[Setup.TrigChannel()].TrigLevel;
        if (TrigState == 1) {
            TrigPrev = v;
            TrigState = 2;
        } else if (TrigState == 2) {
            const int slope = Setup.TrigSlope();
            const bool fires = ((slope == 0 || slope == 2) && TrigPrev > L && v <= L)
                || ((slope == 1 || slope == 2) && TrigPrev < L && v >= L) || (slope == 3 && v == L);
            if (fires) {
                TrigState = 3;
                TrigIndex = RingEnd;
                TrigTime = RecTime;
            } else {
                TrigPrev = v;
            }
        }
    }
    Screen->DrawSample(RingEnd);
    // The recording ends once TrigDelay has passed since the trigger.
    if (TrigState == 3 && TrigTime + Setup.TrigDelay() < RecTime)
        Stop();
}

// ---- channels and the project

void TScopeEngine::CheckChannels()
{
    if (!Project)
        return;
    // A scope drive missing from the project is replaced by the lowest address the project holds,
    // and the caption and scheduler entry are refreshed.
    if (!inProject(ScopeInv)) {
        for (int a = 0; a <= MaxInvAdr; ++a)
            if (inProject(a)) {
                ScopeInv = a;
                break;
            }
        Screen->CaptionChanged();
        if (sched_ && SchedSlot() >= 0)
            sched_->ItemChanged(SchedSlot());
    }
    // With an empty project every channel is cleared and offline reading is disabled.
    if (Project->InvCount() == 0) {
        for (TScopeChannel& c : Setup.Chan) {
            c.Para = nullptr;
            c.Address = -1;
            c.Inverter = -1;
        }
        OfflineBase = -1;
        Screen->ChannelsResolved();
        return;
    }
    for (TScopeChannel& c : Setup.Chan) {
        // A channel whose drive is gone moves to the scope drive. A channel whose parameter cannot
        // be found is switched off.
        if (!inProject(c.Inverter))
            c.Inverter = int16_t(ScopeInv);
        TCfgRec* cfg = cfgOf(c.Inverter);
        c.Para = cfg && c.Address >= 0 ? cfg->FindPara(c.Address) : nullptr;
        c.NewStyle = cfg ? cfg->NewStyle : 0;
        if (!c.Para)
            c.Address = -1;
    }
    // The scope drive then follows channel 0.
    ScopeInv = Setup.Chan[0].Inverter;
    TCfgRec* own = cfgOf(ScopeInv);
    OfflineBase = own && own->ScopeBase >= 0 ? own->ScopeBase : -1;
    // Offline needs a block the configuration describes.
    if (OfflineBase < 0)
        Setup.OfflineMode() = 0;
    TimeUnit = QStringLiteral("ms");
    // A flag bit 0x800 on the time-base parameter switches the unit to microseconds.
    if (OfflineBase >= 0 && Setup.OfflineMode() == 1)
        if (const TParaRec* tb = own->FindPara(OfflineBase + 4); tb && (tb->Flags & 0x800))
            TimeUnit = QStringLiteral("us");
    Screen->ChannelsResolved();
    Screen->CaptionChanged();
    if (Setup.OfflineMode() == 1)
        return;

    // The fast read needs all used channels on one new-style drive, each with a set selection, and
    // channels 2-3 without parameters whose Attr bits 0xC0 equal 0x80. Each check can drop it, and
    // the message appears at most once.
    FastService = 18;
    int inv = -1;
    for (int k = 0; k < kScopeChannels; ++k) {
        const TScopeChannel& c = Setup.Chan[k];
        if (c.Address < 0)
            continue;
        bool impossible = false;
        if (inv < 0)
            inv = c.Inverter;
        else if (c.Inverter != inv)
            impossible = true;
        if (k >= 2 && c.Para && (c.Para->Attr & 0xC0) == 0x80)
            impossible = true;
        if (impossible) {
            FastService = 0;
            message(LangLookup::Lines(Texts, 1, 47));
            break;
        }
    }
    if (inv >= 0)
        if (TCfgRec* cfg = cfgOf(inv); cfg && !cfg->NewStyle)
            FastService = 0;
    for (int k = 0; k < kScopeChannels; ++k)
        if (Setup.Chan[k].Address >= 0 && Setup.Chan[k].SetSel < 0) {
            if (FastService == 18)
                message(LangLookup::Lines(Texts, 1, 47));
            FastService = 0;
            break;
        }
    // The fast read goes to the shared drive, or to the scope drive when no channel is used.
    FastInv = inv >= 0 ? inv : ScopeInv;
}

void TScopeEngine::ProjectChanged()
{
    // Ignored while the window is closed or a file is loading.
    if (!WindowOpen || FileLoading)
        return;
    // A recording ends before its channels may move to another drive.
    Stop();
    CheckChannels();
    // If the project no longer holds the scope drive, two messages are shown and the window
    // closes.
    if (!inProject(ScopeInv)) {
        message(LangLookup::Lines(Texts, 0, 15));
        message(LangLookup::Lines(Texts, 1, 15), 3);
        WindowOpen = false;
        Screen->CloseForEmptyProject();
    }
}
