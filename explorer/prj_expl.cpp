/*
 * Project explorer window: a tree of nodes on the left and a tab widget of nine pages on the
 * right, with a five-panel status bar and a popup menu for the parameter list. The logic lives in
 * core_: connectCoreEvents wires core_'s On… callbacks to widget updates, and connectUserInput and
 * eventFilter turn widget signals, keys and clicks back into core_ calls. Tree items find their
 * nodes through a raw pointer stored under kNodeRole, and nodes find their items through items_.
 * syncing_ is set while the code itself changes the tree, list or headers so that the change
 * handlers ignore those signals. When shown or activated, the window hands its operation slots and
 * context commands to the main form.
 */
#include "explorer/prj_expl.h"

#include "config/drag_drop.h"
#include "config/vortalin_clpbrd.h"
#include "dialogs/elided_label.h"
#include "dialogs/help_context.h"
#include "dialogs/menu_letters.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The item data role that holds the TExplNode pointer as a void*, in column 0.
constexpr int kNodeRole = Qt::UserRole + 1;

TExplNode* nodeOf(const QTreeWidgetItem* it)
{
    // A null item gives null; the pointer is not owned and stays meaningful only until core_
    // rebuilds its tree, when buildTreeItems replaces every item.
    return it ? static_cast<TExplNode*>(it->data(0, kNodeRole).value<void*>()) : nullptr;
}

} // namespace

// ------------------------------------------------------------------ list view

bool TExplListView::OnStateImage(const QPoint& Pos) const
{
    // Outside any cell (empty area below the rows) there is no state image to hit.
    const QModelIndex idx = indexAt(Pos);
    if (!idx.isValid())
        return false;
    const QRect cell = visualRect(idx.siblingAtColumn(0));
    // Hits only the icon strip at the left of column 0, plus 4 pixels; with 16-pixel icons and a
    // cell starting at x 0, x 0 to 19 counts.
    return idx.column() == 0 && Pos.x() >= cell.left() && Pos.x() < cell.left() + iconSize().width() + 4;
}

void TExplListView::startDrag(Qt::DropActions supported)
{
    // Replaces the view's default drag entirely: with OnStartDrag unset, no drag starts at all.
    if (OnStartDrag)
        OnStartDrag(supported);
}

// ------------------------------------------------------------------ window

TFPrjExpl::TFPrjExpl(QWidget* parent) : QWidget(parent, Qt::Window), context_(this)
{
    setObjectName(QStringLiteral("FPrjExpl"));
    setProperty(kHelpContextProperty, HelpContext);
    setWindowTitle(core_.Texts.HeaderText);
    resize(760, 460);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // Order matters: the page builders fill Pages created here, the status bar must follow the
    // splitter in the layout, and connectUserInput uses the list views and menu actions made
    // before it; showPage runs last, once every widget exists.
    createTreeAndTabs(top);
    createParaListPage();
    createPrjPropPage();
    createInvPropPage();
    createGrpPropPage();
    createParaPropPage();
    createPTPropPage();
    createDefPropPage();
    createSubPropPage();
    createParaDetailsPage();
    createStatusBar(top);
    createPopupMenu();
    createContextCommands();
    opFuncs_.Owner = this;
    core_.Window = this;
    connectCoreEvents();
    connectUserInput();
    showPage();
}

