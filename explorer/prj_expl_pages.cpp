// The window's nine pages: built once, then filled from what the core
// reports for the selected node.
#include "explorer/prj_expl.h"

#include "dialogs/elided_label.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A flat, read-only list with the given headers, parented to the page so the page deletes it.
QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& header)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(header);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return l;
}

} // namespace

// ------------------------------------------------------------------ building

QLabel* TFPrjExpl::field(QWidget* page, QFormLayout* form, const QString& caption, const char* name)
{
    // Values (names, paths, error texts) never widen the pages: a page
    // wider than the pane would take its room from the tree.
    auto* l = new TElidedLabel(page);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* cap = new QLabel(caption, page);
    form->addRow(cap, l);
    // Label and caption are both keyed by the object name; showField finds the label by the same
    // key the core uses in Fields, so the name must match it exactly.
    fields_.insert(QLatin1String(name), l);
    captions_.insert(QLatin1String(name), cap);
    return l;
}

// Page 0: the list.
void TFPrjExpl::createParaListPage()
{
    auto* v = new QVBoxLayout(Pages[0]);
    ListCaption = new QLabel(Pages[0]);
    ListCaption->setObjectName(QStringLiteral("ListCaption"));
    v->addWidget(ListCaption);
    // The list is drag-only, so rows can be dragged out but nothing can be dropped in.
    // Qt::CustomContextMenu makes it emit customContextMenuRequested instead of showing a built-in
    // menu.
    lvParaList = new TExplListView(Pages[0]);
    lvParaList->setObjectName(QStringLiteral("lvParaList"));
    lvParaList->setRootIsDecorated(false);
    // Three columns hold the caption, name and value texts that showRows puts into each row.
    lvParaList->setColumnCount(3);
    lvParaList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvParaList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvParaList->setDragEnabled(true);
    lvParaList->setDragDropMode(QAbstractItemView::DragOnly);
    lvParaList->setIconSize(QSize(16, 16));
    lvParaList->setContextMenuPolicy(Qt::CustomContextMenu);
    lvParaList->setUniformRowHeights(true);
    // Stretch 1 gives the list all the height the caption does not use.
    v->addWidget(lvParaList, 1);
}

// Page 1: project.
void TFPrjExpl::createPrjPropPage()
{
    auto* v = new QVBoxLayout(Pages[1]);
    auto* f = new QFormLayout;
    v->addLayout(f);
    field(Pages[1], f, QStringLiteral("Projekt:"), "lbPrjName");
    field(Pages[1], f, QStringLiteral("Überwachung (s):"), "lbWatchInterval");
    field(Pages[1], f, QStringLiteral("Bemerkung:"), "lbRemarks");
    // This caption goes into captions_ only, with no label in fields_, so showField never writes
    // to it.
    auto* invs = new QLabel(QStringLiteral("Umrichter:"), Pages[1]);
    invs->setObjectName(QStringLiteral("labPrjInvList"));
    captions_.insert(invs->objectName(), invs);
    v->addWidget(invs);
    InvListView = makeList(Pages[1], "InvListView", {QStringLiteral("Adr."), QStringLiteral("Name"),
                                                     QStringLiteral("Konfig.")});
    v->addWidget(InvListView, 1);
}

// Page 2: inverter.
void TFPrjExpl::createInvPropPage()
{
    auto* f = new QFormLayout(Pages[2]);
    field(Pages[2], f, QStringLiteral("Name:"), "lbInvName");
    field(Pages[2], f, QStringLiteral("Adresse:"), "lbInvAdr");
    field(Pages[2], f, QStringLiteral("Protokoll:"), "lbInvProt");
    field(Pages[2], f, QStringLiteral("Konfiguration (Projekt):"), "lbInvPrjCfgId");
    field(Pages[2], f, QStringLiteral("Konfiguration (verwendet):"), "lbInvCfgIdInUse");
    // The key comes from the core's own constant, so the core and this page name the field alike.
    field(Pages[2], f, QStringLiteral("Konfiguration (Umrichter):"), TPrjExplCore::CfgIdLabel);
    field(Pages[2], f, QStringLiteral("Datei:"), "lbInvCfgFile");
    field(Pages[2], f, QStringLiteral("Datum:"), "lbInvCfgDate");
    field(Pages[2], f, QStringLiteral("Zustand:"), "lbInvState");
}

