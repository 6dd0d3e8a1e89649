/*
 * Keeps the operator parameter list of one inverter and drives it through the scheduler.
 * GiveNextReq fills the next request from ReqState, and ReceiveAnswer takes only the matching
 * answer and moves ReqState on. Building walks addresses from FirstOpPar, asking each parameter's
 * name, then its scaling, then its attributes, and adds one row per set the attributes name. Once
 * built, it polls each row's value in turn. A change of row 0's value or of inverter sets rqReset,
 * so the next request clears the rows and builds again; results reach the window only through the
 * On callbacks.
 */
#include "lists/op_para_core.h"

#include "config/file_reason.h"
#include "config/lang_lookup.h"
#include "config/cfg_read_inverter.h"
#include "config/para_answer.h"
#include "config/vortalin_help.h"
#include "lists/dwn_file.h"
#include "lists/val_edit_core.h"

#include <QFileInfo>

namespace {

// These are the two statuses for which a name request moves on instead of counting toward
// MaxErrors.
bool notAvailable(int status)
{
    return status == 2 || status == 13;
}

} // namespace

TOpParaCore::TOpParaCore(TVortalinPrj* Project_, int InvAdr_, int Language_, QObject* parent)
    : QObject(parent), Language(Language_), Project(Project_), ui_(std::make_shared<NoOpParaInteraction>())
{
    // An address outside 0..kPrjInvCount-1 becomes 0. If the project has no inverter there, the
    // first one it has is taken; if it has none, the address stays.
    InvAdr = (InvAdr_ < 0 || InvAdr_ >= kPrjInvCount) ? 0 : InvAdr_;
    if (Project && !Project->GetInv(InvAdr)) {
        for (int a = 0; a < kPrjInvCount; ++a)
            if (Project->GetInv(a)) {
                InvAdr = a;
                break;
            }
    }
    if (Project)
        DataPath = Project->DataPath;
}

TOpParaCore::~TOpParaCore()
{
    SetScheduler(nullptr);
}

void TOpParaCore::SetInteraction(std::shared_ptr<IOpParaInteraction> ui)
{
    // A null interaction falls back to the one that answers nothing, so ui_ is never null.
    ui_ = ui ? std::move(ui) : std::make_shared<NoOpParaInteraction>();
}

int TOpParaCore::message(const QStringList& lines, int buttons, int icon, const QString& title,
                         const QString& p1, const QString& p2, int def, int cancel)
{
    TDwnMessage m;
    m.Lines = lines;
    m.Buttons = buttons;
    m.Title = title;
    m.Icon = icon;
    m.P1 = p1;
    m.P2 = p2;
    m.Default = def;
    m.Cancel = cancel;
    return ui_->Message(m);
}

bool TOpParaCore::HoldsPara(const TParaRec* Para) const
{
    if (!Para)
        return false;
    for (const TOpRow& r : rows_)
        if (r.Rec.get() == Para)
            return true;
    return false;
}

// ---------------------------------------------------------------- scheduler

void TOpParaCore::SetScheduler(TScheduler* Sch, QObject* Owner)
{
    // Any earlier registration is dropped first, so a null scheduler, as the destructor passes,
    // leaves the core unregistered.
    client_.Unregister();
    sch_ = Sch;
    if (!Sch)
        return;
    SchedState = csPaused;
    client_ = TSchClient(
        *Sch, Owner, [this](TReqRec& Req) { GiveNextReq(Req); },
        [this](const TRecTel& Rsp, int Tag) { ReceiveAnswer(Rsp, Tag); }, [this] { ResetCfgList(); });
    // The core starts paused and asks for polling only if registration succeeded. SchedState keeps
    // what SetState returned, for Restored and ReceiveAnswer.
    if (client_.Registered())
        SchedState = client_.SetState(csPolled);
}

void TOpParaCore::freeRows()
{
    // The value editor may describe its edit with one of the records.
    if (Editor && HoldsPara(Editor->Para.get())) {
        if (OnDetachEditor)
            OnDetachEditor();
        else
            Editor->TakeEdit(1, InvAdr, nullptr, QString(), 0, nullptr);
    }
    rows_.clear();
    if (OnRowsChanged)
        OnRowsChanged();
}

