// Download, upload and compare: the list as a scheduler client handing out
// one line's request at a time; and the scheduler's list-changed notice.

#include "lists/dwn_load_engine.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "config/para_answer.h"
#include "project/vortalin_prj.h"

#include <QEventLoop>

#include <limits>

// Counts the provider and handler calls in progress; a list-changed
// notice or close asked for meanwhile runs when the outermost one ends.
class DwnCallScope {
public:
    // Counts the calls in progress. The destructor routes through leaveCall, so deferred work runs
    // when the outermost call ends.
    explicit DwnCallScope(TDwnLoadEngine& e) : e_(e) { ++e_.callDepth_; }
    ~DwnCallScope() { e_.leaveCall(); }

private:
    TDwnLoadEngine& e_;
};

void TDwnLoadEngine::leaveCall()
{
    if (--callDepth_ > 0)
        return;
    // The reset runs before the close. Its own RequestClose runs at depth 0 and closes at once.
    if (pendingReset_) {
        pendingReset_ = false;
        doResetCfgList();
    }
    if (pendingClose_) {
        pendingClose_ = false;
        notify_->CloseWindow();
    }
}

void TDwnLoadEngine::RequestClose()
{
    if (callDepth_ > 0)
        pendingClose_ = true;
    else
        notify_->CloseWindow();
}

void TDwnLoadEngine::startTransfer(uint8_t requested)
{
    // An unattended upload skips the empty-list check and the question.
    const bool unattended = requested == DwnTransfer::UploadReq && TransferState == DwnTransfer::UnattendedUpload;
    if (TransferState != DwnTransfer::Idle && !unattended)
        return;
    if (!unattended) {
        if (Lines.empty()) {
            message(LangLookup::Lines(texts_, 0, 21), dblOk, dmiError);
            return;
        }
        // The question is text 9 for download, 10 for upload and 21 for compare, with InvAdr as
        // its parameter.
        const int q = requested == DwnTransfer::DownloadReq ? 9 : requested == DwnTransfer::UploadReq ? 10 : 21;
        if (message(LangLookup::Lines(texts_, 2, q), dblYesNo, dmiConfirmation, QString::number(InvAdr), 0, 1) != 0)
            return;
    } else if (Lines.empty()) {
        // Nothing to read: finished at once, without progress.
        message(LangLookup::Lines(texts_, 2, 2), dblOk, dmiInformation);
        TransferState = DwnTransfer::Idle;
        return;
    }
    // Only the request state is set here. The first GiveNextReq turns it into the running state.
    TransferState = requested;
    RetryCount = 0;
    notify_->ControlsEnabled(false);
    TransferSchedState = Options.DwnHighPriority ? csExclusive : csPolled;
    setSchedState(TransferSchedState);
    // If the scheduler did not grant the slot the wanted state, the transfer is undone.
    if (SchedState != TransferSchedState) {
        message(LangLookup::Lines(texts_, 0, 23), dblOk, dmiError);
        TransferState = DwnTransfer::Idle;
        notify_->ControlsEnabled(true);
    }
}

void TDwnLoadEngine::endTransfer(bool cancelled)
{
    // The slot is paused first, so no further requests are asked for.
    setSchedState(csPaused);
    message(LangLookup::Lines(texts_, 2, cancelled ? 4 : 2), dblOk, dmiInformation);
    if (!cancelled && TransferState == DwnTransfer::Compare) {
        // A completed compare removes the lines marked as equal, leaving only the lines that
        // differ.
        RemoveMarkedLines();
        // The list left is no longer the file's.
        FileName.clear();
        ReadFrom.clear();
        notifyCaption();
    }
    TransferState = DwnTransfer::Idle;
    ui_.Progress().Finish();
    notify_->ControlsEnabled(true);
    notify_->RefreshView(false);
}

void TDwnLoadEngine::userStep(const TDwnEntry& e)
{
    // A non-negative value shows the note, and the step ends when the message closes.
    if (e.Value >= 0) {
        message({e.Note}, dblOk, dmiConfirmation);
        return;
    }
    // -2^31 has no positive counterpart: it is the longest wait.
    const int64_t wait = -int64_t(e.Value);
    // The wait is counted in milliseconds: -2500 gives 2500, which is 25 ticks at 100 ms.
    WaitTime = int32_t(std::min<int64_t>(wait, std::numeric_limits<int32_t>::max()));
    ui_.ShowWait(GetShortName(), e.Note, WaitTime);
    QEventLoop loop;
    waitLoop_ = &loop;
    Timer1.start();
    // The progress window's cancel ends the wait too (checked every tick).
    loop.exec();
    waitLoop_ = nullptr;
    Timer1.stop();
    ui_.HideWait();
}

