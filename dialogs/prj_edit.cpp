/*
 * A dialog that edits a project held in a TPrjEditRows: its name, watch interval and remarks on
 * the first tab, its inverters on the next, then one file list per kind. Execute points rows_ at
 * the caller's object, fills every list from it and runs the modal loop. Name, interval and
 * remarks are written back only on accept, while the tab index is written back either way. List
 * changes go at once through rows_ methods, and after each change the lists are refilled from
 * rows_, so row indices in a list always match indices in rows_. ChooseFile and ChooseMenuItem are
 * replaceable function members that the add handlers call.
 */
#include "dialogs/prj_edit.h"

#include "desktop/window_place.h"
#include "dialogs/file_dlg.h"
#include "dialogs/glyph_button.h"
#include "dialogs/prj_interaction_dlg.h"
#include "dialogs/menu_letters.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sorting and clickable headers are off, so a list's row order stays that of rows_ and
// indexOfTopLevelItem can be used as an index into it.
QTreeWidget* makeList(QWidget* parent, const char* name)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setRootIsDecorated(false);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setSortingEnabled(false);
    l->header()->setSectionsClickable(false);
    return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, int tag = 0)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // The Tag property is set only for a nonzero tag; the file buttons get their kind plus 2.
    if (tag)
        b->setProperty("Tag", tag);
    return b;
}

int currentRow(const QTreeWidget* l)
{
    const QTreeWidgetItem* it = l->currentItem();
    // Returns -1 when there is no current item or the current item is not selected. The const_cast
    // is needed because indexOfTopLevelItem takes a non-const pointer.
    return it && it->isSelected() ? l->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(it)) : -1;
}

void selectRow(QTreeWidget* l, int row)
{
    // A row out of range, such as -1 or any row of an empty list, is ignored.
    if (row >= 0 && row < l->topLevelItemCount()) {
        l->setCurrentItem(l->topLevelItem(row));
        l->topLevelItem(row)->setSelected(true);
    }
}

} // namespace

