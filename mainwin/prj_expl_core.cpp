/*
 * Models a project explorer without widgets. BuildTree turns the project into a node tree: the
 * project root, one node per inverter holding its groups, parameters and plain texts, and
 * file-list folders. Select turns one node into page state (fields, rows, table, status panels,
 * page mode) and reports each change through optional callbacks. A scheduler client polls the
 * selected inverter in cycles, covering three status-bar parameters and then the rows of the shown
 * page. An answer is taken only when its tag and generation match the last request. Editing,
 * copying and dragging read the rows this state holds.
 */
#include "mainwin/prj_expl_core.h"

#include "config/vortalin_help.h"

#include <QFileInfo>

namespace {

// For example, hex(0x1A, 4) gives "001A hex". rightJustified only pads, so a value wider than
// digits keeps all of its digits.
QString hex(uint32_t v, int digits)
{
    return QString::number(v, 16).rightJustified(digits, u'0').toUpper() + QStringLiteral(" hex");
}

// Indexed by an inverter's protocol number; fillInverterPage shows a blank field for any number
// outside these seven.
const char* const kProtText[] = {"Offline", "DIN 66019", "Zelk", "Interbus", "IP", "CAN", "Profibus"};

// The converted text of a limit, cut to 21 characters and "..." when it is
// longer than 24.
QString cutConv(const QString& s)
{
    // The result is never longer than 24 characters: a 30-character text becomes its first 21
    // characters plus "...", and a 24-character text stays whole.
    return s.size() > 24 ? s.left(21) + QStringLiteral("...") : s;
}

} // namespace

TPrjExplCore::TPrjExplCore(QObject* parent) : QObject(parent)
{
    // Every address starts at -1, which setSelText shows as the indirect text. GetRequest reads it
    // as neither a positive selector nor zero.
    SetSel.fill(-1);
    Caption = Texts.HeaderText;
    // The eight value rows of the parameter page start captioned by their index and marked as not
    // active, before any page fills them.
    for (int i = 0; i < 8; ++i)
        ParaVal[size_t(i)] = {QString::number(i), Texts.NotActText, false, 0};
}

TPrjExplCore::~TPrjExplCore()
{
    // The client's callbacks capture this object, so it is unregistered before the members go.
    client_.Unregister();
}

// ------------------------------------------------------------------ settings

void TPrjExplCore::SetLanguage(int Lang)
{
    // Any value other than 1 is folded to 0. A later call with 2 after 0 therefore changes nothing
    // and returns early.
    if (Lang != 1)
        Lang = 0;
    if (Lang == language_)
        return;
    language_ = Lang;
    // Renames every node of the tree, and reports only the nodes whose text actually changed.
    if (root_)
        renameNodes(root_.get());
    // The pages that show names; set rows keep their set text.
    for (TExplRow& r : Rows) {
        if (r.IsSetRow)
            continue;
        // A row takes its name from the parameter or group node it points to. File rows point to
        // neither and keep their text.
        if (r.Node && r.Node->Para)
            r.Name = r.Node->Para->GetName(language_).trimmed();
        else if (r.Group && r.Group->Grp)
            r.Name = r.Group->Grp->GetName(language_).trimmed();
    }
    // Only the selected node's fields are refilled, including the plain-text and definition
    // tables. The rows were renamed in place just above.
    if (selected_) {
        fillFields(selected_);
        if (OnPageChanged)
            OnPageChanged();
    }
}

// The text is derived again for groups, parameters, definitions and values; every other kind keeps
// its text. The recursion then reaches every descendant.
void TPrjExplCore::renameNodes(TExplNode* n)
{
    QString text = n->Text;
    switch (n->Kind) {
    case nkGroup: text = GroupNodeText(*n->Grp, language_); break;
    case nkParameter: text = ParaNodeText(*n->Para->Para, language_); break;
    case nkDefinition: text = n->Def->GetName(language_).trimmed(); break;
    case nkValue: text = n->Sub->GetName(language_).trimmed(); break;
    default: break;
    }
    // Comparing first limits OnNodeChanged to real changes, so a language switch that alters
    // nothing triggers no redraw.
    if (text != n->Text) {
        n->Text = text;
        if (OnNodeChanged)
            OnNodeChanged(n);
    }
    for (auto& c : n->Children)
        renameNodes(c.get());
}

// Only the icons change here; no plain-text nodes are added or removed. CanExpand reads the same
// flag to decide whether a parameter may open.
void TPrjExplCore::SetShowPTInfo(bool On)
{
    if (On == showPTInfo_)
        return;
    showPTInfo_ = On;
    // A std::function is needed because the lambda calls itself through the reference it captures.
    std::function<void(TExplNode*)> walk = [&](TExplNode* n) {
        // Only parameter nodes that already have a plain-text child switch between the blue and
        // green dot.
        if (n->Kind == nkParameter && !n->Children.empty()) {
            n->Image = n->SelImage = On ? imgDotBlue : imgDotGreen;
            if (OnNodeChanged)
                OnNodeChanged(n);
        }
        for (auto& c : n->Children)
            walk(c.get());
    };
    if (root_)
        walk(root_.get());
}

// ------------------------------------------------------------------ tree

void TPrjExplCore::stopPolling()
{
    // The new generation makes HandleResponse drop any answer still outstanding. With LastRow at
    // -1, GetRequest skips row steps until a page sets it again.
    NewGeneration();
    LastRow = -1;
}

void TPrjExplCore::NewGeneration()
{
    // With PollRow at -1, the next row step starts at row 0.
    ++gen_;
    PollRow = -1;
}

