// What the pages show for the selected node: the property fields, the
// tables, the rows of the parameter list with their set rows, and the
// status bar's panels.
#include "explorer/prj_expl_core.h"

#include "config/vortalin_help.h"

#include <QFileInfo>

namespace {

// Pads the upper-case hex digits with zeros on the left to `digits` and adds " hex", so hex(0x1a,
// 4) gives "001A hex"; a value with more digits than `digits` is kept whole, not cut.
QString hex(uint32_t v, int digits)
{
    return QString::number(v, 16).rightJustified(digits, u'0').toUpper() + QStringLiteral(" hex");
}

const char* const kProtText[] = {"Offline", "DIN 66019", "Zelk", "Interbus", "IP", "CAN", "Profibus"};

// The converted text of a limit, cut to 21 characters and "..." when it is
// longer than 24.
QString cutConv(const QString& s)
{
    // The result is never longer than 24 characters: a 30-character text becomes 21 characters
    // plus "...", while texts of 22 to 24 characters stay whole.
    return s.size() > 24 ? s.left(21) + QStringLiteral("...") : s;
}

} // namespace

// ------------------------------------------------------------------ pages

QString TPrjExplCore::setSelText(int sel) const
{
    // -1 marks indirect set addressing and gets its own text; any other selection is shown as a
    // set mask. The -10 that Select stores without an inverter never reaches here, because panel 1
    // is only filled when CurAdr is 0 or more.
    return sel == -1 ? Texts.IndirectText : SetMaskToStr(int16_t(sel));
}

void TPrjExplCore::setField(const QString& name, const QString& text)
{
    // The contains() test lets a first empty text for an unknown name still be stored and
    // reported, since value() of a missing key already equals an empty string.
    if (Fields.value(name) == text && Fields.contains(name))
        return;
    Fields[name] = text;
    if (OnFieldText)
        OnFieldText(name);
}

void TPrjExplCore::setPanel(int i, const QString& text)
{
    // OnPanelText fires only when the text really changes, so the five-panel reset in Select does
    // not flood the view with notifications.
    if (Panels[size_t(i)] == text)
        return;
    Panels[size_t(i)] = text;
    if (OnPanelText)
        OnPanelText(i);
}

void TPrjExplCore::Select(TExplNode* n)
{
    // BuildTree sets building_ while it replaces the inverter nodes and calls Select only once it
    // has cleared the flag again, so no page is filled from a half-built tree.
    if (building_ || !n)
        return;
    // Polling is stopped before the current inverter and the rows change, so no poll result lands
    // on rows of the new page.
    stopPolling();
    if (PageMode == pmParaList || PageMode == pmGroupPage) {
        // The widths are set by the user through SetParaColWidth.
    }
    selected_ = n;
    // Every inverter-related setting comes from the nearest inverter ancestor; the root and the
    // project-wide file nodes have none and take the else branch.
    TExplNode* invNode = InvNodeOf(n);
    if (invNode) {
        CurInv = invNode->Inv;
        CurAdr = CurInv->Address;
        // SetSel is indexed by inverter address; addInvNode resets it to -1 (indirect) each time
        // the tree is rebuilt.
        CurSetSel = SetSel[size_t(CurAdr)];
        SetPtrNode = CurInv->SetPtrNode;
        ActSetNode = CurInv->ActSetNode;
        PasswordNode = CurInv->PasswordNode;
        SetAddrAllowed = newStyle();
        EditSetEnabled = SetAddrAllowed;
        EditSetPtrEnabled = bool(SetPtrNode);
        EditPasswordEnabled = bool(PasswordNode);
        SetPtrPrefix = SetPtrNode ? Texts.SbSetPtrText + QStringLiteral(" (") + SetPtrNode->Para->GetIdText() +
                                        QStringLiteral("): ")
                                  : QString();
        ActSetPrefix = ActSetNode ? Texts.SbActSetText + QStringLiteral(" (") + ActSetNode->Para->GetIdText() +
                                        QStringLiteral("): ")
                                  : QString();
    } else {
        CurInv.reset();
        CurAdr = -1;
        // -10 is the "no inverter" set selection; no other code in this file reads it back.
        CurSetSel = -10;
        SetPtrNode.reset();
        ActSetNode.reset();
        PasswordNode.reset();
        SetAddrAllowed = false;
        EditSetEnabled = EditSetPtrEnabled = EditPasswordEnabled = false;
    }
    // The page is filled only after the inverter state is set, because fillInverterPage reads
    // CurAdr and CurInv, and the parameter pages read SetAddrAllowed.
    fillPage(n);
    // All five panels are cleared first, so panels 2 to 4 and the panels of a node outside any
    // inverter are always empty after a selection.
    for (int i = 0; i < 5; ++i)
        setPanel(i, QString());
    if (CurAdr >= 0) {
        setPanel(0, Texts.SbInvText + u' ' + QString::number(CurAdr));
        setPanel(1, Texts.SbSetAdrModeText + u' ' + setSelText(CurSetSel));
    }
    if (OnPageChanged)
        OnPageChanged();
    if (OnOpFuncsChanged)
        OnOpFuncsChanged();
}

