// The explorer's tree: built from the project, rebuilt when its inverters
// change, renamed in place when the language changes.
#include "explorer/prj_expl_core.h"

// ------------------------------------------------------------------ settings

void TPrjExplCore::SetLanguage(int Lang)
{
    // Every language other than 1 is treated as 0.
    if (Lang != 1)
        Lang = 0;
    if (Lang == language_)
        return;
    language_ = Lang;
    if (root_)
        renameNodes(root_.get());
    // The pages that show names; set rows keep their set text.
    for (TExplRow& r : Rows) {
        if (r.IsSetRow)
            continue;
        if (r.Node && r.Node->Para)
            r.Name = r.Node->Para->GetName(language_).trimmed();
        else if (r.Group && r.Group->Grp)
            r.Name = r.Group->Grp->GetName(language_).trimmed();
    }
    if (selected_) {
        // Only the selected node's fields are refilled; its rows and page mode stay unchanged.
        fillFields(selected_);
        if (OnPageChanged)
            OnPageChanged();
    }
}

void TPrjExplCore::renameNodes(TExplNode* n)
{
    QString text = n->Text;
    // Only group, parameter, definition and value nodes take their text from the language; every
    // other node keeps its text.
    switch (n->Kind) {
    case nkGroup: text = GroupNodeText(*n->Grp, language_); break;
    case nkParameter: text = ParaNodeText(*n->Para->Para, language_); break;
    case nkDefinition: text = n->Def->GetName(language_).trimmed(); break;
    case nkValue: text = n->Sub->GetName(language_).trimmed(); break;
    default: break;
    }
    // OnNodeChanged fires only for nodes whose text really changed; the walk still visits every
    // child.
    if (text != n->Text) {
        n->Text = text;
        if (OnNodeChanged)
            OnNodeChanged(n);
    }
    for (auto& c : n->Children)
        renameNodes(c.get());
}

