// The Quintel program's commands: save, open, download, print, copy and
// quit, and the texts that print and copy build from the table.

#include "quintel/cp_program.h"
#include "config/lang_lookup.h"

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "config/para_answer.h"
#include "config/store_save.h"
#include "dialogs/message_dlg.h"
#include "platform/file_save.h"
#include "platform/settings_store.h"
#include "project/prj_discovery.h"

#include <QFileInfo>

// Nothing is written for an empty table. The folder is taken from the current file, else the last
// save folder, else the data path. An existing file is overwritten only after the first button of
// the warning. Modified is cleared only when the engine's save succeeds.
void TQuintelProgram::Save()
{
    if (Rows.Count() == 0) {
        ShowError(QString(), 103);
        return;
    }
    QString dir = FSaveDir.isEmpty() ? Settings.DataPath : FSaveDir;
    QString proposed;
    // Example: "C:/d/list.txt" proposes "list" (completeBaseName keeps inner dots, so "a.b.txt"
    // gives "a.b"), while "list.cp5" is proposed unchanged.
    if (!FileName.isEmpty()) {
        const QFileInfo fi(FileName);
        dir = fi.absolutePath();
        proposed = fi.fileName();
        // Any other extension is dropped so that the dialog adds "cp5".
        if (proposed.right(3).toUpper() != QStringLiteral("CP5"))
            proposed = fi.completeBaseName();
    }
    const QString chosen = FUi.ChooseSaveFile(dir, proposed);
    if (chosen.isEmpty())
        return;
    // The folder is remembered even when the user then declines to overwrite, so the next dialog
    // opens there.
    FSaveDir = QFileInfo(chosen).absolutePath();
    if (QFileInfo::exists(chosen) && message(16, yesNo(), icWarning, chosen, {}, 0, 0) != 0)
        return;
    // The name is taken before saving, so after a failed save the caption shows the chosen file
    // and Modified stays true.
    FileName = chosen;
    const TSaveResult saved = Engine.SaveToFile(FileName);
    LastResult = saved.Code;
    LastReason.clear();
    if (!saved.Ok())
        messageLines(FileReason::SaveFailureLines(&Texts, LangLookup::Lines(&Texts, 0, 19), saved), oneButton(),
                     icError, FileName, QString::number(saved.Code), 0, 0);
    else
        Modified = false;
    UpdateCaption();
}

void TQuintelProgram::Open()
{
    // -1 marks a cancelled dialog; Download treats any nonzero LastResult after Open as a reason
    // to stop.
    LastResult = -1;
    LastReason.clear();
    const QString chosen = FUi.ChooseOpenFile(FOpenDir.isEmpty() ? Settings.DataPath : FOpenDir);
    if (chosen.isEmpty())
        return;
    // The engine stops and the table empties before the name is checked, so a chosen name that
    // does not exist leaves an empty offline table bound to that name.
    Offline = true;
    Engine.Stop();
    InvBtnCaption = LangLookup::Text(&Texts, 0, 22);
    clearTable();
    FileName = chosen;
    UpdateCaption();
    if (!QFileInfo::exists(FileName))
        return;
    FOpenDir = QFileInfo(FileName).absolutePath();
    int id = 0;
    // Without a readable configuration number, showDamage names the specific damage if it
    // recognises one; otherwise the generic reason and error -5 are shown.
    if (!tQuintel::ScanCfgId(FileName, id)) {
        LastResult = 1000;
        if (showDamage())
            return;
        LastReason = FileReason::Text(&Texts, FileReason::NoCfgNumber);
        ShowError(QString(), -5);
        return;
    }
    CurCfgId = id;
    if (!loadCfg(id)) {
        ShowError(QString(), -2);
        return;
    }
    StaticText1 = QStringLiteral("%1:%2").arg(CurCfgId).arg(Cfg->GetTypeName());
    changed();
    // The engine is started with the configuration before reading, because LoadFromFile fills the
    // entries of that configuration.
    Engine.Start(CurAdr, Cfg, {});
    LastResult = Engine.LoadFromFile(FileName);
    // A file cut short still fills the table; any other nonzero result shows error -5 and leaves
    // the table empty.
    const bool cut = LastResult == tQuintel::CutShortFile;
    if (LastResult != 0 && !cut) {
        ShowError(QString(), -5);
        return;
    }
    // Indices without an entry are skipped, so the row count can be below QuintelCount.
    for (int i = 0; i < Cfg->QuintelCount; ++i) {
        const tCpEntry* e = Engine.GetEntry(i);
        if (!e)
            continue;
        TCpRowModel::TRow row;
        row.Name = e->Name;
        row.SetText = tQuintel::SetSelText(e->Def);
        row.ParaName = e->Para->GetName(ParaLang);
        // With ShowIdText a row reads "(id) name", for example "(P12) Ramp".
        if (Engine.ShowIdText)
            row.ParaName = QStringLiteral("(") + e->Para->GetIdText() + QStringLiteral(") ") + row.ParaName;
        row.ValueText = ValueText(*e);
        Rows.Append(row);
    }
    updateSetColumn();
    if (cut) {
        // What was read is shown, but the table is not the file's: its
        // name goes, so that a save never proposes the cut file.
        message(Engine.CutInEntry ? 36 : 35, oneButton(), icError, FileName, QString::number(Engine.CutLine), 0, 0);
        FileName.clear();
        UpdateCaption();
    }
    // A save of the file that did not end: the table is shown, but is not
    // the file's, which may be cut anywhere.
    if (const QString copy = FindSaveCopy(chosen); !copy.isEmpty()) {
        messageLines(FileReason::InterruptedSaveLines(&Texts, chosen, copy), oneButton(), icError, {}, {}, 0, 0);
        FileName.clear();
        UpdateCaption();
    }
}

