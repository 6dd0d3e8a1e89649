/*
 * Keeps a project's inverter entries, saved window records, remarks and linked files, and reports
 * changes to them. Entries sit in a fixed array indexed by address. Removing an entry drops its
 * configuration from the base list only when no other entry holds the same record. Edits gather
 * bits in PendingChanges, and FirePendingChanges passes them on in one OnPrjChanged call. Linked
 * files go into four lists chosen by extension, one set for the whole project and one per entry;
 * AddFile refuses a name already found in any of them, ignoring case.
 */
#include "project/vortalin_prj.h"

#include "config/lang_lookup.h"
#include "project/prj_edit_rows.h"

#include <QRegularExpression>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Extension with its dot, lower case; "" when the name has none. Both
// separators end a folder name.
QString lowerExt(const QString& fileName)
{
    // sep is -1 when the name has no separator, so any dot counts. A dot inside a folder name
    // yields "": for "dir.x/file", sep is 5 and dot is 3.
    const qsizetype sep = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > sep ? fileName.mid(dot).toLower() : QString();
}

enum class FileKind { Work, Down, Scope, Rem };

FileKind kindOf(const QString& fileName)
{
    const QString ext = lowerExt(fileName);
    // For example, "Run.SC5" gives ".sc5", which is a scope file. A name without an extension
    // falls through to Rem.
    if (ext == u".wr5" || ext == u".trc")
        return FileKind::Work;
    if (ext == u".dw5" || ext == u".dwn" || ext == u".op5")
        return FileKind::Down;
    if (ext == u".sc5" || ext == u".sco")
        return FileKind::Scope;
    return FileKind::Rem;
}

QStringList& pick(FileKind k, QStringList& work, QStringList& down, QStringList& scope,
                  QStringList& rem)
{
    switch (k) {
    case FileKind::Work: return work;
    case FileKind::Down: return down;
    case FileKind::Scope: return scope;
    case FileKind::Rem: break;
    }
    // Rem shares this return with any value the switch does not name.
    return rem;
}

}  // namespace

TVortalinPrj::TVortalinPrj(QObject* owner)
    : TVortalinCfgList(owner), interaction_(std::make_shared<NoPrjInteraction>())
{
}

// Entries go before the configurations of the base class.
TVortalinPrj::~TVortalinPrj()
{
    // No scheduler turn may reach a project that is going.
    watch_.reset();
    for (auto& e : Inv)
        e.reset();
    SavedWindows.clear();
}

void TVortalinPrj::SetInteraction(std::shared_ptr<IPrjInteraction> interaction)
{
    // A null argument is replaced, so Interaction() always has an object to call.
    interaction_ = interaction ? std::move(interaction) : std::make_shared<NoPrjInteraction>();
}

void TVortalinPrj::SetTexts(const TVortalinText* Texts)
{
    texts_ = Texts;
    // When the edit rows exist, they show the new texts too.
    if (prjEdit_)
        prjEdit_->Texts = Texts;
}

QString TVortalinPrj::text(int Section, int Index) const
{
    return LangLookup::Text(texts_, Section, Index);
}

QStringList TVortalinPrj::lines(int Section, int Index) const
{
    return LangLookup::Lines(texts_, Section, Index);
}

QString TVortalinPrj::MsgCopyErrText() const
{
    return LangLookup::Joined(texts_, 7, 51);
}

QStringList TVortalinPrj::splitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    // "\r\n" is tried first, so a CRLF pair counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped. "\n" alone keeps one empty
    // line, not none.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();  // the break after the last line
    return lines;
}

QString TVortalinPrj::PrjRemarks() const
{
    return Remarks.join(u'\n');
}

void TVortalinPrj::SetPrjRemarks(const QString& text)
{
    // The comparison uses the joined form, so the same text leaves Remarks untouched.
    if (text != PrjRemarks())
        Remarks = splitLines(text);
}

void TVortalinPrj::SetWatchInterval(int seconds)
{
    if (seconds == watchInterval_)
        return;
    watchInterval_ = seconds;
    // The interval is also kept in days, the unit the watch compares elapsed time against. For
    // example, 43200 seconds gives 0.5.
    watchIntervalDays_ = seconds / 86400.0;
}

// ---- entries

TPrjInvRec* TVortalinPrj::GetInv(int InvAdr) const
{
    // An address out of range reads like a free slot: null.
    if (InvAdr < 0 || InvAdr >= kPrjInvCount)
        return nullptr;
    return Inv[size_t(InvAdr)].get();
}

int TVortalinPrj::InvCount() const
{
    int n = 0;
    for (const auto& e : Inv)
        n += e ? 1 : 0;
    return n;
}

void TVortalinPrj::SetInvState(int InvAdr, int NewState)
{
    TPrjInvRec* inv = GetInv(InvAdr);
    if (!inv || inv->State == NewState)
        return;
    inv->State = NewState;
    if (OnInvStateChanged)
        OnInvStateChanged(this, InvAdr, NewState);
}

void TVortalinPrj::freeEntry(int InvAdr)
{
    Inv[size_t(InvAdr)].reset();
}

void TVortalinPrj::ReleaseCfgIfUnused(const std::shared_ptr<TCfgRec>& cfg)
{
    if (!cfg)
        return;
    // An entry may hold a configuration under another number than the one
    // being released, so holders are found by identity.
    for (const auto& e : Inv)
        if (e && e->Cfg == cfg)
            return;
    // The configuration is matched by record identity, not by number.
    for (int i = 0; i < Count(); ++i)
        if (GetCfg(i) == cfg.get()) {
            Delete(i);
            return;
        }
}

