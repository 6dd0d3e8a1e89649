// The explorer's core: its life and its polling as a scheduler client (the
// requests for the shown values and their answers).
#include "explorer/prj_expl_core.h"

#include "config/para_answer.h"

TPrjExplCore::TPrjExplCore(QObject* parent) : QObject(parent)
{
    // Every one of the 240 addresses starts with -1 as its remembered set selector.
    SetSel.fill(-1);
    Caption = Texts.HeaderText;
    // The eight lvParaVal rows start captioned 0 to 7, showing the not-current text and marked
    // invalid until an answer arrives.
    for (int i = 0; i < 8; ++i)
        ParaVal[size_t(i)] = {QString::number(i), Texts.NotActText, false, 0};
}

TPrjExplCore::~TPrjExplCore()
{
    client_.Unregister();
}

// ------------------------------------------------------------------ scheduler client

void TPrjExplCore::SetScheduler(TScheduler* Sch, QObject* Owner)
{
    // Any earlier registration is dropped first, so switching schedulers never leaves two clients.
    // A null scheduler leaves the core unregistered.
    client_.Unregister();
    sch_ = Sch;
    if (!Sch)
        return;
    // Owner defaults to the core itself. The scheduler's list-changed notice goes to OnListChanged
    // when set, and otherwise rebuilds the tree.
    client_ = TSchClient(
        *Sch, Owner ? Owner : this, [this](TReqRec& Req) { GetRequest(Req); },
        [this](const TRecTel& Rsp, int Tag) { HandleResponse(Rsp, Tag); },
        [this] {
            if (OnListChanged)
                OnListChanged();
            else
                RebuildTree();
        });
}

int TPrjExplCore::SchedState() const
{
    return client_.State();
}

void TPrjExplCore::Shown()
{
    // Polling starts only when registered. WantedState keeps the state SetState actually granted,
    // which Resized later restores.
    if (client_.Registered())
        WantedState = client_.SetState(csPolled);
}

void TPrjExplCore::Minimised()
{
    client_.SetState(csPaused);
}

void TPrjExplCore::Resized()
{
    // Restores the wanted state when the scheduler's state has drifted from it, for example after
    // Minimised paused the client.
    if (client_.Registered() && SchedState() != WantedState)
        WantedState = client_.SetState(WantedState);
}

void TPrjExplCore::Closing()
{
    // WantedState is lowered too, so a later Resized does not restart polling on a closed window.
    client_.SetState(csRegistered);
    WantedState = csRegistered;
}

void TPrjExplCore::GetRequest(TReqRec& Req)
{
    // Nothing is asked before the client is past registered, or while no inverter address is
    // current.
    if (SchedState() <= csRegistered || CurAdr < 0)
        return;
    // A step without a request moves on to the next one; after a whole cycle
    // without one there is none.
    for (int tries = 0; tries < PollCycle; ++tries) {
        // PollStep runs 1..PollCycle and wraps, so 20 becomes 1. Steps 1 to 3 read the status
        // panels and steps 4 to 20 read one row each.
        PollStep = PollStep >= PollCycle ? 1 : PollStep + 1;
        InFlight f;
        int parAdr = 0;
        int setByte = 0;
        int service = QelService::Plain;
        if (PollStep <= 3) {
            const std::shared_ptr<TParaNode>& n = PollStep == 1 ? SetPtrNode : PollStep == 2 ? ActSetNode : PasswordNode;
            if (!n)
                continue;
            f.Node = n;
            f.Target = tgPanel;
            // Steps 1, 2 and 3 give panel indices 2, 3 and 4, which HandleResponse maps to the set
            // pointer, the active set and the password.
            f.Index = PollStep + 1;
            parAdr = n->Para->Addr;
        } else {
            if (LastRow < 0)
                continue;
            // PollRow wraps from LastRow back to 0. After NewGeneration it is -1, so reading
            // restarts at row 0.
            PollRow = PollRow >= LastRow || PollRow < 0 ? 0 : PollRow + 1;
            if (PageMode == pmInverter) {
                f.Target = tgLabel;
                parAdr = kCfgIdPar;
            } else if (PageMode == pmParaList) {
                if (PollRow >= int(Rows.size()) || !Rows[size_t(PollRow)].Node)
                    continue;
                const TExplRow& r = Rows[size_t(PollRow)];
                f.Node = r.Node;
                f.Target = tgListRow;
                f.Index = PollRow;
                parAdr = r.Node->Para->Addr;
                // New-style inverters read with a set byte. A set row with mask 4 sends 4. A plain
                // row with CurSetSel 3 sends 3. CurSetSel 0 switches to ParaSetAdr with byte 1,
                // and a negative selector sends ParaSetAdr with byte 0.
                if (newStyle()) {
                    service = QelService::ParaSet;
                    const int mask = SetMaskOfRow(PollRow);
                    if (r.IsSetRow)
                        setByte = mask ? mask : (CurSetSel & 0xFF);
                    else if (CurSetSel > 0)
                        setByte = CurSetSel & 0xFF;
                    else {
                        service = QelService::ParaSetAdr;
                        setByte = CurSetSel == 0 ? 1 : 0;
                    }
                }
            } else if (PageMode == pmParameter && PagePara) {
                f.Node = PagePara;
                f.Target = tgParaValRow;
                f.Index = PollRow;
                parAdr = PagePara->Para->Addr;
                if (newStyle()) {
                    service = QelService::ParaSet;
                    // Row n of the parameter page reads set bit n, so row 2 sends set byte 4.
                    setByte = 1 << PollRow;
                }
            } else {
                // Page modes without polled rows use up this try and move to the next step.
                continue;
            }
        }
        Req.Data.Clear();
        Req.Valid = 1;
        Req.InvAdr = CurAdr;
        Req.IsRead = 1;
        Req.Service = service;
        Req.Data.ParAdr = uint16_t(parAdr);
        Req.Data.SetByte(2, uint8_t(setByte));
        // The increasing tag lets HandleResponse match the answer to this exact request.
        Req.Tag = ++reqNo_;
        f.Asked = true;
        f.Tag = Req.Tag;
        f.Gen = gen_;
        f.Service = service;
        // Only one request is tracked. Giving a new one makes the answer to any older one fail the
        // tag check.
        inFlight_ = f;
        return;
    }
}