TfrmPrjEdit::TfrmPrjEdit(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrjEdit"));
    setProperty("HelpContext", HelpContext);
    resize(620, 400);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    auto* common = new QWidget;
    common->setObjectName(QStringLiteral("tsCommon"));
    labPrjName = new QLabel(common);
    labPrjName->setObjectName(QStringLiteral("labPrjName"));
    edPrjName = new QLineEdit(common);
    edPrjName->setObjectName(QStringLiteral("edPrjName"));
    labWatchInterval = new QLabel(common);
    labWatchInterval->setObjectName(QStringLiteral("labWatchInterval"));
    speWatchInterval = new QSpinBox(common);
    speWatchInterval->setObjectName(QStringLiteral("speWatchInterval"));
    // Intervals are limited to 0 through 5000.
    speWatchInterval->setRange(0, 5000);
    labRemarks = new QLabel(common);
    labRemarks->setObjectName(QStringLiteral("labRemarks"));
    mePrjRemarks = new QPlainTextEdit(common);
    mePrjRemarks->setObjectName(QStringLiteral("mePrjRemarks"));
    mePrjRemarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* cl = new QVBoxLayout(common);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(labPrjName);
    nameRow->addWidget(edPrjName, 1);
    auto* intRow = new QHBoxLayout;
    intRow->addWidget(labWatchInterval);
    intRow->addWidget(speWatchInterval);
    intRow->addStretch(1);
    cl->addLayout(nameRow);
    cl->addLayout(intRow);
    cl->addWidget(labRemarks);
    cl->addWidget(mePrjRemarks, 1);
    PageControl->addTab(common, QString());

    // Moves the list and its buttons onto a new tab, with the buttons stacked to the right. Tabs
    // are added in call order: the common page, then the inverters, then the file kinds in array
    // order.
    auto listPage = [this](const char* pageName, QTreeWidget* list, std::initializer_list<QPushButton*> buttons) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(pageName));
        list->setParent(page);
        auto* l = new QHBoxLayout(page);
        l->addWidget(list, 1);
        auto* bl = new QVBoxLayout;
        for (QPushButton* b : buttons) {
            b->setParent(page);
            bl->addWidget(b);
        }
        bl->addStretch(1);
        l->addLayout(bl);
        PageControl->addTab(page, QString());
    };

    lvInvList = makeList(this, "lvInvList");
    lvInvList->setColumnCount(4);
    lvInvList->setColumnWidth(0, 50);
    lvInvList->setColumnWidth(1, 190);
    lvInvList->setColumnWidth(2, 70);
    lvInvList->setColumnWidth(3, 70);
    btnAddInv = makeButton(this, "btnAddInv");
    btnDelInv = makeButton(this, "btnDelInv");
    btnEditInv = makeButton(this, "btnEditInv");
    listPage("tsInvList", lvInvList, {btnAddInv, btnDelInv, btnEditInv});
    connect(btnAddInv, &QPushButton::clicked, this, [this] { addInvClick(); });
    connect(btnDelInv, &QPushButton::clicked, this, [this] { delInvClick(); });
    connect(btnEditInv, &QPushButton::clicked, this, [this] { editInvClick(); });

    // All four tables are indexed by file kind k, in step with fileLists_ and the button arrays.
    static const char* const pages[] = {"tsWorkList", "tsDwnList", "tsScopeList", "tsRemList"};
    static const char* const lists[] = {"lvWork", "lvProg", "lvScope", "lvRem"};
    static const char* const adds[] = {"btnAddWrkList", "btnAddDwnList", "btnAddScopeList", "btnAddRemList"};
    static const char* const dels[] = {"btnDelWrkList", "btnDelDwnList", "btnDelScopeList", "btnDelRemList"};
    for (int k = 0; k < kPrjFileKinds; ++k) {
        QTreeWidget* l = makeList(this, lists[k]);
        l->setColumnCount(3);
        l->setColumnWidth(0, 40);
        l->setColumnWidth(1, 150);
        l->setColumnWidth(2, 190);
        fileLists_[size_t(k)] = l;
        addFileBtns_[size_t(k)] = makeButton(this, adds[k], k + 2);
        delFileBtns_[size_t(k)] = makeButton(this, dels[k], k + 2);
        listPage(pages[k], l, {addFileBtns_[size_t(k)], delFileBtns_[size_t(k)]});
        // k is captured by value, so each page's buttons act on their own kind.
        connect(addFileBtns_[size_t(k)], &QPushButton::clicked, this, [this, k] { addFileClick(k); });
        connect(delFileBtns_[size_t(k)], &QPushButton::clicked, this, [this, k] { delFileClick(k); });
    }
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) { pageChanged(i); });

    pmAddFile = new QMenu(this);
    pmAddFile->setObjectName(QStringLiteral("pmAddFile"));

    OkBtn = new TVarneGlyphButton(this);
    OkBtn->setObjectName(QStringLiteral("btnOK"));
    OkBtn->SetGlyphKind(glOK);
    OkBtn->setDefault(true);
    CancelBtn = new TVarneGlyphButton(this);
    CancelBtn->setObjectName(QStringLiteral("btnCancel"));
    CancelBtn->SetGlyphKind(glCancel);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl, 1);
    main->addLayout(buttons);

    // By default, an open-file dialog starting in dir with the given filter preselected.
    ChooseFile = [this](const QString& dir, const QString& filter, int index) {
        TSaveDlgOptions o;
        o.Filter = filter;
        o.FilterIndex = index;
        o.InitialDir = dir;
        return ChooseFileDlg(fdOpen, o, this, QString(), this);
    };
    // Fills pmAddFile with one action per item, storing the item's index as data, and pops it up
    // at the button's lower right corner. It returns the chosen index, or -1 when the menu is
    // dismissed.
    ChooseMenuItem = [this](QPushButton* b, const QStringList& items) {
        pmAddFile->clear();
        // An inverter's name is shown as it is, an "&" in it too.
        for (int i = 0; i < items.size(); ++i)
            pmAddFile->addAction(LiteralMenuCaption(items[i]))->setData(i);
        MarkMenuLetters(pmAddFile);
        QAction* a = pmAddFile->exec(b->mapToGlobal(QPoint(b->width(), b->height())));
        return a ? a->data().toInt() : -1;
    };
    // A default-constructed TPrjEditRows gives the controls their captions before Execute supplies
    // the real texts.
    ApplyTexts(TPrjEditRows());
}

