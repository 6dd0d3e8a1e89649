/*
 * Holds one parameter edit apart from its widgets: the value and its start value, the controls its
 * plain-text table asks for, and the write to an inverter as a scheduler client. A window calls
 * TakeEdit or TakeModalEdit, then Shown. Input arrives through the SetFrom methods and OkClicked,
 * which either hands the value to OnValue or marks a write pending for GiveNextReq. ReceiveAnswer
 * finishes the write and uses editSerial_ to tell whether its edit is still the current one.
 * OnRefresh and OnClose reach the window; without OnClose, close falls back to Closed.
 */
#include "lists/val_edit_core.h"

#include "config/lang_lookup.h"

#include <bit>
#include <limits>

// interaction_ starts as a NoListInteraction, and SetInteraction with null restores one, so
// Interaction() dereferences without a check.
TValEditCore::TValEditCore(QObject* parent)
    : QObject(parent)
    , interaction_(std::make_shared<NoListInteraction>())
{
}

TValEditCore::~TValEditCore()
{
    // Unregisters the client, whose callbacks capture this.
    leaveScheduler();
}

void TValEditCore::SetInteraction(std::shared_ptr<IListInteraction> ui)
{
    interaction_ = ui ? std::move(ui) : std::make_shared<NoListInteraction>();
}

void TValEditCore::refresh()
{
    if (OnRefresh)
        OnRefresh();
}

void TValEditCore::close()
{
    if (OnClose)
        OnClose();
    else
        Closed();
}

TPrjInvRec* TValEditCore::InvEntry(int InvAdr) const
{
    if (!project_)
        return nullptr;
    TPrjInvRec* inv = project_->GetInv(InvAdr);
    // Only inverters with a configuration count; one without is treated as absent.
    return inv && inv->Cfg ? inv : nullptr;
}

void TValEditCore::TakeEdit(int SetSel_, int Inverter_, std::shared_ptr<const TParaRec> Para_,
                            const QString& Label_, int32_t Value_, TOnValue OnValue_)
{
    ++editSerial_;
    // A write not yet sent is dropped; one already sent is still answered
    // (sent_), but no longer for this edit.
    WriteState = 0;
    Modal = false;
    SetSel = SetSel_;
    Inverter = Inverter_;
    Para = std::move(Para_);
    Label = Label_;
    Value = Value_;
    // OrgValue is the value that Cancel and a failed write return to.
    OrgValue = Value_;
    OnValue = std::move(OnValue_);
}

void TValEditCore::TakeModalEdit(std::shared_ptr<const TParaRec> Para_, const QString& Label_, int32_t Value_)
{
    // Inverter and SetSel keep their values and OnValue is dropped, so a modal edit hands nothing
    // to a callback.
    ++editSerial_;
    WriteState = 0;
    Modal = true;
    Para = std::move(Para_);
    Label = Label_;
    Value = Value_;
    OrgValue = Value_;
    OnValue = nullptr;
}

// ---- scheduler

void TValEditCore::leaveScheduler()
{
    client_.Unregister();
    Connected = false;
}

bool TValEditCore::Connect(TScheduler* Sch, TVortalinPrj* Prj)
{
    // Refused while visible (returns false), keeping the old scheduler and project.
    if (Visible)
        return false;
    if (Connected)
        leaveScheduler();
    scheduler_ = Sch;
    project_ = Prj;
    // A null scheduler or project, or a failed registration below, leaves the core unconnected but
    // still returns true.
    if (!Sch || !Prj)
        return true;
    client_ = TSchClient(
        *Sch, nullptr, [this](TReqRec& Req) { GiveNextReq(Req); },
        [this](const TRecTel& Rsp, int Tag) { ReceiveAnswer(Rsp, Tag); }, [this] { ResetCfgList(); });
    if (!client_.Registered())
        return true;
    // Polling stays paused until the window is shown.
    WantedState = csPaused;
    Connected = true;
    return true;
}