// The tree on the left, the pages on the right.
void TFPrjExpl::createTreeAndTabs(QVBoxLayout* top)
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Stretch 1 gives all extra height to the splitter; the status bar keeps its own height.
    top->addWidget(Splitter1, 1);

    TV = new QTreeWidget(Splitter1);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setHeaderHidden(true);
    TV->setRootIsDecorated(false);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setIconSize(QSize(16, 16));
    // No expand buttons: nodes open by double click or the keyboard.
    TV->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));

    PC = new QTabWidget(Splitter1);
    PC->setObjectName(QStringLiteral("PC"));
    // Tab order is fixed by these arrays: SetPageText and core_'s page numbers count 0 to 8 in
    // this order, with the list at 0.
    const char* pageNames[9] = {"ParaListPage", "PrjPropPage", "InvPropPage", "GrpPropPage", "ParaPropPage",
                                "PTPropPage",   "DefPropPage", "SubPropPage", "ParaDetailsPage"};
    const char* tabTexts[9] = {"Liste", "Projekt", "Umrichter", "Gruppe", "Parameter",
                               "Klartext", "Definition", "Wert", "Details"};
    for (int i = 0; i < 9; ++i) {
        Pages[size_t(i)] = new QWidget(PC);
        Pages[size_t(i)]->setObjectName(QLatin1String(pageNames[i]));
        // The pages of fields scroll in a window smaller than they are, so
        // that the tallest of them does not set the window's least size
        // (tiled four to a screen it is far smaller). The list scrolls
        // itself.
        QWidget* tab = Pages[size_t(i)];
        // Page 0, the list, is added unwrapped; pages 1 to 8 go into a scroll area, and that area
        // becomes the tab.
        if (i > 0) {
            auto* scroll = new QScrollArea(PC);
            scroll->setObjectName(QLatin1String(pageNames[i]) + QStringLiteral("Scroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(Pages[size_t(i)]);
            // The tab's own background shows through, as on an unscrolled page.
            scroll->viewport()->setAutoFillBackground(false);
            Pages[size_t(i)]->setAutoFillBackground(false);
            tab = scroll;
        }
        PC->addTab(tab, QString::fromUtf8(tabTexts[i]));
    }
    // Only the right pane grows when the window widens; the tree keeps its width from the 240/520
    // start.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({240, 520});
}

void TFPrjExpl::createStatusBar(QVBoxLayout* top)
{
    sbPrjExpl = new QStatusBar(this);
    sbPrjExpl->setObjectName(QStringLiteral("sbPrjExpl"));
    sbPrjExpl->setSizeGripEnabled(false);
    // A long status text (an error text after "Password:") is cut in its
    // panel rather than widening the window.
    for (int i = 0; i < 5; ++i) {
        Panels[size_t(i)] = new TElidedLabel(sbPrjExpl);
        Panels[size_t(i)]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        // Panel 0 keeps its size hint; panels 1 to 4 share the remaining width equally.
        sbPrjExpl->addWidget(Panels[size_t(i)], i == 0 ? 0 : 1);
    }
    top->addWidget(sbPrjExpl);
}

// Popup menu of the list.
void TFPrjExpl::createPopupMenu()
{
    PM = new QMenu(this);
    PM->setObjectName(QStringLiteral("PM"));
    PM->setProperty(kHelpContextProperty, HelpContext);
    // Actions with a shortcut are also added to the window itself, so their key works from any
    // child widget while the menu is closed.
    auto item = [this](const char* name, const QString& text, int help, const QKeySequence& key = {}) {
        QAction* a = PM->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setProperty(kHelpContextProperty, help);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        return a;
    };
    MiEditSet = item("MiEditSet", QStringLiteral("Satzadressierung bearbeiten"), 45, QKeySequence(Qt::Key_F4));
    MiEditSetPtr = item("MiEditSetPtr", QStringLiteral("Satzzeiger bearbeiten"), 46);
    MiEditPassword = item("MiEditPassword", QStringLiteral("Passwort eingeben"), 47);
    MiEditVal = item("MiEditVal", QStringLiteral("Parameterwert editieren"), 86, QKeySequence(Qt::Key_F3));
    MiCopy = item("MiCopy", QStringLiteral("Kopieren"), 25, QKeySequence(Qt::CTRL | Qt::Key_C));
    MiMarkAll = item("MiMarkAll", QStringLiteral("Alles Markieren"), 28, QKeySequence(Qt::CTRL | Qt::Key_A));
    miExpandCollapse = item("miExpandCollapse", core_.Texts.ExpandSetDisplText, 0);
    // true means the entry offers to expand; the triggered handler reads this flag rather than the
    // text.
    miExpandCollapse->setData(true);
    KeepMenuLetters(PM);
}

void TFPrjExpl::createContextCommands()
{
    // Item 0 is the header entry with no action; items 1 to 3 are the three commands whose Enabled
    // state OnOpFuncsChanged sets by these indices.
    context_.Add(core_.Texts.HeaderText, {}, {}, 41);
    context_.Add(core_.Texts.EditSetText, [this](QObject*) { EditSetAddr(); }, core_.Texts.EditSetText, 45, false);
    context_.Add(core_.Texts.EditSetPtrText, [this](QObject*) { EditValue(core_.SetPtrNode, core_.CurSetSel); },
                 core_.Texts.EditSetPtrText, 46, false);
    context_.Add(core_.Texts.EditPasswordText, [this](QObject*) { EditValue(core_.PasswordNode, core_.CurSetSel); },
                 core_.Texts.EditPasswordText, 47, false);
    // Glyphs for items 1 to 3 only; the header gets none.
    for (int i = 1; i <= 3; ++i)
        context_.Item(i)->Glyph = ExplCommandGlyph(i);
}

// What the logic reports reaches the widgets.
void TFPrjExpl::connectCoreEvents()
{
    // OnTreeRebuilt only recreates the items, whereas OnListChanged asks core_ for a whole rebuild
    // under a wait cursor.
    core_.OnTreeRebuilt = [this] { buildTreeItems(); };
    core_.OnListChanged = [this] { RebuildTree(); };
    core_.OnNodeChanged = [this](TExplNode* n) { nodeChanged(n); };
    core_.OnSelectNode = [this](TExplNode* n) { selectItemOf(n); };
    core_.OnPageChanged = [this] { showPage(); };
    core_.OnRowsChanged = [this] { showRows(); };
    core_.OnRowText = [this](int r) { showRow(r); };
    core_.OnParaValText = [this](int r) { showParaVal(r); };
    // core_ must pass a panel index from 0 to 4, the panels createStatusBar made.
    core_.OnPanelText = [this](int i) { Panels[size_t(i)]->setText(core_.Panels[size_t(i)]); };
    core_.OnFieldText = [this](const QString& n) { showField(n); };
    core_.OnCaptionChanged = [this] {
        setWindowTitle(core_.Caption);
    };
    core_.OnOpFuncsChanged = [this] {
        // Cleared first, so Copy and Mark all exist only while CopyOn holds.
        opFuncs_.Slots.fill({});
        if (core_.CopyOn()) {
            opFuncs_.Slots[osCopy] = [this] { CopyToClipboard(); };
            opFuncs_.Slots[osMarkAll] = [this] { MarkAll(); };
        }
        context_.Item(1)->Enabled = core_.EditSetEnabled;
        context_.Item(2)->Enabled = core_.EditSetPtrEnabled;
        context_.Item(3)->Enabled = core_.EditPasswordEnabled;
        MiEditSetPtr->setEnabled(core_.EditSetPtrEnabled);
        MiEditPassword->setEnabled(core_.EditPasswordEnabled);
        // Handed over only while this window is active, so the commands of whichever window is
        // active stay in place.
        if (isVisible() && isActiveWindow())
            HandOver();
    };
}

void TFPrjExpl::connectUserInput()
{
    connect(TV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        // cur is null while the tree is being cleared.
        if (syncing_ || !cur)
            return;
        core_.Select(nodeOf(cur));
        if (isVisible()) {
            // The context commands again: first none, then the list.
            MainForm.SetContextFuncs(nullptr);
            MainForm.SetContextFuncs(&context_);
        }
    });
    connect(TV, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
        // core_ refuses some expansions; such a node is folded back at once.
        if (TExplNode* n = nodeOf(it); n && !core_.CanExpand(n))
            it->setExpanded(false);
    });
    connect(PC, &QTabWidget::tabBarClicked, this, [this](int page) { core_.TabSwitched(page); });
    connect(lvParaList, &QTreeWidget::itemDoubleClicked, this, [this] { listDoubleClick(); });
    connect(lvParaList, &QTreeWidget::currentItemChanged, this, [this] { focusedRowChanged(); });
    connect(lvParaList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { popup(p); });
    connect(lvParaList->header(), &QHeaderView::sectionResized, this, [this](int col, int, int w) {
        // Widths set by the code itself, under syncing_, are not written back to core_.
        if (!syncing_)
            core_.SetParaColWidth(col, w);
    });
    connect(lvParaVal, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) {
        TExplEditArgs a;
        // When ParaValEditArgs gives false for that row, the double click does nothing.
        if (core_.ParaValEditArgs(lvParaVal->indexOfTopLevelItem(it), a))
            EditValueArgs(a);
    });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { fitLastColumn(); });
    lvParaList->OnStartDrag = [this](Qt::DropActions) {
        // No drag on the groups page or without a drag object.
        if (!DragDrop || core_.PageMode == pmGroups)
            return;
        const std::vector<int> rows = SelectedRows();
        // When Start declines, no QDrag is created and End is not called.
        if (!DragDrop->Start(lvParaList, ddkExplParams, core_.DragItems(rows), int16_t(core_.CurAdr),
                             int16_t(core_.CurSetSel)))
            return;
        auto* drag = new QDrag(lvParaList);
        // release hands ownership of the mime data to the QDrag.
        drag->setMimeData(DragDrop->MimeData().release());
        // exec blocks until the drop ends, so End runs after the drop and only for a drag that
        // started.
        drag->exec(Qt::CopyAction);
        DragDrop->End();
    };
    connect(MiEditVal, &QAction::triggered, this, [this] {
        // Marks the request as a row click so that listDoubleClick edits instead of ignoring it.
        RowClick = true;
        listDoubleClick();
    });
    connect(MiEditSet, &QAction::triggered, this, [this] { EditSetAddr(); });
    connect(MiEditSetPtr, &QAction::triggered, this, [this] { EditValue(core_.SetPtrNode, core_.CurSetSel); });
    connect(MiEditPassword, &QAction::triggered, this, [this] { EditValue(core_.PasswordNode, core_.CurSetSel); });
    connect(MiCopy, &QAction::triggered, this, [this] { CopyToClipboard(); });
    connect(MiMarkAll, &QAction::triggered, this, [this] { MarkAll(); });
    connect(miExpandCollapse, &QAction::triggered, this, [this] {
        // The row is -1 when no item is current; core_ receives it as it is.
        const int row = lvParaList->indexOfTopLevelItem(lvParaList->currentItem());
        // What it offers, not its caption: that carries its letter.
        if (miExpandCollapse->data().toBool())
            core_.ExpandSets(row);
        else
            core_.CollapseSets(row);
    });

    // Keys are filtered on the tree and the list, mouse presses on the list's viewport, and the
    // other views and tabs only so that typed letters reach the shortcut search.
    TV->installEventFilter(this);
    lvParaList->installEventFilter(this);
    lvParaList->viewport()->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(PC), static_cast<QWidget*>(lvParaVal), static_cast<QWidget*>(InvListView),
                       static_cast<QWidget*>(lvPlainText), static_cast<QWidget*>(lvSubInd)})
        w->installEventFilter(this);
}

