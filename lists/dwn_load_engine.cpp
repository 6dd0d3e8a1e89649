/*
 * Holds a download list's lines and drives its file and scheduler work. Loading parses a list file
 * into entries and matches its configuration lines against the project's inverters, asking the
 * user when no inverter fits. Saving writes the header and lines atomically, asking for a name
 * first when needed. Every question goes through the interaction interface, and every change the
 * window must show goes through the notifier, which falls back to a built-in one when none is
 * given. Registration binds the scheduler's request, answer and reset callbacks to this object,
 * and the destructor ends any wait loop before unregistering.
 */
#include "lists/dwn_load_engine.h"

#include "config/file_reason.h"
#include "config/cfg_codes.h"
#include "platform/file_save.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "config/vortalin_help.h"
#include "project/vortalin_prj.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

TDwnLoadEngine::TDwnLoadEngine(TVortalinPrj* Project, TScheduler* Scheduler,
                               const TVortalinText* Texts, IDwnInteraction& Ui, IDwnNotify* Notify,
                               QObject* Parent)
    : QObject(Parent), prj_(Project), sch_(Scheduler), texts_(Texts), ui_(Ui),
      notify_(Notify ? Notify : &defaultNotify_)
{
    // The constructor connects the 100 ms timer but does not start it.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TDwnLoadEngine::Timer1Timer);
}

TDwnLoadEngine::~TDwnLoadEngine()
{
    // A wait loop that is still running is quit before the object goes away. Unregistering then
    // ends the scheduler callbacks, which capture this object.
    if (waitLoop_)
        waitLoop_->quit();
    Unregister();
}

int TDwnLoadEngine::message(const QStringList& lines, int buttons, int icon, const QString& p1,
                            int def, int cancel, const QString& title, const QString& p2, int help)
{
    // MsgLines keeps the most recent message's lines.
    MsgLines = lines;
    TDwnMessage m;
    m.Lines = MsgLines;
    m.Buttons = buttons;
    // Only a null title is replaced by the short name; an empty, non-null title stays empty.
    m.Title = title.isNull() ? GetShortName() : title;
    m.Icon = icon;
    m.P1 = p1;
    m.P2 = p2;
    m.Default = def;
    m.Cancel = cancel;
    m.HelpContext = help;
    return ui_.Message(m);
}

QString TDwnLoadEngine::GetShortName() const
{
    // An untitled list is named with text (2,12) followed by the window number, so window 3 gets
    // that text plus "3".
    if (FileName.isEmpty())
        return LangLookup::Text(texts_, 2, 12) + QString::number(WdwNr);
    QString n = FileName;
    // Both kinds of separator count. For example, "data\x.dw5" gives 4, so the result is "x.dw5".
    // With no separator the result is -1, and the whole name is kept.
    const int sep = std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\'));
    return n.mid(sep + 1);
}

TDwnEntry* TDwnLoadEngine::GetDwnEntry(int Index) const
{
    // Any index outside the lines gives null.
    return Index >= 0 && Index < int(Lines.size()) ? Lines[size_t(Index)].get() : nullptr;
}

TDwnEntry* TDwnLoadEngine::InsertNewLine(int Index, std::shared_ptr<TParaRec> Para, int Address,
                                         int32_t Value, int SetMask, int Mode, bool OwnsPara,
                                         const QString& Note)
{
    auto e = std::make_shared<TDwnEntry>();
    e->Para = std::move(Para);
    e->Address = int16_t(Address);
    e->Value = Value;
    e->SetMask = int16_t(SetMask);
    e->Mode = uint8_t(Mode);
    e->OwnsPara = OwnsPara ? 1 : 0;
    e->Selected = 0;
    // Notes are cut to kDwnNoteLen characters.
    e->Note = Note.left(kDwnNoteLen);
    // The index is clamped, so -1 inserts at the front and any index past the end appends.
    const int at = std::clamp(Index, 0, int(Lines.size()));
    Lines.insert(Lines.begin() + at, e);
    return e.get();
}

