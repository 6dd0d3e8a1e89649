// What the user does with the rows: the value editor's arguments (a row's,
// a parameter's, the set pointer's and the password's), the set-addressing
// mode, a double click that selects a group or opens a file, copy and drag.
#include "explorer/prj_expl_core.h"

#include "config/vortalin_help.h"

// ------------------------------------------------------------------ editing

TExplEditArgs TPrjExplCore::NoEditArgs() const
{
    // No parameter is set, so the editor offers nothing; the label shows the unknown-inverter
    // text.
    TExplEditArgs a;
    a.Label = Texts.UnknownInvText;
    return a;
}

TExplEditArgs TPrjExplCore::EditArgs(const std::shared_ptr<TParaNode>& Node, int SetSelector, bool HasValue,
                                     int32_t Value) const
{
    // A null node gets the empty arguments. A node without a parameter still carries the selector
    // and address but no Para.
    if (!Node)
        return NoEditArgs();
    TExplEditArgs a;
    a.SetSel = SetSelector;
    a.InvAdr = CurAdr;
    if (!Node->Para) {
        a.Label = Texts.UnknownInvText;
        return a;
    }
    const TParaRec& p = *Node->Para;
    a.Para = Node->Para;
    // The value is taken first from the caller, then from the node's last valid read, then from
    // the parameter's default.
    a.Value = HasValue ? Value : Node->Valid ? Node->Value : p.DefVal;
    // The label is built as id and name, then the inverter address, then the set mask as text,
    // joined by " ; ".
    a.Label = p.GetIdText() + u' ' + p.GetName(language_).trimmed() + QStringLiteral(" ; ") + Texts.InvText + u' ' +
              QString::number(CurAdr) + QStringLiteral(" ; ") + Texts.SetText + u' ' +
              SetMaskToStr(int16_t(SetSelector));
    return a;
}

bool TPrjExplCore::RowEditArgs(int Row, TExplEditArgs& Args) const
{
    if (PageMode != pmParaList || Row < 0 || Row >= int(Rows.size()) || !Rows[size_t(Row)].Node)
        return false;
    const TExplRow& r = Rows[size_t(Row)];
    const int mask = SetMaskOfRow(Row);
    // The row's own value: a set row's last read, not its parameter's.
    Args = EditArgs(r.Node, r.IsSetRow ? mask : CurSetSel, true, r.Valid ? r.RawValue : r.Node->Para->DefVal);
    return true;
}

bool TPrjExplCore::ParaValEditArgs(int Row, TExplEditArgs& Args) const
{
    // Rows beyond LastRow or beyond the eight ParaVal rows are rejected. With set addressing, row
    // n gets selector 1 << n, otherwise -1.
    if (PageMode != pmParameter || !PagePara || Row < 0 || Row > LastRow || Row > 7)
        return false;
    const TParaValRow& r = ParaVal[size_t(Row)];
    Args = EditArgs(PagePara, SetAddrAllowed ? 1 << Row : -1, true, r.Valid ? r.RawValue : PagePara->Para->DefVal);
    return true;
}

void TPrjExplCore::SetAddrModeChanged(int Selector)
{
    if (!Project || CurAdr < 0)
        return;
    const TPrjInvRec* e = Project->GetInv(CurAdr);
    if (!e)
        return;
    // Inverters without a new-style configuration accept only selectors of 0 or below.
    if ((!e->Cfg || !e->Cfg->NewStyle) && Selector > 0)
        return;
    // Values read with the old selector are dropped. The new selector is also remembered for this
    // address.
    NewGeneration();
    CurSetSel = Selector;
    SetSel[size_t(CurAdr)] = Selector;
    setPanel(1, Texts.SbSetAdrModeText + u' ' + setSelText(CurSetSel));
}

bool TPrjExplCore::ActivateRow(int Row)
{
    if (Row < 0 || Row >= int(Rows.size()))
        return false;
    if (PageMode == pmGroups) {
        // The core selected the group itself, so OnSelectNode tells the window to follow.
        TExplNode* g = Rows[size_t(Row)].Group;
        Select(g);
        if (OnSelectNode)
            OnSelectNode(g);
        return true;
    }
    if (PageMode >= pmScopeFiles && PageMode <= pmOtherFiles) {
        // Only modes 10 to 13 open a file; mode 14 is not included. The sender is the window when
        // set, else the core.
        if (OnPrjChgReq)
            OnPrjChgReq(Window ? Window : this, 0, Rows[size_t(Row)].FullName);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ copy and drag

std::unique_ptr<TIntClpBrd> TPrjExplCore::CopyContent(const std::vector<int>& SelRows) const
{
    auto c = std::make_unique<TIntClpBrd>();
    // Plain parameter rows give an item and a "caption;name;value" line. Set rows and rows without
    // a node give only "name;value".
    c->Flags = cbfParameters;
    for (int row : SelRows) {
        if (row < 0 || row >= int(Rows.size()))
            continue;
        const TExplRow& r = Rows[size_t(row)];
        if (!r.IsSetRow && r.Node) {
            TClpBrdItem it;
            it.InvAdr = CurAdr;
            it.Address = r.Node->Para->Addr;
            it.SetSel = CurSetSel;
            it.Para = r.Node->Para;
            it.Value = r.RawValue;
            it.ValueValid = r.Valid;
            c->Items.push_back(it);
            c->Lines << r.Caption + u';' + r.Name + u';' + r.Value;
        } else {
            c->Lines << r.Name + u';' + r.Value;
        }
    }
    return c;
}

std::vector<std::shared_ptr<void>> TPrjExplCore::DragItems(const std::vector<int>& SelRows) const
{
    std::vector<std::shared_ptr<void>> items;
    // The group list drags nothing. Set rows and rows without a node are skipped.
    if (PageMode == pmGroups)
        return items;
    for (int row : SelRows)
        if (row >= 0 && row < int(Rows.size()) && !Rows[size_t(row)].IsSetRow && Rows[size_t(row)].Node)
            items.push_back(Rows[size_t(row)].Node->Para);
    return items;
}