// Page 3: group.
void TFPrjExpl::createGrpPropPage()
{
    auto* f = new QFormLayout(Pages[3]);
    field(Pages[3], f, QStringLiteral("Index:"), "lbGrpIndex");
    field(Pages[3], f, QStringLiteral("Kennung:"), "lbGrpId");
    field(Pages[3], f, QStringLiteral("Kurzwahl:"), "lbGrpShortcut");
    field(Pages[3], f, QStringLiteral("Eigenschaften:"), "lbGrpProp");
    field(Pages[3], f, QStringLiteral("Max. Parameter:"), "lbGrpMaxPara");
    field(Pages[3], f, QStringLiteral("Parameter:"), "lbGrpLastPara");
    field(Pages[3], f, QStringLiteral("Basisadresse:"), "lbGrpBaseAddr");
    field(Pages[3], f, QStringLiteral("Name:"), "lbGrpName");
}

// Page 4: parameter limits and values.
void TFPrjExpl::createParaPropPage()
{
    auto* v = new QVBoxLayout(Pages[4]);
    auto* f = new QFormLayout;
    v->addLayout(f);
    // Each tuple gives the caption, the raw label's name and the converted label's name; both
    // labels share one row widget.
    for (auto [cap, raw, conv] : {std::tuple{"Untere Grenze:", "lbLowerLim", "lbLowerLimConv"},
                                  std::tuple{"Obere Grenze:", "lbUpperLim", "lbUpperLimConv"},
                                  std::tuple{"Vorgabewert:", "lbDefVal", "lbDefValConv"},
                                  std::tuple{"Auflösung:", "lbResolution", "lbResolutionConv"}}) {
        auto* row = new QWidget(Pages[4]);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // Both labels of a row go into fields_, so showField fills the raw and the converted value
        // separately.
        for (const char* n : {raw, conv}) {
            auto* l = new TElidedLabel(row);
            l->setObjectName(QLatin1String(n));
            l->setMinimumWidth(90);
            h->addWidget(l);
            fields_.insert(QLatin1String(n), l);
        }
        h->addStretch(1);
        auto* capLabel = new QLabel(QString::fromUtf8(cap), Pages[4]);
        // Only the raw name gets a caption entry; the converted label has none.
        captions_.insert(QLatin1String(raw), capLabel);
        f->addRow(capLabel, row);
    }
    lvParaVal = makeList(Pages[4], "lvParaVal", {QStringLiteral("Satz"), QStringLiteral("Wert")});
    // The eight set rows are created once here, each showing NotActText. showParaVal only updates
    // existing rows, so these eight bound what it can show.
    for (int i = 0; i < 8; ++i)
        lvParaVal->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i), core_.Texts.NotActText}));
    v->addWidget(lvParaVal, 1);
}

// Page 5: plain-text table.
void TFPrjExpl::createPTPropPage()
{
    auto* v = new QVBoxLayout(Pages[5]);
    auto* f = new QFormLayout;
    v->addLayout(f);
    field(Pages[5], f, QStringLiteral("Klartext-Index:"), "lbPtTextId");
    auto* defs = new QLabel(QStringLiteral("Definitionen:"), Pages[5]);
    defs->setObjectName(QStringLiteral("labDefIndList"));
    captions_.insert(defs->objectName(), defs);
    v->addWidget(defs);
    lvPlainText = makeList(Pages[5], "lvPlainText", {QStringLiteral("Maske"), QStringLiteral("Name")});
    v->addWidget(lvPlainText, 1);
}