TFPrjExpl::~TFPrjExpl()
{
    // The views go after the explorer's state: none of their signals may
    // reach it any more.
    for (QObject* o : findChildren<QObject*>())
        o->disconnect(this);
    core_.OnTreeRebuilt = nullptr;
    core_.OnSelectNode = nullptr;
    core_.OnListChanged = nullptr;
    core_.SetScheduler(nullptr, nullptr);
    // Going with the main window (it has already left): its receivers of
    // our slots and commands must not run on its half-destroyed menus.
    if (!MainForm)
        disconnect(this, &QObject::destroyed, nullptr, nullptr);
}

void TFPrjExpl::RebuildTree()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers only the rebuild; the items are recreated through OnTreeRebuilt
    // inside it.
    core_.RebuildTree();
    QApplication::restoreOverrideCursor();
}

void TFPrjExpl::SetTexts(const TPrjExplTexts& Texts)
{
    core_.Texts = Texts;
    updateContextTexts();
    // Rebuilt only when a tree already exists, so the new texts reach its nodes.
    if (core_.Root())
        core_.RebuildTree();
    core_.UpdatePrjProps();
}

void TFPrjExpl::SetFieldCaption(const QString& Name, const QString& Text)
{
    // An unknown Name or an empty Text leaves the caption as it is.
    if (QLabel* l = captions_.value(Name); l && !Text.isEmpty())
        l->setText(Text);
}

