/*
 * Holds the Quintel program's logic without any widgets. It reads settings and language texts,
 * identifies the inverter's configuration, and fills the row model from the answers of the
 * parameter engine, speaking to the user only through ICpInteraction. FirstShow performs start-up:
 * it loads the store, the language file and the single-instance lock, then installs the answer
 * handler and starts the timer and the start-up mode. AnswerAvail accepts only the answer matching
 * FReqHandle, feeds it to Engine, updates the rows, and queues Cycle instead of calling it. Errors
 * raised while an answer is being handled are collected in FPending; changed captions reach the
 * window through OnViewChanged.
 */
#include "quintel/cp_program.h"

#include "comm/custom_qel_prot.h"
#include "config/lang_lookup.h"
#include "config/para_answer.h"
#include "dialogs/message_dlg.h"
#include "platform/settings_store.h"
#include "project/prj_discovery.h"

#include <QFile>
#include <QMetaObject>

TQuintelProgram::TQuintelProgram(ICpInteraction& Ui, SettingsStore& Store,
                                 const TProtSel::TDriverFactory& Factory, QObject* Owner)
    : QObject(Owner), ProtSelect(std::make_unique<TProtSel>(nullptr, Factory)), FUi(Ui), FStore(Store)
{
    // Timer1 is single-shot, so each tick runs once per start.
    ProtSelect->SetRetryCnt(0);
    Timer1.setSingleShot(true);
    Timer1.setInterval(TimerMs);
    connect(&Timer1, &qel::TTimer::timeout, this, &TQuintelProgram::TimerTick);
    Texts.SetVersion(5);
    Texts.SetProgram(TLangProgram::Quintel);
    // Now is a std::function, so the source of the time can be replaced.
    Now = [] { return QDateTime::currentDateTime(); };
}

TQuintelProgram::~TQuintelProgram()
{
    // Ending is set, the mode is dropped to idle and the timer is stopped before the answer
    // handler is cleared, so no further answer reaches this object. The ANSI driver is closed
    // last.
    Ending = true;
    setMode(cmIdle);
    Timer1.stop();
    ProtSelect->OnRspAvail = nullptr;
    if (tCustomQelProt* din = ProtSelect->DriverOf(prANSI))
        din->Close();
}

// ---- texts and messages

QStringList TQuintelProgram::oneButton() const
{
    // A button string is a code digit followed by its caption, the same form ErrorBox uses for its
    // built-in "0OK".
    return {QStringLiteral("0") + LangLookup::Text(&Texts, 0, 5)};
}

QStringList TQuintelProgram::yesNo() const
{
    return {QStringLiteral("3") + LangLookup::Text(&Texts, 0, 8), QStringLiteral("4") + LangLookup::Text(&Texts, 0, 9)};
}

QStringList TQuintelProgram::yesNoCancel() const
{
    // Cancel is appended after Yes and No, so the pressed indices are 0, 1 and 2 in that order.
    return yesNo() << QStringLiteral("6") + LangLookup::Text(&Texts, 0, 7);
}

int TQuintelProgram::messageLines(const QStringList& lines, const QStringList& buttons, int icon,
                                  const QString& p1, const QString& p2, int def, int cancel)
{
    return FUi.Message(lines, buttons, Settings.AppName, icon, p1, p2, QString(), def, cancel);
}

int TQuintelProgram::message(int k, const QStringList& buttons, int icon, const QString& p1,
                             const QString& p2, int def, int cancel, const QString& reason)
{
    // These are the lines of entry k in group 0. A non-empty reason becomes the last line, and P3
    // is always empty.
    QStringList l = LangLookup::Lines(&Texts, 0, k);
    if (!reason.isEmpty())
        l << reason;
    return messageLines(l, buttons, icon, p1, p2, def, cancel);
}