void TPrjExplCore::SetShowPTInfo(bool On)
{
    if (On == showPTInfo_)
        return;
    showPTInfo_ = On;
    // std::function lets the lambda call itself for the recursive walk.
    std::function<void(TExplNode*)> walk = [&](TExplNode* n) {
        // Only parameter nodes that already have plain-text children change their dot. Switching
        // the flag adds or removes no children; those exist only if the flag was on when
        // addInvNode built the node.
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

void TPrjExplCore::BuildTree()
{
    // Nothing is built without a project.
    if (!Project)
        return;
    building_ = true;
    stopPolling();
    // The root and the project-wide file nodes are created once and kept; only the inverter nodes
    // are replaced on each call.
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
    // selected_ is cleared before the inverter nodes are deleted, because it may point into one of
    // them. With selected_ cleared, UpdateFileLists below does not reselect.
    selected_ = nullptr;
    deleteInvNodes();
    for (int a = 0; a < kPrjInvCount; ++a)
        if (Project->GetInv(a))
            addInvNode(a);
    UpdateFileLists();
    // The captions are set again on each rebuild so the fixed nodes follow the current Texts.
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
    // Front() is safe because the all-files node is always a child of the root. addInvNode puts
    // inverters before it, so an inverter here is the one with the lowest address.
    TExplNode* first = root_->Children.front().get();
    if (first->Kind == nkInverter) {
        // The inverter's first child is always its groups node; its first group is chosen when
        // there is one.
        sel = first->Children.front().get();
        if (!sel->Children.empty())
            sel = sel->Children.front().get();
    }
    building_ = false;
    if (OnTreeRebuilt)
        OnTreeRebuilt();
    // The selection is applied only after building_ is cleared, because Select ignores calls while
    // it is set.
    Select(sel);
    if (OnSelectNode)
        OnSelectNode(sel);
}

void TPrjExplCore::deleteInvNodes()
{
    // erase returns the next iterator, so removing inverter nodes while walking skips nothing; all
    // other root children are kept.
    for (auto it = root_->Children.begin(); it != root_->Children.end();) {
        if ((*it)->Kind == nkInverter)
            it = root_->Children.erase(it);
        else
            ++it;
    }
}

void TPrjExplCore::addFileNodes(TExplNode* parent, int owner)
{
    // Links each file-list node kind to its image and to its FileKind index, which
    // fillFileListPage and UpdateFileLists use.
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
        // owner is -1 for the project-wide lists under the all-files node, or an inverter address
        // for that inverter's own lists.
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
    // -2 maps to connected and -1 to not connected; every other state, not only -3, gets the
    // incorrect-id image.
    return state == -2 ? imgConnected : state == -1 ? imgNotConnected : imgIncorrectId;
}

void TPrjExplCore::addInvNode(int Address)
{
    // The caller must make sure that an entry exists for Address; e is dereferenced without a
    // check.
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
    // Each rebuild resets this inverter's set selection to indirect.
    SetSel[size_t(Address)] = -1;

    int pos = 0;
    // The insertion point is just after the inverters with lower addresses. The loop also stops at
    // the first child that is not an inverter, so inverters always come before the all-files node.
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
    // The groups node is always the first child of an inverter; BuildTree and SelectShortcut rely
    // on that position.
    TExplNode* grpsNode = invNode->AddChild(std::move(groups));

    const std::shared_ptr<TCfgRec>& cfg = inv->Cfg;
    if (cfg) {
        // Groups and parameters are filtered only for configurations with NewStyle set. A hidden
        // item needs ShowInvisible, and level 7 needs ShowSupervisor; older configurations show
        // everything.
        const bool filter = cfg->NewStyle != 0;
        auto shown = [&](bool visible, int level) {
            return !filter || ((visible || ShowInvisible) && (level != 7 || ShowSupervisor));
        };
        for (int g = 0; g < cfg->GrpList.Count(); ++g) {
            std::shared_ptr<TGrpRec> grp = cfg->GrpList.GetShared(g);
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
                if (!shown(para->Flags & 0x4, para->Attr & 7))
                    continue;
                auto pn = std::make_unique<TExplNode>();
                pn->Kind = nkParameter;
                pn->Text = ParaNodeText(*para, language_);
                pn->Image = pn->SelImage = imgDotGreen;
                pn->Cfg = cfg;
                pn->Para = std::make_shared<TParaNode>();
                pn->Para->Para = para;
                // The password, set-pointer and active-set parameters are found by matching
                // addresses, but only among the shown parameters; a parameter that is filtered out
                // leaves its pointer empty.
                if (para->Addr == cfg->AccessParAdr)
                    inv->PasswordNode = pn->Para;
                if (para->Addr == cfg->SetPtrParAdr)
                    inv->SetPtrNode = pn->Para;
                if (para->Addr == cfg->ActSetParAdr)
                    inv->ActSetNode = pn->Para;
                TExplNode* paraNode = grpNode->AddChild(std::move(pn));
                // Parameters without a text id, or built while plain-text info is off, get no
                // children.
                if (para->TextId == 0 || !showPTInfo_)
                    continue;
                // The blue dot is set even when no plain-text record exists, in which case the
                // node stays without children.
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
                // Only the definitions that both counts allow are added. For example, DefCount 3
                // with 5 definitions in the list gives 3 definition nodes.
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
    // The inverter's file-list nodes are added after its groups node, so they come last among its
    // children.
    addFileNodes(invNode, Address);
}

TExplNode* TPrjExplCore::InvNodeOf(TExplNode* n) const
{
    // Returns null for nodes outside any inverter subtree, such as the root and the project-wide
    // file nodes.
    while (n && n->Kind != nkInverter)
        n = n->Parent;
    return n;
}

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

void TPrjExplCore::UpdatePrjProps()
{
    if (!Project)
        return;
    setField(QStringLiteral("lbPrjName"), Project->PrjName);
    setField(QStringLiteral("lbWatchInterval"), QString::number(Project->WatchInterval()));
    setField(QStringLiteral("lbRemarks"), Project->PrjRemarks());
    // The root node is renamed only when the project name differs, to avoid needless node
    // notifications.
    if (root_ && root_->Text != Project->PrjName) {
        root_->Text = Project->PrjName;
        if (OnNodeChanged)
            OnNodeChanged(root_.get());
    }
    // An unsaved project has no file name, so its default name is shown after the header text.
    Caption = Texts.HeaderText + QStringLiteral(" - ") +
              (Project->FileName.isEmpty() ? Project->DefPrjName() : Project->FileName);
    if (OnCaptionChanged)
        OnCaptionChanged();
}

void TPrjExplCore::UpdateFileLists()
{
    if (!Project)
        return;
    // Each combined list holds the project's own files first, then each inverter's files in
    // address order; flAll joins all four kinds.
    files_[flScope] = Project->ScopeFiles;
    files_[flWork] = Project->WorkFiles;
    files_[flPara] = Project->DownFiles;
    files_[flOther] = Project->RemFiles;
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
        Select(selected_);
    }
}

void TPrjExplCore::SetInvState(int Address, int State)
{
    if (!root_)
        return;
    for (auto& c : root_->Children)
        if (c->Kind == nkInverter && c->Inv->Address == Address) {
            // Only the tree image changes here; the project entry's stored state is not touched.
            c->Image = c->SelImage = invImage(State);
            if (OnNodeChanged)
                OnNodeChanged(c.get());
        }
    // The state label is updated only while this inverter's own page is shown.
    if (Address == CurAdr && PageMode == pmInverter)
        setField(QStringLiteral("lbInvState"), State == -3   ? Texts.IncorrectIdText
                                               : State == -2 ? Texts.ConnectedText
                                               : State == -1 ? Texts.NotConnectedText
                                                             : QString());
}

bool TPrjExplCore::CanExpand(const TExplNode* n) const
{
    // Groups can be expanded only when ShowParaInfo is on, and parameters only when plain-text
    // info is on; all other nodes always can.
    if (n->Kind == nkGroup)
        return ShowParaInfo;
    if (n->Kind == nkParameter)
        return showPTInfo_;
    return true;
}

bool TPrjExplCore::SelectShortcut(QChar Key)
{
    TExplNode* inv = InvNodeOf(selected_);
    if (!inv)
        return false;
    // Only the groups of the selected node's inverter are searched, through its first child, the
    // groups node. The first group whose shortcut key matches is selected.
    for (auto& g : inv->Children.front()->Children)
        if (g->Grp && QChar::fromLatin1(ShortcutKey(g->Grp->Shortcut)) == Key) {
            Select(g.get());
            if (OnSelectNode)
                OnSelectNode(g.get());
            return true;
        }
    return false;
}