QString TFPrjExpl::FieldCaption(const QString& Name) const
{
    const QLabel* l = captions_.value(Name);
    return l ? l->text() : QString();
}

void TFPrjExpl::SetPageText(int Page, const QString& Text)
{
    // Only tabs 0 to 8 exist; an empty text keeps the current one.
    if (Page >= 0 && Page < 9 && !Text.isEmpty())
        PC->setTabText(Page, Text);
}

void TFPrjExpl::updateContextTexts()
{
    const TPrjExplTexts& t = core_.Texts;
    context_.Item(0)->SetCaption(t.HeaderText);
    // Until a row's sets are shown, the entry offers to show them.
    miExpandCollapse->setText(t.ExpandSetDisplText);
    miExpandCollapse->setData(true);
    // Items 1 to 3 take the same text as caption and hint.
    for (auto [i, text] : {std::pair{1, t.EditSetText}, std::pair{2, t.EditSetPtrText}, std::pair{3, t.EditPasswordText}}) {
        context_.Item(i)->SetCaption(text);
        context_.Item(i)->SetHint(text);
    }
    MiEditSet->setText(t.EditSetText);
    MiEditSetPtr->setText(t.EditSetPtrText);
    MiEditPassword->setText(t.EditPasswordText);
}

// ------------------------------------------------------------------ tree