void TDwnLoadEngine::Timer1Timer()
{
    // A cancel leaves WaitTime above zero. GiveNextReq then sees the cancel on its next line and
    // ends the transfer as cancelled.
    WaitTime -= Timer1.interval();
    if (WaitTime <= 0) {
        WaitTime = 0;
        Timer1.stop();
    }
    ui_.UpdateWait(WaitTime);
    if (waitLoop_ && (WaitTime == 0 || ui_.Progress().Cancelled()))
        waitLoop_->quit();
}

void TDwnLoadEngine::GiveNextReq(TReqRec& Req)
{
    // Valid stays 0 on every early return, so the scheduler gets no request.
    Req.Valid = 0;
    if (TransferState == DwnTransfer::Idle || TransferState == DwnTransfer::UnattendedUpload)
        return;
    // A request call for this list while one runs (a message loop inside
    // it) gets nothing.
    if (callDepth_ > 0)
        return;
    DwnCallScope scope(*this);
    if (TransferState == DwnTransfer::UploadReq || TransferState == DwnTransfer::DownloadReq
        || TransferState == DwnTransfer::CompareReq) {
        TransferIndex = -1;
        RetryCount = 0;
        if (TransferState == DwnTransfer::CompareReq) {
            ClearMarks();
            notify_->ClearViewSelection();
        }
        TransferState = TransferState == DwnTransfer::UploadReq ? DwnTransfer::Upload
            : TransferState == DwnTransfer::DownloadReq          ? DwnTransfer::Download
                                                                 : DwnTransfer::Compare;
        IProgress& p = ui_.Progress();
        p.Start(GetShortName(), LangLookup::Text(texts_, 0, 7));
        p.SetText(LangLookup::Text(texts_, 2, 3));
        p.SetMax(int(Lines.size()));
    }
    const std::shared_ptr<TCfgRec> cfg = Cfg();
    for (;;) {
        // Blank lines, user steps and lines that do not apply are skipped here: RO lines in a
        // download, WO lines otherwise. A cancel or a missing configuration ends the transfer as
        // cancelled; the end of the list ends it as done.
        ++TransferIndex;
        ui_.Progress().SetPosition(std::min(TransferIndex, int32_t(Lines.size())));
        if (ui_.Progress().Cancelled() || !cfg) {
            // Without its configuration the list has nowhere to go.
            endTransfer(true);
            return;
        }
        if (TransferIndex >= int(Lines.size())) {
            endTransfer(false);
            return;
        }
        const TDwnEntryPtr line = Lines[size_t(TransferIndex)];
        if (line->IsBlank())
            continue;
        if (line->IsUserStep()) {
            userStep(*line);
            // The inverter list changed meanwhile: the transfer ends here.
            if (pendingReset_) {
                endTransfer(true);
                return;
            }
            continue;
        }
        if (TransferState == DwnTransfer::Download && line->Mode == DwnMode::RO)
            continue;
        if (TransferState != DwnTransfer::Download && line->Mode == DwnMode::WO)
            continue;

        Req.Data.Clear();
        // A new-style configuration uses service 0 for a line with a one-set mask and service 1
        // for mask -1 or 0. An old-style configuration uses -1.
        Req.Service = !cfg->NewStyle ? -1 : line->SetMask >= 1 ? 0 : 1;
        // A download writes every line. Upload and compare read, except WA lines, which are always
        // written, so an array's index value is set before the block lines after it are read.
        Req.IsRead = (TransferState == DwnTransfer::Download || line->Mode == DwnMode::WA) ? 0 : 1;
        Req.Data.ParAdr = uint16_t(line->Address);
        if (Req.Service == -1) {
            Req.Data.ParSet = uint16_t(line->Value);
        } else {
            Req.Data.Value = line->Value;
            // Service 0 sends the mask as the set byte, so mask 4 gives 4. Service 1 sends 1 for
            // mask 0 and 0 for mask -1.
            const uint8_t set = Req.Service == 0 ? uint8_t(line->SetMask) : (line->SetMask == 0 ? 1 : 0);
            Req.Data.ParSet = set;
        }
        Req.InvAdr = InvAdr;
        // The tag is the line index, which lets the answer and the error dialog find the line.
        Req.Tag = TransferIndex;
        Req.Valid = 1;
        return;
    }
}