void TValEditCore::SetLanguage(int Lang)
{
    if (Lang == Language)
        return;
    Language = Lang;
    if (Visible)
        refresh();
}

// ---- buttons

void TValEditCore::OkClicked()
{
    if (Modal)
        return;
    // With a callback, the value goes to it and nothing is written to the inverter.
    if (OnValue) {
        OnValue(Value);
        if (CloseOnOK)
            close();
        return;
    }
    if (Connected && scheduler_) {
        // The scheduler is asked to serve this client's slot next, and WriteState 2 makes
        // GiveNextReq build the write. Without a connection, OK does nothing here.
        scheduler_->SetNextSlot(SchSlot());
        WriteState = 2;
    }
}

void TValEditCore::CancelClicked()
{
    if (Modal)
        return;
    // When Cancel does not close, the value returns to OrgValue and the window redraws.
    if (CloseOnCancel) {
        close();
        return;
    }
    Value = OrgValue;
    Typed = false;
    refresh();
}

// ---- window state

void TValEditCore::Shown()
{
    Visible = true;
    WriteState = 0;
    // WantedState keeps what SetState returned, so Restored can return to it after a minimise.
    if (Connected && scheduler_)
        WantedState = client_.SetState(csPolled);
    Typed = false;
    refresh();
}

void TValEditCore::Closed()
{
    Visible = false;
    if (Connected)
        client_.SetState(csPaused);
}

void TValEditCore::Minimised()
{
    // WantedState is left unchanged, so Restored resumes it.
    if (Connected)
        client_.SetState(csPaused);
}

void TValEditCore::Restored()
{
    // The state is set again only when it differs from the wanted one.
    if (Connected && scheduler_ && client_.State() != WantedState)
        WantedState = client_.SetState(WantedState);
}

// ---- writing

void TValEditCore::showError(int Status, bool RangeForm)
{
    QString line;
    // RangeForm only chooses the fallback wording used when no language texts are set.
    if (Texts)
        line = LangLookup::ErrorText(Texts, Status);
    else
        line = (RangeForm ? QStringLiteral("Error code : ") : QStringLiteral("Error code :")) + QString::number(Status);
    // Asked by the scheduler's call.
    Interaction().Tell({line}, OkButtons, QString(), pmiError, QString(), QString(), QString());
}

void TValEditCore::GiveNextReq(TReqRec& Req)
{
    // Only a pending write (2) fills the request; otherwise Req stays untouched.
    if (WriteState != 2)
        return;
    const TPrjInvRec* inv = InvEntry(Inverter);
    if (!inv || !Para) {
        // The inverter left the project (or is still being added): nothing
        // can be written; the edit returns to its start value.
        WriteState = 0;
        showError(QelResult::AddrRange, false);
        Value = OrgValue;
        Typed = false;
        refresh();
        return;
    }
    // Tags cycle: 1, 2 and so on up to 15, then 0.
    WriteTag = WriteTag >= 15 ? 0 : WriteTag + 1;
    Req.Data.Clear();
    Req.InvAdr = Inverter;
    Req.IsRead = 0;
    Req.Tag = WriteTag;
    Req.Data.ParAdr = uint16_t(Para->Addr);
    if (inv->Cfg->NewStyle) {
        // A set of 1..255 goes as a set number in data byte 2. Any other SetSel uses ParaSetAdr,
        // with byte 2 = 1 for set 0 and 0 otherwise.
        if (SetSel >= 1 && SetSel <= 255) {
            Req.Service = QelService::ParaSet;
            Req.Data.SetByte(2, uint8_t(SetSel));
        } else {
            Req.Service = QelService::ParaSetAdr;
            Req.Data.SetByte(2, SetSel == 0 ? 1 : 0);
        }
        Req.Data.Value = Value;
    } else {
        Req.Service = QelService::Plain;
        // The plain service carries 16 bits: signed parameters take -32768..32767, others
        // 0..65535. 70000, for example, is refused with error 3, and Value keeps what was entered.
        const bool isSigned = Para->Attr & ParaAttr::Signed;
        const bool fits = isSigned ? Value >= -32768 && Value <= 32767 : Value >= 0 && Value <= 65535;
        if (!fits) {
            Req.Data.Clear();
            WriteState = 0;
            showError(3, true);
            return;
        }
        // Only the low 16 bits are sent, so -1 goes as 0xFFFF.
        Req.Data.ParSet = uint16_t(Value & 0xFFFF);
    }
    Req.Valid = 1;
    WriteState = 4;
    // sent_ records the tag, the edit and the value, so the answer can be matched even after a new
    // edit is taken.
    sent_ = SentWrite{WriteTag, editSerial_, Value};
}