// The node's image, and its selected image where it has one of its own.
QIcon TFPrjExpl::nodeIcon(const TExplNode* n)
{
    // Caches one icon per image pair: Image fills the high 16 bits and SelImage the low 16, so
    // Image 3 with SelImage 5 gives key 0x00030005.
    const int key = (n->Image << 16) | (n->SelImage & 0xFFFF);
    auto it = nodeIcons_.constFind(key);
    if (it != nodeIcons_.constEnd())
        return *it;
    QIcon icon(ExplImage(n->Image));
    // A selected image is added only when it differs; otherwise the icon's default selected look
    // is used.
    if (n->SelImage != n->Image)
        icon.addPixmap(ExplImage(n->SelImage), QIcon::Selected);
    return nodeIcons_.insert(key, icon).value();
}

QIcon TFPrjExpl::stateIcon(int StateImage)
{
    auto it = stateIcons_.constFind(StateImage);
    if (it != stateIcons_.constEnd())
        return *it;
    // The icon is built once per state image number and reused from the cache afterwards.
    return stateIcons_.insert(StateImage, QIcon(ExplStateImage(StateImage))).value();
}

QTreeWidgetItem* TFPrjExpl::makeItem(TExplNode* n)
{
    auto* it = new QTreeWidgetItem(QStringList{n->Text});
    it->setIcon(0, nodeIcon(n));
    it->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(n)));
    // Recursion builds the node's whole subtree and records each pair in items_, so nodeChanged
    // and selectItemOf can find the items.
    items_.insert(n, it);
    for (auto& c : n->Children)
        it->addChild(makeItem(c.get()));
    return it;
}

void TFPrjExpl::buildTreeItems()
{
    // Clearing and refilling the tree fires currentItemChanged; syncing_ keeps those signals from
    // calling core_.Select.
    syncing_ = true;
    TV->clear();
    items_.clear();
    if (TExplNode* root = core_.Root()) {
        TV->addTopLevelItem(makeItem(root));
        // Only the root is opened; nodes below stay closed.
        TV->topLevelItem(0)->setExpanded(true);
    }
    syncing_ = false;
}

void TFPrjExpl::nodeChanged(TExplNode* n)
{
    // A node without an item, such as one not yet in the tree, is ignored.
    if (QTreeWidgetItem* it = items_.value(n)) {
        it->setText(0, n->Text);
        it->setIcon(0, nodeIcon(n));
    }
}

void TFPrjExpl::selectItemOf(TExplNode* n)
{
    if (QTreeWidgetItem* it = items_.value(n)) {
        // The selection comes from core_, so it must not be reported back to core_.
        syncing_ = true;
        TV->setCurrentItem(it);
        TV->scrollToItem(it);
        syncing_ = false;
    }
}


// ------------------------------------------------------------------ commands