bool TQuintelProgram::showDamage()
{
    // The words Halvorn has for the same damage of its lists.
    int line = 0;
    // Only tdNone lets the caller go on; every other kind shows its message and unbinds the file.
    switch (tQuintel::TextDamage(FileName, line)) {
    case tQuintel::tdNone:
        return false;
    case tQuintel::tdEmpty:
        message(37, oneButton(), icError, FileName, {}, 0, 0);
        break;
    case tQuintel::tdCrAlone:
        message(38, oneButton(), icError, FileName, {}, 0, 0);
        break;
    case tQuintel::tdCut:
        message(35, oneButton(), icError, FileName, QString::number(line), 0, 0);
        break;
    }
    // Nothing of it can be shown: the table is bound to no file.
    FileName.clear();
    UpdateCaption();
    return true;
}

void TQuintelProgram::downloadFailed(const QString& Name, int Code)
{
    FUi.ProgressStop();
    // Code 101 is the mismatch code of the verify steps; all others go to ShowResult.
    if (Code == 101)
        ShowError(Name, 101);
    else
        ShowResult(Name, Code);  // the driver's or the inverter's code, with its text
}

// Checks entries 1 to QuintelCount-1 against the inverter, stopping at the first difference. With
// QuintelBase >= 0 entry k is read at base+2(k-1) and the next parameter; for base 100, entry 1
// uses 100/101 and entry 2 uses 102/103. With a negative base the selector parameter -base is
// written with set k, and then -base+1 and -base+2 are read each time.
bool TQuintelProgram::verifyDefinitions()
{
    const TCfgRec& c = *Engine.Cfg;
    const int n = c.QuintelCount;
    const int base = c.QuintelBase;
    const bool selector = base < 0;
    const int s = -base;
    int p = base;
    for (int k = 1; k < n; ++k) {
        FUi.ProgressStep(k);
        TRecTel rsp;
        if (selector) {
            TTelData d;
            d.ParAdr = uint16_t(s);
            d.ParSet = uint16_t(k);
            if (const int r = sync(false, QelService::Plain, d, rsp)) {
                downloadFailed(QString(), r);
                return false;
            }
            p = s + 1;
        }
        if (const int r = ReadPlain(*ProtSelect, CurAdr, uint16_t(p), rsp)) {
            downloadFailed(QString(), r);
            return false;
        }
        const int16_t target = int16_t(PlainValue(rsp.Data));
        const tCpEntry* e = size_t(k) < Engine.Entries.size() ? Engine.Entries[size_t(k)].get() : nullptr;
        if (!e) {
            downloadFailed(QString(), 101);
            return false;
        }
        // An entry without an address must be stored as -1 on the inverter.
        if (e->Address == -1) {
            if (target != -1) {
                downloadFailed(QString(), 101);
                return false;
            }
        } else {
            if (target != e->Para->Addr) {
                downloadFailed(QString(), 101);
                return false;
            }
            if (const int r = ReadPlain(*ProtSelect, CurAdr, uint16_t(p + 1), rsp)) {
                downloadFailed(QString(), r);
                return false;
            }
            const int def = PlainValue(rsp.Data);
            // Old-style configurations store a mask in Def, so it is converted to a set number
            // before comparing.
            const int expected = c.NewStyle ? e->Def : tQuintel::MaskToSetNo(uint32_t(e->Def));
            if (def != expected) {
                downloadFailed(QString(), 101);
                return false;
            }
        }
        p += 2;
    }
    return true;
}