void TValEditCore::ReceiveAnswer(const TRecTel& Rsp, int Tag)
{
    // An answer with no write outstanding is ignored.
    if (!sent_)
        return;
    const SentWrite s = *sent_;
    sent_.reset();
    // Still the edit the write was made for (no re-pointing or modal edit
    // since)? A second OK meanwhile left its own write pending (2).
    const bool sameEdit = s.Serial == editSerial_;
    // Only a sent write returns to idle; a pending one (2) stays for the next request.
    if (WriteState == 4)
        WriteState = 0;
    // A tag other than the one sent counts as a failure, like a nonzero status.
    if (Rsp.Status != 0 || Tag != s.Tag) {
        showError(Rsp.Status, false);
        if (sameEdit) {
            WriteState = 0;
            Value = OrgValue;
            Typed = false;
            refresh();
        }
        return;
    }
    if (!sameEdit)
        return;
    // The written value becomes the new start value, so a later Cancel returns to it.
    OrgValue = s.Value;
    if (Para && (Para->Flags & ParaFlag::ConfirmWrite)) {
        const QString line = LangLookup::ErrorText(Texts, 18);
        Interaction().Tell({line}, OkButtons, QString(), pmiInformation, QString(), QString(), QString());
    }
    if (CloseOnOK)
        close();
}

void TValEditCore::ResetCfgList()
{
    // A reset configuration list closes a visible editor; a hidden one keeps its edit.
    if (Visible)
        close();
}

// ---- controls

QString TValEditCore::ValueText() const
{
    return Para ? Para->ValueToText(Value, Language, Separator, ShowDecValue) : QString();
}

bool TValEditCore::EditEnabled() const
{
    // ShowHidden also makes parameters without the bus-write flag editable.
    return Para && ((Para->Flags & ParaFlag::BusWrite) || ShowHidden);
}

std::vector<TCCItem> TValEditCore::BuildControls(bool* scrollOn) const
{
    std::vector<TCCItem> items;
    bool scroll = false;
    // A parameter that cannot be edited gets no controls and no scroll bar.
    if (EditEnabled()) {
        const TPlainTextRec* table = Para->PlainText.get();
        // With no table or an empty one, the value is a plain number on the scroll bar. With
        // exactly one definition the bar stays on unless that definition becomes a check box.
        if (!table || table->DefList.Count() == 0) {
            scroll = true;
        } else {
            scroll = table->DefList.Count() == 1;
            for (const auto& def : table->DefList) {
                // Sub-entries with attribute bit 1 set are hidden; a definition without
                // sub-entries counts as all hidden.
                bool allHidden = true;
                for (const auto& sub : def->SubList)
                    if (!(sub->Attr & 1))
                        allHidden = false;
                // A single-bit mask such as 0x04 with all entries hidden becomes a check box. A
                // mask such as 0x30 (two bits) becomes a drop-down list, or is skipped when all
                // its entries are hidden and ShowHidden is off.
                const bool multiBit = std::popcount(def->Mask) >= 2;
                TCCItem item;
                item.Def = def.get();
                // Index is the item's position in the returned list; skipped definitions take no
                // index.
                item.Index = int(items.size());
                if (!multiBit && allHidden) {
                    item.IsCheck = true;
                    item.Caption = def->GetName(Language).trimmed();
                    if (ShowDecValue)
                        item.Caption = QString::number(def->Mask) + u':' + item.Caption;
                    scroll = false;
                } else if (multiBit && allHidden && !ShowHidden) {
                    continue;
                } else {
                    item.Caption = def->GetName(Language).trimmed();
                    for (const auto& sub : def->SubList) {
                        if ((sub->Attr & 1) && !ShowHidden)
                            continue;
                        QString text = sub->GetName(Language).trimmed();
                        if (ShowDecValue)
                            text = QString::number(sub->Value) + u':' + text;
                        item.Entries.push_back({sub->Value, text});
                    }
                }
                items.push_back(std::move(item));
            }
        }
        const TPrjInvRec* inv = InvEntry(Inverter);
        // The scroll bar also needs a new-style inverter and a range wider than a single value.
        if (!inv || !inv->Cfg->NewStyle || Para->LowerLim == Para->UpperLim)
            scroll = false;
    }
    if (scrollOn)
        *scrollOn = scroll;
    return items;
}