// Rows are appended, not replaced; fillPage clears Rows before this is called.
void TPrjExplCore::fillFileRows(const QStringList& list)
{
    ListHeader = {Texts.NameText, Texts.PathText};
    // The third width is 0, which leaves the list with only two sized columns.
    ListWidths = {100, 160, 0};
    for (const QString& f : list) {
        TExplRow r;
        QString norm = f;
        // Backslashes are turned into slashes only to find the split point; Caption and Name are
        // cut from the original text. For example, "C:\a\b.txt" gives slash 4, Caption "b.txt" and
        // Name "C:\a\". A name without any separator gives slash -1, so the whole text is the
        // Caption and Name is empty.
        norm.replace(u'\\', u'/');
        const int slash = norm.lastIndexOf(u'/');
        r.Caption = f.mid(slash + 1);
        r.Name = f.left(slash + 1);
        r.FullName = f;
        Rows.push_back(r);
    }
}

QString TPrjExplCore::groupPageText(const TGrpRec& g) const
{
    return g.GetName(language_).trimmed();
}

void TPrjExplCore::fillFields(TExplNode* n)
{
    // Only the kinds listed below fill fields; the other kinds leave Fields as they were.
    switch (n->Kind) {
    case nkProject:
        UpdatePrjProps();
        break;
    case nkGroup: {
        const TGrpRec& g = *n->Grp;
        setField(QStringLiteral("lbGrpIndex"), QString::number(g.Index));
        setField(QStringLiteral("lbGrpId"), g.IdText().toLower());
        setField(QStringLiteral("lbGrpShortcut"), QString(QChar::fromLatin1(g.Shortcut)));
        // Prop and BaseAddr are cut to 16 bits before they are shown as four hex digits.
        setField(QStringLiteral("lbGrpProp"), hex(uint16_t(g.Prop), 4));
        setField(QStringLiteral("lbGrpMaxPara"), QString::number(g.MaxPara));
        // LastPara is shown counted from one, so a stored 0 appears as "1".
        setField(QStringLiteral("lbGrpLastPara"), QString::number(g.LastPara + 1));
        setField(QStringLiteral("lbGrpBaseAddr"), hex(uint16_t(g.BaseAddr), 4));
        setField(QStringLiteral("lbGrpName"), groupPageText(g));
        break;
    }
    case nkParameter:
        fillParaFields(*n->Para->Para);
        break;
    case nkPlainText:
        setField(QStringLiteral("lbPtTextId"), QString::number(uint16_t(n->PT->TextId)));
        // The table is rebuilt with one row per definition: its mask in hex and its trimmed name.
        Table.clear();
        for (const auto& d : n->PT->DefList)
            Table.push_back({hex(d->Mask, 4), d->GetName(language_).trimmed()});
        break;
    case nkDefinition:
        setField(QStringLiteral("lbDefMask"), hex(n->Def->Mask, 4));
        setField(QStringLiteral("lbDefName"), n->Def->GetName(language_).trimmed());
        Table.clear();
        // One table row per value of the definition: value, attribute and name.
        for (const auto& s : n->Def->SubList)
            Table.push_back({QString::number(s->Value), QString::number(s->Attr), s->GetName(language_).trimmed()});
        break;
    case nkValue:
        setField(QStringLiteral("lbSubValue"), QString::number(n->Sub->Value));
        setField(QStringLiteral("lbSubAttr"), QString::number(n->Sub->Attr));
        setField(QStringLiteral("lbSubName"), n->Sub->GetName(language_).trimmed());
        break;
    default:
        break;
    }
}