void TPrjExplCore::HandleResponse(const TRecTel& Rsp, int Tag)
{
    // Only the answer to the request last given, asked for the rows, node
    // and selector shown now.
    if (!inFlight_.Asked || Tag != inFlight_.Tag || inFlight_.Gen != gen_)
        return;
    // The copy is taken and the slot cleared first, so a repeated answer with the same tag is
    // ignored.
    const InFlight f = inFlight_;
    inFlight_ = InFlight{};
    const bool ok = Rsp.Status == 0;
    QString text;
    int32_t value = 0;
    if (!ok) {
        text = OnGetErrorText ? OnGetErrorText(Rsp.Status) : QStringLiteral("Fehler: ") + QString::number(Rsp.Status);
    } else {
        const TParaRec* p = f.Node ? f.Node->Para.get() : nullptr;
        value = ParaValue(f.Service, Rsp.Data, p);
        if (p) {
            // Only the first character of Separator is used, and '+' when it is empty.
            text = p->ValueToText(value, language_, Separator.isEmpty() ? u'+' : Separator[0], ShowDecValue);
        } else {
            text = QString::number(value);
        }
    }
    switch (f.Target) {
    case tgLabel:
        setField(QLatin1String(CfgIdLabel), text);
        break;
    case tgListRow:
        // The row index is checked against the current rows before it is used.
        if (f.Index < int(Rows.size())) {
            TExplRow& r = Rows[size_t(f.Index)];
            r.Valid = ok;
            r.RawValue = value;
            // A set row shares its parameter's node, so only plain rows write the node's Valid and
            // Value.
            if (!r.IsSetRow) {
                f.Node->Valid = ok;
                f.Node->Value = value;
            }
            setRowText(f.Index, text);
        }
        break;
    case tgParaValRow: {
        // Masking with 7 keeps the index inside the eight ParaVal rows even when PollRow passed 7.
        TParaValRow& r = ParaVal[size_t(f.Index & 7)];
        r.Valid = ok;
        r.RawValue = value;
        setParaValText(f.Index & 7, text);
        break;
    }
    case tgPanel:
        // A failed read keeps the node's last value, but the panel still shows the dash or the
        // error text.
        if (ok) {
            f.Node->Valid = true;
            f.Node->Value = value;
        }
        if (f.Index == 2)
            setPanel(2, ok ? SetPtrPrefix + u' ' + text : SetPtrPrefix + QStringLiteral(" - "));
        else if (f.Index == 3)
            setPanel(3, ok ? ActSetPrefix + QString::number(value) : ActSetPrefix + QStringLiteral(" - "));
        else
            setPanel(4, Texts.SbPasswordText + u' ' + text);
        break;
    default:
        break;
    }
}

void TPrjExplCore::setRowText(int row, const QString& text)
{
    // The callback fires only when the text actually changes, so unchanged rows are not redrawn.
    if (Rows[size_t(row)].Value == text)
        return;
    Rows[size_t(row)].Value = text;
    if (OnRowText)
        OnRowText(row);
}

void TPrjExplCore::setParaValText(int row, const QString& text)
{
    if (ParaVal[size_t(row)].Value == text)
        return;
    ParaVal[size_t(row)].Value = text;
    if (OnParaValText)
        OnParaValText(row);
}

void TPrjExplCore::stopPolling()
{
    // The new generation drops pending answers, and LastRow -1 makes every row step skip.
    NewGeneration();
    LastRow = -1;
}

void TPrjExplCore::NewGeneration()
{
    // Raising gen_ makes the answer to any request already given fail the generation check in
    // HandleResponse.
    ++gen_;
    PollRow = -1;
}
