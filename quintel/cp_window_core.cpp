/*
 * Runs one Quintel window's logic: it registers with the scheduler, passes the engine's requests
 * to it and turns the engine's answers into rows of the row model. Restart stops the engine,
 * pauses the client and clears the rows, then starts reading only when the project holds the
 * inverter with a configuration that has Quintel entries; otherwise it queues a message. The
 * window joins in through OnCaptionChanged and OnReleaseEntries, and calls EditArgs, CopyLines and
 * PrintJob to edit, copy and print what the rows hold. Messages raised inside a scheduler call are
 * queued rather than shown at once.
 */
#include "quintel/cp_window_core.h"

#include "config/clpbrd_content.h"
#include "config/lang_lookup.h"
#include "config/vortalin_clpbrd.h"
#include "dialogs/message_dlg.h"
#include "project/vortalin_prj.h"

#include <QLocale>

TCpWindowCore::TCpWindowCore(TCpWindowEnv& Env, int Language_, QObject* parent)
    : QObject(parent), Language(Language_), env_(Env)
{
}

TCpWindowCore::~TCpWindowCore() { Unregister(); }

int TCpWindowCore::Message(const QStringList& Lines, const QString& Title, int Icon, const QString& P1,
                           const QString& P2) const
{
    const QStringList buttons = LangLookup::Lines(env_.Texts, 0, 6);
    return env_.ShowMessage(Lines, buttons, Title, Icon, P1, P2, QString(), 0, -1);
}

// Asked from the scheduler's or the main window's call: shown once that call
// has returned, so that the other clients keep running while it is open, and
// after a message box or dialog of another caller that is open meanwhile
// (the main window's own after it opened a project), not over it.
void TCpWindowCore::queueMessage(const QStringList& Lines, const QString& P1, const QString& P2)
{
    env_.ShowMessageLater(this, Lines, LangLookup::Lines(env_.Texts, 0, 6), GetCaption(), icError, P1, P2, QString(), 0,
                          -1);
}

void TCpWindowCore::Register(QObject* Owner)
{
    // owner_ is kept even without a scheduler, but then no client exists and the core never
    // receives requests.
    owner_ = Owner;
    if (!env_.Scheduler)
        return;
    // The three callbacks route the scheduler's calls here: a request, an answer with its tag, and
    // a changed inverter list.
    client_ = TSchClient(
        *env_.Scheduler, Owner, [this](TReqRec& r) { GetRequest(r); },
        [this](const TRecTel& t, int tag) { ResponseAvail(t, tag); }, [this] { InvListChanged(); });
    // Registered paused, so the scheduler asks for nothing until Restart has found a
    // configuration.
    client_.SetState(csPaused);
}

void TCpWindowCore::Unregister()
{
    client_.Unregister();
}

QString TCpWindowCore::GetCaption() const
{
    QString c = LangLookup::Text(env_.Texts, 5, 47);
    // A negative address is never looked up; without a project entry the caption is only the
    // mode's text.
    const TPrjInvRec* inv = env_.Project && InvAdr >= 0 ? env_.Project->GetInv(InvAdr) : nullptr;
    if (inv) {
        const QString name = inv->GetName().trimmed();
        c += QStringLiteral(" - ") +
            (name.isEmpty() ? LangLookup::Text(env_.Texts, 0, 0) + QLatin1Char(':') + QString::number(InvAdr)
                            : inv->GetName());
    }
    return c;
}

void TCpWindowCore::SetInverter(int Adr)
{
    InvAdr = Adr;
    captionChanged();
    Restart();
}

void TCpWindowCore::captionChanged()
{
    if (OnCaptionChanged)
        OnCaptionChanged();
    client_.ItemChanged();
}