std::vector<int> TFPrjExpl::SelectedRows() const
{
    std::vector<int> rows;
    // Indexes come in ascending order, whatever order the user selected them in.
    for (int i = 0; i < lvParaList->topLevelItemCount(); ++i)
        if (lvParaList->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void TFPrjExpl::CopyToClipboard()
{
    // Copies only on the list page; without an internal clipboard nothing happens.
    if (core_.PageMode != pmParaList || !ClpBrd)
        return;
    ClpBrd->SetIntClpBrd(core_.CopyContent(SelectedRows()));
}

void TFPrjExpl::MarkAll()
{
    if (core_.PageMode == pmParaList)
        lvParaList->selectAll();
}

void TFPrjExpl::EditValueArgs(const TExplEditArgs& a)
{
    // Without a value editor window nothing happens.
    if (ValEdit)
        ValEdit->EditValue(a.SetSel, a.InvAdr, a.Para, a.Label, a.Value, nullptr);
}

void TFPrjExpl::EditValue(const std::shared_ptr<TParaNode>& Node, int SetSelector)
{
    EditValueArgs(core_.EditArgs(Node, SetSelector));
}

void TFPrjExpl::EditSetAddr()
{
    // Needs a current inverter: CurAdr below 0 means none.
    if (!SetEdit || core_.CurAdr < 0)
        return;
    // The caption is EditSetText, a space and the address, so an address of 12 ends it in " 12";
    // the callback sends the chosen selector back to core_.
    SetEdit->EditSet(int16_t(core_.CurSetSel), core_.Texts.EditSetText + u' ' + QString::number(core_.CurAdr),
                     [this](int16_t sel) { core_.SetAddrModeChanged(sel); });
}

void TFPrjExpl::listDoubleClick()
{
    const int row = lvParaList->indexOfTopLevelItem(lvParaList->currentItem());
    // On the list page only a real row click edits, not a press on the state image; on other pages
    // the row is activated by core_.
    if (core_.PageMode == pmParaList) {
        TExplEditArgs a;
        if (RowClick && core_.RowEditArgs(row, a))
            EditValueArgs(a);
        return;
    }
    core_.ActivateRow(row);
}

void TFPrjExpl::focusedRowChanged()
{
    if (syncing_)
        return;
    if (DetachRemarkEditor)
        DetachRemarkEditor();
    TExplEditArgs a;
    // Open editors follow the focus: a visible value editor is pointed at the new row, and a
    // visible set editor at the current set.
    if (ValEdit && ValEdit->isVisible() &&
        core_.RowEditArgs(lvParaList->indexOfTopLevelItem(lvParaList->currentItem()), a))
        EditValueArgs(a);
    if (SetEdit && SetEdit->isVisible() && core_.CurAdr >= 0)
        SetEdit->EditSet(int16_t(core_.CurSetSel), windowTitle() + QStringLiteral(" Inv: ") + QString::number(core_.CurAdr),
                         [this](int16_t sel) { core_.SetAddrModeChanged(sel); });
}

void TFPrjExpl::popup(const QPoint& pos)
{
    const int row = lvParaList->indexOfTopLevelItem(lvParaList->currentItem());
    // The menu entries are live only on the list page while a group node is selected.
    const bool groupList = core_.PageMode == pmParaList && core_.Selected() && core_.Selected()->Kind == nkGroup;
    if (groupList) {
        MiEditSet->setEnabled(core_.SetAddrAllowed);
        const TExplRow* r = row >= 0 && row < int(core_.Rows.size()) ? &core_.Rows[size_t(row)] : nullptr;
        // A row with state image 1 offers to expand, an expanded node offers to collapse, and any
        // other row disables the entry; each entry also needs SetAddrAllowed.
        if (r && r->StateImage == 1) {
            miExpandCollapse->setText(core_.Texts.ExpandSetDisplText);
            miExpandCollapse->setData(true);
            miExpandCollapse->setEnabled(core_.SetAddrAllowed);
        } else if (r && r->Node && r->Node->Expanded) {
            miExpandCollapse->setText(core_.Texts.CollapseSetDisplText);
            miExpandCollapse->setData(false);
            miExpandCollapse->setEnabled(core_.SetAddrAllowed);
        } else {
            miExpandCollapse->setEnabled(false);
        }
        MiCopy->setEnabled(true);
        MiEditVal->setEnabled(true);
        MiMarkAll->setEnabled(true);
    } else {
        for (QAction* a : {MiEditVal, MiCopy, MiEditSet, MiMarkAll, miExpandCollapse})
            a->setEnabled(false);
    }
    // Entries are updated even when popups are off, so their shortcuts follow the same states.
    if (!core_.PopupOn)
        return;
    // Marks the request as a row click so that the menu's Edit value edits.
    RowClick = true;
    PM->popup(lvParaList->viewport()->mapToGlobal(pos));
}

void TFPrjExpl::HandOver()
{
    MainForm.SetPrgOpFuncs(&opFuncs_);
    // As in the tree handler, the context commands are first cleared, then set to this window's.
    MainForm.SetContextFuncs(nullptr);
    MainForm.SetContextFuncs(&context_);
}

// ------------------------------------------------------------------ window events

void TFPrjExpl::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // core_ learns of the show before the commands are handed to the main form.
    core_.Shown();
    HandOver();
}

void TFPrjExpl::closeEvent(QCloseEvent* e)
{
    core_.Closing();
    // The main form drops this window's slots and commands before the editors are released.
    MainForm.HandOver(nullptr, nullptr);
    if (DetachRemarkEditor)
        DetachRemarkEditor();
    if (ValEdit && ValEdit->isVisible())
        EditValueArgs(core_.NoEditArgs());
    if (SetEdit && SetEdit->isVisible())
        SetEdit->EditSet(-1, QString(), nullptr);
    // OnClosed runs after the editors are released and before the base close handling.
    if (OnClosed)
        OnClosed();
    QWidget::closeEvent(e);
}

void TFPrjExpl::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        // Of all window state changes, only minimising is passed on.
        if (windowState() & Qt::WindowMinimized)
            core_.Minimised();
    } else if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // On activation the editors are pointed at this window's row and the commands are taken
        // over.
        focusedRowChanged();
        HandOver();
    }
}