// Only for new-style configurations: for sets 1 to 7 (set mask 1<<k, 2 up to 128) the four
// parameters from first are read as divisor, multiplier, offset and format. For base 100 these are
// 172 to 175; for base -50 they are 53 to 56.
bool TQuintelProgram::verifyNorm()
{
    const TCfgRec& c = *Engine.Cfg;
    const int first = c.QuintelBase < 0 ? -c.QuintelBase + 3 : c.QuintelBase + 72;
    for (int k = 1; k <= 7; ++k) {
        const tQuintel::TNormRec& norm = Engine.Norm[size_t(k)];
        for (int j = 0; j < 4; ++j) {
            TTelData d;
            d.ParAdr = uint16_t(first + j);
            d.ParSet = uint16_t(1 << k);
            TRecTel rsp;
            if (const int r = sync(true, QelService::ParaSet, d, rsp)) {
                downloadFailed(QString(), r);
                return false;
            }
            // Compared as the engine stores it: the low 16 bits, a divisor
            // of 0 counting as 1.
            int16_t v = int16_t(LongValue(rsp.Data) & 0xFFFF);
            int16_t want = 0;
            switch (j) {
            case 0:
                v = v == 0 ? 1 : v;
                want = norm.Div;
                break;
            case 1: want = norm.Mul; break;
            case 2: want = norm.Offset; break;
            default: want = norm.Format; break;
            }
            if (v != want) {
                downloadFailed(QString(), 101);
                return false;
            }
        }
    }
    return true;
}

// Ids 1 to NextId-1 are written, and the progress bar continues after the QuintelCount steps of
// verifyDefinitions. Read-only download parameters are skipped.
bool TQuintelProgram::writeValues()
{
    const TCfgRec& c = *Engine.Cfg;
    for (int id = 1; id < Engine.NextId; ++id) {
        FUi.ProgressStep(c.QuintelCount + id);
        const tCpEntry* e = Engine.GetEntry(id);
        if (!e || (e->Para->Flags & ParaFlag::DownloadRO))
            continue;
        TTelData d;
        d.ParAdr = uint16_t(e->Address);
        int service = QelService::Plain;
        if (c.NewStyle) {
            // Bits 8-9 of Def choose the addressing. For example, Def 0x0005 writes set 5 via
            // ParaSet, 0x0205 writes via ParaSetAdr with ParSet 0, and 0x0105 or 0x0305 use ParSet
            // 1.
            const int addressing = (e->Def >> 8) & 3;
            if (addressing == 0) {
                service = QelService::ParaSet;
                d.ParSet = uint16_t(e->Def & 0xFF);
            } else {
                service = QelService::ParaSetAdr;
                d.ParSet = addressing == 2 ? 0 : 1;
            }
            d.Value = e->Value;
        } else {
            // In old style the value itself travels in the low 16 bits of ParSet with the plain
            // service.
            d.ParSet = uint16_t(e->Value & 0xFFFF);
        }
        TRecTel rsp;
        if (const int r = sync(false, service, d, rsp)) {
            downloadFailed(e->Name, r);
            return false;
        }
    }
    return true;
}

// Order: confirm the address, compare configuration numbers, verify definitions, verify norms (new
// style only), write values. Each verify step stops the progress bar itself on failure through
// downloadFailed.
void TQuintelProgram::Download()
{
    LastResult = 0;
    // Online, a file is opened first; a cancelled or failed open leaves LastResult nonzero and
    // ends here.
    if (!Offline) {
        Open();
        if (LastResult != 0)
            return;
    }
    if (Rows.Count() == 0 || !Engine.Cfg) {
        ShowError(QString(), 103);
        return;
    }
    if (messageLines({LangLookup::Text(&Texts, 0, 23)}, yesNo(), icConfirmation, QString::number(CurAdr), {}, 0, 1) !=
        0)
        return;
    // The bar's range matches the steps of verifyDefinitions plus writeValues.
    FUi.ProgressStart(Settings.AppName, LangLookup::Text(&Texts, 0, 26), Engine.Cfg->QuintelCount + Engine.NextId);
    // The number refined as Identify does, so that a type with sets is
    // compared by its real configuration number.
    const int number = readCfgNumber();
    if (number < 0) {
        FUi.ProgressStop();
        ShowError(QString(), -1);
        return;
    }
    // A different number on the inverter is accepted only with the first button.
    if (number != CurCfgId
        && message(24, yesNo(), icError, QString::number(CurAdr), {}, 0, 0) != 0) {
        FUi.ProgressStop();
        return;
    }
    if (!verifyDefinitions())
        return;
    if (Engine.Cfg->NewStyle && !verifyNorm())
        return;
    if (!writeValues())
        return;
    FUi.ProgressStop();
    messageLines({LangLookup::Text(&Texts, 0, 27)}, oneButton(), icInformation, {}, {}, 0, 1);
}