void TCpWindowCore::Restart()
{
    // Stopping, pausing and clearing first means that each early return below leaves the window
    // idle with an empty table.
    Engine.Stop();
    client_.SetState(csPaused);
    Rows.Clear();
    // The inverter's name may have changed (the project's list).
    captionChanged();
    // Start frees the entries; an editor must not go on showing one.
    if (OnReleaseEntries)
        OnReleaseEntries();
    const TPrjInvRec* inv = env_.Project ? env_.Project->GetInv(InvAdr) : nullptr;
    if (!inv) {
        queueMessage(LangLookup::Lines(env_.Texts, 0, 15), {}, {});
        return;
    }
    // An entry whose configuration is not there yet has no Quintel mode.
    if (!inv->Cfg || inv->Cfg->QuintelCount == 0) {
        // P1 is the address and P2 the configuration id the project holds for it.
        queueMessage(LangLookup::Lines(env_.Texts, 0, 48), QString::number(InvAdr), QString::number(inv->CfgId));
        return;
    }
    // Set polled before Start, so the scheduler's next call takes the engine's first request.
    client_.SetState(csPolled);
    Engine.Start(InvAdr, inv->Cfg, {});
}

void TCpWindowCore::GetRequest(TReqRec& Req)
{
    // Checked before the engine's own call, which can change Status.
    if (Engine.Status == -3) {
        MsgLines = QStringList{LangLookup::ErrorText(env_.Texts, -10)};
        queueMessage(MsgLines, {}, {});
    }
    // At rest the engine takes Status back to -1: the message comes once.
    Engine.GetRequest(Req);
}

QString TCpWindowCore::ValueText(const tCpEntry& e) const
{
    // A non-zero entry status shows its error text instead of a value; the value is formatted in
    // the window's language with '+' passed as the sign character.
    if (e.Status != 0)
        return LangLookup::ErrorText(env_.Texts, e.Status);
    return e.Para->ValueToText(e.Value, Language, QLatin1Char('+'), true);
}

void TCpWindowCore::appendRows()
{
    // ResponseAvail calls this only when Status, the Id of the answered entry, is 0 or more; a row
    // that already exists adds nothing.
    const int id = Engine.Status;
    if (id < Rows.Count())
        return;
    // Rows are added in Id order; an Id ahead of the rows adds the rows before it too.
    for (int i = Rows.Count(); i <= id; ++i) {
        TCpRowModel::TRow row;
        if (const tCpEntry* e = Engine.GetEntry(i)) {
            row.Name = e->Name;
            row.SetText = tQuintel::SetSelText(e->Def);
            row.ParaName = e->Para->GetName(Language);
            if (Engine.ShowIdText)
                row.ParaName = QStringLiteral("(") + e->Para->GetIdText() + QStringLiteral(") ") + row.ParaName;
        }
        // The value column holds a single space until ResponseAvail sets the value.
        row.ValueText = QStringLiteral(" ");
        Rows.Append(row);
    }
    // The set column gets width 0, and is hidden, when every entry's set is 0, else 100; CopyLines
    // then leaves it out too.
    Rows.SetWidth(TCpRowModel::ColSet, Engine.AllSet0 ? 0 : 100);
}

void TCpWindowCore::ResponseAvail(const TRecTel& Tel, int Tag)
{
    // A negative Status after the engine has taken the answer means there is no entry to show.
    Engine.ResponseAvail(Tel, Tag);
    if (Engine.Status < 0)
        return;
    appendRows();
    if (const tCpEntry* e = Engine.GetEntry(Engine.Status))
        Rows.SetValueText(Engine.Status, ValueText(*e));
}

void TCpWindowCore::InvListChanged()
{
    // An outstanding answer may never come.
    Engine.Reset();
    Restart();
}

bool TCpWindowCore::OwnsPara(const TParaRec* Para) const
{
    // Compared by pointer only: an equal parameter held by another engine does not count.
    if (!Para)
        return false;
    for (const auto& e : Engine.Entries)
        if (e->Para.get() == Para)
            return true;
    return false;
}

int TCpWindowCore::SetSelOfDef(int Def)
{
    // Bits 8 and 9 of Def choose the case: 0 gives the low byte as the set, 2 gives -1, 1 and 3
    // give 0; e.g. Def 0x0005 gives 5, 0x0205 gives -1 and 0x0105 gives 0.
    switch ((Def >> 8) & 3) {
    case 0: return Def & 0xFF;
    case 2: return -1;
    default: return 0;
    }
}