QString TPrjExplCore::limitText(int32_t raw, bool variable, bool limit, const TParaRec& p, QString* conv) const
{
    // The output text is cleared first, so a variable or unconverted value never leaves behind the
    // converted text of the field before it.
    conv->clear();
    if (variable)
        return QStringLiteral("( ") + Texts.VariableValueText + QStringLiteral(" )");
    // A value counts as converted when any bit under mask 0x1F or 0x700 of Format is set; only
    // then is the raw number put in brackets and the converted text filled in.
    const bool converted = (p.Format & 0x1F) || (p.Format & 0x700);
    if (!converted)
        return QString::number(raw);
    *conv = cutConv(p.ValueToText(raw, language_, Separator.isEmpty() ? u'+' : Separator[0], ShowDecValue));
    // A limit keeps a blank before its converted text; the default has none.
    return u'(' + QString::number(raw) + (limit ? QStringLiteral(") ") : QStringLiteral(")"));
}

void TPrjExplCore::fillParaFields(const TParaRec& p)
{
    QString conv;
    // One conv string serves all three limit and converted-text pairs; each limitText call resets
    // it before the next pair is set.
    setField(QStringLiteral("lbLowerLim"), limitText(p.LowerLim, p.Attr & ParaAttr::VarLowerLim, true, p, &conv));
    setField(QStringLiteral("lbLowerLimConv"), conv);
    setField(QStringLiteral("lbUpperLim"), limitText(p.UpperLim, p.Attr & ParaAttr::VarUpperLim, true, p, &conv));
    setField(QStringLiteral("lbUpperLimConv"), conv);
    setField(QStringLiteral("lbDefVal"), limitText(p.DefVal, p.Attr & ParaAttr::VarDefault, false, p, &conv));
    setField(QStringLiteral("lbDefValConv"), conv);
    const bool converted = (p.Format & 0x1F) || (p.Format & 0x700);
    // The resolution is always one raw step, so for converted formats its converted text is
    // ValueToText(1).
    setField(QStringLiteral("lbResolution"), converted ? QStringLiteral("(1)") : QStringLiteral("1"));
    setField(QStringLiteral("lbResolutionConv"),
             converted ? cutConv(p.ValueToText(1, language_, Separator.isEmpty() ? u'+' : Separator[0], ShowDecValue))
                       : QString());
    setField(QStringLiteral("lbAddr"), hex(uint16_t(p.Addr), 4));
    setField(QStringLiteral("lbAttr"), hex(p.Attr, 8));
    setField(QStringLiteral("lbFlags"), hex(p.Flags, 8));
    setField(QStringLiteral("lbMul"), QString::number(p.Mul));
    setField(QStringLiteral("lbDiv"), QString::number(p.Div));
    setField(QStringLiteral("lbOffset"), QString::number(p.Offset));
    setField(QStringLiteral("lbFormat"), hex(p.Format, 4));
    setField(QStringLiteral("lbName"), p.GetName(language_).trimmed());
    setField(QStringLiteral("lbTextId"), QString::number(p.TextId));
    setField(QStringLiteral("lbDefCount"), QString::number(p.DefCount));
    setField(QStringLiteral("lbIdText"), p.GetIdText());
    setField(QStringLiteral("lbProgrammable"), (p.Attr & ParaAttr::PerSet) ? Texts.YesText : Texts.NoText);
    // The write-protection index adds 1 when keypad writing is not allowed and 2 when bus writing
    // is not allowed, so it ranges from 0 to 3. For example, a parameter with neither flag gives
    // 3, which shows RWText[3]; if RWText has fewer than 4 entries, the field shows "ERROR 3"
    // instead.
    int line = 0;
    if (!(p.Flags & ParaFlag::KeypadWrite))
        line += 1;
    if (!(p.Flags & ParaFlag::BusWrite))
        line += 2;
    setField(QStringLiteral("lbWriteProt"),
             line < Texts.RWText.size() ? Texts.RWText[line] : QStringLiteral("ERROR ") + QString::number(line));
    setField(QStringLiteral("lbEnter"), (p.Flags & ParaFlag::EnterNeeded) ? Texts.YesText : Texts.NoText);
}