void TVortalinPrj::RemoveInv(int InvAdr)
{
    TPrjInvRec* inv = GetInv(InvAdr);
    if (!inv)
        return;
    // The local copy keeps the configuration alive after the entry is freed. The check that
    // follows then sees the entry's reference gone.
    std::shared_ptr<TCfgRec> cfg = inv->Cfg;
    freeEntry(InvAdr);
    ReleaseCfgIfUnused(cfg);
    PendingChanges |= pcInvRemoved;
}

void TVortalinPrj::ClearInvs()
{
    for (auto& e : Inv)
        if (e) {
            e.reset();
            // Freed entries always restart the scheduler.
            PendingChanges |= pcInvRemoved;
        }
    // The project-wide file lists are emptied with the entries.
    WorkFiles.clear();
    DownFiles.clear();
    ScopeFiles.clear();
    RemFiles.clear();
}

void TVortalinPrj::Release()
{
    ClearInvs();
    delete this;  // a QObject parent forgets its child on deletion
}

void TVortalinPrj::FirePendingChanges()
{
    if (PendingChanges == 0)
        return;
    // The bits are cleared before the handler runs, so changes the handler makes start a fresh
    // set.
    const TPrjChanges bits = PendingChanges;
    PendingChanges = 0;
    if (OnPrjChanged)
        OnPrjChanged(this, bits);
}

// ---- saved windows

int TVortalinPrj::AddWdw()
{
    SavedWindows.push_back(std::make_unique<TSavedWdwRec>());
    return WdwCount() - 1;
}

TSavedWdwRec* TVortalinPrj::GetWdw(int Index) const
{
    if (Index < 0 || Index >= WdwCount())
        return nullptr;
    return SavedWindows[size_t(Index)].get();
}

void TVortalinPrj::DeleteWdw(int Index)
{
    if (Index < 0 || Index >= WdwCount())
        return;
    SavedWindows.erase(SavedWindows.begin() + Index);
}

// ---- linked files

QStringList& TVortalinPrj::ListForFile(TPrjInvRec& inv, const QString& fileName)
{
    return pick(kindOf(fileName), inv.WorkFiles, inv.DownFiles, inv.ScopeFiles, inv.RemFiles);
}

QStringList& TVortalinPrj::OwnListForFile(const QString& fileName)
{
    return pick(kindOf(fileName), WorkFiles, DownFiles, ScopeFiles, RemFiles);
}

int TVortalinPrj::findFileIn(const QString& FileName, QStringList** list, int* index) const
{
    auto search = [&](const QStringList& l) {
        for (int i = 0; i < l.size(); ++i)
            if (sameName(l[i], FileName)) {
                *list = const_cast<QStringList*>(&l);
                *index = i;
                return true;
            }
        return false;
    };
    // Project-wide lists are searched first; a match there returns -1. A match in an entry's lists
    // returns that entry's address, and no match returns -2.
    for (const QStringList* l : {&WorkFiles, &DownFiles, &ScopeFiles, &RemFiles})
        if (search(*l))
            return -1;
    for (int a = 0; a < kPrjInvCount; ++a) {
        const TPrjInvRec* inv = Inv[size_t(a)].get();
        if (!inv)
            continue;
        for (const QStringList* l : {&inv->WorkFiles, &inv->DownFiles, &inv->ScopeFiles, &inv->RemFiles})
            if (search(*l))
                return a;
    }
    return -2;
}

int TVortalinPrj::FindFile(const QString& FileName) const
{
    QStringList* list = nullptr;
    int index = 0;
    return findFileIn(FileName, &list, &index);
}

int TVortalinPrj::AddFile(const QString& FileName, int InvAdr)
{
    // A name already present anywhere, case ignored, gives -2. An address without an entry gives
    // -1. Otherwise the result is the name's index in the list for its kind.
    if (FindFile(FileName) != -2)
        return -2;
    QStringList* list = nullptr;
    if (InvAdr == -1) {
        list = &OwnListForFile(FileName);
    } else if (TPrjInvRec* inv = GetInv(InvAdr)) {
        list = &ListForFile(*inv, FileName);
    } else {
        return -1;
    }
    list->append(FileName);
    const int index = int(list->size()) - 1;
    Modified = true;
    PendingChanges = pcFiles;
    FirePendingChanges();
    return index;
}

int TVortalinPrj::RemoveFile(const QString& FileName)
{
    QStringList* list = nullptr;
    int index = 0;
    const int where = findFileIn(FileName, &list, &index);
    if (where == -2)
        return -2;
    // findFileIn left list and index pointing at the match. The caller gets back where the name
    // was: -1 or the entry's address.
    list->removeAt(index);
    Modified = true;
    PendingChanges = pcFiles;
    FirePendingChanges();
    return where;
}

bool TVortalinPrj::AskAddFile(const QString& FileName)
{
    // Each choice begins with its address padded to four characters, e.g. "7   " before the name.
    // The answer is passed on as the address, and anything below -1 cancels.
    QStringList choices{QStringLiteral("-1  ") + CommonInvText};
    for (int a = 0; a < kPrjInvCount; ++a)
        if (const TPrjInvRec* inv = GetInv(a))
            choices.append(QString::number(a).leftJustified(4, u' ', true) + inv->Name);
    const int answer = Interaction().AskAddFile(FileName, choices);
    if (answer < -1)
        return false;
    return AddFile(FileName, answer) >= 0;
}