void TDwnLoadEngine::ReceiveAnswer(const TRecTel& Rsp, int Tag)
{
    // Answers are ignored while paused or when no transfer is running.
    if (SchedState == csPaused)
        return;
    if (TransferState != DwnTransfer::Download && TransferState != DwnTransfer::Upload
        && TransferState != DwnTransfer::Compare)
        return;
    DwnCallScope scope(*this);
    if (Rsp.Status == 0) {
        TDwnEntry* line = GetDwnEntry(Tag);
        if (Rsp.IsRead && line) {
            Modified = true;
            const int32_t v = ParaValue(Rsp, line->Para.get());
            // In a compare, a line equal to the inverter is marked for removal at the end. A line
            // that differs takes the inverter's value.
            if (TransferState == DwnTransfer::Compare && v == line->Value)
                line->Selected = 1;
            else
                line->Value = v;
        }
        RetryCount = 0;
        return;
    }
    // The index steps back, so the next request, which increments first, retries the same line.
    --TransferIndex;
    // Status 6 retries without counting. Statuses -300, 1 and -11 to -7 count toward the dialog
    // after 5 tries. Any other status opens the dialog at once.
    if (Rsp.Status == 6)
        RetryCount = 0;
    else if (Rsp.Status == -300 || Rsp.Status == 1 || (Rsp.Status >= -11 && Rsp.Status <= -7))
        ++RetryCount;
    else
        RetryCount = 100;
    if (RetryCount >= 5)
        errorDialog(Rsp, Tag);
}

void TDwnLoadEngine::errorDialog(const TRecTel& Rsp, int Tag)
{
    QStringList lines = LangLookup::Lines(texts_, 0, 22);
    lines << LangLookup::Text(texts_, 0, 27) + u' ' + QString::number(Tag);
    if (const TDwnEntry* line = GetDwnEntry(Tag)) {
        if (line->Para)
            lines << line->Para->GetIdText() + u' ' + line->Para->GetName(Language) + u'='
                    + line->Para->ValueToText(line->Value, Language, Options.Separator, Options.ShowDecValue);
        else
            lines << LangLookup::Text(texts_, 0, 4) + u'=' + QString::number(line->Value);
    }
    lines << (LangLookup::ErrorText(texts_, Rsp.Status));
    // Answer 1 stops the transfer and leaves only the failed line marked and selected.
    if (message(lines, dblIgnoreCancel, dmiInformation) == 1) {
        setSchedState(csPaused);
        TransferState = DwnTransfer::Idle;
        ui_.Progress().Finish();
        notify_->ControlsEnabled(true);
        ClearMarks();
        notify_->ClearViewSelection();
        if (TDwnEntry* line = GetDwnEntry(Tag))
            line->Selected = 1;
        notify_->SelectLine(Tag);
        return;
    }
    // Skip: the next request takes the line after the failed one.
    ++TransferIndex;
}

// ---------------------------------------------------------------- list changed

void TDwnLoadEngine::ResetCfgList()
{
    // Inside a scheduler call, the reset waits until that call ends.
    if (callDepth_ > 0) {
        pendingReset_ = true;
        return;
    }
    doResetCfgList();
}

void TDwnLoadEngine::doResetCfgList()
{
    // An OpList list, or a list whose inverter still has configuration CfgId, stays as it is.
    if (OpList)
        return;
    if (cfgNumberOf(InvAdr) == CfgId)
        return;
    // No line of a transfer may reach another inverter.
    if (TransferState != DwnTransfer::Idle && TransferState != DwnTransfer::UnattendedUpload)
        endTransfer(true);
    // The list moves to the first inverter with the same configuration. If there is none, it shows
    // both messages and closes.
    if (const int a = firstInvWithCfg(CfgId); a >= 0) {
        InvAdr = a;
        notifyCaption();
        notifyContext();
        return;
    }
    message(LangLookup::Lines(texts_, 0, 15), dblOk, dmiError);
    message(LangLookup::Lines(texts_, 2, 6), dblOk, dmiInformation, GetShortName());
    RequestClose();
}