TPrjInvRec* TDwnLoadEngine::Inv() const
{
    return prj_ ? prj_->GetInv(InvAdr) : nullptr;
}

std::shared_ptr<TCfgRec> TDwnLoadEngine::Cfg() const
{
    const TPrjInvRec* inv = Inv();
    return inv ? inv->Cfg : nullptr;
}

bool TDwnLoadEngine::CompressEnabled() const
{
    const auto cfg = Cfg();
    return cfg && cfg->NewStyle;
}

int TDwnLoadEngine::cfgNumberOf(int adr) const
{
    const TPrjInvRec* inv = prj_ ? prj_->GetInv(adr) : nullptr;
    if (!inv)
        return -1;
    // The configuration record's id is preferred; the inverter's own CfgId is used when it has
    // none. A missing inverter gives -1.
    return inv->Cfg ? inv->Cfg->CfgId : inv->CfgId;
}

int TDwnLoadEngine::firstInvWithCfg(int cfgId) const
{
    // Returns the lowest matching address, or -1 when there is no project or no match.
    for (int a = 0; prj_ && a < kPrjInvCount; ++a)
        if (prj_->GetInv(a) && cfgNumberOf(a) == cfgId)
            return a;
    return -1;
}

int TDwnLoadEngine::firstInv() const
{
    for (int a = 0; prj_ && a < kPrjInvCount; ++a)
        if (prj_->GetInv(a))
            return a;
    return -1;
}

void TDwnLoadEngine::notifyCaption()
{
    notify_->CaptionChanged();
}

void TDwnLoadEngine::notifyContext()
{
    notify_->ContextItemsChanged(CompressEnabled());
}

int32_t TDwnLoadEngine::setSchedState(int state)
{
    // Only a registered client changes the state; otherwise the last known state is returned
    // unchanged.
    if (client_.Registered())
        SchedState = client_.SetState(state);
    return SchedState;
}

// ---------------------------------------------------------------- files

bool TDwnLoadEngine::confirmOverwrite(const QString& name)
{
    if (!QFileInfo::exists(name))
        return true;
    // A file that does not exist needs no confirmation; otherwise only the first button allows the
    // overwrite.
    return message(LangLookup::Lines(texts_, 0, 13), dblYesNo, dmiConfirmation, name, 0, -1) == 0;
}

// Returns 1 when the user cancels a dialog, the save error code when writing fails, and 0 on
// success.
int TDwnLoadEngine::SaveData(const QString& Name)
{
    TDwnSaveDlg dlg;
    dlg.InitialDir = QFileInfo(Name).path();
    // A name without a directory, or no name at all, starts the dialog in the data path.
    if (Name.isEmpty() || QFileInfo(Name).path() == QStringLiteral("."))
        dlg.InitialDir = Options.DataPath;
    QString target = Name;
    // A name that does not end in '5' belongs to an older format. A new name is always asked for,
    // and it is forced to dw5; for example, "a.dwn" leads to a chosen name saved as "b.dw5".
    if (!Name.isEmpty() && !Name.endsWith(u'5')) {
        // An older list is never written in its own format.
        dlg.FilterIndex = 1;
        const QString chosen = ui_.ChooseSaveFile(dlg);
        if (chosen.isEmpty())
            return 1;
        target = ChangeExt(chosen, QStringLiteral("dw5"));
        if (!confirmOverwrite(target))
            return 1;
    } else if (Name.isEmpty()) {
        dlg.FileName = FileName;
        dlg.FilterIndex = OpList ? 2 : 1;
        const QString chosen = ui_.ChooseSaveFile(dlg);
        if (chosen.isEmpty())
            return 1;
        target = ChangeExt(chosen, OpList ? QStringLiteral("op5") : QStringLiteral("dw5"));
        if (!confirmOverwrite(target))
            return 1;
    }
    ui_.BusyCursor(true);
    TDwnFileHeader h;
    h.Remark = Remark;
    h.CfgId = CfgId;
    h.OpList = OpList;
    h.ColWidths = ColWidths;
    const TSaveResult r = SaveFileAtomically(target, DwnListBytes(h, Lines));
    ui_.BusyCursor(false);
    if (!r.Ok()) {
        message(FileReason::SaveFailureLines(texts_, LangLookup::Lines(texts_, 0, 30), r), dblOk, dmiError, target, 0,
                -1, LangLookup::Text(texts_, 5, 11), QString::number(r.Code));
        return r.Code;
    }
    // Only after a successful write is the list marked unmodified, given the new name, and its
    // scheduler state reapplied.
    Modified = false;
    FileName = target;
    notifyCaption();
    client_.SetState(SchedState);
    notify_->AddProjEnabled();
    return 0;
}