TfrmPrjEdit::~TfrmPrjEdit() = default;

void TfrmPrjEdit::ApplyTexts(const TPrjEditRows& r)
{
    setWindowTitle(r.FrmHeaderText());
    // Sets texts for six tabs.
    for (int i = 0; i < 6; ++i)
        PageControl->setTabText(i, r.PageText(i));
    labPrjName->setText(r.PrjNameLabText());
    labWatchInterval->setText(r.IntervalLabText());
    labRemarks->setText(r.RemarkLabText());
    // Button text 0 is Cancel and 1 is OK, 2 to 4 are the inverter buttons, and 5 and 6 are shared
    // by every file page's add and delete buttons.
    CancelBtn->setText(r.ButtonText(0));
    OkBtn->setText(r.ButtonText(1));
    btnAddInv->setText(r.ButtonText(2));
    btnDelInv->setText(r.ButtonText(3));
    btnEditInv->setText(r.ButtonText(4));
    for (int k = 0; k < kPrjFileKinds; ++k) {
        addFileBtns_[size_t(k)]->setText(r.ButtonText(5));
        delFileBtns_[size_t(k)]->setText(r.ButtonText(6));
    }
    lvInvList->setHeaderLabels({r.InvColText(0), r.InvColText(1), r.InvColText(2), r.InvColText(3)});
    for (QTreeWidget* l : fileLists_)
        l->setHeaderLabels({r.FileColText(0), r.FileColText(1), r.FileColText(2)});
}

bool TfrmPrjEdit::Execute(TPrjEditRows& Rows)
{
    rows_ = &Rows;
    ApplyTexts(Rows);
    edPrjName->setText(Rows.PrjName);
    speWatchInterval->setValue(Rows.WatchInterval);
    mePrjRemarks->setPlainText(Rows.Remarks);
    refillAll();
    // Each file list starts on its first row; the inverter list starts on Rows.SelInv.
    for (QTreeWidget* l : fileLists_)
        selectRow(l, 0);
    selectRow(lvInvList, Rows.SelInv);
    enableButtons();
    // The page is set after the lists are filled, so pageChanged sees the inverter rows.
    PageControl->setCurrentIndex(Rows.Page);
    CentreOnWorkArea(this);
    const bool ok = exec() == QDialog::Accepted;
    // The tab shown last is saved even on cancel, so the next call reopens on it.
    Rows.Page = PageControl->currentIndex();
    if (ok) {
        Rows.PrjName = edPrjName->text();
        Rows.WatchInterval = speWatchInterval->value();
        Rows.Remarks = mePrjRemarks->toPlainText();
    }
    // The lists are emptied and rows_ is cleared, so no handler can reach the caller's object
    // after Execute returns.
    for (QTreeWidget* l : fileLists_)
        l->clear();
    lvInvList->clear();
    rows_ = nullptr;
    return ok;
}

void TfrmPrjEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    enableButtons();
}

void TfrmPrjEdit::refillInv()
{
    lvInvList->clear();
    if (!rows_)
        return;
    // Columns: address, name, NumberText's text and protocol text.
    for (const TPrjInvRow& r : rows_->Inverters)
        new QTreeWidgetItem(lvInvList, {QString::number(r.Copy->InvAdr), r.Copy->Name, rows_->NumberText(r),
                                        TPrjEditRows::ProtText(r.Copy->Prot)});
}

void TfrmPrjEdit::refillFiles(int Kind)
{
    QTreeWidget* l = fileLists_[size_t(Kind)];
    l->clear();
    if (!rows_)
        return;
    for (const TPrjFileRow& f : rows_->Files[size_t(Kind)])
        new QTreeWidgetItem(l, {QString::number(f.Adr), f.Name, f.Dir});
}

