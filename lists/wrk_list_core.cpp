/*
 * Keeps a work list: rows of inverter, parameter address and set, each with its looked-up
 * parameter, held in a model whose item rows lie below TrailingRow. As a scheduler client it reads
 * the rows one per request in a cycle and writes each answer's decoded value into the row's value
 * column. Rows come from work-list or trace files and are saved as work-list files, with dialogs
 * going through the interaction object. Callbacks such as OnScrollTo, OnCaptionChanged and
 * OnCommentsLoaded let the window follow changes.
 */
#include "lists/wrk_list_core.h"

#include "platform/file_save.h"
#include "config/para_answer.h"
#include "config/vortalin_help.h"
#include "config/file_reason.h"
#include "config/lang_lookup.h"
#include "lists/wrk_list_file.h"

#include <QFile>
#include <QFileInfo>

// interaction_ starts as a NoListInteraction, and SetInteraction with null restores one, so
// Interaction() needs no check.
TWrkListCore::TWrkListCore(int WindowNo, QObject* parent)
    : QObject(parent)
    , WindowNo(WindowNo)
    , interaction_(std::make_shared<NoListInteraction>())
{
}

TWrkListCore::~TWrkListCore()
{
    leaveScheduler();
}

void TWrkListCore::SetInteraction(std::shared_ptr<IListInteraction> ui)
{
    interaction_ = ui ? std::move(ui) : std::make_shared<NoListInteraction>();
}

// ---- texts

QString TWrkListCore::text(int Section, int Index) const
{
    return LangLookup::Text(Texts, Section, Index);
}

QStringList TWrkListCore::lines(int Section, int Index) const
{
    return LangLookup::Lines(Texts, Section, Index);
}

QStringList TWrkListCore::OverrideButtons() const
{
    // CanClose and SaveAs read the answer as the position of the chosen button in these lists.
    return {u'3' + YesBtnText(), u'4' + NoBtnText()};
}

QStringList TWrkListCore::SaveButtons() const
{
    return {u'3' + YesBtnText(), u'4' + NoBtnText(), u'1' + CancelBtnText()};
}

QString TWrkListCore::SaveDlgFilter() const
{
    return text(5, 17) + QStringLiteral(" (*.wr5)|*.wr5|") + text(5, 15) + QStringLiteral(" (*.*)|*.*");
}

// ---- rows

TPrjInvRec* TWrkListCore::InvEntry(int InvAdr) const
{
    if (!Project)
        return nullptr;
    TPrjInvRec* inv = Project->GetInv(InvAdr);
    return inv && inv->Cfg ? inv : nullptr;
}

std::shared_ptr<const TParaRec> TWrkListCore::lookupPara(int InvAdr, int Address) const
{
    const TPrjInvRec* inv = InvEntry(InvAdr);
    return inv ? FindParaShared(inv->Cfg, Address) : nullptr;
}

QString TWrkListCore::GetNameText(const TWrkListItem& Item) const
{
    if (!InvEntry(Item.Inverter))
        return UnknownInverterText();
    return Item.Para ? Item.Para->GetName(Language) : UnknownParaText();
}

QString TWrkListCore::GetIdText(const TWrkListItem& Item) const
{
    return InvEntry(Item.Inverter) && Item.Para ? Item.Para->GetIdText() : QString();
}

TWrkListModel::Texts TWrkListCore::rowTexts(const TWrkListItem& Item) const
{
    TWrkListModel::Texts t;
    if (!Item.IsBlank()) {
        t[0] = QString::number(Item.Inverter);
        // The address is shown as four upper-case hex digits followed by 'h': 26 gives 001Ah.
        t[1] = QStringLiteral("%1").arg(uint32_t(Item.Address), 4, 16, QLatin1Char('0')).toUpper() + u'h';
        t[2] = SetMaskToStr(int16_t(Item.SetSel));
        t[3] = GetIdText(Item);
        t[4] = GetNameText(Item);
        t[5] = NotActText();
    }
    t[6] = Item.Remark;
    return t;
}

void TWrkListCore::rowsChanged()
{
    // LastRow is two below the model's row count and is -1 when nothing is left to poll; polling
    // starts again from the top.
    LastRow = model_.RowCount() - 2;
    PollIndex = 0;
}

int TWrkListCore::InsertItem(std::shared_ptr<TWrkListItem> Item, int Index)
{
    if (!Item)
        return Index;
    Modified = true;
    int row = Index;
    // -1 inserts at the focused row, or at TrailingRow when there is no focus callback; any row is
    // then clamped into 0..TrailingRow.
    if (row == -1)
        row = GetFocusedRow ? GetFocusedRow() : model_.TrailingRow();
    row = std::clamp(row, 0, model_.TrailingRow());
    const TWrkListModel::Texts texts = rowTexts(*Item);
    model_.InsertRow(row, std::move(Item), texts);
    rowsChanged();
    // The view scrolls only when the new row is LastRow. Index is returned as passed, not the row
    // used.
    if (row == LastRow && OnScrollTo)
        OnScrollTo(row);
    return Index;
}