// Needs Project to be set. The root and its all-files folder are made on the first call only;
// inverter nodes are dropped and rebuilt on every call.
void TPrjExplCore::BuildTree()
{
    if (!Project)
        return;
    building_ = true;
    stopPolling();
    // addFileNodes with owner -1 makes the all-files folders read the merged lists in files_.
    if (!root_) {
        root_ = std::make_unique<TExplNode>();
        root_->Kind = nkProject;
        root_->Text = Project->PrjName;
        root_->Image = imgFolderClosed;
        root_->SelImage = imgFolderOpen;
        auto all = std::make_unique<TExplNode>();
        all->Kind = nkAllFiles;
        all->Image = imgFolderClosed;
        all->SelImage = imgFolderOpen;
        all->FileKind = flAll;
        allFilesNode_ = root_->AddChild(std::move(all));
        addFileNodes(allFilesNode_, -1);
    }
    // The selection may point into the inverter nodes about to be deleted. Clearing it also stops
    // UpdateFileLists below from reselecting.
    selected_ = nullptr;
    deleteInvNodes();
    for (int a = 0; a < kPrjInvCount; ++a)
        if (Project->GetInv(a))
            addInvNode(a);
    // Runs before the captions below, so the merged lists are fresh when the tree is next shown.
    UpdateFileLists();
    // Captions are set again on each build so that a change of Texts also reaches the folders made
    // earlier.
    allFilesNode_->Text = Texts.tsLinkedFilesCaption;
    for (auto& c : allFilesNode_->Children) {
        switch (c->Kind) {
        case nkWorkLists: c->Text = Texts.tsWorkCaption; break;
        case nkParaLists: c->Text = Texts.tsProgCaption; break;
        case nkScopeFiles: c->Text = Texts.tsScopeCaption; break;
        default: c->Text = Texts.tsRemCaption; break;
        }
    }
    // The first group of the first inverter; its groups node when it shows
    // no group; the root without inverters.
    TExplNode* sel = root_.get();
    // Inverters are inserted ahead of the all-files node, so the first child is the
    // lowest-addressed inverter when there is one. An inverter's first child is always its groups
    // node.
    TExplNode* first = root_->Children.front().get();
    if (first->Kind == nkInverter) {
        sel = first->Children.front().get();
        if (!sel->Children.empty())
            sel = sel->Children.front().get();
    }
    // Cleared before selecting, because Select returns at once while building_ is set.
    building_ = false;
    if (OnTreeRebuilt)
        OnTreeRebuilt();
    Select(sel);
    if (OnSelectNode)
        OnSelectNode(sel);
}

void TPrjExplCore::deleteInvNodes()
{
    for (auto it = root_->Children.begin(); it != root_->Children.end();) {
        if ((*it)->Kind == nkInverter)
            it = root_->Children.erase(it);
        else
            ++it;
    }
}

// An owner of -1 marks folders that list the merged files of the whole project. A non-negative
// owner marks folders that list one inverter's own files. The four folders are added in a fixed
// order: work, parameter, scope, other.
void TPrjExplCore::addFileNodes(TExplNode* parent, int owner)
{
    struct F {
        uint8_t kind;
        int image;
        int list;
    };
    for (const F& f : {F{nkWorkLists, imgWorkList, flWork}, F{nkParaLists, imgParaList, flPara},
                       F{nkScopeFiles, imgScope, flScope}, F{nkOtherFiles, imgOtherFiles, flOther}}) {
        auto n = std::make_unique<TExplNode>();
        n->Kind = f.kind;
        n->Image = n->SelImage = f.image;
        n->FileOwner = owner;
        n->FileKind = f.list;
        switch (f.kind) {
        case nkWorkLists: n->Text = Texts.tsWorkCaption; break;
        case nkParaLists: n->Text = Texts.tsProgCaption; break;
        case nkScopeFiles: n->Text = Texts.tsScopeCaption; break;
        default: n->Text = Texts.tsRemCaption; break;
        }
        parent->AddChild(std::move(n));
    }
}

static int invImage(int state)
{
    // A state of -2 gives the connected icon and -1 the not-connected icon. Every other value, -3
    // included, gives the incorrect-id icon.
    return state == -2 ? imgConnected : state == -1 ? imgNotConnected : imgIncorrectId;
}

