/*
 * A modal dialog that picks a configuration number from a TCfgFileList. A group combo box filters
 * a two-column list of number and type name. SelCfgGroups and SelCfgRows compute the combo items
 * and the rows without widgets. FillList rebuilds the list from them on each group change, selects
 * the first row and lets UpdateOK enable OK. Execute needs CfgFileList to be set; it refills the
 * combo with its signals blocked, fills the list once and runs exec. It then reads the number from
 * the first column of the selected row and empties the list.
 */
#include "dialogs/sel_cfg_dlg.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

QStringList SelCfgGroups(const TCfgFileList& list, const QString& allText)
{
    QStringList groups{allText};
    // seen is kept apart from groups so that a group whose name equals allText still gets its own
    // item; for example, the names "A", "B", "A" give allText, "A", "B".
    QStringList seen;
    for (const TCfgFileRec& r : list)
        if (!seen.contains(r.GroupName)) {
            seen.append(r.GroupName);
            groups.append(r.GroupName);
        }
    return groups;
}

std::vector<TSelCfgRow> SelCfgRows(const TCfgFileList& list, int groupItem, const QString& groupText,
                                   const QString* autoText)
{
    std::vector<TSelCfgRow> rows;
    // The automatic row carries the number 0.
    if (autoText)
        rows.push_back({0, *autoText});
    // The automatic row stays first whatever numbers follow.
    const size_t first = rows.size();
    for (const TCfgFileRec& r : list) {
        // Item 0 keeps every record; any other item keeps only the records whose group name equals
        // the item's text.
        if (groupItem != 0 && r.GroupName != groupText)
            continue;
        size_t at = rows.size();
        // An insertion sort that walks back only past strictly larger numbers, so equal numbers
        // keep index order. For example, 5, 3, 5 becomes 3, 5, 5 with the later 5 last. The walk
        // never passes `first`.
        while (at > first && rows[at - 1].CfgId > r.CfgId)
            --at;
        rows.insert(rows.begin() + std::ptrdiff_t(at), TSelCfgRow{r.CfgId, r.TypeName});
    }
    return rows;
}

TFrmSelCfg::TFrmSelCfg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmSelCfg"));

    labInfo = new QLabel(this);
    labInfo->setObjectName(QStringLiteral("labInfo"));
    labInfo->setGeometry(8, 8, 300, 16);
    labInvAdr = new QLabel(this);
    labInvAdr->setObjectName(QStringLiteral("labInvAdr"));
    labInvAdr->setGeometry(312, 8, 60, 16);
    labGroup = new QLabel(this);
    labGroup->setObjectName(QStringLiteral("labGroup"));
    labGroup->setGeometry(8, 36, 100, 16);
    cobGroup = new QComboBox(this);
    cobGroup->setObjectName(QStringLiteral("cobGroup"));
    cobGroup->setGeometry(110, 32, 256, 22);

    lvCfg = new QTreeWidget(this);
    lvCfg->setObjectName(QStringLiteral("lvCfg"));
    lvCfg->setRootIsDecorated(false);
    lvCfg->setItemsExpandable(false);
    lvCfg->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCfg->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCfg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCfg->setColumnCount(2);
    lvCfg->setColumnWidth(0, 60);
    lvCfg->setColumnWidth(1, 284);
    lvCfg->setGeometry(8, 62, 358, 200);

    btnOK = new TVarneGlyphButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetGlyphKind(glOK);
    btnOK->setDefault(true);
    btnOK->setGeometry(178, 272, 92, 25);
    btnCancel = new TVarneGlyphButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetGlyphKind(glCancel);
    // OK is the default button and Cancel never takes over Enter, so Enter accepts even while
    // Cancel has focus.
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(274, 272, 92, 25);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cobGroup, &QComboBox::currentIndexChanged, this, [this] { FillList(); });
    connect(lvCfg, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateOK(); });
    // Selects the clicked row before accepting, so Execute reads that row.
    connect(lvCfg, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            lvCfg->setCurrentItem(item);
        accept();
    });
    setFixedSize(374, 306);
    // Fills every text at construction, so the dialog is labelled even if SetTexts is never
    // called.
    applyTexts(nullptr);
}