void TfrmPrjEdit::refillAll()
{
    refillInv();
    for (int k = 0; k < kPrjFileKinds; ++k)
        refillFiles(k);
}

void TfrmPrjEdit::enableButtons()
{
    // Delete and edit are enabled only on lists with rows; the add buttons stay enabled.
    const bool inv = lvInvList->topLevelItemCount() > 0;
    btnDelInv->setEnabled(inv);
    btnEditInv->setEnabled(inv);
    for (int k = 0; k < kPrjFileKinds; ++k)
        delFileBtns_[size_t(k)]->setEnabled(fileLists_[size_t(k)]->topLevelItemCount() > 0);
}

void TfrmPrjEdit::pageChanged(int Index)
{
    // Tab 1 is the inverter page. Each time it is opened, the first row is selected and focused so
    // edit and delete have a target.
    if (Index == 1 && lvInvList->topLevelItemCount() > 0) {
        selectRow(lvInvList, 0);
        lvInvList->setFocus();
    }
}

void TfrmPrjEdit::addInvClick()
{
    // AddInv decides SelInv itself; only the inverter list is refilled.
    if (rows_ && rows_->AddInv()) {
        refillInv();
        selectRow(lvInvList, rows_->SelInv);
    }
    enableButtons();
}

void TfrmPrjEdit::editInvClick()
{
    const int row = currentRow(lvInvList);
    if (!rows_ || row < 0)
        return;
    // SelInv is set before EditInv, so it stands on the edited row even if the edit is cancelled.
    rows_->SelInv = row;
    if (rows_->EditInv(row)) {
        // All lists are refilled, not just the inverters.
        refillAll();
        selectRow(lvInvList, rows_->SelInv);
    }
    enableButtons();
}

void TfrmPrjEdit::delInvClick()
{
    const int row = currentRow(lvInvList);
    if (!rows_ || row < 0)
        return;
    if (rows_->DelInv(row)) {
        refillAll();
        selectRow(lvInvList, rows_->SelInv);
    }
    enableButtons();
}

QString TfrmPrjEdit::startDir() const
{
    if (rows_ && !rows_->FileName.isEmpty())
        return QFileInfo(rows_->FileName).path();
    return rows_ ? rows_->DataPath : QString();
}

void TfrmPrjEdit::addFileClick(int Kind)
{
    if (!rows_)
        return;
    std::vector<int> adrs;
    // AddFileMenu fills adrs alongside the menu texts; the choice must also be a valid index into
    // adrs.
    const QStringList items = rows_->AddFileMenu(&adrs);
    const int choice = ChooseMenuItem ? ChooseMenuItem(addFileBtns_[size_t(Kind)], items) : -1;
    if (choice < 0 || choice >= int(adrs.size()))
        return;
    const int page = PageControl->currentIndex();
    // The filter preselected depends on the tab currently shown.
    const QString path = ChooseFile ? ChooseFile(startDir(), FilterStr, TPrjEditRows::FilterIndexForPage(page))
                                    : QString();
    int kind = -1;
    // AddFile reports which kind the file went to, which can differ from Kind. Kind itself only
    // places the menu.
    if (path.isEmpty() || !rows_->AddFile(adrs[size_t(choice)], path, &kind))
        return;
    // The list of that kind is refilled and its tab is shown.
    refillFiles(kind);
    enableButtons();
    PageControl->setCurrentIndex(TPrjEditRows::PageOfKind(kind));
}

void TfrmPrjEdit::delFileClick(int Kind)
{
    const int row = currentRow(fileLists_[size_t(Kind)]);
    if (!rows_ || row < 0)
        return;
    rows_->DelFile(Kind, row);
    refillFiles(Kind);
    // The same row index stays selected, or the new last row. With three rows, deleting row 2
    // selects min(2, 1) = 1. Deleting the only row gives -1, which selectRow ignores.
    selectRow(fileLists_[size_t(Kind)], std::min(row, fileLists_[size_t(Kind)]->topLevelItemCount() - 1));
    enableButtons();
}