// The project must hold an inverter at Address, since e is dereferenced without a check.
void TPrjExplCore::addInvNode(int Address)
{
    const TPrjInvRec* e = Project->GetInv(Address);
    auto node = std::make_unique<TExplNode>();
    node->Kind = nkInverter;
    node->Text = e->GetName();
    node->Image = node->SelImage = invImage(e->State);
    auto inv = std::make_shared<TInvNode>();
    inv->Cfg = e->Cfg;
    inv->Address = Address;
    inv->CfgIdInUse = e->CfgId;
    node->Inv = inv;
    // Each rebuild puts this inverter's selector back to indirect (-1).
    SetSel[size_t(Address)] = -1;

    int pos = 0;
    // Keeps inverters sorted by address. For example, with inverters 1 and 5 present, address 3
    // stops at pos 1 and lands between them.
    while (pos < int(root_->Children.size()) && root_->Children[size_t(pos)]->Kind == nkInverter &&
           root_->Children[size_t(pos)]->Inv->Address < Address)
        ++pos;
    TExplNode* invNode = root_->InsertChild(pos, std::move(node));

    auto groups = std::make_unique<TExplNode>();
    groups->Kind = nkGroups;
    groups->Text = Texts.tsGrpListCaption;
    groups->Image = imgFolderClosed;
    groups->SelImage = imgFolderOpen;
    groups->Cfg = inv->Cfg;
    TExplNode* grpsNode = invNode->AddChild(std::move(groups));

    const std::shared_ptr<TCfgRec>& cfg = inv->Cfg;
    if (cfg) {
        // Only new-style configurations filter; an old-style one shows every group and parameter.
        const bool filter = cfg->NewStyle != 0;
        auto shown = [&](bool visible, int level) {
            // An item is shown if it is visible, or if ShowInvisible is on. Level 7 additionally
            // needs ShowSupervisor. For example, a group with Prop 0x17 (visible, level 7) appears
            // only with ShowSupervisor, and Prop 0x03 (hidden, level 3) only with ShowInvisible.
            return !filter || ((visible || ShowInvisible) && (level != 7 || ShowSupervisor));
        };
        for (int g = 0; g < cfg->GrpList.Count(); ++g) {
            std::shared_ptr<TGrpRec> grp = cfg->GrpList.GetShared(g);
            // For groups, bit 0x10 of Prop is visibility and its low three bits are the level. A
            // skipped group takes all its parameters with it.
            if (!shown(grp->Prop & 0x10, grp->Prop & 7))
                continue;
            auto gn = std::make_unique<TExplNode>();
            gn->Kind = nkGroup;
            gn->Text = GroupNodeText(*grp, language_);
            gn->Image = gn->SelImage = ShortcutImage(grp->Shortcut);
            gn->Cfg = cfg;
            gn->Grp = grp;
            TExplNode* grpNode = grpsNode->AddChild(std::move(gn));
            for (int p = 0; p < grp->ParaList.Count(); ++p) {
                std::shared_ptr<TParaRec> para = grp->ParaList.GetShared(p);
                // For parameters, visibility is bit 0x4 of Flags and the level is the low three
                // bits of Attr.
                if (!shown(para->Flags & 0x4, para->Attr & 7))
                    continue;
                auto pn = std::make_unique<TExplNode>();
                pn->Kind = nkParameter;
                pn->Text = ParaNodeText(*para, language_);
                pn->Image = pn->SelImage = imgDotGreen;
                pn->Cfg = cfg;
                pn->Para = std::make_shared<TParaNode>();
                pn->Para->Para = para;
                // These nodes are what the status-bar steps of GetRequest poll. If several
                // parameters share an address, the later one wins.
                if (para->Addr == cfg->AccessParAdr)
                    inv->PasswordNode = pn->Para;
                if (para->Addr == cfg->SetPtrParAdr)
                    inv->SetPtrNode = pn->Para;
                if (para->Addr == cfg->ActSetParAdr)
                    inv->ActSetNode = pn->Para;
                TExplNode* paraNode = grpNode->AddChild(std::move(pn));
                // A parameter with no text index, or any parameter while plain-text info is off,
                // keeps the green dot and gets no children.
                if (para->TextId == 0 || !showPTInfo_)
                    continue;
                // The blue dot marks a text index even when the record has no plain text attached;
                // such a parameter then gets no children.
                paraNode->Image = paraNode->SelImage = imgDotBlue;
                const std::shared_ptr<TPlainTextRec>& pt = para->PlainText;
                if (!pt)
                    continue;
                auto tn = std::make_unique<TExplNode>();
                tn->Kind = nkPlainText;
                tn->Text = QStringLiteral("PT-Index: ") + QString::number(para->TextId);
                tn->Image = tn->SelImage = imgPlainText;
                tn->Cfg = cfg;
                tn->PT = pt;
                TExplNode* ptNode = paraNode->AddChild(std::move(tn));
                // Capped at the smaller count. For example, DefCount 5 with three definitions in
                // the list gives three nodes.
                const int defs = std::min<int>(para->DefCount, pt->DefList.Count());
                for (int d = 0; d < defs; ++d) {
                    auto dn = std::make_unique<TExplNode>();
                    dn->Kind = nkDefinition;
                    dn->Def = pt->DefList.GetShared(d);
                    dn->Text = dn->Def->GetName(language_).trimmed();
                    dn->Image = dn->SelImage = imgPlainText;
                    dn->Cfg = cfg;
                    TExplNode* defNode = ptNode->AddChild(std::move(dn));
                    for (int s = 0; s < defNode->Def->SubList.Count(); ++s) {
                        auto sn = std::make_unique<TExplNode>();
                        sn->Kind = nkValue;
                        sn->Sub = defNode->Def->SubList.GetShared(s);
                        sn->Text = sn->Sub->GetName(language_).trimmed();
                        sn->Image = sn->SelImage = imgPlainText;
                        sn->Cfg = cfg;
                        defNode->AddChild(std::move(sn));
                    }
                }
            }
        }
    }
    // The file folders come after the groups node, which keeps that node first for BuildTree and
    // SelectShortcut.
    addFileNodes(invNode, Address);
}

// Climbs toward the root. It returns null for null input, for the project root, and for the
// all-files node and its folders.
TExplNode* TPrjExplCore::InvNodeOf(TExplNode* n) const
{
    while (n && n->Kind != nkInverter)
        n = n->Parent;
    return n;
}

// Only renames existing inverter nodes; it adds and removes none.
void TPrjExplCore::UpdateInvNames()
{
    if (!root_ || !Project)
        return;
    for (auto& c : root_->Children)
        if (c->Kind == nkInverter)
            if (const TPrjInvRec* e = Project->GetInv(c->Inv->Address); e && c->Text != e->GetName()) {
                c->Text = e->GetName();
                if (OnNodeChanged)
                    OnNodeChanged(c.get());
            }
}

// Fills the project page fields and brings the root's text in line with the project name.
void TPrjExplCore::UpdatePrjProps()
{
    if (!Project)
        return;
    setField(QStringLiteral("lbPrjName"), Project->PrjName);
    setField(QStringLiteral("lbWatchInterval"), QString::number(Project->WatchInterval()));
    setField(QStringLiteral("lbRemarks"), Project->PrjRemarks());
    if (root_ && root_->Text != Project->PrjName) {
        root_->Text = Project->PrjName;
        if (OnNodeChanged)
            OnNodeChanged(root_.get());
    }
    // For example, "HeaderText - name.prj". When the project has no file name yet, the default
    // project name is used instead.
    Caption = Texts.HeaderText + QStringLiteral(" - ") +
              (Project->FileName.isEmpty() ? Project->DefPrjName : Project->FileName);
    if (OnCaptionChanged)
        OnCaptionChanged();
}

// Rebuilds files_, the lists that the all-files folders show.
void TPrjExplCore::UpdateFileLists()
{
    if (!Project)
        return;
    files_[flScope] = Project->ScopeFiles;
    files_[flWork] = Project->WorkFiles;
    files_[flPara] = Project->DownFiles;
    files_[flOther] = Project->RemFiles;
    // The all-files list holds the project's scope, work, parameter and other files in that order,
    // then each inverter's files in address order. Duplicates are kept.
    files_[flAll] = Project->ScopeFiles + Project->WorkFiles + Project->DownFiles + Project->RemFiles;
    for (int a = 0; a < kPrjInvCount; ++a)
        if (const TPrjInvRec* e = Project->GetInv(a)) {
            files_[flScope] += e->ScopeFiles;
            files_[flWork] += e->WorkFiles;
            files_[flPara] += e->DownFiles;
            files_[flOther] += e->RemFiles;
            files_[flAll] += e->ScopeFiles + e->WorkFiles + e->DownFiles + e->RemFiles;
        }
    // A shown file list follows.
    if (selected_ && selected_->Kind >= nkScopeFiles && selected_->Kind <= nkAllFiles) {
        // Selecting the same node again refills its rows from the new lists; this also stops
        // polling.
        Select(selected_);
    }
}