void TOpParaCore::setSaveSlots(bool On)
{
    SaveSlots = On;
    if (OnOpFuncsChanged)
        OnOpFuncsChanged();
}

void TOpParaCore::reset()
{
    freeRows();
    setSaveSlots(false);
    ParCount = -1;
    ErrCount = 0;
    ParAdr = FirstOpPar;
    LastId = -1;
    // Without this a rebuilt list would stop after the first parameters,
    // as many as the last build found.
    Found = 0;
    ReqState = rqName;
}

void TOpParaCore::GiveNextReq(TReqRec& Req)
{
    if (ReqState == rqReset)
        reset();
    // A finished build turns into polling from row 0, since ParAdr -1 is raised to 0 below. With
    // no row found the user is told, and requests stop in rqNone.
    if (ReqState == rqBuilt) {
        ParAdr = -1;
        ReqState = rqCyclic;
        if (!rows_.empty()) {
            setSaveSlots(true);
        } else {
            ReqState = rqNone;
            message(LangLookup::Lines(Texts, 10, 0), dblOk, dmiError, LangLookup::Text(Texts, 10, 1),
                    QString::number(InvAdr));
            return;
        }
    }
    int service = 0;
    switch (ReqState) {
    case rqName: service = 6; break;
    case rqScaling: service = 5; break;
    case rqCount: service = QelService::ParaSetAdr; break;
    case rqAttr: service = 4; break;
    case rqCyclic: service = QelService::ParaSet; break;
    default: return;
    }
    Req.Data.Clear();
    Req.Valid = 1;
    Req.InvAdr = InvAdr;
    Req.IsRead = 1;
    Req.Service = service;
    if (ReqState == rqCyclic) {
        // When polling, ParAdr is a row index that wraps: with 3 rows it goes 0, 1, 2, 0.
        ++ParAdr;
        if (ParAdr >= int(rows_.size()))
            ParAdr = 0;
        const Top_pararec& rec = *rows_[ParAdr].Rec;
        Req.Data.ParAdr = uint16_t(rec.Addr);
        Req.Data.SetByte(2, rec.SetMask);
    } else {
        Req.Data.ParAdr = uint16_t(ParAdr);
    }
    // The tag is the row index when polling and the parameter address when building; ReceiveAnswer
    // compares it with askedTag_.
    Req.Tag = ParAdr;
    asked_ = true;
    askedState_ = ReqState;
    askedTag_ = ParAdr;
}

void TOpParaCore::addRow(std::shared_ptr<Top_pararec> rec)
{
    TOpRow row;
    // The caption is the address as four upper-case hex digits followed by h. Address 26 gives
    // 001Ah, and -1, read as 16 bits, gives FFFFh.
    row.Caption = QString::number(uint16_t(rec->Addr), 16).rightJustified(4, u'0').toUpper() + u'h';
    row.SetText = SetMaskToStr(rec->SetMask);
    row.Name = rec->GetName(0);
    row.ValueText = QStringLiteral("??");
    row.Rec = std::move(rec);
    rows_.push_back(std::move(row));
}

void TOpParaCore::buildFailed()
{
    // Below the limit the state stays, so the same request is given again; past it the build ends
    // with the rows found so far.
    if (++ErrCount > MaxErrors)
        ReqState = rqBuilt;
}

void TOpParaCore::finishParameter()
{
    ErrCount = 0;
    ++ParAdr;
    ++Found;
    ReqState = rqName;
    // ParCount is -1 until the count has been answered, so until then only EndOpPar ends the
    // build.
    if (ParAdr >= EndOpPar || (ParCount >= 0 && Found >= ParCount))
        ReqState = rqBuilt;
}