std::optional<TCpEditArgs> TCpWindowCore::EditArgs(int Id) const
{
    const tCpEntry* e = Engine.GetEntry(Id);
    if (!e)
        return std::nullopt;
    TCpEditArgs a;
    a.SetSel = SetSelOfDef(e->Def);
    a.Inverter = InvAdr;
    a.Para = e->Para;
    a.Value = e->Value;
    // The label names the entry, its parameter and this window, so that an editor shared by
    // several windows shows where the value comes from.
    a.Label = e->Name + QLatin1Char(' ') + e->Para->GetName(Language) + QStringLiteral("; ") + GetCaption();
    return a;
}

QStringList TCpWindowCore::CopyLines() const
{
    if (Rows.Count() == 0)
        return {};
    // The set column is copied only when it is wider than 1, that is, not hidden by appendRows.
    const bool withSet = Rows.Width(TCpRowModel::ColSet) > 1;
    const QChar tab(u'\t');
    auto line = [&](const QString& c0, const QString& c1, const QString& c2, const QString& c3) {
        return c0 + tab + (withSet ? c1 + tab : QString()) + c2 + tab + c3;
    };
    // The caption first, then the column captions, then one line per row, all tab-separated; with
    // the set column hidden a row reads name, tab, parameter, tab, value.
    QStringList out{GetCaption(),
                    line(Rows.Caption(0), Rows.Caption(1), Rows.Caption(2), Rows.Caption(3))};
    for (int i = 0; i < Rows.Count(); ++i) {
        const TCpRowModel::TRow& r = Rows.Row(i);
        out << line(r.Name, r.SetText, r.ParaName, r.ValueText);
    }
    return out;
}

void TCpWindowCore::CopyToClipboard()
{
    QStringList l = CopyLines();
    // Nothing is copied for an empty table or when there is no clipboard.
    if (l.isEmpty() || !env_.ClpBrd)
        return;
    auto content = std::make_unique<TIntClpBrd>();
    content->Lines = std::move(l);
    content->Flags = cbfLines;
    env_.ClpBrd->SetIntClpBrd(std::move(content));
}

TCpPrintJob TCpWindowCore::PrintJob() const
{
    TCpPrintJob j;
    const QString caption = GetCaption();
    j.Title = LangLookup::Text(env_.Texts, 0, 18) + QLatin1Char(' ') + caption;
    j.Header = env_.AppName + QStringLiteral("  ") + caption;
    j.PageText = LangLookup::Text(env_.Texts, 0, 17);
    const TPrjInvRec* inv = env_.Project ? env_.Project->GetInv(InvAdr) : nullptr;
    const QString typeName = inv && inv->Cfg ? inv->Cfg->GetTypeName() : QString();
    // env_.Now replaces the system clock when it is set, e.g. to print a fixed time.
    const QDateTime now = env_.Now ? env_.Now() : QDateTime::currentDateTime();
    // Four lines come before the table: program and version, type name, date in the locale's short
    // format, and a line holding a single space.
    j.Lines << env_.AppName + QLatin1Char(' ') + env_.VersionText
            << LangLookup::Text(env_.Texts, 3, 51) + QLatin1Char(' ') + typeName
            << LangLookup::Text(env_.Texts, 0, 40) + QStringLiteral(": ") +
            QLocale().toString(now, QLocale::ShortFormat)
            << QStringLiteral(" ");
    // The widths are passed as they are, including 0 for a hidden set column; unlike CopyLines,
    // the header and the rows still carry all four columns.
    for (int c = 0; c < 4; ++c)
        j.ColWidths[size_t(c)] = Rows.Width(c);
    const QChar tab(u'\t');
    j.HeaderLine = QStringList{Rows.Caption(0), Rows.Caption(1), Rows.Caption(2), Rows.Caption(3)}.join(tab);
    for (int i = 0; i < Rows.Count(); ++i) {
        const TCpRowModel::TRow& r = Rows.Row(i);
        j.Rows << QStringList{r.Name, r.SetText, r.ParaName, r.ValueText}.join(tab);
    }
    return j;
}
