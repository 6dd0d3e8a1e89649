/*
 * Keeps the project dialog's working copies. Fill copies the project's name, interval, remarks and
 * file lists into rows, and gives each inverter a row owning a heap copy of its entry; the add,
 * edit and delete methods then change only these copies, through the interaction's dialogs and
 * messages. Each file kind has its own row list, sorted by address with project-wide rows (address
 * -1, no copy) first. An inverter's file row points at that row's copy, whose path lists AddFile
 * and DelFile keep in step with the rows. ApplyPrjEdit later carries the rows into the project,
 * and EditPrj calls Clear whether the dialog was confirmed or not.
 */
#include "project/prj_edit_rows.h"

#include "config/lang_lookup.h"

#include <algorithm>

// Cuts after whichever separator comes last, so both slash kinds work: "a/b\c.txt" gives cut 4,
// Dir "a/b\" and Name "c.txt". With no separator both indexes are -1, cut is 0, Dir is empty and
// Name is the whole path.
void SplitFilePath(const QString& Path, QString& Dir, QString& Name)
{
    const int cut = int(std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'))) + 1;
    Dir = Path.left(cut);
    Name = Path.mid(cut);
}

QString TPrjEditRows::text(int Section, int Index) const
{
    return LangLookup::Text(Texts, Section, Index);
}

QStringList TPrjEditRows::lines(int Section, int Index) const
{
    return LangLookup::Lines(Texts, Section, Index);
}

QString TPrjEditRows::ProtText(int Prot)
{
    // Indexed by the protocol's value; a value outside 0..6 yields "ERROR" rather than reading
    // past the table.
    static const char* const texts[] = {"Offline", "DIN 66019", "Zelk", "Interbus", "IP", "CAN", "Profibus"};
    return Prot >= 0 && Prot <= 6 ? QString::fromLatin1(texts[Prot]) : QStringLiteral("ERROR");
}

QString TPrjEditRows::NumberText(const TPrjInvRow& Row) const
{
    const TPrjInvRec& c = *Row.Copy;
    // An untouched project row shows both numbers, for example "0 / 21"; a new or changed row
    // shows only the number given in the dialog.
    if (Row.FromProject && !Row.Changed)
        return QStringLiteral("%1 / %2").arg(c.PrjCfgId).arg(c.CfgId);
    return QString::number(c.PrjCfgId);
}

int TPrjEditRows::FileKindOf(const QString& Path)
{
    // The kind is found by which of a throwaway record's lists ListForFile returns, compared by
    // address; a list other than the first three counts as pfkRem.
    TPrjInvRec probe;
    const QStringList* l = &TVortalinPrj::ListForFile(probe, Path);
    if (l == &probe.WorkFiles)
        return pfkWork;
    if (l == &probe.DownFiles)
        return pfkDown;
    if (l == &probe.ScopeFiles)
        return pfkScope;
    return pfkRem;
}

int TPrjEditRows::FilterIndexForPage(int Page)
{
    switch (Page) {
    // Pages 2 to 4 keep their own index; every other page, including 1 and 5, maps to 6.
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return 6;
    }
}

static QStringList& kindList(TPrjInvRec& c, int Kind)
{
    // Any kind other than the first three lands on RemFiles, matching FileKindOf's fallback.
    switch (Kind) {
    case pfkWork: return c.WorkFiles;
    case pfkDown: return c.DownFiles;
    case pfkScope: return c.ScopeFiles;
    default: return c.RemFiles;
    }
}

int TPrjEditRows::message(const QStringList& Lines, const QStringList& Buttons, const QString& Title,
                          int Default, int Cancel)
{
    // Without an interaction the Cancel answer is returned, so each caller takes the question as
    // declined.
    if (!ui_)
        return Cancel;
    return ui_->Message(Lines, Buttons, Title, pmiInformation, QString(), QString(), QString(), Default, Cancel);
}

// ---------------------------------------------------------------- filling

void TPrjEditRows::Clear()
{
    for (auto& f : Files)
        f.clear();
    Inverters.clear();
    // Page is left as it was; only Fill changes it.
    SelInv = -1;
}

void TPrjEditRows::Fill(const TVortalinPrj& Prj, int ShowPage)
{
    Clear();
    // A page outside 1..5 keeps the page shown last.
    if (ShowPage >= 1 && ShowPage <= 5)
        Page = ShowPage;
    PrjName = Prj.PrjName;
    // ApplyPrjEdit only writes the interval when WatchInterval differs from ShownInterval. A
    // stored 9000 is shown as 5000, and if the user leaves it, the project keeps 9000.
    ShownInterval = std::clamp(Prj.WatchInterval(), 0, 5000);
    WatchInterval = ShownInterval;
    Remarks = Prj.PrjRemarks();
    DataPath = Prj.DataPath;
    FileName = Prj.FileName;

    // Rows are appended in address order, project-wide ones first, which is the order insertFile
    // keeps later.
    auto addFiles = [this](int adr, TPrjInvRec* copy, const std::array<const QStringList*, 4>& lists) {
        for (int k = 0; k < kPrjFileKinds; ++k)
            for (const QString& path : *lists[size_t(k)]) {
                TPrjFileRow r;
                r.Adr = adr;
                r.Copy = copy;
                SplitFilePath(path, r.Dir, r.Name);
                Files[size_t(k)].push_back(r);
            }
    };
    addFiles(-1, nullptr, {&Prj.WorkFiles, &Prj.DownFiles, &Prj.ScopeFiles, &Prj.RemFiles});
    for (int a = 0; a < kPrjInvCount; ++a) {
        const TPrjInvRec* e = Prj.GetInv(a);
        if (!e)
            continue;
        TPrjInvRow row;
        // The copy lives on the heap, so the file rows' Copy pointers stay valid while inverter
        // rows move inside the vector.
        row.Copy = std::make_unique<TPrjInvRec>();
        TPrjInvRec& c = *row.Copy;
        c.Name = e->Name;
        c.PrjCfgId = e->PrjCfgId;
        c.CfgId = e->CfgId;
        c.InvAdr = e->InvAdr;
        c.Prot = e->Prot;
        c.WorkFiles = e->WorkFiles;
        c.DownFiles = e->DownFiles;
        c.ScopeFiles = e->ScopeFiles;
        c.RemFiles = e->RemFiles;
        row.FromProject = true;
        row.OrigAdr = a;
        addFiles(a, &c, {&e->WorkFiles, &e->DownFiles, &e->ScopeFiles, &e->RemFiles});
        Inverters.push_back(std::move(row));
    }
    SelInv = Inverters.empty() ? -1 : 0;
}

// ---------------------------------------------------------------- inverters

int TPrjEditRows::FindInv(int Adr) const
{
    for (size_t i = 0; i < Inverters.size(); ++i)
        if (Inverters[i].Copy->InvAdr == Adr)
            return int(i);
    return -1;
}

bool TPrjEditRows::HasZelk(int ExceptRow) const
{
    for (size_t i = 0; i < Inverters.size(); ++i)
        if (int(i) != ExceptRow && Inverters[i].Copy->Prot == prZelk)
            return true;
    return false;
}

int TPrjEditRows::FileRowsOf(const TPrjInvRec* Copy) const
{
    int n = 0;
    for (const auto& f : Files)
        for (const TPrjFileRow& r : f)
            n += Copy && r.Copy == Copy;
    return n;
}

int TPrjEditRows::ProposedAdr() const
{
    // The lowest free address from 0 up; -1 when every address below kPrjInvCount has a row.
    for (int a = 0; a < kPrjInvCount; ++a)
        if (FindInv(a) < 0)
            return a;
    return -1;
}

int TPrjEditRows::insertInv(TPrjInvRow Row)
{
    // Right after the last row whose address is not greater.
    size_t at = 0;
    // Equal addresses go after the existing ones: with rows at 1, 3, 5, a new 3 lands at index 2.
    // The index is returned for SelInv.
    while (at < Inverters.size() && Inverters[at].Copy->InvAdr <= Row.Copy->InvAdr)
        ++at;
    Inverters.insert(Inverters.begin() + std::ptrdiff_t(at), std::move(Row));
    return int(at);
}

void TPrjEditRows::insertFile(int Kind, TPrjFileRow Row)
{
    auto& list = Files[size_t(Kind)];
    size_t at = 0;
    // Same ordering by address; -1 sorts ahead of every inverter address.
    while (at < list.size() && list[at].Adr <= Row.Adr)
        ++at;
    list.insert(list.begin() + std::ptrdiff_t(at), std::move(Row));
}

void TPrjEditRows::removeFileRowsOf(const TPrjInvRec* Copy)
{
    for (auto& f : Files)
        f.erase(std::remove_if(f.begin(), f.end(), [Copy](const TPrjFileRow& r) { return r.Copy == Copy; }),
                f.end());
}

bool TPrjEditRows::AddInv()
{
    TInvEditData d;
    d.InvName.clear();
    d.InvAdr = ProposedAdr();
    d.CfgId = 0;
    d.Prot = prANSI;
    // A full project (ProposedAdr -1) returns before any dialog is shown.
    if (!ui_ || d.InvAdr < 0 || !ui_->EditInv(d))
        return false;
    if (FindInv(d.InvAdr) >= 0) {
        message(InvAdrInUse(), {ButtonText(1)}, QString(), 0, -1);
        return false;
    }
    // Only one Zelk row is allowed in the whole list.
    if (d.Prot == prZelk && HasZelk(-1)) {
        message(ToManyZelk(), {ButtonText(1)}, QString(), 0, -1);
        return false;
    }
    if (d.InvAdr < 0 || d.InvAdr >= kPrjInvCount)
        return false;
    TPrjInvRow row;
    row.Copy = std::make_unique<TPrjInvRec>();
    row.Copy->SetName(d.InvName);
    row.Copy->PrjCfgId = d.CfgId;
    row.Copy->InvAdr = d.InvAdr;
    row.Copy->Prot = d.Prot;
    row.Changed = true;
    // Changed makes NumberText show the given number alone; NumberGiven records whether a nonzero
    // number was entered.
    row.NumberGiven = d.CfgId != 0;
    SelInv = insertInv(std::move(row));
    return true;
}

bool TPrjEditRows::EditInv(int Row)
{
    if (!ui_ || Row < 0 || Row >= int(Inverters.size()))
        return false;
    TPrjInvRec* c = Inverters[size_t(Row)].Copy.get();
    TInvEditData d;
    d.InvName = c->Name;
    d.CfgId = c->PrjCfgId;
    d.InvAdr = c->InvAdr;
    d.Prot = c->Prot;
    if (!ui_->EditInv(d))
        return false;
    bool changed = false;
    if (d.InvAdr != c->InvAdr) {
        if (FindInv(d.InvAdr) >= 0 || d.InvAdr < 0 || d.InvAdr >= kPrjInvCount) {
            message(InvAdrInUse(), {ButtonText(1)}, QString(), 0, -1);
            return false;
        }
        // With files attached, answer 0 moves their rows to the new address, 1 drops them together
        // with the copy's lists, and anything else, including a cancel, leaves the row unchanged.
        if (FileRowsOf(c) > 0) {
            const int a = message(ChgCfgIdInfo(), {ButtonText(7), ButtonText(6), ButtonText(0)},
                                  AssFilesInfoHeader(), 0, 2);
            if (a == 0) {
                for (auto& f : Files) {
                    std::vector<TPrjFileRow> moved;
                    for (auto it = f.begin(); it != f.end();)
                        if (it->Copy == c) {
                            moved.push_back(*it);
                            it = f.erase(it);
                        } else {
                            ++it;
                        }
                    // Re-inserted one by one so the kind's list stays sorted; the kind is this
                    // list's position in Files.
                    for (TPrjFileRow& r : moved) {
                        r.Adr = d.InvAdr;
                        const int kind = int(&f - &Files[0]);
                        insertFile(kind, r);
                    }
                }
            } else if (a == 1) {
                removeFileRowsOf(c);
                c->WorkFiles.clear();
                c->DownFiles.clear();
                c->ScopeFiles.clear();
                c->RemFiles.clear();
            } else {
                return false;
            }
        }
        // Erased and re-inserted to keep the address order; c still points at the same heap copy,
        // and Row now holds its new index.
        TPrjInvRow row = std::move(Inverters[size_t(Row)]);
        Inverters.erase(Inverters.begin() + Row);
        row.Copy->InvAdr = d.InvAdr;
        row.Changed = true;
        Row = insertInv(std::move(row));
        SelInv = Row;
        changed = true;
    }
    TPrjInvRow& r = Inverters[size_t(Row)];
    if (d.CfgId != c->PrjCfgId) {
        c->PrjCfgId = d.CfgId;
        r.NumberGiven = true;
        r.Changed = true;
        changed = true;
    }
    // A name that differs only beyond kInvNameLen characters counts as unchanged.
    if (d.InvName.left(kInvNameLen) != c->Name) {
        c->SetName(d.InvName);
        r.Changed = true;
        changed = true;
    }
    if (d.Prot != c->Prot) {
        // A refused switch to Zelk leaves the other changes of this edit standing.
        if (d.Prot == prZelk && HasZelk(Row)) {
            message(ToManyZelk(), {ButtonText(1)}, QString(), 0, -1);
        } else {
            c->Prot = d.Prot;
            r.Changed = true;
            changed = true;
        }
    }
    return changed;
}

bool TPrjEditRows::DelInv(int Row)
{
    if (Row < 0 || Row >= int(Inverters.size()))
        return false;
    const TPrjInvRec* c = Inverters[size_t(Row)].Copy.get();
    const bool withFiles = FileRowsOf(c) > 0;
    if (withFiles) {
        if (message(DelCfgIdInfo(), {ButtonText(6), ButtonText(0)}, AssFilesInfoHeader(), 0, 1) != 0)
            return false;
        removeFileRowsOf(c);
    }
    // After a delete with files, the selection stays near the deleted row: deleting row 2 of 3
    // selects row 1. Otherwise it goes back to the first row.
    Inverters.erase(Inverters.begin() + Row);
    if (Inverters.empty())
        SelInv = -1;
    else if (withFiles)
        SelInv = std::min(Row, int(Inverters.size()) - 1);
    else
        SelInv = 0;
    return true;
}

// ---------------------------------------------------------------- files

QStringList TPrjEditRows::AddFileMenu(std::vector<int>* Adrs) const
{
    // Items and Adrs run in parallel, so a chosen item i maps to address Adrs[i], with -1 for the
    // project as a whole.
    QStringList items{GlobalItemText};
    if (Adrs)
        *Adrs = {-1};
    for (const TPrjInvRow& r : Inverters) {
        items << QString::number(r.Copy->InvAdr) + QStringLiteral(": ") + r.Copy->Name;
        if (Adrs)
            Adrs->push_back(r.Copy->InvAdr);
    }
    return items;
}

bool TPrjEditRows::AddFile(int Adr, const QString& Path, int* Kind)
{
    TPrjInvRec* copy = nullptr;
    if (Adr != -1) {
        const int i = FindInv(Adr);
        // An address with no row adds nothing.
        if (i < 0)
            return false;
        copy = Inverters[size_t(i)].Copy.get();
    }
    const int kind = FileKindOf(Path);
    TPrjFileRow r;
    r.Adr = Adr;
    r.Copy = copy;
    SplitFilePath(Path, r.Dir, r.Name);
    insertFile(kind, r);
    // Only an inverter's copy takes the path; project-wide paths live only in the rows, from which
    // ApplyPrjEdit rebuilds the project's lists.
    if (copy)
        kindList(*copy, kind).append(Path);
    if (Kind)
        *Kind = kind;
    return true;
}

bool TPrjEditRows::DelFile(int Kind, int Row)
{
    if (Kind < 0 || Kind >= kPrjFileKinds)
        return false;
    auto& list = Files[size_t(Kind)];
    if (Row < 0 || Row >= int(list.size()))
        return false;
    // Copied before the erase below, which would invalidate a reference into the list.
    const TPrjFileRow r = list[size_t(Row)];
    if (r.Copy) {
        // The line equal with case first: two files differing only in case
        // stay in step with their rows.
        QStringList& paths = kindList(*r.Copy, Kind);
        const QString path = r.Path();
        int at = int(paths.indexOf(path));
        if (at < 0)
            for (int i = 0; i < paths.size() && at < 0; ++i)
                if (paths[i].compare(path, Qt::CaseInsensitive) == 0)
                    at = i;
        // When no line matches even ignoring case, only the row is removed.
        if (at >= 0)
            paths.removeAt(at);
    }
    list.erase(list.begin() + Row);
    return true;
}