void TDwnLoadEngine::LoadData(const QString& Name)
{
    // A missing name, or a path that is not a file, returns without any message.
    if (Name.isEmpty() || !QFileInfo(Name).isFile())
        return;
    ReadFrom = Name;
    OpList = false;
    ui_.BusyCursor(true);
    QFile f(Name);
    QByteArray bytes;
    bool ok = f.open(QIODevice::ReadOnly);
    // The code is the open error for this name, or kIoReadError when reading fails after a
    // successful open.
    int code = ok ? 0 : IoOpenErrorCode(Name, false);
    if (ok) {
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            ok = false;
            code = kIoReadError;
        }
    }
    // On failure, the report is set to not read and the error is shown; the existing lines and
    // remark are left as they were.
    if (!ok) {
        LoadReport = {};
        LoadReport.Stop = TListReadReport::stNotRead;
        ui_.BusyCursor(false);
        message(LangLookup::Lines(texts_, 0, 29), dblOk, dmiError, Name, 0, -1, {}, QString::number(code));
        return;
    }
    Remark.clear();
    bool cfgMode = true;  // modes come from the configuration while on
    bool stopped = false;
    TDwnFileContent content = ReadDwnFile(bytes);
    LoadReport = content.Report;
    LoadReport.SaveCopy = FindSaveCopy(Name);
    for (const TDwnFileLine& l : content.Lines) {
        if (l.kind == TDwnFileLine::Remark) {
            Remark << l.Text;
            continue;
        }
        // The first line with three or more fields switches cfgMode off for the rest of the file,
        // so later modes come from the file instead of the configuration.
        if (l.FieldCount >= 3)
            cfgMode = false;
        // An operation-list marker switches on operation-list reading for the following lines, and
        // its value becomes the configuration id.
        if (l.Mode == DwnFileMode::OpListLine) {
            OpList = true;
            CfgId = l.Value;
        } else if (l.Mode == DwnFileMode::CfgLine || (l.Address == -32768 && l.Value > 0)) {
            if (!readConfigLine(l.Value, cfgMode)) {
                stopped = true;
                break;
            }
        } else if (l.Mode == DwnFileMode::ColLine) {
            // A column width is taken only when both the column and the width are in range; any
            // other width line is ignored.
            if (l.Address >= 0 && l.Address < kDwnColCount && l.Value >= 0 && l.Value <= kDwnMaxColWidth)
                ColWidths[size_t(l.Address)] = l.Value;
        } else {
            readEntryLine(l, cfgMode);
        }
    }
    // The view is refreshed even when the read stopped partway through.
    notify_->RefreshView(true);
    const bool whole = LoadReport.Whole();
    // Only a complete read that was not stopped takes over the file's name and clears Modified.
    if (!stopped && whole) {
        FileName = Name;
        notifyCaption();
        Modified = false;
        client_.SetState(SchedState);
        notify_->AddProjEnabled();
    }
    ui_.BusyCursor(false);
    if (!stopped && !whole) {
        // The list stays untitled, so that saving asks for a name rather
        // than replacing the file with the part that was understood.
        const TListReadMessage r = ListReadMessage(LoadReport, Name, texts_);
        TDwnMessage m;
        m.Lines = r.Lines;
        m.Buttons = dblOk;
        m.Title = GetShortName();
        m.Icon = dmiError;
        m.P1 = r.P1;
        m.P2 = r.P2;
        m.P3 = r.P3;
        ui_.Message(m);
    }
}