void TWrkListCore::InsertItems(std::vector<std::shared_ptr<TWrkListItem>> Items, int Index)
{
    std::vector<TWrkListModel::NewRow> rows;
    rows.reserve(Items.size());
    // Null items are dropped; if none remain, the list is not marked modified.
    for (auto& item : Items)
        if (item) {
            TWrkListModel::Texts texts = rowTexts(*item);
            rows.push_back({std::move(item), std::move(texts)});
        }
    if (rows.empty())
        return;
    Modified = true;
    int row = Index;
    if (row == -1)
        row = GetFocusedRow ? GetFocusedRow() : model_.TrailingRow();
    row = std::clamp(row, 0, model_.TrailingRow());
    // The last new row: row 5 with 3 rows gives 7, which is scrolled to only if it is LastRow.
    const int last = row + int(rows.size()) - 1;
    model_.InsertRows(row, std::move(rows));
    rowsChanged();
    if (last == LastRow && OnScrollTo)
        OnScrollTo(last);
}

void TWrkListCore::ClearRows()
{
    // polled_ is dropped, so the answer to an outstanding read finds no row.
    polled_.reset();
    // Clearing a list that is already empty does not mark it modified.
    if (model_.TrailingRow() > 0)
        Modified = true;
    model_.Clear();
    rowsChanged();
}

void TWrkListCore::DeleteRow(int Index)
{
    // Indexes outside the item rows are ignored.
    if (Index < 0 || Index >= model_.TrailingRow())
        return;
    if (polled_ == model_.Item(Index))
        polled_.reset();
    model_.RemoveRow(Index);
    Modified = true;
    rowsChanged();
}

std::vector<std::shared_ptr<TWrkListItem>> TWrkListCore::Rows() const
{
    std::vector<std::shared_ptr<TWrkListItem>> rows;
    for (int r = 0; r < model_.TrailingRow(); ++r)
        rows.push_back(model_.Item(r));
    return rows;
}

std::shared_ptr<TWrkListItem> TWrkListCore::ParseLine(const QString& Line) const
{
    auto row = std::make_shared<TWrkListItem>();
    // Returns null when the line does not parse; blank rows get no parameter.
    if (!wrkfile::ParseLine(Line, *row))
        return nullptr;
    if (!row->IsBlank())
        row->Para = lookupPara(row->Inverter, row->Address);
    return row;
}

// ---- files

void TWrkListCore::setCaption(const QString& Text)
{
    // Only a real change notifies the window and, when a slot is held, the scheduler's entry for
    // it.
    if (Caption == Text)
        return;
    Caption = Text;
    if (OnCaptionChanged)
        OnCaptionChanged();
    if (scheduler_ && SchSlot() >= 0)
        scheduler_->ItemChanged(SchSlot());
}

int TWrkListCore::LoadFromFile(const QString& Path)
{
    // The list is emptied before the file is opened, so a failed open leaves it empty.
    ClearRows();
    Comments.clear();
    LoadReport = {};
    ReadFrom = Path;
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) {
        // An unreadable file still fires OnCommentsLoaded, so the window shows the cleared
        // comments.
        LoadReport.Stop = TListReadReport::stNotRead;
        if (OnCommentsLoaded)
            OnCommentsLoaded();
        return -1;
    }
    const QByteArray bytes = f.readAll();
    f.close();

    std::vector<std::shared_ptr<TWrkListItem>> rows;
    // Trace files give rows only; comments and column widths come from work-list files.
    if (wrkfile::IsTraceFileName(Path)) {
        wrkfile::TraceFileContent c = wrkfile::ReadTraceFile(bytes);
        LoadReport = c.Report;
        rows = std::move(c.Rows);
    } else {
        wrkfile::WrkFileContent c = wrkfile::ReadWrkFile(bytes);
        LoadReport = c.Report;
        rows = std::move(c.Rows);
        Comments = c.Comments;
        bool widths = false;
        for (int i = 0; i < 6; ++i) {
            // A width the list header would not take leaves the column as
            // it was.
            const std::optional<int>& w = c.Widths[size_t(i)];
            if (w && *w >= 0 && *w <= MaxColWidth) {
                ColWidth[size_t(i)] = *w;
                widths = true;
            }
        }
        if (widths && OnWidthsLoaded)
            OnWidthsLoaded();
    }
    LoadReport.SaveCopy = FindSaveCopy(Path);
    if (OnCommentsLoaded)
        OnCommentsLoaded();
    // Parameters are looked up before insertion, so rowTexts fills the id and name columns.
    for (auto& row : rows)
        if (!row->IsBlank())
            row->Para = lookupPara(row->Inverter, row->Address);
    // One block: the view scrolls once, at the end, not after every row.
    InsertItems(std::move(rows), model_.TrailingRow());
    // A partly read file keeps its rows but sets neither file name nor caption. If any row was
    // inserted the list stays modified, so closing asks to save.
    if (!LoadReport.Whole())
        return -1;
    FileName = Path;
    setCaption(Path);
    Modified = false;
    return 0;
}