bool TValEditCore::CheckState(const TCCItem& Item) const
{
    // The box is ticked when any bit of the mask is set in Value.
    return Item.Def && (uint32_t(Value) & Item.Def->Mask) != 0;
}

int TValEditCore::ComboIndex(const TCCItem& Item) const
{
    if (!Item.Def)
        return -1;
    // Entry values are compared with the masked bits in place, unshifted: Value 0x35 with mask
    // 0x30 selects the entry whose value is 0x30.
    const int32_t bits = int32_t(uint32_t(Value) & Item.Def->Mask);
    for (size_t i = 0; i < Item.Entries.size(); ++i)
        if (Item.Entries[i].first == bits)
            return int(i);
    return -1;
}

TValEditCore::ScrollRange TValEditCore::ScrollBarRange() const
{
    // Without Para, the bar spans the whole int32 range with a page step of 256.
    ScrollRange r{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 256, Value};
    if (Para) {
        r.Min = Para->LowerLim;
        // An upper limit below the lower one collapses the range to the lower limit, which keeps
        // Min <= Max for the clamp below.
        r.Max = std::max(Para->UpperLim, Para->LowerLim);
        // The page step is Div / Mul, at least 1: Div 10 and Mul 1 give 10, and Mul 0 gives 1.
        r.PageStep = Para->Mul > 0 ? std::max(1, Para->Div / Para->Mul) : 1;
    }
    r.Position = std::clamp(Value, r.Min, r.Max);
    return r;
}

void TValEditCore::SetFromCheck(const TCCItem& Item, bool Checked)
{
    if (!Item.Def)
        return;
    // Only the mask's bits change: ticking mask 0x04 on 0x31 gives 0x35, and unticking returns
    // 0x31.
    Value = Checked ? int32_t(uint32_t(Value) | Item.Def->Mask) : int32_t(uint32_t(Value) & ~Item.Def->Mask);
}

void TValEditCore::SetFromCombo(const TCCItem& Item, int Index)
{
    if (!Item.Def || Index < 0 || Index >= int(Item.Entries.size()))
        return;
    // The mask's bits are replaced by the entry value: Value 0x35, mask 0x30 and entry 0x10 give
    // 0x15. An index out of range changes nothing.
    Value = int32_t((uint32_t(Value) & ~Item.Def->Mask) | uint32_t(Item.Entries[size_t(Index)].first));
}

void TValEditCore::SetFromScroll(int32_t Position)
{
    Value = Position;
}

void TValEditCore::SetFromText(const QString& Text)
{
    int32_t v = 0;
    // Text that TextToValue rejects leaves Value as it was.
    if (Para && Para->TextToValue(Text, v))
        Value = v;
}