bool TDwnLoadEngine::readConfigLine(int number, bool& cfgMode)
{
    // A configuration line that repeats the current id changes nothing.
    if (number == CfgId)
        return true;
    // The project's first inverter with this configuration is adopted without asking.
    if (const int a = prj_ ? firstInvWithCfg(number) : -1; a >= 0) {
        InvAdr = a;
        CfgId = number;
        notifyContext();
        return true;
    }
    CfgId = number;
    const int answer =
        message(LangLookup::Lines(texts_, 0, 44), dblYesNoCancel, dmiConfirmation, QString::number(number), 0, 1);
    // Yes creates a new offline inverter for this configuration, and loading stops if that fails.
    // If the new inverter reports a different configuration, modes are read from the file from
    // then on.
    if (answer == 0) {
        const int adr = prj_ ? prj_->NewInv(-1, number, QString(), prOffline, true, true, true, false, true) : -1;
        if (adr < 0)
            return false;
        InvAdr = adr;
        CfgId = cfgNumberOf(adr);
        if (CfgId != number)
            cfgMode = false;
        notifyContext();
        return true;
    }
    // Cancel stops loading. No continues with the modes taken from the file.
    if (answer == 2)
        return false;
    cfgMode = false;
    return true;
}

void TDwnLoadEngine::readEntryLine(const TDwnFileLine& l, bool cfgMode)
{
    // Each operation-list line owns a new parameter record, built from the line's address and
    // text.
    if (OpList) {
        auto para = std::make_shared<TParaRec>();
        para->SetIdText(QString());
        para->Addr = int16_t(l.Address);
        QString note;
        ParseOpParaNote(l.Text, *para, note);
        InsertNewLine(int(Lines.size()), std::move(para), l.Address, l.Value, l.SetMask, l.Mode, true, note);
        return;
    }
    // A line is never dropped: without the list's inverter it goes to the
    // project's first one, which the window takes afterwards anyway.
    if (!Inv())
        if (const int a = firstInv(); a >= 0) {
            InvAdr = a;
            notifyContext();
        }
    int address = l.Address;
    int mode = l.Mode;
    bool fixedMode = false;
    // Negative addresses set a fixed mode that the configuration never overrides. -32768 becomes a
    // blank line at address 0; any other negative becomes a WA line, so -120 becomes address 120.
    if (address < 0) {
        fixedMode = true;
        if (address == -32768) {
            address = 0;
            mode = DwnMode::Blank;
        } else {
            address = -address;
            mode = DwnMode::WA;
        }
    }
    std::shared_ptr<TParaRec> para = FindSharedPara(Cfg(), address);
    if (cfgMode && !fixedMode)
        mode = GetParaMode(para.get());
    // A mode above 4 keeps no parameter record.
    if (mode > 4)
        para.reset();
    InsertNewLine(int(Lines.size()), std::move(para), address, l.Value, l.SetMask, mode, false, l.Text);
}

// ---------------------------------------------------------------- scheduler

int TDwnLoadEngine::Register(QObject* Form)
{
    // Without a scheduler, or when already registered, this only returns the current slot.
    if (!sch_ || client_.Registered())
        return SchedSlot();
    client_ = TSchClient(
        *sch_, Form, [this](TReqRec& r) { GiveNextReq(r); },
        [this](const TRecTel& t, int tag) { ReceiveAnswer(t, tag); }, [this] { ResetCfgList(); });
    // A new registration applies the state that was saved before it.
    if (client_.Registered())
        SchedState = client_.SetState(SchedState);
    return SchedSlot();
}

void TDwnLoadEngine::Unregister()
{
    client_.Unregister();
}