// Every matching inverter node gets the new icon.
void TPrjExplCore::SetInvState(int Address, int State)
{
    if (!root_)
        return;
    for (auto& c : root_->Children)
        if (c->Kind == nkInverter && c->Inv->Address == Address) {
            c->Image = c->SelImage = invImage(State);
            if (OnNodeChanged)
                OnNodeChanged(c.get());
        }
    // The page field is touched only while this inverter's page is shown. A state other than -3,
    // -2 or -1 leaves it blank.
    if (Address == CurAdr && PageMode == pmInverter)
        setField(QStringLiteral("lbInvState"), State == -3   ? Texts.IncorrectIdText
                                               : State == -2 ? Texts.ConnectedText
                                               : State == -1 ? Texts.NotConnectedText
                                                             : QString());
}

// Group nodes open only with ShowParaInfo, parameter nodes only with plain-text info, and every
// other node always.
bool TPrjExplCore::CanExpand(const TExplNode* n) const
{
    if (n->Kind == nkGroup)
        return ShowParaInfo;
    if (n->Kind == nkParameter)
        return showPTInfo_;
    return true;
}

// Searches only the groups node of the selected node's inverter. The first group whose key equals
// Key exactly is selected; the result is false outside an inverter or when nothing matches.
bool TPrjExplCore::SelectShortcut(QChar Key)
{
    TExplNode* inv = InvNodeOf(selected_);
    if (!inv)
        return false;
    // The first child is the groups node, as addInvNode adds it before anything else.
    for (auto& g : inv->Children.front()->Children)
        if (g->Grp && QChar::fromLatin1(ShortcutKey(g->Grp->Shortcut)) == Key) {
            Select(g.get());
            if (OnSelectNode)
                OnSelectNode(g.get());
            return true;
        }
    return false;
}

// ------------------------------------------------------------------ pages

QString TPrjExplCore::setSelText(int sel) const
{
    // -1 shows as the indirect text. Any other selector is turned into text by SetMaskToStr.
    return sel == -1 ? Texts.IndirectText : SetMaskToStr(int16_t(sel));
}

void TPrjExplCore::setField(const QString& name, const QString& text)
{
    // Skips unchanged text. The contains check still lets a first empty text register: for a
    // missing name, value() already returns an empty string, yet the entry is made and reported.
    if (Fields.value(name) == text && Fields.contains(name))
        return;
    Fields[name] = text;
    if (OnFieldText)
        OnFieldText(name);
}

void TPrjExplCore::setPanel(int i, const QString& text)
{
    // Callers pass panel numbers 0 to 4; the index is not checked here.
    if (Panels[size_t(i)] == text)
        return;
    Panels[size_t(i)] = text;
    if (OnPanelText)
        OnPanelText(i);
}