void TQuintelProgram::ShowError(const QString& Name, int Code)
{
    // Negative codes and 101 to 103 have texts of their own, filled with the current address or
    // configuration number. 0 shows nothing. Any other code falls to ShowResult: for example, Code
    // 7 with Name "X" shows "X" and then ErrorText(7).
    const QString adr = QString::number(CurAdr);
    const QString cfg = QString::number(CurCfgId);
    switch (Code) {
    case 0: return;
    case -5: message(18, oneButton(), icError, FileName, QString::number(LastResult), 0, 0, LastReason); return;
    case -4: message(11, oneButton(), icError, cfg, {}, 0, 0); return;
    case -3: message(14, oneButton(), icError, cfg, {}, 0, 0); return;
    case -2: message(20, oneButton(), icError, cfg, {}, 0, 0); return;
    case -1: message(21, oneButton(), icError, {}, {}, 0, 0); return;
    case 101: message(25, oneButton(), icError, adr, {}, 0, 0); return;
    case 102: message(29, oneButton(), icError, adr, cfg, 0, 0); return;
    case 103: message(32, oneButton(), icError, {}, {}, 0, 0); return;
    default: ShowResult(Name, Code); return;
    }
}

void TQuintelProgram::ShowResult(const QString& Name, int Code)
{
    if (Code == 0)
        return;
    QStringList lines;
    if (!Name.isEmpty())
        lines << Name;
    lines << LangLookup::ErrorText(&Texts, Code);
    messageLines(lines, oneButton(), icError, {}, {}, 0, 0);
}

// ---- captions

QString TQuintelProgram::invCaption() const
{
    // With CurAdr 3, this gives the entry's text followed by ":3".
    return LangLookup::Text(&Texts, 0, 0) + QLatin1Char(':') + QString::number(CurAdr);
}

void TQuintelProgram::changed()
{
    if (OnViewChanged)
        OnViewChanged();
}

void TQuintelProgram::updateInvBtn()
{
    InvBtnCaption = invCaption();
    changed();
}

void TQuintelProgram::updateComBtn()
{
    // Comport is zero-based and shown one-based: Comport 0 gives "COM1". It is followed by
    // BaudBits of the stored Baudrate.
    ComBtnCaption = QStringLiteral("COM%1 %2")
                        .arg(Settings.Comport + 1)
                        .arg(TCpSettings::BaudBits(Settings.Baudrate));
    changed();
}

void TQuintelProgram::UpdateCaption()
{
    // An empty FileName leaves a trailing space after the version.
    Caption = Settings.AppName + QLatin1Char(' ') + QLatin1String(Version) + QLatin1Char(' ') + FileName;
    changed();
}

void TQuintelProgram::setBusy(bool b)
{
    // Calls with an unchanged value are dropped, so the interface's cursor is set and restored in
    // pairs.
    if (Busy == b)
        return;
    Busy = b;
    FUi.SetBusyCursor(b);
}

// ---- start-up

bool TQuintelProgram::FirstShow()
{
    // A repeated call returns true without doing anything again.
    if (Shown)
        return true;
    Shown = true;
    // end sets Ending so that the form's closeEvent accepts the close. It returns false so the
    // caller can simply write return end().
    auto end = [this] {
        Ending = true;
        FUi.EndProgram();
        return false;
    };
    // The store must be loaded before the settings are read from it.
    FStore.load();
    if (!Settings.LoadFromRegistry(FStore)) {
        FUi.ErrorBox(QStringLiteral("Quintel"),
                     QStringLiteral("Error reading registry.\nProgram not properly installed."));
        return end();
    }
    UpdateCaption();
    if (!Settings.AppIcon.isEmpty() && QFile::exists(Settings.ApplicationPath + Settings.AppIcon))
        FUi.SetProgramIcon(Settings.ApplicationPath + Settings.AppIcon);

    // The configured language is tried first; on failure the error box says so and Proglng drops
    // to 0 for a second pass. If language 0 itself fails, the program ends. For example, Proglng 2
    // with a missing file shows "Using default language", then loads language 0 or ends.
    for (;;) {
        const QString path = Settings.ApplicationPath + Language::QuintelFileName(Settings.Proglng);
        if (Texts.LoadFromFile(path, Language::CodePageOf(Settings.Proglng)))
            break;
        const bool last = Settings.Proglng == 0;
        FUi.ErrorBox(Settings.AppName,
                     QStringList{Settings.AppName, QStringLiteral("Error reading language file"), path,
                                 last ? QStringLiteral("Programm is terminating.")
                                      : QStringLiteral("Using default language.")}
                         .join(QLatin1Char('\n')));
        if (last)
            return end();
        Settings.Proglng = 0;
    }

    // Any result other than lrTaken ends the program. Message 33 uses the loaded texts, so this
    // check comes after the language loop.
    if (FLock.Acquire(QString::fromLatin1(MutexName), LockDir) != TSingleInstanceLock::lrTaken) {
        message(33, oneButton(), icError, Settings.AppName, {}, 0, 0);
        return end();
    }

    CurAdr = Settings.Inverter;
    StaticText1 = QStringLiteral("(?)");
    InvBtnCaption = invCaption();
    Rows.SetCaption(TCpRowModel::ColSet, LangLookup::Text(&Texts, 0, 2));
    Rows.SetCaption(TCpRowModel::ColPara, LangLookup::Text(&Texts, 0, 1));
    Rows.SetCaption(TCpRowModel::ColValue, LangLookup::Text(&Texts, 0, 3));
    changed();

    // The answer handler is installed only after start-up has passed every check above.
    ProtSelect->OnRspAvail = [this](QObject*, TRecTel tel) { AnswerAvail(tel); };
    timerOn();
    setMode(cmStartUp);
    return true;
}

