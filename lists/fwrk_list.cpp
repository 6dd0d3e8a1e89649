/*
 * Builds the work-list window: a vertical splitter with the comment memo on top and the row list
 * below, kept in step with the core's seven column widths. The constructor connects the core's
 * callbacks (comments loaded, widths loaded, caption, scroll, focused row) to the widgets, and the
 * destructor clears each of those links before members are freed. Column 6 is refitted after
 * widths are applied, after a show or resize, and after a window state change. Activation hands
 * the operation slots to the main form, minimise and restore go to the core, and the core decides
 * whether the window may close.
 */
#include "lists/fwrk_list.h"
#include "lists/fwrk_list_view.h"
#include "lists/wrk_list_file.h"

#include "desktop/max_placement.h"
#include "dialogs/report_view.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// Only widths[0..5] count; widths[6] is ignored. For example, a client width of 800 with columns
// summing to 500 gives 300, and any result under the minimum is raised to it.
int WrkRemarkColumnWidth(int clientWidth, const std::array<int, 7>& widths)
{
    int rest = clientWidth;
    for (int i = 0; i < 6; ++i)
        rest -= widths[size_t(i)];
    return std::max(rest, TWrkListCore::MinRemarkWidth);
}

TFWrkList::TFWrkList(int WindowNo, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , core_(WindowNo)
{
    setObjectName(QStringLiteral("FWrkList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(core_.Caption);
    resize(DefaultWidth, DefaultHeight);
    InstallMaxPlacement(this);
    core_.OwnerForm = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(Splitter);

    RemarkMemo = new QPlainTextEdit(Splitter);
    RemarkMemo->setObjectName(QStringLiteral("RemarkMemo"));
    RemarkMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RemarkMemo->setMinimumHeight(16);  // below its size hint, so that 32 pixels hold
    PL = new TWrkListView(Splitter);
    PL->setObjectName(QStringLiteral("PL"));
    SetUpReportView(PL, &core_.Model(), QAbstractItemView::ExtendedSelection);
    SetUpLineListView(PL);
    PL->setDragEnabled(true);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // These first sizes use DefaultHeight; showEvent sets them again once the splitter's real
    // height is known.
    Splitter->setSizes({32, DefaultHeight - 32});
    ApplyColumnWidths();

    // A width the user drags is stored in core_.ColWidth. applyingWidths_ skips the resizes this
    // window makes itself, and a change to columns 0..5 refits column 6.
    connect(PL->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
        if (applyingWidths_ || i < 0 || i > 6)
            return;
        core_.ColWidth[size_t(i)] = w;
        if (i < 6)
            FitRemarkColumn();
    });
    connect(RemarkMemo, &QPlainTextEdit::textChanged, this, [this] {
        // While OnCommentsLoaded fills the memo, settingMemo_ keeps the load from being reported
        // back to the core as an edit.
        if (settingMemo_)
            return;
        core_.CommentsEdited(wrkfile::MemoCommentLines(RemarkMemo->toPlainText()));
    });
    core_.OnCommentsLoaded = [this] {
        settingMemo_ = true;
        RemarkMemo->setPlainText(core_.Comments.join(u'\n'));
        settingMemo_ = false;
    };
    core_.OnWidthsLoaded = [this] { ApplyColumnWidths(); };
    core_.OnCaptionChanged = [this] { setWindowTitle(core_.Caption); };
    // The row argument is ignored; the list always scrolls to the bottom.
    core_.OnScrollTo = [this](int) { PL->scrollToBottom(); };
    core_.GetFocusedRow = [this] { return FocusedRow(); };
    createMenus();
    connectList();
}

TFWrkList::~TFWrkList()
{
    // The rows go before the list view: nothing may reach this window's
    // handlers from the view or the memo while its members are freed.
    RemarkMemo->removeEventFilter(this);
    RemarkMemo->disconnect(this);
    if (QItemSelectionModel* sm = PL->selectionModel())
        sm->disconnect(this);
    core_.Model().disconnect(this);
    PL->horizontalHeader()->disconnect(this);
    PL->OnStartDrag = nullptr;
    PL->OnDragOver = nullptr;
    PL->OnDrop = nullptr;
    PL->OnPress = nullptr;
    PL->OnDoubleClick = nullptr;
    PL->OnDeleteKey = nullptr;
    core_.GetFocusedRow = nullptr;
    core_.OnScrollTo = nullptr;
    core_.OnCaptionChanged = nullptr;
    core_.OnCommentsLoaded = nullptr;
    core_.OnWidthsLoaded = nullptr;
    // The scheduler is detached and the manager is told the slot is free last, after every
    // callback into this window is cleared.
    core_.SetScheduler(nullptr);
    if (OnReleaseSlot)
        OnReleaseSlot(core_.WindowNo);
}

void TFWrkList::ApplyColumnWidths()
{
    // The guard keeps these resizes out of the sectionResized handler, which would otherwise refit
    // column 6 once per column.
    applyingWidths_ = true;
    for (int i = 0; i < 6; ++i)
        PL->horizontalHeader()->resizeSection(i, core_.ColWidth[size_t(i)]);
    applyingWidths_ = false;
    FitRemarkColumn();
}

void TFWrkList::FitRemarkColumn()
{
    // The viewport width is used, not the window width, so a vertical scroll bar narrows column 6.
    const int w = WrkRemarkColumnWidth(PL->viewport()->width(), core_.ColWidth);
    applyingWidths_ = true;
    PL->horizontalHeader()->resizeSection(6, w);
    applyingWidths_ = false;
    // The fitted width is stored so the core's widths hold column 6 as shown.
    core_.ColWidth[6] = w;
}

void TFWrkList::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shows the window system makes spontaneously skip the resizing and the jump to the trailing
    // row.
    if (e->spontaneous())
        return;
    if (!sized_) {
        // The memo keeps its 32 pixels; the list takes the rest.
        sized_ = true;
        // The handle width is subtracted too: a 300-pixel splitter with a 5-pixel handle gives the
        // list 263.
        Splitter->setSizes({32, std::max(0, Splitter->height() - 32 - Splitter->handleWidth())});
    }
    PL->setFocus();
    // A shown window starts with focus, selection and current index on the trailing row.
    PL->selectRow(core_.Model().TrailingRow());
    PL->setCurrentIndex(core_.Model().index(core_.Model().TrailingRow(), 0));
    core_.Shown();
    FitRemarkColumn();
}

void TFWrkList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FitRemarkColumn();
}

void TFWrkList::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The main menu acts on this list; it has no context commands.
        handOver();
        Tools->MainForm.SetContextFuncs(nullptr);
        // The visible editors are re-pointed to this window's focused row when it becomes active.
        UpdateEditors(FocusedRow());
        return;
    }
    if (e->type() != QEvent::WindowStateChange)
        return;
    // Any state change other than minimising, maximising included, counts as restored for the
    // core.
    if (windowState() & Qt::WindowMinimized)
        core_.Minimised();
    else
        core_.Restored();
    FitRemarkColumn();
}

void TFWrkList::closeEvent(QCloseEvent* e)
{
    // When the core refuses, the close event is ignored and the window stays open.
    if (!core_.CanClose()) {
        e->ignore();
        return;
    }
    e->accept();
    // The record once more, and no editor left pointing at a row.
    handOver();
    UpdateEditors(-1);
}