// Page 6: definition.
void TFPrjExpl::createDefPropPage()
{
    auto* v = new QVBoxLayout(Pages[6]);
    auto* f = new QFormLayout;
    v->addLayout(f);
    field(Pages[6], f, QStringLiteral("Maske:"), "lbDefMask");
    field(Pages[6], f, QStringLiteral("Name:"), "lbDefName");
    lvSubInd = makeList(Pages[6], "lvSubInd", {QStringLiteral("Wert"), QStringLiteral("Attribut"),
                                               QStringLiteral("Name")});
    v->addWidget(lvSubInd, 1);
}

// Page 7: value.
void TFPrjExpl::createSubPropPage()
{
    auto* f = new QFormLayout(Pages[7]);
    field(Pages[7], f, QStringLiteral("Wert:"), "lbSubValue");
    field(Pages[7], f, QStringLiteral("Attribut:"), "lbSubAttr");
    field(Pages[7], f, QStringLiteral("Name:"), "lbSubName");
}

// Page 8: the raw description.
void TFPrjExpl::createParaDetailsPage()
{
    auto* f = new QFormLayout(Pages[8]);
    // Captions such as "Enter nötig:" are narrow literals with non-ASCII letters, hence
    // QString::fromUtf8 below.
    for (auto [cap, n] : {std::pair{"Adresse:", "lbAddr"}, std::pair{"Attribute:", "lbAttr"},
                          std::pair{"Flags:", "lbFlags"}, std::pair{"Mul:", "lbMul"}, std::pair{"Div:", "lbDiv"},
                          std::pair{"Offset:", "lbOffset"}, std::pair{"Format:", "lbFormat"},
                          std::pair{"Name:", "lbName"}, std::pair{"Text-Id:", "lbTextId"},
                          std::pair{"Definitionen:", "lbDefCount"}, std::pair{"Kennung:", "lbIdText"},
                          std::pair{"Satzprogrammierbar:", "lbProgrammable"},
                          std::pair{"Schreibschutz:", "lbWriteProt"}, std::pair{"Enter nötig:", "lbEnter"}})
        field(Pages[8], f, QString::fromUtf8(cap), n);
}

// ------------------------------------------------------------------ pages

void TFPrjExpl::showField(const QString& name)
{
    // A name without a label is ignored. A label whose name is missing from core_.Fields gets an
    // empty text.
    if (QLabel* l = fields_.value(name))
        l->setText(core_.Fields.value(name));
}

// Mirrors the core's state in this order: tab visibility, current tab, fields, the mode's table,
// the eight set values, the five panels, then the list rows.
void TFPrjExpl::showPage()
{
    // Bit i of PageMask shows tab i; for example, mask 17 (binary 10001) shows tabs 0 and 4.
    for (int i = 0; i < 9; ++i)
        PC->setTabVisible(i, (core_.PageMask >> i) & 1);
    // An ActivePage outside 0..8, or one whose tab is hidden, leaves the current tab as it is.
    if (core_.ActivePage >= 0 && core_.ActivePage < 9 && ((core_.PageMask >> core_.ActivePage) & 1))
        PC->setCurrentIndex(core_.ActivePage);
    // Only labels named in core_.Fields are written; the others keep their previous text.
    for (auto it = core_.Fields.begin(); it != core_.Fields.end(); ++it)
        showField(it.key());
    // Only the project, plain-text and definition modes have a table; in every other mode all
    // three tables are left untouched.
    QTreeWidget* table = core_.PageMode == pmProject      ? InvListView
                         : core_.PageMode == pmPlainText  ? lvPlainText
                         : core_.PageMode == pmDefinition ? lvSubInd
                                                          : nullptr;
    if (table) {
        // Cleared before refilling, so the table's rows are replaced rather than appended to.
        table->clear();
        for (const QStringList& r : core_.Table)
            table->addTopLevelItem(new QTreeWidgetItem(r));
    }
    for (int i = 0; i < 8; ++i)
        showParaVal(i);
    // Five panels are written, so core_.Panels must hold at least five texts.
    for (int i = 0; i < 5; ++i)
        Panels[size_t(i)]->setText(core_.Panels[size_t(i)]);
    showRows();
}