void TQuintelProgram::setSerial(int baud)
{
    // The cast gives the initializer list a single element type, so both drivers get the same baud
    // rate.
    for (TSerialProp* p : {static_cast<TSerialProp*>(ProtSelect->Ansi()), ProtSelect->Zelk()})
        p->SetBaudrate(TBaudRate(baud));
}

void TQuintelProgram::ApplySettings()
{
    updateComBtn();
    // Every address is reset to offline first, so only CurAdr ends up with the configured
    // protocol.
    ResetProtocols();
    for (TSerialProp* p : {static_cast<TSerialProp*>(ProtSelect->Ansi()), ProtSelect->Zelk()}) {
        p->SetSendSlow(Settings.SendSingle);
        p->SetTimeOut(Settings.TimeOut);
        p->SetBaudrate(TBaudRate(Settings.Baudrate));
        p->SetComport(TComPort(Settings.Comport));
    }
    CurAdr = Settings.Inverter;
    ProtSelect->SetProtocol(CurAdr, TProt(Settings.Protocol));
    // If the driver did not take the requested protocol, error -3 is shown.
    if (ProtSelect->GetActiveProtocol(CurAdr) != TProt(Settings.Protocol))
        ShowError(QString(), -3);
}

void TQuintelProgram::ResetProtocols()
{
    // Addresses 0 to MaxInvAdr, inclusive; those already offline are left alone.
    for (int a = 0; a <= MaxInvAdr; ++a)
        if (ProtSelect->GetProtocol(a) != prOffline)
            ProtSelect->SetProtocol(a, prOffline);
}

// ---- identification

int TQuintelProgram::sync(bool isRead, int service, const TTelData& d, TRecTel& rsp)
{
    // A driver that could not run the exchange leaves the record as it was.
    rsp = TRecTel();
    const int r = isRead ? ProtSelect->ReadPara(CurAdr, service, d, rsp)
                         : ProtSelect->WritePara(CurAdr, service, d, rsp);
    // A driver error takes precedence; otherwise the answer's own status is returned. For example,
    // r = 0 with Status 5 gives 5.
    return r != 0 ? r : rsp.Status;
}

int TQuintelProgram::readCfgNumber()
{
    TRecTel rsp;
    if (ReadPlain(*ProtSelect, CurAdr, kCfgIdPar, rsp) != 0)
        return -1;
    const int number = PlainValue(rsp.Data);
    if (number != 8 && number != 12)
        return number;
    // Answered: 21/22; error 2: 25/26; any other failure leaves the number
    // as it was, which here means no valid answer.
    const int refined = PrjDiscovery::RefineCfgId(*ProtSelect, CurAdr, number,
                                                  PrjDiscovery::TVariantRule::KeepOnOtherError);
    // A refinement that leaves the number unchanged counts as no valid answer.
    return refined == number ? -1 : refined;
}

bool TQuintelProgram::loadCfg(int number)
{
    const int index = Configurations.LoadFromFile(Settings.BinPath + TVortalinCfgList::BinFileName(number), false);
    // A negative index means the binary file could not be loaded.
    if (index < 0) {
        // Never keep the old inverter's configuration for a new number.
        Cfg.reset();
        return false;
    }
    Cfg = Configurations.GetCfgShared(index);
    // ParaLang becomes 1 only when Paralng > 0 and its add-file loads with result 0. The editor is
    // told the result either way.
    ParaLang = 0;
    if (Settings.Paralng > 0)
        ParaLang = Cfg->LoadAddFile(Settings.BinPath + TVortalinCfgList::AddFileName(number, Settings.Paralng)) == 0 ? 1 : 0;
    FUi.SetEditorLanguage(ParaLang);
    return true;
}