void TWrkListCore::CommentsEdited(const QStringList& Lines)
{
    if (Lines == Comments)
        return;
    Comments = Lines;
    Modified = true;
}

int TWrkListCore::SaveToFile(const QString& Path)
{
    std::array<int, 6> widths{};
    std::copy_n(ColWidth.begin(), 6, widths.begin());
    const TSaveResult r = SaveFileAtomically(Path, wrkfile::WrkFileBytes(widths, Comments, Rows()));
    // A failed save reports the reason with the path and returns its code; file name and Modified
    // stay as they were.
    if (!r.Ok()) {
        Interaction().Message(FileReason::SaveFailureLines(Texts, WriteErrorText(), r), {QStringLiteral("0OK")},
                              QString(), pmiError, Path, QString(), QString(), 0, 0);
        return r.Code;
    }
    FileName = Path;
    setCaption(Path);
    Modified = false;
    return 0;
}

bool TWrkListCore::Save()
{
    // A list with no file name, or one read from a trace file, goes through SaveAs. Otherwise it
    // saves to Caption, which a successful load or save sets to the path.
    if (FileName.isEmpty() || wrkfile::IsTraceFileName(FileName))
        return SaveAs();
    return SaveToFile(Caption) == 0;
}

bool TWrkListCore::SaveAs()
{
    TSaveDlgOptions o;
    o.DefaultExt = QStringLiteral("wr5");
    o.Filter = SaveDlgFilter();
    const QFileInfo cap(Caption);
    const bool hasDir = Caption.contains(u'/') || Caption.contains(u'\\');
    // The dialog opens in the caption's folder when the caption holds a path, and in the folder
    // last chosen otherwise.
    o.InitialDir = hasDir ? cap.absolutePath() : SaveDlgInitialDir;
    o.FileName = cap.fileName();
    // A trace file is offered as the work list of the same name.
    if (wrkfile::IsTraceFileName(o.FileName))
        o.FileName.chop(4);
    // A caption 'list' is offered as 'list.wr5'.
    if (wrkfile::Extension(o.FileName) != QStringLiteral(".wr5"))
        o.FileName += QStringLiteral(".wr5");
    QString path = Interaction().ChooseSaveFile(o);
    if (path.isEmpty())
        return false;
    const QString dir = QFileInfo(path).absolutePath();
    SaveDlgInitialDir = dir;
    if (OnDataPath)
        OnDataPath(dir);
    // The extension is added again, as the chosen name may lack it.
    if (wrkfile::Extension(path) != QStringLiteral(".wr5"))
        path += QStringLiteral(".wr5");
    if (QFileInfo::exists(path)) {
        const int answer = Interaction().Message(AskForOverrideMsgText(), OverrideButtons(),
                                                 AskForOverrideHeaderText(), pmiConfirmation, path,
                                                 QString(), QString(), 0, -1);
        // Any answer but the first button keeps the existing file and saves nothing.
        if (answer != 0)
            return false;
    }
    return SaveToFile(path) == 0;
}

bool TWrkListCore::CanClose()
{
    // Asks until the list is no longer modified. Yes runs SaveAs and asks again if that failed or
    // was cancelled, no discards the changes, and cancel refuses to close.
    while (Modified) {
        const int answer = Interaction().Message(AskForSaveMsgText(), SaveButtons(), AskForSaveHeaderText(),
                                                 pmiConfirmation, Caption, QString(), QString(), 0, -1);
        if (answer == 0)
            SaveAs();
        else if (answer == 1)
            Modified = false;
        else if (answer == 2)
            return false;
    }
    return true;
}

// ---- scheduler client

void TWrkListCore::leaveScheduler()
{
    client_.Unregister();
}

void TWrkListCore::SetScheduler(TScheduler* Sch)
{
    // Nothing happens for the same scheduler when a slot is already held, or when both schedulers
    // are null.
    if (Sch == scheduler_.data() && (Sch == nullptr || SchSlot() >= 0))
        return;
    leaveScheduler();
    scheduler_ = Sch;
    if (!Sch)
        return;
    client_ = TSchClient(
        *Sch, OwnerForm, [this](TReqRec& Req) { GiveNextReq(Req); },
        [this](const TRecTel& Rsp, int Tag) { ReceiveAnswer(Rsp, Tag); }, [this] { ResetCfgList(); });
    // A new registration starts polling at once.
    if (client_.Registered())
        WantedState = client_.SetState(csPolled);
}