void TFPrjExpl::showRows()
{
    // syncing_ stays true through the clear, the refill and setCurrentItem, so every selection
    // change these cause happens while it is set.
    syncing_ = true;
    // The row index is taken before clear; it is -1 when no row is current.
    const int cur = lvParaList->indexOfTopLevelItem(lvParaList->currentItem());
    lvParaList->clear();
    ListCaption->setText(core_.ListCaption);
    lvParaList->setHeaderLabels(core_.ListHeader);
    lvParaList->setColumnCount(3);
    // Columns past the header's length are hidden. With a two-entry header, column 2 is hidden and
    // columns 0 and 1 take their widths from ListWidths.
    for (int c = 0; c < 3; ++c) {
        lvParaList->setColumnHidden(c, c >= core_.ListHeader.size());
        if (c < core_.ListHeader.size())
            lvParaList->setColumnWidth(c, core_.ListWidths[size_t(c)]);
    }
    // State icons are shown only in the parameter-list and group-page modes.
    const bool paraList = core_.PageMode == pmParaList || core_.PageMode == pmGroupPage;
    QList<QTreeWidgetItem*> items;
    for (size_t i = 0; i < core_.Rows.size(); ++i) {
        const TExplRow& r = core_.Rows[i];
        auto* it = new QTreeWidgetItem(QStringList{r.Caption, r.Name, r.Value});
        if (paraList)
            it->setIcon(0, stateIcon(r.StateImage));
        items << it;
    }
    lvParaList->addTopLevelItems(items);
    if (!items.isEmpty()) {
        // The previous row is restored only in pmParaList, and only if it still exists; otherwise
        // the first row is chosen. For example, a current row of 5 with three new rows gives row
        // 0.
        const int row = paraList && cur >= 0 && cur < items.size() && core_.PageMode == pmParaList ? cur : 0;
        lvParaList->setCurrentItem(items[row]);
    }
    syncing_ = false;
    // Called after syncing_ is reset, because fitLastColumn sets and clears the flag itself.
    fitLastColumn();
}

void TFPrjExpl::showRow(int row)
{
    // Only the value column is rewritten. A row with no list item is a no-op, and the core's Rows
    // is read only when the item exists.
    if (QTreeWidgetItem* it = lvParaList->topLevelItem(row))
        it->setText(2, core_.Rows[size_t(row)].Value);
}

void TFPrjExpl::showParaVal(int row)
{
    // Rows past the eight created on page 4 have no item and are skipped.
    if (QTreeWidgetItem* it = lvParaVal->topLevelItem(row)) {
        it->setText(0, core_.ParaVal[size_t(row)].Caption);
        it->setText(1, core_.ParaVal[size_t(row)].Value);
    }
}

// Widens one column to fill the viewport: column 1 for groups and for modes from pmScopeFiles on,
// column 2 for the parameter list; other modes keep their widths. For example, a 400-pixel
// viewport with columns of 80 and 120 gives column 2 a width of 200.
void TFPrjExpl::fitLastColumn()
{
    int col = -1;
    if (core_.PageMode == pmGroups || core_.PageMode >= pmScopeFiles)
        col = 1;
    else if (core_.PageMode == pmParaList)
        col = 2;
    if (col < 0)
        return;
    int used = 0;
    for (int c = 0; c < col; ++c)
        used += lvParaList->columnWidth(c);
    const int w = lvParaList->viewport()->width() - used;
    // If the columns before it already fill the viewport, the width is left unchanged.
    if (w > 0) {
        syncing_ = true;
        lvParaList->setColumnWidth(col, w);
        syncing_ = false;
    }
}