void TPrjExplCore::fillPage(TExplNode* n)
{
    // Every page starts with no rows, no table, no page parameter and no popup; each fill below
    // sets only what its page needs.
    Rows.clear();
    Table.clear();
    PagePara.reset();
    PopupOn = false;
    // The mode is read before the fill changes it, so a group list can stay on the group-info tab
    // when the user moves to another group.
    const int oldMode = PageMode;
    switch (n->Kind) {
    case nkProject:
        fillProjectPage();
        break;
    case nkInverter:
        fillInverterPage(n);
        break;
    case nkGroups:
        fillGroupListPage(n);
        break;
    case nkGroup:
        fillParaListPage(n, oldMode);
        break;
    case nkParameter:
        fillParameterPage(n);
        break;
    case nkPlainText:
        PageMode = pmPlainText;
        PageMask = 32;
        ActivePage = 5;
        fillFields(n);
        break;
    case nkDefinition:
        PageMode = pmDefinition;
        PageMask = 64;
        ActivePage = 6;
        fillFields(n);
        break;
    case nkValue:
        PageMode = pmValue;
        PageMask = 128;
        ActivePage = 7;
        fillFields(n);
        break;
    default:
        fillFileListPage(n);
        break;
    }
    // Each kind of node, including those that only fill fields, ends with one rows notification.
    if (OnRowsChanged)
        OnRowsChanged();
}

void TPrjExplCore::fillProjectPage()
{
    PageMask = 2;
    ActivePage = 1;
    PageMode = pmProject;
    UpdatePrjProps();
    // One table row for each used inverter address: address, name and configuration id. Without a
    // project the table stays empty.
    for (int a = 0; a < kPrjInvCount; ++a)
        if (const TPrjInvRec* e = Project ? Project->GetInv(a) : nullptr)
            Table.push_back({QString::number(a), e->GetName(), QString::number(e->CfgId)});
}

void TPrjExplCore::fillInverterPage(TExplNode* n)
{
    PageMask = 4;
    ActivePage = 2;
    PageMode = pmInverter;
    // CurInv is used without a null check; Select sets it for every node whose inverter ancestor
    // exists, and an inverter node is its own ancestor.
    const TPrjInvRec* e = Project ? Project->GetInv(CurAdr) : nullptr;
    const TCfgRec* cfg = CurInv->Cfg.get();
    // When the project has no entry for this address, the tree node's text is used as the name,
    // protocol index 0 is assumed, and the configuration id is left empty.
    setField(QStringLiteral("lbInvName"), e ? e->GetName() : n->Text);
    setField(QStringLiteral("lbInvAdr"), QString::number(CurAdr));
    const int prot = e ? int(e->Prot) : 0;
    setField(QStringLiteral("lbInvProt"), prot >= 0 && prot < 7 ? QString::fromLatin1(kProtText[prot]) : QString());
    setField(QStringLiteral("lbInvPrjCfgId"), e ? QString::number(e->CfgId) : QString());
    setField(QStringLiteral("lbInvCfgIdInUse"), cfg ? QString::number(cfg->CfgId) : QString());
    // The field named by CfgIdLabel always starts out as "not active" text here.
    setField(QLatin1String(CfgIdLabel), Texts.NotActText);
    setField(QStringLiteral("lbInvCfgFile"), cfg ? QFileInfo(cfg->FileName).fileName().toLower() : QString());
    setField(QStringLiteral("lbInvCfgDate"), cfg ? cfg->FileDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                                 : QString());
    const int st = e ? e->State : -1;
    // Only states -3, -2 and -1 have a text; any other state leaves the field empty. SetInvState
    // keeps this field current while this page is shown.
    setField(QStringLiteral("lbInvState"), st == -3   ? Texts.IncorrectIdText
                                           : st == -2 ? Texts.ConnectedText
                                           : st == -1 ? Texts.NotConnectedText
                                                      : QString());
    LastRow = 0;
}

void TPrjExplCore::fillGroupListPage(TExplNode* n)
{
    PageMask = 1;
    ActivePage = 0;
    PageMode = pmGroups;
    ListCaption = Texts.tsGrpListCaption;
    ListHeader = {Texts.IdText, Texts.NameText};
    ListWidths = {40, 160, 0};
    // Each child of a groups node is a group node, as addInvNode builds it, so Grp is read without
    // a check. Group links the row to its node, which SetLanguage uses to rename the row.
    for (auto& g : n->Children) {
        TExplRow r;
        r.Caption = g->Grp->IdText().toLower();
        r.Name = g->Grp->GetName(language_).trimmed();
        r.Group = g.get();
        Rows.push_back(r);
    }
}

