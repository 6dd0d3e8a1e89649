/*
 * Keeps a working copy of a scope engine's setup for a settings page. Load copies the setup,
 * language and notes from a TScopeEngine and remembers that engine. The getters format channel
 * values through each channel's parameter record. The setters, Step methods and editor commands
 * change only the copy. Editor commands return false when Editors is null or the editor does not
 * return 1. ApplyTo writes the copy back, clears the recorded values of switched-off channels and
 * refreshes the display. The offline descriptions depend on channel 0's inverter, so UpdateOffline
 * runs again whenever that inverter changes.
 */
#include "scope/set_scope_core.h"

#include "config/cfg_records.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "project/vortalin_prj.h"
#include "scope/scope_display.h"
#include "scope/scope_engine.h"
#include "scope/scope_numbers.h"
#include "scope/scope_span.h"

#include <algorithm>
#include <cmath>

namespace {
int32_t sat32(int64_t v)
{
    // Saturates instead of wrapping, so stepping past the int32 range stops at the limit, e.g.
    // INT32_MAX plus 5 stays INT32_MAX.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
QChar letter(int k)
{
    // Maps a channel index to its label letter: 0 gives 'A' and 3 gives 'D'.
    return QChar(u'A' + k);
}
} // namespace

void TSetScopeCore::Load(const TScopeEngine& Eng, int Page)
{
    PageIndex = Page;
    Setup = Eng.Setup;
    Language = Eng.Language;
    Notes = Eng.ScopeNotes;
    Scope = &Eng;
    // Runs last because it reads Setup.Chan[0].Inverter from the setup copied above.
    UpdateOffline();
}

QString TSetScopeCore::Text(int Section, int Index) const
{
    return LangLookup::Text(Texts, Section, Index);
}

const TParaRec* TSetScopeCore::paraAt(int inv, int adr) const
{
    // Null when there is no project, no record for that inverter, no configuration, or no
    // parameter at that address; callers treat null as "no parameter".
    const TPrjInvRec* r = Project ? Project->GetInv(inv) : nullptr;
    return r && r->Cfg ? r->Cfg->FindPara(adr) : nullptr;
}

void TSetScopeCore::UpdateOffline()
{
    // Reset first, so a failed lookup leaves offline marked unavailable (-1) with no descriptions
    // instead of keeping those of a previous inverter.
    OfflineBase = -1;
    OflDesc = {nullptr, nullptr, nullptr};
    const TPrjInvRec* r = Project ? Project->GetInv(Setup.Chan[0].Inverter) : nullptr;
    if (!r || !r->Cfg)
        return;
    const int base = r->Cfg->ScopeBase;
    // The base must be non-negative and a known parameter itself; the three descriptions then come
    // from base+4, base+5 and base+6, and each of them may be null on its own.
    if (base < 0 || !r->Cfg->FindPara(base))
        return;
    OfflineBase = base;
    for (int i = 0; i < 3; ++i)
        OflDesc[i] = r->Cfg->FindPara(base + 4 + i);
}

QString TSetScopeCore::GetYOfs(int k) const
{
    const TScopeChannel& c = Setup.Chan[k];
    return c.Para ? c.Para->ValueToText(c.YOffset, Language, Separator, true) : QString::number(c.YOffset);
}

QString TSetScopeCore::GetYFac(int k) const
{
    const TScopeChannel& c = Setup.Chan[k];
    // The factor is formatted through the description SpanDescription derives from the parameter,
    // not through the parameter itself.
    return c.Para ? SpanDescription(*c.Para).ValueToText(c.YFactor, Language, Separator, true)
                  : QString::number(c.YFactor);
}

QString TSetScopeCore::GetParaName(int k) const
{
    const TScopeChannel& c = Setup.Chan[k];
    if (c.Para)
        return c.Para->GetIdText() + u' ' + c.Para->GetName(Language);
    // Without a parameter, a switched-off channel (address -1) gets one text and an unresolved
    // address gets another.
    return c.Address == -1 ? Text(1, 6) : Text(0, 4);
}

QString TSetScopeCore::InvName(int k) const
{
    const int inv = Setup.Chan[k].Inverter;
    if (inv < 0)
        return QStringLiteral("?");
    const TPrjInvRec* r = Project ? Project->GetInv(inv) : nullptr;
    return QString::number(inv) + u' ' + (r ? r->GetName() : QString());
}

QString TSetScopeCore::TrigLevelText() const
{
    const int t = Setup.TrigChannel();
    // Only the first four channels can trigger, and only when they have a parameter; otherwise the
    // text is empty.
    if (t < 0 || t > 3 || !Setup.Chan[t].Para)
        return QString();
    return Setup.Chan[t].Para->ValueToText(Setup.Chan[t].TrigLevel, Language, Separator, true);
}

QString TSetScopeCore::OfflineText(int i) const
{
    if (!OflDesc[i])
        return QString();
    // Index 0 shows the offline time base, 1 shows channel 4's General2 and 2 shows channel 4's
    // TrigLevel, matching the order of OflDesc.
    const int32_t v = i == 0 ? Setup.OfflineTimeBase() : i == 1 ? Setup.Chan[4].General2 : Setup.Chan[4].TrigLevel;
    return OflDesc[i]->ValueToText(v, Language, Separator, ShowDecValue);
}

int32_t TSetScopeCore::Step(int k) const
{
    const TParaRec* p = Setup.Chan[k].Para;
    // Without a multiplier the division has no meaning: one raw unit.
    if (!p || p->Mul == 0)
        return 1;
    // This is one displayed unit in raw units, using integer division; e.g. Div 10 and Mul 1 give
    // 10 raw units per step.
    return p->Div / p->Mul;
}

// ---- fields

void TSetScopeCore::SetTimeBase(const QString& Text)
{
    // The time base is kept within 1..kMaxTimeBase.
    Setup.TimeBase() = std::clamp(MakeStringToDecimal(Text), 1, kMaxTimeBase);
}

void TSetScopeCore::SetMaxReadTime(const QString& Text)
{
    // Only a lower bound applies here.
    Setup.MaxReadTime() = std::max(MakeStringToDecimal(Text), kMinMaxReadTime);
}

void TSetScopeCore::SetReadCycle(const QString& Text)
{
    Setup.ReadCycle() = std::clamp(MakeStringToDecimal(Text), 0, kMaxReadCycle);
}

void TSetScopeCore::SetTrigDelay(const QString& Text)
{
    Setup.TrigDelay() = std::max(MakeStringToDecimal(Text), 0);
}

void TSetScopeCore::SetSetField(int k, const QString& Text)
{
    // Only the first character counts: "5x" gives 5, empty or non-digit text gives 0, and "9" is
    // clamped to 7.
    const QChar c = Text.isEmpty() ? QChar(u'0') : Text[0];
    const int v = c.isDigit() ? c.digitValue() : 0;
    Setup.Chan[k].SetSel = int16_t(std::clamp(v, 0, 7));
}

void TSetScopeCore::StepSet(int k, bool Up)
{
    TScopeChannel& c = Setup.Chan[k];
    // Stepping can reach -1, while text entry only yields 0..7.
    c.SetSel = int16_t(std::clamp(c.SetSel + (Up ? 1 : -1), -1, 7));
}

bool TSetScopeCore::SetYOffset(int k, const QString& Text)
{
    TScopeChannel& c = Setup.Chan[k];
    int32_t v = 0;
    if (c.Para) {
        // When the text does not parse, the offset is left unchanged and false is returned.
        if (!c.Para->TextToValue(Text, v))
            return false;
    } else {
        v = MakeStringToDecimal(Text);
    }
    c.YOffset = v;
    return true;
}

bool TSetScopeCore::SetYFactor(int k, const QString& Text)
{
    TScopeChannel& c = Setup.Chan[k];
    int32_t v = 0;
    if (c.Para) {
        if (!SpanDescription(*c.Para).TextToValue(Text, v))
            return false;
    } else {
        v = MakeStringToDecimal(Text);
    }
    // The factor never drops below 1, so 0 or a negative value is stored as 1.
    c.YFactor = std::max(v, 1);
    return true;
}

void TSetScopeCore::StepYOffset(int k, bool Up)
{
    TScopeChannel& c = Setup.Chan[k];
    // The sum is computed in 64 bits and then saturated.
    c.YOffset = sat32(int64_t(c.YOffset) + (Up ? 1 : -1) * int64_t(Step(k)));
}

void TSetScopeCore::StepYFactor(int k, bool Up)
{
    TScopeChannel& c = Setup.Chan[k];
    c.YFactor = std::max(1, sat32(int64_t(c.YFactor) + (Up ? 1 : -1) * int64_t(Step(k))));
}

void TSetScopeCore::ChooseOnline()
{
    Setup.OfflineMode() = 0;
}

void TSetScopeCore::ChooseOffline()
{
    Setup.OfflineMode() = 1;
    // Offline mode ties every channel to channel 0's inverter.
    for (int k = 1; k < kScopeChannels; ++k)
        Setup.Chan[k].Inverter = Setup.Chan[0].Inverter;
    if (!Setup.Chan[0].NewStyle)
        return;
    // For new-style setups, an offline value outside its description's limits is reset to the
    // lower limit; a value with no description is left alone.
    int32_t* v[3] = {&Setup.OfflineTimeBase(), &Setup.OfflineTrigger(), &Setup.OfflineTrigPos()};
    for (int i = 0; i < 3; ++i)
        if (OflDesc[i] && (*v[i] < OflDesc[i]->LowerLim || *v[i] > OflDesc[i]->UpperLim))
            *v[i] = OflDesc[i]->LowerLim;
}

// ---- channel commands

bool TSetScopeCore::ChangeParaName(int k)
{
    if (!Editors)
        return false;
    TScopeChannel& c = Setup.Chan[k];
    int16_t adr = c.Address;
    // The address is edited in a local copy, so a cancelled dialog leaves the channel unchanged.
    if (Editors->EditAddressModal(c.Inverter, Text(1, 5) + u' ' + letter(k), adr) != 1)
        return false;
    // A negative address, or one that the inverter's configuration lacks, is rejected and the
    // channel keeps its old parameter.
    const TParaRec* p = adr >= 0 ? paraAt(c.Inverter, adr) : nullptr;
    if (!p)
        return false;
    c.Para = const_cast<TParaRec*>(p);
    c.Address = adr;
    return true;
}

bool TSetScopeCore::ChangeInverter(int k)
{
    if (!Editors)
        return false;
    TScopeChannel& c = Setup.Chan[k];
    int inv = c.Inverter;
    if (Editors->SelectInv(Text(1, 44) + QStringLiteral(" CH ") + letter(k), inv) != 1)
        return false;
    c.Inverter = int16_t(inv);
    // The same address is resolved in the new inverter; Para becomes null if that inverter lacks
    // it, while Address is kept.
    c.Para = c.Address >= 0 ? const_cast<TParaRec*>(paraAt(inv, c.Address)) : nullptr;
    // Keeps offline mode's rule that every channel follows channel 0's inverter, as ChooseOffline
    // sets it.
    if (k == 0 && Setup.OfflineMode() == 1)
        for (int j = 1; j < kScopeChannels; ++j)
            Setup.Chan[j].Inverter = c.Inverter;
    if (k == 0)
        UpdateOffline();
    return true;
}

bool TSetScopeCore::ChangeColour(int Which)
{
    if (!Editors)
        return false;
    // Which 0..3 selects a channel colour, 4 the background, and any other value the grid.
    uint32_t c = Which < 4 ? Setup.Chan[Which].Colour
        : Which == 4       ? uint32_t(Setup.BackColour())
                           : uint32_t(Setup.GridColour());
    if (!Editors->ChooseColour(c))
        return false;
    if (Which < 4)
        Setup.Chan[Which].Colour = c;
    else if (Which == 4)
        Setup.BackColour() = int32_t(c);
    else
        Setup.GridColour() = int32_t(c);
    return true;
}

void TSetScopeCore::ChannelOff(int k)
{
    Setup.Chan[k].Para = nullptr;
    // Address -1 marks the channel as off; ApplyTo then zeroes its recorded values.
    Setup.Chan[k].Address = -1;
}

bool TSetScopeCore::Auto(int k)
{
    TScopeChannel& c = Setup.Chan[k];
    if (!c.Para || !Scope)
        return false;
    // Starting at the int32 extremes lets the first sample set both bounds.
    int64_t lo = 2147483647, hi = -2147483648LL;
    const TScopeEngine& E = *Scope;
    int i = E.RingStart;
    // Walks the ring from RingStart to RingEnd, wrapping to 0 after LastIndex, and reads at most
    // kScopeRingSize samples.
    for (int n = 0; n < kScopeRingSize; ++n) {
        const int32_t v = E.Ring[i].ChanVal[k];
        lo = std::min<int64_t>(lo, v);
        hi = std::max<int64_t>(hi, v);
        if (i == E.RingEnd)
            break;
        i = i >= E.LastIndex ? 0 : i + 1;
    }
    double f = double(hi - lo) / 9.0;
    const int mul = c.Para->Mul, div = c.Para->Div;
    if (mul != 0 && div != 0) {
        // Converts to display units, raises the result to at least one unit, and converts back.
        // With Mul 1 and Div 10, a range of 18 gives f 2, disp 0.2 raised to 1, so f becomes 10.
        double disp = f * mul / div;
        if (disp < 1)
            disp = 1;
        f = disp * div / mul;
    } else if (f < 1) {
        f = 1;  // no scale: raw units
    }
    f = std::clamp(f, -2147483647.0, 2147483647.0);
    // Rounds up: 2.3 rounds to 2, which is below f, so it becomes 3.
    int64_t r = std::llround(f);
    if (double(r) < f)
        ++r;
    c.YFactor = int32_t(std::clamp<int64_t>(r, 1, 2147483647));
    // The offset is the midpoint of the range: lo 10 and hi 100 give 55.
    c.YOffset = sat32(std::llround(double(hi - lo) / 2.0 + double(lo)));
    return true;
}

bool TSetScopeCore::EditValue(int Tag)
{
    if (!Editors)
        return false;
    const TParaRec* p = nullptr;
    int32_t* target = nullptr;
    QString label;
    // Tag 1 edits the trigger channel's level, tags 2..4 edit the offline values in OflDesc order,
    // and any other tag is rejected.
    if (Tag == 1) {
        const int t = Setup.TrigChannel();
        if (t < 0 || t > 3 || !Setup.Chan[t].Para)
            return false;
        p = Setup.Chan[t].Para;
        target = &Setup.Chan[t].TrigLevel;
        label = Text(1, 18) + u' ' + letter(t);
    } else if (Tag >= 2 && Tag <= 4) {
        p = OflDesc[Tag - 2];
        if (!p)
            return false;
        target = Tag == 2 ? &Setup.OfflineTimeBase() : Tag == 3 ? &Setup.OfflineTrigger() : &Setup.OfflineTrigPos();
        label = p->GetName(Language);
    } else {
        return false;
    }
    int32_t v = *target;
    // The value is written back only when the editor returns 1; only a trigger level passes true.
    if (Editors->EditValueModal(p, label, v, Tag == 1) != 1)
        return false;
    *target = v;
    return true;
}

// ---- OK

bool TSetScopeCore::ApplyTo(TScopeEngine& Eng, TScopeDisplay* Display) const
{
    Eng.Setup = Setup;
    Eng.CheckChannels();
    // This checks the engine's own OfflineBase, not the one computed here.
    if (Eng.OfflineBase == -1)
        Eng.Setup.OfflineMode() = 0;
    // Evaluated after CheckChannels and returned to the caller: true when the maximum read time is
    // shorter than the trigger delay.
    const bool warn = Eng.Setup.MaxReadTime() < Eng.Setup.TrigDelay();
    Eng.ScopeNotes = Notes;
    if (Display)
        Display->KeepCursorColumn(Eng.Setup.TimeBase());
    // A channel switched off here loses its values in the recording.
    for (int k = 0; k < kScopeChannels; ++k) {
        // This reads this object's Setup, not the engine's copy that CheckChannels may have
        // adjusted.
        if (Setup.Chan[k].Address != -1)
            continue;
        int i = Eng.RingStart;
        for (int n = 0; n < kScopeRingSize; ++n) {
            Eng.Ring[i].ChanVal[k] = 0;
            if (i == Eng.RingEnd)
                break;
            i = i >= Eng.LastIndex ? 0 : i + 1;
        }
    }
    if (Display) {
        // Zero lines are recomputed after the ring has been cleared.
        Display->CalcZeroLines();
        Display->ClearcursorText();
    }
    return warn;
}