QString TQuintelProgram::secondLine() const
{
    // Offline the line names the file; online it names the inverter and adds the current time.
    const QString type = Cfg ? Cfg->GetTypeName() : QString();
    if (Offline)
        return LangLookup::Text(&Texts, 0, 22) + QLatin1Char(' ') + FileName + QLatin1Char(' ') + type;
    return invCaption() + QLatin1Char(' ') + type + QLatin1Char(' ')
           + Now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

TCpPrintJob TQuintelProgram::PrintJob() const
{
    TCpPrintJob job;
    job.Title = Settings.AppName;
    // Offline the button blinks; the title takes the steady text.
    job.Header = Settings.AppName + QLatin1Char(' ') + (Offline ? LangLookup::Text(&Texts, 0, 22) : InvBtnCaption);
    job.PageText = LangLookup::Text(&Texts, 1, 6);
    job.Lines << Settings.AppName + QLatin1Char(' ') + QLatin1String(Version) << secondLine()
              << QStringLiteral(" ");
    // Unlike CopyLines, the header line and each row always carry all four columns.
    job.ColWidths = Rows.Widths();
    QStringList caps;
    for (int c = 0; c < 4; ++c)
        caps << Rows.Caption(c);
    job.HeaderLine = caps.join(QLatin1Char('\t'));
    for (int i = 0; i < Rows.Count(); ++i) {
        const TCpRowModel::TRow& r = Rows.Row(i);
        job.Rows << QStringList{r.Name, r.SetText, r.ParaName, r.ValueText}.join(QLatin1Char('\t'));
    }
    return job;
}

void TQuintelProgram::Print()
{
    if (Rows.Count() == 0) {
        ShowError(QString(), 103);
        return;
    }
    if (!Cfg)
        return;
    FUi.Print(PrintJob());
}

// An empty table gives no lines, which Copy takes as nothing to copy.
QStringList TQuintelProgram::CopyLines() const
{
    if (Rows.Count() == 0)
        return {};
    // A set column narrower than 2 is treated as hidden and left out of the caption and every row.
    const bool hideSet = Rows.Width(TCpRowModel::ColSet) < 2;
    const QLatin1Char tab('\t');
    QStringList lines;
    lines << Settings.AppName + QLatin1Char(' ') + QLatin1String(Version) << secondLine()
          << QStringLiteral(" ");
    // Four spaces stand in for the name column's caption.
    lines << QStringLiteral("    ") + tab + (hideSet ? QString() : Rows.Caption(TCpRowModel::ColSet) + tab)
                 + Rows.Caption(TCpRowModel::ColPara) + tab + Rows.Caption(TCpRowModel::ColValue);
    for (int i = 0; i < Rows.Count(); ++i) {
        const TCpRowModel::TRow& r = Rows.Row(i);
        lines << r.Name + tab + (hideSet ? QString() : r.SetText + tab) + r.ParaName + tab + r.ValueText;
    }
    return lines;
}

void TQuintelProgram::Copy()
{
    const QStringList lines = CopyLines();
    if (lines.isEmpty())
        return;
    QString text;
    // CR LF ends every line, the last one included.
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    FUi.SetClipboardText(text);
}

void TQuintelProgram::Quit()
{
    // As the lists of the main program: Yes saves through the save dialog and
    // asks again while the table is still unsaved; Cancel stays.
    while (Modified && !Ending) {
        const int a = message(34, yesNoCancel(), icConfirmation, {}, {}, 0, 2);
        if (a == 1)
            break;
        if (a != 0)
            return;
        Save();
    }
    if (message(28, yesNo(), icConfirmation, {}, {}, -1, 1) != 0)
        return;
    // Settings whose save failed during the run get one more try; a store
    // that still cannot be written is said, with its file and the reason.
    if (FStore.hasPendingChanges() && !FStore.save())
        messageLines(SettingsNotSavedLines(&Texts, FStore.saveError(), FStore.filePath()), oneButton(), icError, FStore.filePath(), {},
                     0, 0);
    // Ending is set before the timer stops, so a cycle still queued returns at once.
    Ending = true;
    Timer1.stop();
    FUi.EndProgram();
}