void TPrjExplCore::fillParaListPage(TExplNode* n, int oldMode)
{
    // The group-info page is kept only if it was already shown and ShowParaInfo is still on;
    // otherwise the plain parameter list is shown.
    PageMode = oldMode == pmGroupPage && ShowParaInfo ? pmGroupPage : pmParaList;
    PageMask = ShowParaInfo ? 9 : 1;
    ActivePage = PageMode == pmGroupPage ? 3 : 0;
    PopupOn = true;
    fillFields(n);
    ListCaption = Texts.tsParaListCaption;
    ListHeader = {Texts.IdText, Texts.NameText, Texts.ValText};
    ListWidths = ParaColWidths;
    for (auto& c : n->Children) {
        const std::shared_ptr<TParaNode>& pn = c->Para;
        TExplRow r;
        // StateImage 1 marks a per-set parameter that can be expanded into set rows, 2 marks one
        // that is expanded, and 0 marks one that cannot be expanded.
        r.StateImage = (pn->Para->Attr & ParaAttr::PerSet) && SetAddrAllowed ? 1 : 0;
        r.Caption = pn->Para->GetIdText();
        r.Name = pn->Para->GetName(language_).trimmed();
        r.Value = Texts.NotActText;
        r.Node = pn;
        // Values are marked invalid on every fill, so nothing from a former poll is shown as
        // current.
        pn->Valid = false;
        pn->Value = 0;
        // A parameter stays expanded across refills only while it is still expandable; in that
        // case its eight set rows follow it directly. Otherwise Expanded is cleared.
        if (pn->Expanded && r.StateImage == 1) {
            r.StateImage = 2;
            Rows.push_back(r);
            for (int s = 0; s < 8; ++s) {
                TExplRow sr;
                sr.IsSetRow = true;
                sr.Name = Texts.SetText + u' ' + QString::number(s);
                sr.Value = Texts.NotActText;
                sr.Node = pn;
                Rows.push_back(sr);
            }
        } else {
            pn->Expanded = false;
            Rows.push_back(r);
        }
    }
    // LastRow is the index of the last row, or -1 when the group has no shown parameters.
    LastRow = int(Rows.size()) - 1;
}

void TPrjExplCore::fillParameterPage(TExplNode* n)
{
    PageMode = pmParameter;
    PageMask = 0x110;
    ActivePage = 4;
    fillFields(n);
    PagePara = n->Para;
    const bool perSet = PagePara->Para->Attr & ParaAttr::PerSet;
    // There are always eight value rows. With set addressing, row i is set i, and a parameter that
    // is not per set can only show set 0. Without set addressing, only row 0 ("Ind.") holds a
    // value.
    for (int i = 0; i < 8; ++i) {
        TParaValRow& r = ParaVal[size_t(i)];
        r.Valid = false;
        r.RawValue = 0;
        if (SetAddrAllowed) {
            r.Caption = QString::number(i);
            r.Value = perSet || i == 0 ? Texts.NotActText : Texts.NotProgText;
        } else {
            r.Caption = i == 0 ? QStringLiteral("Ind.") : QString();
            r.Value = i == 0 ? Texts.NotActText : Texts.IndOnlyText;
        }
    }
    // Only a per-set parameter with set addressing has rows 1 to 7 in use.
    LastRow = SetAddrAllowed && perSet ? 7 : 0;
}

void TPrjExplCore::fillFileListPage(TExplNode* n)
{
    // The mode is offset from pmScopeFiles in the order scope, work, parameter and other lists;
    // the all-files node and any other kind get offset 4.
    PageMode = pmScopeFiles + (n->Kind == nkScopeFiles   ? 0
                               : n->Kind == nkWorkLists  ? 1
                               : n->Kind == nkParaLists  ? 2
                               : n->Kind == nkOtherFiles ? 3
                                                         : 4);
    PageMask = 1;
    ActivePage = 0;
    ListCaption = n->Text;
    // A FileOwner of 0 or more means the lists of that one inverter. If the project has no entry
    // for that owner, the static empty list is used, which keeps the reference valid.
    const TPrjInvRec* e = n->FileOwner >= 0 && Project ? Project->GetInv(n->FileOwner) : nullptr;
    if (n->FileOwner >= 0) {
        static const QStringList none;
        const QStringList& l = !e                         ? none
                               : n->FileKind == flScope ? e->ScopeFiles
                               : n->FileKind == flWork  ? e->WorkFiles
                               : n->FileKind == flPara  ? e->DownFiles
                                                        : e->RemFiles;
        fillFileRows(l);
    } else {
        // A FileOwner of -1 means the project-wide lists that UpdateFileLists gathers in files_.
        fillFileRows(files_[size_t(n->FileKind)]);
    }
}

