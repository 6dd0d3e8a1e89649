/*
 * Manages up to 32 work-list windows in slots held by QPointer, so a destroyed window's slot reads
 * as free even before ReleaseSlot. Each setter stores a value, and forEachWindow pushes it into
 * every open window. OpenList copies the same stored values into a new window, so setters may run
 * before or after windows open. Text maps a TWrkListsText through kKeys to a language section and
 * index. SameListFile lets OpenList return the window already showing a file.
 */
#include "lists/wrk_lists.h"

#include "config/drag_drop.h"
#include "config/vortalin_clpbrd.h"
#include "lists/fwrk_list.h"
#include "project/vortalin_prj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <filesystem>

namespace {

// Language keys, in the order of TWrkListsText; section -1: a program
// setting. Multi-line texts take all lines of their entry.
struct Key {
    int section, index;
    bool lines;
};
// The two {-1, 0} entries are wltAppName and wltVersion. Text answers these from stored strings
// before it looks at the table.
const std::array<Key, wltCount> kKeys{{
    {4, 0, false}, {4, 1, false}, {4, 2, false}, {4, 3, false}, {4, 4, false}, {4, 5, false}, {4, 6, false},
    {5, 3, false}, {5, 2, false}, {5, 4, false}, {4, 22, false}, {5, 0, false}, {2, 8, false},
    {4, 8, false}, {4, 9, false}, {4, 19, false}, {4, 20, false},
    {5, 5, false}, {5, 6, false}, {5, 7, false}, {5, 8, false}, {5, 9, false}, {4, 23, false},
    {5, 17, false}, {5, 15, false},
    {4, 10, false}, {4, 11, false}, {4, 12, false},
    {4, 16, true}, {4, 15, false}, {4, 18, true}, {4, 17, false},
    {0, 8, false}, {0, 9, false}, {0, 7, false},
    {0, 18, false}, {-1, 0, false}, {0, 17, false}, {-1, 0, false}, {0, 41, false}, {0, 40, false},
    {4, 21, true}, {5, 10, false},
    {7, 58, true},
}};

QString cleanAbsolute(const QString& p)
{
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

}  // namespace

QPoint WrkListPosition(const QRect& mainFrame, int slot)
{
    // The x position depends only on the slot. Example: slot 2 with a frame of top 0 and height
    // 100 gives (50, 150).
    return {25 * slot, mainFrame.top() + mainFrame.height() + 25 * slot};
}

bool SameListFile(const QString& a, const QString& b)
{
    namespace fs = std::filesystem;
    std::error_code ea, eb;
    const fs::path pa(QFile::encodeName(a).toStdString());
    const fs::path pb(QFile::encodeName(b).toStdString());
    // If existence cannot be checked, the path is treated as absent.
    const bool onDiskA = fs::exists(pa, ea);
    const bool onDiskB = fs::exists(pb, eb);
    if (onDiskA && onDiskB) {
        std::error_code e;
        // An error while comparing counts as "not the same".
        return fs::equivalent(pa, pb, e);
    }
    if (onDiskA != onDiskB)
        return false;
    // Neither path exists: compare cleaned absolute strings, with case. Example: "a/../b.wr5" and
    // "b.wr5" from the same working directory match.
    return cleanAbsolute(a) == cleanAbsolute(b);
}

TWrkLists::TWrkLists(QObject* owner) : QObject(owner) {}

TWrkLists::~TWrkLists() = default;

template <class F>
void TWrkLists::forEachWindow(F f) const
{
    for (const QPointer<TFWrkList>& w : slots_)
        if (w)
            f(*w);
}

int TWrkLists::FindFreeSlot() const
{
    for (int i = 0; i < MaxLists; ++i)
        if (!slots_[size_t(i)])
            return i;
    return -1;
}

void TWrkLists::ReleaseSlot(int Slot)
{
    if (Slot >= 0 && Slot < MaxLists)
        slots_[size_t(Slot)] = nullptr;
}

TFWrkList* TWrkLists::Window(int Slot) const
{
    return Slot >= 0 && Slot < MaxLists ? slots_[size_t(Slot)].data() : nullptr;
}

void TWrkLists::setCaptionFor(TFWrkList& W) const
{
    // The number shown is WindowNo() + 1, so the first window shows 1.
    const QString caption = DefHeader() + QString::number(W.WindowNo() + 1);
    W.Core().Caption = caption;
    W.setWindowTitle(caption);
}

QString TWrkLists::Text(TWrkListsText Id) const
{
    if (Id == wltAppName)
        return appName_;
    if (Id == wltVersion)
        return version_;
    if (Id < 0 || Id >= wltCount)
        return {};
    const Key& k = kKeys[size_t(Id)];
    return k.lines ? LangLookup::Joined(texts_, k.section, k.index) : LangLookup::Text(texts_, k.section, k.index);
}

void TWrkLists::pushTexts(TFWrkList& W) const
{
    TWrkListCore& c = W.Core();
    c.Texts = texts_;
    // The seven column captions follow the enum from wltInvCol to wltRemCol.
    for (int col = 0; col < 7; ++col)
        c.Model().SetCaption(col, Text(TWrkListsText(wltInvCol + col)));
    // Menu texts and the print header's name and version.
    for (int i = 0; i < wltCount; ++i)
        W.ApplyText(i, Text(TWrkListsText(i)));
}

void TWrkLists::SetTexts(const TVortalinText& Texts, const QString& AppName, const QString& Version)
{
    texts_ = &Texts;
    appName_ = AppName;
    version_ = Version;
    forEachWindow([&](TFWrkList& w) {
        pushTexts(w);
        // Windows with a file keep their caption; only unnamed ones take the new default header.
        if (w.Core().FileName.isEmpty())
            setCaptionFor(w);
    });
}

void TWrkLists::SetScheduler(TScheduler* Sch)
{
    scheduler_ = Sch;
    forEachWindow([&](TFWrkList& w) { w.SetScheduler(Sch); });
}

void TWrkLists::SetProject(TVortalinPrj* Prj)
{
    project_ = Prj;
    forEachWindow([&](TFWrkList& w) { w.Core().Project = Prj; });
}

void TWrkLists::SetVortalinClipBoard(TVortalinClpBrd* Clp)
{
    clpBrd_ = Clp;
    forEachWindow([&](TFWrkList& w) { w.ClpBrd = Clp; });
}

void TWrkLists::SetDragDropObj(TDragDrop* Dd)
{
    dragDrop_ = Dd;
    forEachWindow([&](TFWrkList& w) { w.DragDropObj = Dd; });
}

void TWrkLists::SetLanguage(int Lang)
{
    language_ = Lang;
    forEachWindow([&](TFWrkList& w) { w.SetLanguage(Lang); });
}

void TWrkLists::SetSeparator(QChar Sep)
{
    separator_ = Sep;
    forEachWindow([&](TFWrkList& w) { w.Core().Separator = Sep; });
}

void TWrkLists::SetShowDecValue(bool On)
{
    showDecValue_ = On;
    forEachWindow([&](TFWrkList& w) { w.Core().ShowDecValue = On; });
}

void TWrkLists::SetDataPath(const QString& Path)
{
    dataPath_ = Path;
    forEachWindow([&](TFWrkList& w) { w.Core().SaveDlgInitialDir = Path; });
}

void TWrkLists::SetOnGetErrorText(TOnGetErrorText Ev)
{
    onGetErrorText_ = std::move(Ev);
    forEachWindow([&](TFWrkList& w) { w.Core().OnGetErrorText = onGetErrorText_; });
}

void TWrkLists::SetInteraction(std::shared_ptr<IListInteraction> Ui)
{
    interaction_ = std::move(Ui);
    forEachWindow([&](TFWrkList& w) { w.Core().SetInteraction(interaction_); });
}

TFWrkList* TWrkLists::OpenList(const QString& FileName)
{
    if (!FileName.isEmpty()) {
        for (const QPointer<TFWrkList>& w : slots_)
            if (w && !w->Core().FileName.isEmpty() && SameListFile(w->Core().FileName, FileName))
                return w;
    }
    const int slot = FindFreeSlot();
    if (slot < 0)
        return nullptr;

    auto* w = new TFWrkList(slot);
    slots_[size_t(slot)] = w;
    setCaptionFor(*w);
    // Cascades from the main form's bar frame, so SetTools must run before this to place windows
    // under the real bar.
    w->move(WrkListPosition(tools_->MainForm.BarFrame(), slot));

    // A window outliving the manager finds no manager to tell.
    QPointer<TWrkLists> self(this);
    w->OnReleaseSlot = [self](int no) {
        if (self)
            self->ReleaseSlot(no);
    };
    TWrkListCore& c = w->Core();
    c.SetInteraction(interaction_);
    w->SetScheduler(scheduler_);
    c.Project = project_;
    w->SetLanguage(language_);
    c.OnGetErrorText = onGetErrorText_;
    w->ClpBrd = clpBrd_;
    w->DragDropObj = dragDrop_;
    w->Tools = tools_;
    // A window that reports a new directory updates the manager, which passes it on to every
    // window.
    c.OnDataPath = [self](const QString& dir) {
        if (self)
            self->SetDataPath(dir);
    };

    c.SaveDlgInitialDir = dataPath_;
    pushTexts(*w);
    c.ShowDecValue = showDecValue_;
    c.Separator = separator_;

    if (!FileName.isEmpty() && w->LoadFromFile(FileName) != 0) {
        // The window keeps its new-list caption and the rows read so far,
        // so saving asks for a name rather than overwriting the file with
        // part of it.
        const TListReadReport& r = c.LoadReport;
        TListReadMessage m;
        // If the file was not read at all, the message is the generic text with the file name
        // added; otherwise ListReadMessage builds it from the report.
        if (r.Stop == TListReadReport::stNotRead)
            m.Lines = TVortalinPrj::splitLines(Text(wltLoadErrorMsg)) << FileName;
        else
            m = ListReadMessage(r, FileName, texts_);
        c.Interaction().Message(m.Lines, {QStringLiteral("0OK")}, Text(wltLoadErrorHeader), pmiError, m.P1, m.P2,
                                m.P3, 0, 0);
    }
    return w;
}