void TFPrjExpl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    core_.Resized();
    // The last list column is fitted after core_ has handled the new size.
    fitLastColumn();
}

bool TFPrjExpl::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (watched == TV && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter in the tree moves to the next node in order rather than opening one, and is
            // consumed even when there is none.
            if (TExplNode* next = NextNodeInOrder(core_.Selected()))
                if (QTreeWidgetItem* it = items_.value(next))
                    TV->setCurrentItem(it);
            return true;
        }
        if (watched == lvParaList && core_.PageMode == pmParaList) {
            const int row = lvParaList->indexOfTopLevelItem(lvParaList->currentItem());
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                RowClick = true;
                listDoubleClick();
                return true;
            }
            // Left and Right fold and unfold the current row's sets instead of moving the cursor.
            if (k->key() == Qt::Key_Left) {
                core_.CollapseSets(row);
                return true;
            }
            if (k->key() == Qt::Key_Right) {
                core_.ExpandSets(row);
                return true;
            }
        }
        // Every typed character is taken by the shortcut letters.
        const QString text = k->text();
        // Without Ctrl or Alt, one printable character goes to the shortcut search in every
        // filtered widget and is consumed.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1 && text[0].isPrint()) {
            core_.SelectShortcut(text[0]);
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonPress && watched == lvParaList->viewport()) {
        auto* m = static_cast<QMouseEvent*>(e);
        // A press on the state image toggles the row's sets and clears RowClick, so the double
        // click that may follow opens no editor; the press is consumed, so the selection stays as
        // it was.
        if (core_.PageMode == pmParaList && lvParaList->OnStateImage(m->position().toPoint())) {
            RowClick = false;
            const QModelIndex idx = lvParaList->indexAt(m->position().toPoint());
            const int row = idx.row();
            if (row >= 0 && row < int(core_.Rows.size())) {
                if (core_.Rows[size_t(row)].Node && core_.Rows[size_t(row)].Node->Expanded)
                    core_.CollapseSets(row);
                else
                    core_.ExpandSets(row);
                // A row beyond core_'s rows is not consumed and falls to the default handling.
                return true;
            }
        } else {
            // Any other press on the viewport counts as a row click.
            RowClick = true;
        }
    }
    // Anything not handled above takes the default path.
    return QWidget::eventFilter(watched, e);
}