int TQuintelProgram::Identify()
{
    const int number = readCfgNumber();
    if (number < 0) {
        CurCfgId = -1;
        return -1;
    }
    int result = 0;
    if (number != CurCfgId) {
        CurCfgId = number;
        result = loadCfg(number) ? 1 : 0;
    }
    if (!Cfg)
        return -2;
    StaticText1 = QStringLiteral("%1:%2").arg(CurCfgId).arg(Cfg->GetTypeName());
    changed();
    return result;
}

// ---- engine and rows

void TQuintelProgram::onEngineError(const QString& Name, int Code)
{
    // Raised inside the answer handler: shown by the next cycle.
    FPending.push_back({Name, Code, true});
}

void TQuintelProgram::startEngine(bool withCfg, bool afresh)
{
    // withCfg false starts the engine without a configuration.
    Engine.Start(CurAdr, withCfg ? Cfg : nullptr,
                 [this](const QString& n, int c) { onEngineError(n, c); });
    // afresh clears FReadFailedShown, so a new failure is reported again. FRestartReading is
    // always cleared.
    if (afresh)
        FReadFailedShown = false;
    FRestartReading = false;
}

void TQuintelProgram::clearTable()
{
    Rows.Clear();
    Modified = false;
}

QString TQuintelProgram::ValueText(const tCpEntry& e) const
{
    if (e.Status != 0)
        return LangLookup::ErrorText(&Texts, e.Status);
    return e.Para->ValueToText(e.Value, ParaLang, QLatin1Char('+'), true);
}

void TQuintelProgram::updateSetColumn()
{
    // The width 0 hides the Set column through the form's applyWidths.
    Rows.SetWidth(TCpRowModel::ColSet, Engine.AllSet0 ? 0 : 100);
}

void TQuintelProgram::addRows()
{
    const int status = Engine.Status;
    // Appends rows from the current count up to Engine.Status inclusive. For example, Count 3 and
    // Status 5 append ids 3, 4 and 5.
    for (int id = Rows.Count(); id <= status; ++id) {
        TCpRowModel::TRow row;
        if (const tCpEntry* e = Engine.GetEntry(id)) {
            row.Name = e->Name;
            row.SetText = tQuintel::SetSelText(e->Def);
            row.ParaName = e->Para->GetName(ParaLang);
            if (Engine.ShowIdText)
                row.ParaName = QStringLiteral("(") + e->Para->GetIdText() + QStringLiteral(") ") + row.ParaName;
        }
        // A single space holds the value cell until an answer fills it.
        row.ValueText = QStringLiteral(" ");
        Rows.Append(row);
        updateSetColumn();
    }
}

void TQuintelProgram::AnswerAvail(const TRecTel& Tel)
{
    // Only the answer to the outstanding send counts; anything else (a late
    // answer of a request given up, another driver's) is dropped.
    if (FReqHandle == 0 || Tel.ReqId != FReqHandle)
        return;
    // The handle is cleared before the engine runs, so a second answer with the same id is
    // dropped.
    FReqHandle = 0;
    const int tag = ReqTag;
    ReqTag = -1;
    Engine.ResponseAvail(Tel, tag);
    if (Mode() == cmRunning) {
        if (Engine.Status >= -1)
            setBusy(false);
        if (Engine.Status >= 0) {
            addRows();
            // Only the entry at index Status, the one just answered, gets its value text here.
            if (const tCpEntry* e = Engine.GetEntry(Engine.Status))
                Rows.SetValueText(Engine.Status, ValueText(*e));
        }
    }
    // A value stored: the table was read; a later failure is a new one.
    if (Engine.Status >= 0)
        FReadFailedShown = false;
    // A failed reading starts again at the next identification; it is
    // reported once.
    if (Engine.Status == -3) {
        FRestartReading = true;
        if (!FReadFailedShown) {
            FReadFailedShown = true;
            FPending.push_back({QString(), -4, false});
        }
    }
    // The next cycle runs from the event loop, not inside the driver's event.
    QMetaObject::invokeMethod(this, &TQuintelProgram::Cycle, Qt::QueuedConnection);
}