TFrmSelCfg::~TFrmSelCfg() = default;

void TFrmSelCfg::SetInvInfoText(const QString& t) { labInfo->setText(t); }
void TFrmSelCfg::SetGroupText(const QString& t) { labGroup->setText(t); }
void TFrmSelCfg::SetCfgIdColText(const QString& t) { lvCfg->headerItem()->setText(0, t); }
void TFrmSelCfg::SetNameColText(const QString& t) { lvCfg->headerItem()->setText(1, t); }
void TFrmSelCfg::SetOKBtnText(const QString& t) { btnOK->setText(t); }
void TFrmSelCfg::SetCancelBtnText(const QString& t) { btnCancel->setText(t); }

void TFrmSelCfg::SetTexts(const TVortalinText& texts)
{
    applyTexts(&texts);
}

void TFrmSelCfg::applyTexts(const TVortalinText* texts)
{
    auto text = [texts](int i) { return LangLookup::Text(texts, 7, i); };
    SetFrmHeaderText(text(28));
    SetInvInfoText(text(29));
    SetGroupText(text(30));
    SetCfgIdColText(text(19));
    SetNameColText(text(18));
    SetCancelBtnText(text(10));
    SetOKBtnText(text(11));
    // These two texts are read only by Execute and FillList, so a SetTexts call takes effect at
    // the next showing.
    AllGroupsText = text(31);
    CfgIdZeroText = text(32);
}

void TFrmSelCfg::FillList()
{
    lvCfg->scrollToTop();
    lvCfg->clear();
    if (CfgFileList) {
        // An empty combo gives -1, which counts as item 0, meaning every record.
        const int g = cobGroup->currentIndex();
        for (const TSelCfgRow& row :
             SelCfgRows(*CfgFileList, g < 0 ? 0 : g, cobGroup->currentText(),
                        allowAuto_ ? &CfgIdZeroText : nullptr)) {
            auto* item = new QTreeWidgetItem(lvCfg);
            item->setText(0, QString::number(row.CfgId));
            item->setText(1, row.Name);
        }
    }
    if (lvCfg->topLevelItemCount() > 0) {
        // The first row is made both current and selected, so OK is enabled at once and Enter
        // returns it.
        lvCfg->setCurrentItem(lvCfg->topLevelItem(0));
        lvCfg->topLevelItem(0)->setSelected(true);
    }
    UpdateOK();
}

void TFrmSelCfg::UpdateOK()
{
    // A list with rows needs a chosen one; an empty list accepts (result 0).
    btnOK->setEnabled(lvCfg->topLevelItemCount() == 0 || !lvCfg->selectedItems().isEmpty());
}

int TFrmSelCfg::Execute(int InvAdr, bool AllowAuto)
{
    // Without an index the dialog is never shown.
    if (!CfgFileList)
        return -1;
    allowAuto_ = AllowAuto;
    labInvAdr->setText(QString::number(InvAdr));
    btnCancel->setVisible(true);
    // The flags are rebuilt on each call, so a close box from an earlier AllowAuto showing does
    // not stay; closing goes through reject and gives -1.
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (AllowAuto)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    {
        // Blocked so that clearing and adding items do not run FillList for each change; FillList
        // runs once below.
        const QSignalBlocker block(cobGroup);
        cobGroup->clear();
        cobGroup->addItems(SelCfgGroups(*CfgFileList, AllGroupsText));
        cobGroup->setCurrentIndex(0);
    }
    FillList();

    int result = -1;
    CentreOnWorkArea(this);
    if (exec() == QDialog::Accepted) {
        // An empty list gives 0, and a selected row gives its first column, which is 0 for the
        // automatic row. Any other case keeps -1.
        const QList<QTreeWidgetItem*> sel = lvCfg->selectedItems();
        if (lvCfg->topLevelItemCount() == 0)
            result = 0;
        else if (!sel.isEmpty())
            result = sel.constFirst()->text(0).toInt();
    }
    // Emptied after each showing, since the dialog is reused.
    lvCfg->clear();
    return result;
}