void TOpParaCore::ReceiveAnswer(const TRecTel& Rsp, int Tag)
{
    if (SchedState == csPaused)
        return;
    // Only the answer to the request last given counts: one asked before a
    // rebuild or a change of inverter must not land in the new list.
    if (!asked_ || askedState_ != ReqState || askedTag_ != Tag)
        return;
    asked_ = false;
    const bool ok = Rsp.Status == 0;
    const TTelData& d = Rsp.Data;

    switch (ReqState) {
    case rqName:
        if (ok) {
            auto rec = std::make_shared<Top_pararec>();
            const QString name = telText(d, 3);
            rec->SetName(0, name);
            rec->SetName(1, name);
            rec->Addr = int16_t(ParAdr);
            rec->Attr = 0x480;
            rec->Flags = 0x0F;
            rec->Mul = 1;
            rec->Div = 1;
            rec->Offset = 0;
            rec->Format = 0;
            rec->ValueValid = false;
            rec->SetMask = 1;
            // Each name answer adds a row with neutral scaling and set mask 1; the scaling and
            // attribute answers then fill in that last row.
            addRow(std::move(rec));
            if (OnRowsChanged)
                OnRowsChanged();
            // At address 0x81 the count is asked before the scaling.
            ReqState = ParAdr == 0x81 ? rqCount : rqScaling;
        } else if (notAvailable(Rsp.Status)) {
            // A missing parameter is skipped while fewer than ParCount have been found; otherwise,
            // or when no count is known, it ends the build.
            if (ParCount >= 0 && Found < ParCount) {
                ++ParAdr;
                if (ParAdr >= EndOpPar)
                    ReqState = rqBuilt;
            } else {
                ReqState = rqBuilt;
            }
        } else {
            buildFailed();
        }
        break;
    case rqCount:
        if (ok) {
            ParCount = LongValue(d);
            // The row named at this address still needs its scaling, so the build goes on to
            // rqScaling.
            ReqState = rqScaling;
        } else {
            buildFailed();
        }
        break;
    case rqScaling:
        if (ok && !rows_.empty()) {
            Top_pararec& rec = *rows_.back().Rec;
            TakeScaling(d, rec);
            ErrCount = 0;
            ReqState = rqAttr;
        } else {
            buildFailed();
        }
        break;
    case rqAttr:
        if (ok && !rows_.empty()) {
            auto base = rows_.back().Rec;
            TakeAttrFlags(d, *base);
            // Attr bits 20 and up give the number of further sets, capped at MaxFurtherSets. With
            // 2, the base row keeps mask 1 and two copies get masks 2 and 4.
            const int further = std::min(int(base->Attr >> 20), MaxFurtherSets);
            for (int k = 1; k <= further; ++k) {
                auto rec = std::make_shared<Top_pararec>(*base);
                rec->ValueValid = false;
                rec->Value = 0;
                rec->SetMask = uint8_t(1u << k);
                addRow(std::move(rec));
            }
            if (further > 0 && OnRowsChanged)
                OnRowsChanged();
            finishParameter();
        } else {
            buildFailed();
        }
        break;
    case rqCyclic: {
        if (Tag < 0 || Tag >= int(rows_.size()))
            return;
        TOpRow& row = rows_[Tag];
        Top_pararec& rec = *row.Rec;
        if (ok) {
            const int32_t v = LongValue(d);
            // The text and callback change only when the value differs or was not valid, so
            // InvalidateValues makes every row repaint on its next read.
            if (v != rec.Value || !rec.ValueValid) {
                row.ValueText = rec.ValueToText(v, 0, u'+', false);
                rec.Value = v;
                rec.ValueValid = true;
                if (OnRowChanged)
                    OnRowChanged(Tag);
            }
            row.ValueRead = true;
            // Row 0's value is kept in LastId; when it changes between reads, the list is rebuilt
            // on the next request.
            if (Tag == 0) {
                if (LastId != -1 && LastId != v)
                    ReqState = rqReset;
                LastId = v;
            }
        } else {
            // A failed read shows the status's error text and marks the row unread, so SaveData
            // writes it as not valid.
            row.ValueText = LangLookup::ErrorText(Texts, Rsp.Status);
            rec.ValueValid = false;
            row.ValueRead = false;
            if (OnRowChanged)
                OnRowChanged(Tag);
        }
        break;
    }
    default:
        break;
    }
}

void TOpParaCore::InvalidateValues()
{
    for (TOpRow& r : rows_)
        r.Rec->ValueValid = false;
}

// ---------------------------------------------------------------- window state