void TWrkListCore::GiveNextReq(TReqRec& Req)
{
    // With no rows to poll, the request stays empty.
    if (LastRow == -1) {
        polled_.reset();
        return;
    }
    // The index advances before use and wraps after LastRow: with LastRow 2 the rows read are 1,
    // 2, 0, 1 and so on.
    ++PollIndex;
    if (PollIndex > LastRow)
        PollIndex = 0;
    const std::shared_ptr<TWrkListItem>& item = model_.Item(PollIndex);
    // A trace row may carry an address past 0x7FFF; its 16-bit ParAdr would
    // read another parameter, so it is treated like an unknown inverter.
    const TPrjInvRec* inv = item && !item->IsBlank() && item->Address <= 0x7FFF ? InvEntry(item->Inverter) : nullptr;
    // A blank row, an address above 0x7FFF or an inverter without configuration sends nothing this
    // turn and clears polled_.
    if (!inv) {
        polled_.reset();
        return;
    }
    polled_ = item;
    Req.Data.Clear();
    Req.InvAdr = item->Inverter;
    Req.IsRead = 1;
    Req.Data.ParAdr = uint16_t(item->Address);
    if (inv->Cfg->NewStyle) {
        // A set of 1..255 goes as a set number in data byte 2; otherwise ParaSetAdr is used, with
        // byte 2 = 1 for set 0 and 0 for any other value.
        if (item->SetSel >= 1 && item->SetSel <= 255) {
            Req.Service = QelService::ParaSet;
            Req.Data.SetByte(2, uint8_t(item->SetSel));
        } else {
            Req.Service = QelService::ParaSetAdr;
            Req.Data.SetByte(2, item->SetSel == 0 ? 1 : 0);
        }
    } else {
        Req.Service = QelService::Plain;
    }
    Req.Valid = 1;
}

void TWrkListCore::ReceiveAnswer(const TRecTel& Rsp, int)
{
    const std::shared_ptr<TWrkListItem> item = polled_;
    // The row is found by pointer, so inserts and deletes since the request do not mislead it; a
    // removed row gives -1 and no text is written. The tag is not checked.
    const int row = item ? model_.RowOf(item.get()) : -1;
    QString text;
    if (Rsp.Status != 0) {
        // An error clears the stored value, and the column shows the error text.
        if (row >= 0) {
            item->Value = 0;
            item->ValueValid = false;
        }
        text = OnGetErrorText ? OnGetErrorText(Rsp.Status)
                              : QStringLiteral("Fehler: ") + QString::number(Rsp.Status);
    } else {
        if (row >= 0 && item->Para) {
            const int32_t raw = ParaValue(Rsp, item->Para.get());
            item->Value = raw;
            item->ValueValid = true;
            text = item->Para->ValueToText(raw, Language, Separator, ShowDecValue);
        } else {
            // Without a parameter, the raw value is shown as a plain number.
            text = QString::number(ParaValue(Rsp, nullptr));
        }
    }
    if (row >= 0)
        model_.SetText(row, TWrkListModel::colValue, text);
}

void TWrkListCore::ResetCfgList()
{
    for (int r = 0; r < model_.TrailingRow(); ++r) {
        const std::shared_ptr<TWrkListItem>& item = model_.Item(r);
        // Rows with inverter -1 are left as they are.
        if (item->Inverter == -1)
            continue;
        item->Para = item->IsBlank() ? nullptr : lookupPara(item->Inverter, item->Address);
        model_.SetText(r, TWrkListModel::colId, GetIdText(*item));
        model_.SetText(r, TWrkListModel::colName, GetNameText(*item));
        model_.SetText(r, TWrkListModel::colValue, NotActText());
    }
    // Polling restarts from the top once every parameter has been looked up again.
    rowsChanged();
}

void TWrkListCore::SetLanguage(int Lang)
{
    if (Lang == Language)
        return;
    Language = Lang;
    // Only the names are redrawn; values keep their old text until the next answer.
    for (int r = 0; r < model_.TrailingRow(); ++r) {
        const std::shared_ptr<TWrkListItem>& item = model_.Item(r);
        if (!item->IsBlank())
            model_.SetText(r, TWrkListModel::colName, GetNameText(*item));
    }
}

// ---- window state

void TWrkListCore::Shown()
{
    // Polling resumes only for a registered client, and the resulting state becomes WantedState
    // for Restored.
    if (client_.Registered())
        WantedState = client_.SetState(csPolled);
}

void TWrkListCore::Minimised()
{
    // WantedState is kept, so Restored can resume polling.
    client_.SetState(csPaused);
}

void TWrkListCore::Restored()
{
    if (client_.Registered() && client_.State() != WantedState)
        WantedState = client_.SetState(WantedState);
}