void TPrjExplCore::TabSwitched(int Page)
{
    // Only the switch between the parameter list (tab 0) and the group info (tab 3) changes the
    // mode; any other tab leaves everything as it was and sends no notification.
    if (PageMode == pmParaList && Page == 3)
        PageMode = pmGroupPage;
    else if (PageMode == pmGroupPage && Page == 0)
        PageMode = pmParaList;
    else
        return;
    ActivePage = Page;
    if (OnOpFuncsChanged)
        OnOpFuncsChanged();
}

void TPrjExplCore::SetParaColWidth(int Col, int Width)
{
    // The width is stored in ParaColWidths as well, because fillParaListPage copies those widths
    // back on every refill.
    if ((PageMode == pmParaList || PageMode == pmGroupPage) && Col >= 0 && Col < 3 && Width > 0)
        ParaColWidths[size_t(Col)] = ListWidths[size_t(Col)] = Width;
}

// ------------------------------------------------------------------ set rows

int TPrjExplCore::ParaRowOf(int Row) const
{
    // Out-of-range rows give -1; a parameter row returns itself.
    if (Row < 0 || Row >= int(Rows.size()))
        return -1;
    // Walks upward past the set rows to the parameter row they belong to. If no parameter row lies
    // above, the loop ends at -1.
    while (Row >= 0 && Rows[size_t(Row)].IsSetRow)
        --Row;
    return Row;
}

int TPrjExplCore::SetMaskOfRow(int Row) const
{
    const int p = ParaRowOf(Row);
    // A parameter row, or a row without an owner, has no set mask.
    if (p < 0 || p == Row)
        return 0;
    // The n-th row below its parameter row is set n-1. For example, row p+1 gives mask 1 and row
    // p+8 gives 1<<7 = 128.
    return 1 << (Row - p - 1);
}

void TPrjExplCore::ExpandSets(int Row)
{
    // Expanding works only on the plain parameter list, not on the group-info page, and only on a
    // row with StateImage 1.
    if (PageMode != pmParaList || Row < 0 || Row >= int(Rows.size()) || Rows[size_t(Row)].StateImage != 1)
        return;
    // Polling stops before the rows move, because the eight inserted rows shift the index of every
    // row below them.
    stopPolling();
    TExplRow& r = Rows[size_t(Row)];
    // Expanded is kept on the shared parameter node, so fillParaListPage rebuilds these set rows
    // on the next refill.
    r.Node->Expanded = true;
    r.StateImage = 2;
    std::vector<TExplRow> sets;
    for (int s = 0; s < 8; ++s) {
        TExplRow sr;
        sr.IsSetRow = true;
        sr.Name = Texts.SetText + u' ' + QString::number(s);
        sr.Value = Texts.NotActText;
        sr.Node = r.Node;
        sets.push_back(sr);
    }
    Rows.insert(Rows.begin() + Row + 1, sets.begin(), sets.end());
    LastRow = int(Rows.size()) - 1;
    if (OnRowsChanged)
        OnRowsChanged();
}

void TPrjExplCore::CollapseSets(int Row)
{
    if (PageMode != pmParaList || Row < 0 || Row >= int(Rows.size()))
        return;
    // The set rows share their parameter's node, so collapsing can start from the parameter row or
    // from any of its set rows.
    const std::shared_ptr<TParaNode>& n = Rows[size_t(Row)].Node;
    if (!n || !n->Expanded)
        return;
    const int p = ParaRowOf(Row);
    if (p < 0 || Rows[size_t(p)].StateImage != 2)
        return;
    stopPolling();
    Rows[size_t(p)].Node->Expanded = false;
    // Up to eight rows after the parameter row are removed; the end is clamped to the list size.
    Rows.erase(Rows.begin() + p + 1, Rows.begin() + std::min<int>(p + 9, int(Rows.size())));
    Rows[size_t(p)].StateImage = 1;
    LastRow = int(Rows.size()) - 1;
    if (OnRowsChanged)
        OnRowsChanged();
}