void TOpParaCore::Minimised()
{
    // Only the client's state changes; SchedState keeps the state that Restored returns to.
    client_.SetState(csPaused);
}

void TOpParaCore::Restored()
{
    if (client_.Registered() && client_.State() != SchedState)
        client_.SetState(SchedState);
}

void TOpParaCore::Closing()
{
    if (client_.Registered())
        SchedState = client_.SetState(csRegistered);
}

// ---------------------------------------------------------------- caption, settings

QString TOpParaCore::Caption() const
{
    const TPrjInvRec* inv = Project ? Project->GetInv(InvAdr) : nullptr;
    // With no inverter, or one with a blank name, the caption ends in the inverter text, a colon
    // and the address.
    if (!inv || inv->GetName().trimmed().isEmpty())
        return LangLookup::Text(Texts, 5, 44) + QStringLiteral(" - ") + LangLookup::Text(Texts, 0, 0) + u':' +
            QString::number(InvAdr);
    return LangLookup::Text(Texts, 5, 44) + QStringLiteral(" - ") + inv->GetName();
}

void TOpParaCore::DoSettings()
{
    const int a = ui_->ChooseInverter(LangLookup::Text(Texts, 5, 44), InvAdr);
    // An answer outside 0..kPrjInvCount-1 changes nothing. Otherwise the caption updates at once
    // and the list is rebuilt on the next request.
    if (a < 0 || a >= kPrjInvCount)
        return;
    InvAdr = a;
    captionChanged();
    ReqState = rqReset;
}

void TOpParaCore::captionChanged()
{
    if (OnCaptionChanged)
        OnCaptionChanged();
    client_.ItemChanged();
}

bool TOpParaCore::EditArgs(int Row, TOpEditArgs& Args) const
{
    if (Row < 0 || Row >= int(rows_.size()))
        return false;
    const TOpRow& row = rows_[Row];
    int32_t v = 0;
    // The value is read back from the shown text; a text that does not parse gives 0.
    if (!row.Rec->TextToValue(row.ValueText, v))
        v = 0;
    Args.SetSel = row.Rec->SetMask;
    Args.Inverter = InvAdr;
    Args.Para = row.Rec;
    Args.Label = row.Name + QStringLiteral("; ") + Caption() + QStringLiteral("; ") + LangLookup::Text(Texts, 0, 2) +
        u' ' + row.SetText;
    Args.Value = v;
    return true;
}

// ---------------------------------------------------------------- saving

int TOpParaCore::SaveData(const QString& Name)
{
    if (rows_.empty())
        return 1;
    // With a name given, the file is written without a dialog or an overwrite question.
    QString target = Name;
    if (target.isEmpty()) {
        TSaveDlgOptions o;
        o.DefaultExt = QStringLiteral("op5");
        o.Filter = LangLookup::Text(Texts, 5, 41) + QStringLiteral("(*.op5)|*.op5");
        o.InitialDir = DataPath;
        const QString chosen = ui_->ChooseSaveFile(o);
        if (chosen.isEmpty())
            return 1;
        target = ChangeExt(chosen, QStringLiteral("op5"));
        // Any answer but the first button keeps the existing file.
        if (QFileInfo::exists(target) &&
            message(LangLookup::Lines(Texts, 0, 13), dblYesNo, dmiConfirmation, LangLookup::Text(Texts, 10, 1),
                    target) != 0)
            return 1;
    }
    std::vector<TOpParaRow> out;
    out.reserve(rows_.size());
    for (const TOpRow& r : rows_) {
        TOpParaRow o;
        o.Address = r.Rec->Addr;
        o.Value = r.Rec->Value;
        o.SetMask = r.Rec->SetMask;
        o.Para = r.Rec.get();
        o.Valid = r.ValueRead;
        out.push_back(o);
    }
    const TSaveResult r = WriteOpParaList(target, rows_.front().Rec->Value, out);
    if (!r.Ok())
        message(FileReason::SaveFailureLines(Texts, LangLookup::Lines(Texts, 7, 58), r), dblOk, dmiError, QString(),
                target);
    // Every path that writes nothing returns 1; otherwise the writer's code is returned, after any
    // failure has been shown.
    return r.Code;
}