// Ignored while the tree is being built or for null. Otherwise this is the single path from a node
// to a filled page.
void TPrjExplCore::Select(TExplNode* n)
{
    if (building_ || !n)
        return;
    // Polling stops first, so an answer asked for the old page cannot land on the new one.
    stopPolling();
    if (PageMode == pmParaList || PageMode == pmGroupPage) {
        // The widths are set by the user through SetParaColWidth.
    }
    // The inverter context is copied out of the inverter node, so the polling and editing code can
    // read it without walking the tree.
    selected_ = n;
    TExplNode* invNode = InvNodeOf(n);
    if (invNode) {
        CurInv = invNode->Inv;
        CurAdr = CurInv->Address;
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
        CurSetSel = -10;
        SetPtrNode.reset();
        ActSetNode.reset();
        PasswordNode.reset();
        SetAddrAllowed = false;
        EditSetEnabled = EditSetPtrEnabled = EditPasswordEnabled = false;
    }
    // Runs after the context is set, because fillInverterPage and fillParaListPage read CurInv,
    // CurAdr and SetAddrAllowed.
    fillPage(n);
    // All five panels are cleared. Inside an inverter, panel 0 shows the address and panel 1 the
    // selector; panels 2 to 4 stay empty until polling answers.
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

// Appends to Rows and does not clear them; fillPage clears them beforehand.
void TPrjExplCore::fillFileRows(const QStringList& list)
{
    ListHeader = {Texts.NameText, Texts.PathText};
    ListWidths = {100, 160, 0};
    for (const QString& f : list) {
        TExplRow r;
        QString norm = f;
        norm.replace(u'\\', u'/');
        // The split point works for both slash kinds. "C:\prj\a.lst" gives index 6, so Caption is
        // "a.lst" and Name is "C:\prj\" with the original separators kept. A name with no
        // separator gets the whole text as Caption and an empty Name.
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

// Nodes of kinds not listed here leave the fields untouched.
void TPrjExplCore::fillFields(TExplNode* n)
{
    switch (n->Kind) {
    case nkProject:
        UpdatePrjProps();
        break;
    case nkGroup: {
        const TGrpRec& g = *n->Grp;
        setField(QStringLiteral("lbGrpIndex"), QString::number(g.Index));
        setField(QStringLiteral("lbGrpId"), g.IdText().toLower());
        setField(QStringLiteral("lbGrpShortcut"), QString(QChar::fromLatin1(g.Shortcut)));
        setField(QStringLiteral("lbGrpProp"), hex(uint16_t(g.Prop), 4));
        setField(QStringLiteral("lbGrpMaxPara"), QString::number(g.MaxPara));
        // Shown counting from one, so a LastPara of 0 reads "1".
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
        Table.clear();
        for (const auto& d : n->PT->DefList)
            Table.push_back({hex(d->Mask, 4), d->GetName(language_).trimmed()});
        break;
    case nkDefinition:
        setField(QStringLiteral("lbDefMask"), hex(n->Def->Mask, 4));
        setField(QStringLiteral("lbDefName"), n->Def->GetName(language_).trimmed());
        Table.clear();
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

// There are three cases. A variable limit gives "( text )". An unconverted value gives the bare
// number. A converted value gives "(raw)" and writes the converted text to *conv. For example, a
// raw 150 gives "(150) " as a limit and "(150)" as a default. conv is cleared first, so the conv
// field stays empty unless a conversion happened.
QString TPrjExplCore::limitText(int32_t raw, bool variable, bool limit, const TParaRec& p, QString* conv) const
{
    conv->clear();
    if (variable)
        return QStringLiteral("( ") + Texts.VariableValueText + QStringLiteral(" )");
    // Any of the bits 0x1F or 0x700 of Format means the value is converted. The separator is the
    // first character of Separator, or '+' when it is empty.
    const bool converted = (p.Format & 0x1F) || (p.Format & 0x700);
    if (!converted)
        return QString::number(raw);
    *conv = cutConv(p.ValueToText(raw, language_, Separator.isEmpty() ? u'+' : Separator[0], ShowDecValue));
    // A limit keeps a blank before its converted text; the default has none.
    return u'(' + QString::number(raw) + (limit ? QStringLiteral(") ") : QStringLiteral(")"));
}

// Fills every field of the parameter page from the record alone; no value is read from the
// inverter here.
void TPrjExplCore::fillParaFields(const TParaRec& p)
{
    QString conv;
    setField(QStringLiteral("lbLowerLim"), limitText(p.LowerLim, p.Attr & ParaAttr::VarLowerLim, true, p, &conv));
    setField(QStringLiteral("lbLowerLimConv"), conv);
    setField(QStringLiteral("lbUpperLim"), limitText(p.UpperLim, p.Attr & ParaAttr::VarUpperLim, true, p, &conv));
    setField(QStringLiteral("lbUpperLimConv"), conv);
    setField(QStringLiteral("lbDefVal"), limitText(p.DefVal, p.Attr & ParaAttr::VarDefault, false, p, &conv));
    setField(QStringLiteral("lbDefValConv"), conv);
    const bool converted = (p.Format & 0x1F) || (p.Format & 0x700);
    // The resolution is the converted text of one raw step.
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
    // The write-protection index is 0 when both writes are allowed, +1 without keypad writing and
    // +2 without bus writing. So neither flag gives 3. An index past the end of RWText shows
    // "ERROR" and the number.
    int line = 0;
    if (!(p.Flags & ParaFlag::KeypadWrite))
        line += 1;
    if (!(p.Flags & ParaFlag::BusWrite))
        line += 2;
    setField(QStringLiteral("lbWriteProt"),
             line < Texts.RWText.size() ? Texts.RWText[line] : QStringLiteral("ERROR ") + QString::number(line));
    setField(QStringLiteral("lbEnter"), (p.Flags & ParaFlag::EnterNeeded) ? Texts.YesText : Texts.NoText);
}

// Each branch sets PageMode, ActivePage and PageMask. PageMask includes the bit 1 << ActivePage,
// for example 32 for page 5.
void TPrjExplCore::fillPage(TExplNode* n)
{
    Rows.clear();
    Table.clear();
    PagePara.reset();
    PopupOn = false;
    // The previous mode lets fillParaListPage keep the group page tab open when moving from one
    // group to the next.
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
    // Sent once, after every branch has refilled the rows or the table.
    if (OnRowsChanged)
        OnRowsChanged();
}

// One table row per inverter present, holding its address, name and configuration id.
void TPrjExplCore::fillProjectPage()
{
    PageMask = 2;
    ActivePage = 1;
    PageMode = pmProject;
    UpdatePrjProps();
    for (int a = 0; a < kPrjInvCount; ++a)
        if (const TPrjInvRec* e = Project ? Project->GetInv(a) : nullptr)
            Table.push_back({QString::number(a), e->GetName(), QString::number(e->CfgId)});
}

// Needs CurInv, which Select sets before calling fillPage. Without a project entry, the node's
// text stands in for the name, and the state defaults to not connected.
void TPrjExplCore::fillInverterPage(TExplNode* n)
{
    PageMask = 4;
    ActivePage = 2;
    PageMode = pmInverter;
    const TPrjInvRec* e = Project ? Project->GetInv(CurAdr) : nullptr;
    // May be null; every field that reads cfg then stays blank.
    const TCfgRec* cfg = CurInv->Cfg.get();
    setField(QStringLiteral("lbInvName"), e ? e->GetName() : n->Text);
    setField(QStringLiteral("lbInvAdr"), QString::number(CurAdr));
    const int prot = e ? int(e->Prot) : 0;
    setField(QStringLiteral("lbInvProt"), prot >= 0 && prot < 7 ? QString::fromLatin1(kProtText[prot]) : QString());
    setField(QStringLiteral("lbInvPrjCfgId"), e ? QString::number(e->CfgId) : QString());
    setField(QStringLiteral("lbInvCfgIdInUse"), cfg ? QString::number(cfg->CfgId) : QString());
    // Stays not active until a polling answer for the configuration number arrives at the tgLabel
    // target.
    setField(QLatin1String(CfgIdLabel), Texts.NotActText);
    setField(QStringLiteral("lbInvCfgFile"), cfg ? QFileInfo(cfg->FileName).fileName().toLower() : QString());
    setField(QStringLiteral("lbInvCfgDate"), cfg ? cfg->FileDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                                 : QString());
    const int st = e ? e->State : -1;
    setField(QStringLiteral("lbInvState"), st == -3   ? Texts.IncorrectIdText
                                           : st == -2 ? Texts.ConnectedText
                                           : st == -1 ? Texts.NotConnectedText
                                                      : QString());
    // Setting LastRow to 0 enables one row step per cycle, which asks for the configuration
    // number.
    LastRow = 0;
}

// Rows exist only for the groups shown in the tree. Each row points to its group node, so
// ActivateRow can open it.
void TPrjExplCore::fillGroupListPage(TExplNode* n)
{
    PageMask = 1;
    ActivePage = 0;
    PageMode = pmGroups;
    ListCaption = Texts.tsGrpListCaption;
    ListHeader = {Texts.IdText, Texts.NameText};
    ListWidths = {40, 160, 0};
    for (auto& g : n->Children) {
        TExplRow r;
        r.Caption = g->Grp->IdText().toLower();
        r.Name = g->Grp->GetName(language_).trimmed();
        r.Group = g.get();
        Rows.push_back(r);
    }
}

// Row StateImage is 0 for a parameter without sets, 1 for collapsed and 2 for expanded. Expanded
// stays on the parameter node across refills, and is dropped when sets no longer apply.
void TPrjExplCore::fillParaListPage(TExplNode* n, int oldMode)
{
    // The group page survives only when it was open before and ShowParaInfo is still on.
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
        // Set rows are offered only for per-set parameters, and only when set addressing is
        // allowed.
        r.StateImage = (pn->Para->Attr & ParaAttr::PerSet) && SetAddrAllowed ? 1 : 0;
        r.Caption = pn->Para->GetIdText();
        r.Name = pn->Para->GetName(language_).trimmed();
        r.Value = Texts.NotActText;
        r.Node = pn;
        pn->Valid = false;
        pn->Value = 0;
        // An expanded parameter is followed by its eight set rows, exactly as ExpandSets inserts
        // them.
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
    // For example, three parameters with one of them expanded give 3 + 8 = 11 rows, so LastRow is
    // 10.
    LastRow = int(Rows.size()) - 1;
}

// Fills the eight value rows. Polling then fills them one row per row step.
void TPrjExplCore::fillParameterPage(TExplNode* n)
{
    PageMode = pmParameter;
    PageMask = 0x110;
    ActivePage = 4;
    fillFields(n);
    PagePara = n->Para;
    const bool perSet = PagePara->Para->Attr & ParaAttr::PerSet;
    for (int i = 0; i < 8; ++i) {
        TParaValRow& r = ParaVal[size_t(i)];
        r.Valid = false;
        r.RawValue = 0;
        if (SetAddrAllowed) {
            r.Caption = QString::number(i);
            // With set addressing, row 0 and every row of a per-set parameter wait for a value.
            // The other rows show the not-programmable text.
            r.Value = perSet || i == 0 ? Texts.NotActText : Texts.NotProgText;
        } else {
            r.Caption = i == 0 ? QStringLiteral("Ind.") : QString();
            r.Value = i == 0 ? Texts.NotActText : Texts.IndOnlyText;
        }
    }
    // All eight rows are polled only for a per-set parameter under set addressing; otherwise only
    // row 0 is polled.
    LastRow = SetAddrAllowed && perSet ? 7 : 0;
}

// Handles every folder node: the all-files node and the four file folders.
void TPrjExplCore::fillFileListPage(TExplNode* n)
{
    // The offsets 0 to 3 follow the four folder kinds, with 4 for the all-files node. For example,
    // a parameter-list folder gives pmScopeFiles + 2.
    PageMode = pmScopeFiles + (n->Kind == nkScopeFiles   ? 0
                               : n->Kind == nkWorkLists  ? 1
                               : n->Kind == nkParaLists  ? 2
                               : n->Kind == nkOtherFiles ? 3
                                                         : 4);
    PageMask = 1;
    ActivePage = 0;
    ListCaption = n->Text;
    const TPrjInvRec* e = n->FileOwner >= 0 && Project ? Project->GetInv(n->FileOwner) : nullptr;
    // A folder of an inverter lists only that inverter's files. A missing inverter lists none,
    // through the empty static list.
    if (n->FileOwner >= 0) {
        static const QStringList none;
        const QStringList& l = !e                         ? none
                               : n->FileKind == flScope ? e->ScopeFiles
                               : n->FileKind == flWork  ? e->WorkFiles
                               : n->FileKind == flPara  ? e->DownFiles
                                                        : e->RemFiles;
        fillFileRows(l);
    } else {
        fillFileRows(files_[size_t(n->FileKind)]);
    }
}

// Only switches between the parameter list (tab 0) and the group page (tab 3). Rows are kept as
// they are, and every other switch is ignored.
void TPrjExplCore::TabSwitched(int Page)
{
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

// The width is also kept in ParaColWidths, so the next parameter list opens with it. Only columns
// 0 to 2 and positive widths are accepted.
void TPrjExplCore::SetParaColWidth(int Col, int Width)
{
    if ((PageMode == pmParaList || PageMode == pmGroupPage) && Col >= 0 && Col < 3 && Width > 0)
        ParaColWidths[size_t(Col)] = ListWidths[size_t(Col)] = Width;
}

// ------------------------------------------------------------------ set rows

int TPrjExplCore::ParaRowOf(int Row) const
{
    if (Row < 0 || Row >= int(Rows.size()))
        return -1;
    while (Row >= 0 && Rows[size_t(Row)].IsSetRow)
        --Row;
    return Row;
}

// Returns 0 for a parameter row.
int TPrjExplCore::SetMaskOfRow(int Row) const
{
    const int p = ParaRowOf(Row);
    if (p < 0 || p == Row)
        return 0;
    // For example, a parameter at row 4 has set rows 5 to 12. Row 7 gives 1 << 2 = 4, the mask of
    // set 2.
    return 1 << (Row - p - 1);
}

// Acts only on the parameter list, and only on a collapsed per-set row (StateImage 1).
void TPrjExplCore::ExpandSets(int Row)
{
    if (PageMode != pmParaList || Row < 0 || Row >= int(Rows.size()) || Rows[size_t(Row)].StateImage != 1)
        return;
    // Inserting rows shifts the indices, so an answer still outstanding for a row must be dropped.
    stopPolling();
    TExplRow& r = Rows[size_t(Row)];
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
    // The eight rows go directly after the parameter row, matching the layout that
    // fillParaListPage builds.
    Rows.insert(Rows.begin() + Row + 1, sets.begin(), sets.end());
    LastRow = int(Rows.size()) - 1;
    if (OnRowsChanged)
        OnRowsChanged();
}

// May be called on a parameter row or on any of its set rows; ParaRowOf finds the parameter row.
void TPrjExplCore::CollapseSets(int Row)
{
    if (PageMode != pmParaList || Row < 0 || Row >= int(Rows.size()))
        return;
    const std::shared_ptr<TParaNode>& n = Rows[size_t(Row)].Node;
    if (!n || !n->Expanded)
        return;
    // Polling stops before the erase, for the same index shift as in ExpandSets.
    const int p = ParaRowOf(Row);
    if (p < 0 || Rows[size_t(p)].StateImage != 2)
        return;
    stopPolling();
    Rows[size_t(p)].Node->Expanded = false;
    // Removes up to eight rows after the parameter row, clipped at the end of the list.
    Rows.erase(Rows.begin() + p + 1, Rows.begin() + std::min<int>(p + 9, int(Rows.size())));
    Rows[size_t(p)].StateImage = 1;
    LastRow = int(Rows.size()) - 1;
    if (OnRowsChanged)
        OnRowsChanged();
}

// ------------------------------------------------------------------ scheduler client

void TPrjExplCore::SetScheduler(TScheduler* Sch, QObject* Owner)
{
    client_.Unregister();
    sch_ = Sch;
    if (!Sch)
        return;
    // The owner defaults to this object. When the scheduler's list changes, the tree is rebuilt
    // unless OnListChanged takes over.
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

// Keeps the state the client actually reached, so Resized can come back to it.
void TPrjExplCore::Shown()
{
    if (client_.Registered())
        WantedState = client_.SetState(csPolled);
}

// WantedState is left as it is, so Resized can resume polling after the window is restored.
void TPrjExplCore::Minimised()
{
    client_.SetState(csPaused);
}

// Restores the wanted state only when the scheduler's state differs from it, for example after
// Minimised paused it.
void TPrjExplCore::Resized()
{
    if (client_.Registered() && SchedState() != WantedState)
        WantedState = client_.SetState(WantedState);
}

// GetRequest issues nothing at csRegistered or below, so polling stops after this.
void TPrjExplCore::Closing()
{
    client_.SetState(csRegistered);
    WantedState = csRegistered;
}

// Fills Req only when a step yields a request; otherwise Req is left untouched. Steps 1 to 3 poll
// the set pointer, the active set and the password for status panels 2 to 4. Each later step polls
// the next row of the page.
void TPrjExplCore::GetRequest(TReqRec& Req)
{
    if (SchedState() <= csRegistered || CurAdr < 0)
        return;
    // A step without a request moves on to the next one; after a whole cycle
    // without one there is none.
    for (int tries = 0; tries < PollCycle; ++tries) {
        // Steps wrap from PollCycle back to 1, so each cycle visits the three panel steps once.
        PollStep = PollStep >= PollCycle ? 1 : PollStep + 1;
        InFlight f;
        int parAdr = 0;
        int setByte = 0;
        int service = QelService::Plain;
        if (PollStep <= 3) {
            // A step whose parameter is missing from the configuration is skipped.
            const std::shared_ptr<TParaNode>& n = PollStep == 1 ? SetPtrNode : PollStep == 2 ? ActSetNode : PasswordNode;
            if (!n)
                continue;
            f.Node = n;
            f.Target = tgPanel;
            // Step 1 goes to panel 2, step 2 to panel 3 and step 3 to panel 4.
            f.Index = PollStep + 1;
            parAdr = n->Para->Addr;
        } else {
            if (LastRow < 0)
                continue;
            // Rows wrap after LastRow. For example, with LastRow 2 the row steps poll rows 0, 1,
            // 2, 0 and so on.
            PollRow = PollRow >= LastRow || PollRow < 0 ? 0 : PollRow + 1;
            if (PageMode == pmInverter) {
                f.Target = tgLabel;
                parAdr = CfgNoParAdr;
            } else if (PageMode == pmParaList) {
                if (PollRow >= int(Rows.size()) || !Rows[size_t(PollRow)].Node)
                    continue;
                const TExplRow& r = Rows[size_t(PollRow)];
                f.Node = r.Node;
                f.Target = tgListRow;
                f.Index = PollRow;
                parAdr = r.Node->Para->Addr;
                if (newStyle()) {
                    service = QelService::ParaSet;
                    // A set row asks for its own set. A parameter row uses the current selector: a
                    // positive selector sends its low byte; 0 uses ParaSetAdr with byte 1, and -1
                    // (indirect) uses ParaSetAdr with byte 0.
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
                    // Row 3 of the parameter page asks with byte 8, for set 3.
                    setByte = 1 << PollRow;
                }
            } else {
                continue;
            }
        }
        // The set byte sits at data byte 2.
        Req.Data.Clear();
        Req.Valid = 1;
        Req.InvAdr = CurAdr;
        Req.IsRead = 1;
        Req.Service = service;
        Req.Data.ParAdr = uint16_t(parAdr);
        Req.Data.SetByte(2, uint8_t(setByte));
        // The tag grows with every request, which lets HandleResponse tell answers apart.
        Req.Tag = ++reqNo_;
        f.Asked = true;
        f.Tag = Req.Tag;
        f.Gen = gen_;
        f.Service = service;
        // Only this latest request is tracked; the answer to any earlier one no longer matches and
        // is dropped.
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
    // Cleared before use, so a repeated answer with the same tag is ignored.
    const InFlight f = inFlight_;
    inFlight_ = InFlight{};
    const bool ok = Rsp.Status == 0;
    QString text;
    int32_t value = 0;
    if (!ok) {
        // A status other than 0 shows as an error text, taken from OnGetErrorText when it is set.
        text = OnGetErrorText ? OnGetErrorText(Rsp.Status) : QStringLiteral("Fehler: ") + QString::number(Rsp.Status);
    } else {
        // A plain read carries a 16-bit value at byte 2; the set services carry a 32-bit value at
        // byte 4.
        if (f.Service == QelService::Plain)
            value = Rsp.Data.GetI16(2);
        else if (f.Service == QelService::ParaSet || f.Service == QelService::ParaSetAdr)
            value = Rsp.Data.GetI32(4);
        if (f.Node) {
            const TParaRec& p = *f.Node->Para;
            // An unsigned parameter keeps 16 bits, so a plain read of -1 becomes 65535.
            if (f.Service == QelService::Plain && !(p.Attr & ParaAttr::Signed))
                value &= 0xFFFF;
            text = p.ValueToText(value, language_, Separator.isEmpty() ? u'+' : Separator[0], ShowDecValue);
        } else {
            text = QString::number(value);
        }
    }
    switch (f.Target) {
    case tgLabel:
        setField(QLatin1String(CfgIdLabel), text);
        break;
    case tgListRow:
        // The row index is checked because the rows may be shorter than when the request was made.
        if (f.Index < int(Rows.size())) {
            TExplRow& r = Rows[size_t(f.Index)];
            r.Valid = ok;
            r.RawValue = value;
            // A set row does not overwrite the parameter node's value, which remains the
            // parameter's own last read.
            if (!r.IsSetRow) {
                f.Node->Valid = ok;
                f.Node->Value = value;
            }
            setRowText(f.Index, text);
        }
        break;
    case tgParaValRow: {
        // The mask keeps the index within the eight value rows.
        TParaValRow& r = ParaVal[size_t(f.Index & 7)];
        r.Valid = ok;
        r.RawValue = value;
        setParaValText(f.Index & 7, text);
        break;
    }
    case tgPanel:
        // A failed read leaves the node's last good value in place.
        if (ok) {
            f.Node->Valid = true;
            f.Node->Value = value;
        }
        // Panel 2 shows the converted text, panel 3 the raw set number, and panel 4 the password
        // text, which is the error text after a failure.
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

// Reports only a changed text. The row must already be in range.
void TPrjExplCore::setRowText(int row, const QString& text)
{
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

// ------------------------------------------------------------------ editing

TExplEditArgs TPrjExplCore::NoEditArgs() const
{
    TExplEditArgs a;
    a.Label = Texts.UnknownInvText;
    return a;
}

// The value comes from the given value if there is one, else from the node's last good read, else
// from the parameter's default. For example, a label reads "id name ; Inv 3 ; Set x".
TExplEditArgs TPrjExplCore::EditArgs(const std::shared_ptr<TParaNode>& Node, int SetSelector, bool HasValue,
                                     int32_t Value) const
{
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
    // The label's set part comes from SetMaskToStr of the selector.
    a.Value = HasValue ? Value : Node->Valid ? Node->Value : p.DefVal;
    a.Label = p.GetIdText() + u' ' + p.GetName(language_).trimmed() + QStringLiteral(" ; ") + Texts.InvText + u' ' +
              QString::number(CurAdr) + QStringLiteral(" ; ") + Texts.SetText + u' ' +
              SetMaskToStr(int16_t(SetSelector));
    return a;
}

// A set row edits its own set, for example mask 4 for the third set row. A parameter row edits
// under the current selector. The value is the row's last good read or the default.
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

// Rows past LastRow are refused, so without sets only row 0 can be edited.
bool TPrjExplCore::ParaValEditArgs(int Row, TExplEditArgs& Args) const
{
    if (PageMode != pmParameter || !PagePara || Row < 0 || Row > LastRow || Row > 7)
        return false;
    const TParaValRow& r = ParaVal[size_t(Row)];
    // With set addressing, row n edits set 1 << n; otherwise it edits indirectly (-1).
    Args = EditArgs(PagePara, SetAddrAllowed ? 1 << Row : -1, true, r.Valid ? r.RawValue : PagePara->Para->DefVal);
    return true;
}

// Stores the selector for the current inverter and shows it in panel 1.
void TPrjExplCore::SetAddrModeChanged(int Selector)
{
    if (!Project || CurAdr < 0)
        return;
    const TPrjInvRec* e = Project->GetInv(CurAdr);
    if (!e)
        return;
    // A configuration that is not new-style accepts only 0 and -1.
    if ((!e->Cfg || !e->Cfg->NewStyle) && Selector > 0)
        return;
    // The new generation drops an answer asked for under the old selector; rows are not refilled.
    NewGeneration();
    CurSetSel = Selector;
    SetSel[size_t(CurAdr)] = Selector;
    setPanel(1, Texts.SbSetAdrModeText + u' ' + setSelText(CurSetSel));
}

// Returns false when the row does nothing on the current page.
bool TPrjExplCore::ActivateRow(int Row)
{
    if (Row < 0 || Row >= int(Rows.size()))
        return false;
    if (PageMode == pmGroups) {
        TExplNode* g = Rows[size_t(Row)].Group;
        Select(g);
        if (OnSelectNode)
            OnSelectNode(g);
        return true;
    }
    // A file row passes its full name to OnPrjChgReq, with Window as sender when it is set.
    if (PageMode >= pmScopeFiles && PageMode <= pmOtherFiles) {
        if (OnPrjChgReq)
            OnPrjChgReq(Window ? Window : this, 0, Rows[size_t(Row)].FullName);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ copy and drag

std::unique_ptr<TIntClpBrd> TPrjExplCore::CopyContent(const std::vector<int>& SelRows) const
{
    // Rows out of range are skipped. The clipboard is flagged as parameters whatever rows are
    // chosen.
    auto c = std::make_unique<TIntClpBrd>();
    c->Flags = cbfParameters;
    for (int row : SelRows) {
        if (row < 0 || row >= int(Rows.size()))
            continue;
        const TExplRow& r = Rows[size_t(row)];
        // A parameter row gives both an item and a line "id;name;value". Set rows and rows without
        // a node give only a line "name;value".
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

// Returns only the parameter records of selected parameter rows; set rows and rows without a node
// are skipped.
std::vector<std::shared_ptr<void>> TPrjExplCore::DragItems(const std::vector<int>& SelRows) const
{
    std::vector<std::shared_ptr<void>> items;
    // The group list offers nothing to drag.
    if (PageMode == pmGroups)
        return items;
    for (int row : SelRows)
        if (row >= 0 && row < int(Rows.size()) && !Rows[size_t(row)].IsSetRow && Rows[size_t(row)].Node)
            items.push_back(Rows[size_t(row)].Node->Para);
    return items;
}
