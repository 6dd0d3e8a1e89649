/*
 * Wraps the project explorer window for the main window. The constructor creates the window hidden
 * and wires its callbacks to the main form and the remark editor. The overridden methods forward
 * shows, project events and inverter states to the window and its core. TextsChanged hands the
 * core the project, takes the scheduler slot once, and then fills texts and captions from the
 * language file through explTexts and pushCaptions. pushSettings copies the display options and
 * rebuilds the tree only when a filter flag changed; Show builds the tree on first use, while the
 * core has no root.
 */
#include "mainwin/prj_expl_kind.h"

#include "config/lang_lookup.h"

#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "desktop/max_placement.h"
#include "dialogs/window_tools.h"
#include "explorer/prj_expl.h"
#include "lists/rem_edit.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"

#include <QTreeWidget>

namespace {

// The explorer's texts from section 3 of the language file (a few shared
// ones from sections 0 and 4).
TPrjExplTexts explTexts(const TVortalinText& t)
{
    TPrjExplTexts x;
    // Reads an entry of section 3; t is captured by reference, so the lambda is only used within
    // this call.
    auto s = [&t](int i) { return LangLookup::Text(&t, 3, i); };
    x.tsGrpListCaption = s(3);
    x.tsParaListCaption = s(4);
    x.NameText = s(15);
    x.IdText = s(23);
    x.ValText = s(24);
    x.NotActText = s(52);
    x.tsPlaintextCaption = s(53);
    x.tsScopeCaption = s(54);
    x.tsWorkCaption = s(55);
    x.tsProgCaption = s(56);
    x.tsRemCaption = s(57);
    x.SbInvText = s(58);
    x.SbSetAdrModeText = s(59);
    x.SbSetPtrText = s(60);
    x.SbActSetText = s(61);
    x.SbPasswordText = s(62);
    x.NotProgText = s(63);
    x.IndOnlyText = s(64);
    x.NoText = s(65);
    x.YesText = s(66);
    // RWText takes all the lines of entry 67 rather than a single text.
    x.RWText = LangLookup::Lines(&t, 3, 67);
    x.EditSetPtrText = s(68);
    x.EditSetText = s(69);
    x.EditPasswordText = s(70);
    x.IndirectText = s(71);
    x.tsLinkedFilesCaption = s(72);
    x.HeaderText = s(73);
    x.NotConnectedText = s(74);
    x.ConnectedText = s(75);
    x.IncorrectIdText = s(76);
    x.ExpandSetDisplText = s(77);
    x.CollapseSetDisplText = s(78);
    x.VariableValueText = s(79);
    // The last four entries come from sections 7, 4 and 0 instead of 3.
    x.PathText = LangLookup::Text(&t, 7, 23);
    x.InvText = LangLookup::Text(&t, 4, 0);
    x.SetText = LangLookup::Text(&t, 4, 2);
    x.UnknownInvText = LangLookup::Text(&t, 0, 4);
    return x;
}

// Writes the tab, field, column and pop-up texts into the window; each field caption is addressed
// by the field's name as a string.
void pushCaptions(const TVortalinText& t, TFPrjExpl& w)
{
    // Page tabs: list, project, inverter, group, parameter, plain texts,
    // bit field, named value, details.
    const int pages[9] = {4, 1, 2, 5, 6, 8, 9, 10, 7};
    for (int i = 0; i < 9; ++i)
        w.SetPageText(i, LangLookup::Text(&t, 3, pages[i]));
    // Several fields share an entry, for example lbTextId and lbPtTextId both take 47, and lbName,
    // lbDefName and lbSubName all take 15.
    const std::pair<const char*, int> labels[] = {
        {"lbPrjName", 11},     {"lbWatchInterval", 12}, {"lbRemarks", 13},      {"lbInvName", 17},
        {"lbInvAdr", 18},      {"lbInvPrjCfgId", 19},   {"lbInvCfgIdInUse", 20}, {"lbInvCfgId", 21},
        {"lbInvCfgFile", 80},  {"lbInvCfgDate", 81},
        {"lbInvState", 22},    {"lbGrpIndex", 25},      {"lbGrpId", 26},         {"lbGrpShortcut", 27},
        {"lbGrpProp", 28},     {"lbGrpMaxPara", 29},    {"lbGrpLastPara", 30},   {"lbGrpBaseAddr", 31},
        {"lbGrpName", 32},     {"lbUpperLim", 34},      {"lbLowerLim", 35},      {"lbDefVal", 36},
        {"lbResolution", 37},  {"lbProgrammable", 38},  {"lbWriteProt", 39},     {"lbEnter", 40},
        {"lbAttr", 41},        {"lbFlags", 42},         {"lbMul", 43},           {"lbDiv", 44},
        {"lbOffset", 45},      {"lbFormat", 46},        {"lbTextId", 47},        {"lbPtTextId", 47},
        {"lbDefCount", 48},    {"lbDefMask", 50},       {"lbAddr", 14},          {"lbName", 15},
        {"lbIdText", 23},      {"lbDefName", 15},       {"lbSubName", 15},       {"lbSubValue", 24},
    };
    for (const auto& [name, i] : labels)
        w.SetFieldCaption(QLatin1String(name), LangLookup::Text(&t, 3, i));
    // These four are set one by one; lbInvProt takes its text from section 7.
    w.SetFieldCaption(QStringLiteral("lbSubAttr"), LangLookup::Text(&t, 3, 51));
    w.SetFieldCaption(QStringLiteral("labPrjInvList"), LangLookup::Text(&t, 3, 58));
    w.SetFieldCaption(QStringLiteral("labDefIndList"), LangLookup::Text(&t, 3, 49));
    w.SetFieldCaption(QStringLiteral("lbInvProt"), LangLookup::Text(&t, 7, 20));
    // The columns of the project's inverters, a plain-text table and a
    // definition's values.
    w.InvListView->setHeaderLabels(
        {LangLookup::Text(&t, 3, 14), LangLookup::Text(&t, 3, 15), LangLookup::Text(&t, 3, 16)});
    w.lvPlainText->setHeaderLabels({LangLookup::Text(&t, 3, 50), LangLookup::Text(&t, 3, 15)});
    w.lvSubInd->setHeaderLabels(
        {LangLookup::Text(&t, 3, 24), LangLookup::Text(&t, 3, 51), LangLookup::Text(&t, 3, 15)});
    // The list's pop-up entries shared with the main menu.
    w.MiEditVal->setText(LangLookup::Text(&t, 5, 3));
    w.MiCopy->setText(LangLookup::Text(&t, 5, 6));
    w.MiMarkAll->setText(LangLookup::Text(&t, 5, 9));
}

void pushSettings(const TProgCfg& c, TFPrjExpl& w)
{
    TPrjExplCore& core = w.Core();
    core.Separator = c.Separator;
    core.ShowDecValue = c.ShowDecValue;
    core.ShowParaInfo = c.ShowParaInfo;
    // The filter flags are compared before they are overwritten, so a rebuild is only asked for
    // when ShowInvisible or ShowSupervisor really changed.
    const bool filters = core.ShowInvisible != c.ShowInvisible || core.ShowSupervisor != c.ShowSupervisor;
    core.ShowInvisible = c.ShowInvisible;
    core.ShowSupervisor = c.ShowSupervisor;
    core.SetShowPTInfo(c.ShowPlainTextInfo);
    core.SetLanguage(c.lng);
    // A tree not built yet is left for Show to build, so settings arriving before the first show
    // cost no rebuild.
    if (filters && core.Root())
        w.RebuildTree();
}

} // namespace

// Only the pointer to the window is kept here; Owner owns it.
TPrjExplKind::TPrjExplKind(QWidget* Owner, const TWindowTools& Tools)
    : project_(Tools.Project), scheduler_(Tools.Scheduler)
{
    // main is a local copy captured by value, so the callbacks do not depend on Tools outliving
    // the constructor.
    const TMainFormRef main = Tools.MainForm;
    w_ = new TFPrjExpl(Owner);
    TFPrjExpl* w = w_;
    w->hide();
    w->MainForm = Tools.MainForm;
    w->ValEdit = Tools.ValEdit;
    w->SetEdit = Tools.SetEdit;
    w->ClpBrd = Tools.ClpBrd;
    w->DragDrop = Tools.DragDrop;
    // Maximised, it fills the work area below the bar.
    InstallMaxPlacement(w);
    // Closing the window clears its shown state on the main form's bar.
    w->OnClosed = [main] { main.WindowShown(TBarWindow::PrjExpl, false); };
    // Linked files are opened by the main window.
    w->Core().OnPrjChgReq = [main](QObject* Sender, int Code, const QString& FileName) {
        main.PrjChgReq(Sender, Code, FileName);
    };
    // An open remark editor no longer writes to its former owner.
    QPointer<TfrmRemEdit> rem = Tools.RemEdit;
    w->DetachRemarkEditor = [rem] {
        // A visible editor is handed a blank remark with no owner, so it stops writing to this
        // window; a hidden one is left alone.
        if (rem && rem->isVisible())
            rem->EditRemark(QStringLiteral(" "), QString(), nullptr);
    };
}

// The inverter, language and file name are ignored; the explorer shows the whole project.
QWidget* TPrjExplKind::Show(int, int, const QString&)
{
    // Builds the tree lazily on the first show, when the core still has no root.
    if (!w_->Core().Root())
        w_->RebuildTree();
    w_->show();
    w_->raise();
    w_->activateWindow();
    return w_;
}

void TPrjExplKind::RebuildTree()
{
    w_->RebuildTree();
}

int TPrjExplKind::CurrentInv() const
{
    // A negative CurAdr, meaning no current inverter, is reported as 0.
    return w_->Core().CurAdr < 0 ? 0 : w_->Core().CurAdr;
}

void TPrjExplKind::InvStateChanged(int InvAdr, int NewState)
{
    w_->Core().SetInvState(InvAdr, NewState);
}

// Each change bit runs its own update; with several bits set they run in the order general, files,
// names.
void TPrjExplKind::ProjectChanged(TPrjChanges Chg)
{
    TPrjExplCore& core = w_->Core();
    if (Chg & pcGeneral)
        core.UpdatePrjProps();
    if (Chg & pcFiles)
        core.UpdateFileLists();
    if (Chg & pcInvName)
        core.UpdateInvNames();
}

void TPrjExplKind::TextsChanged(const TVortalinText& Texts, const TProgCfg& Cfg)
{
    TPrjExplCore& core = w_->Core();
    // The project is handed over before the texts so that the later steps already see it.
    core.Project = project_;
    // A negative slot means none has been taken yet, so SetScheduler runs only once however often
    // the texts change.
    if (core.SchedSlot() < 0)
        core.SetScheduler(scheduler_, w_);
    const TVortalinText* t = &Texts;
    // The lambda keeps a pointer to Texts, so that text object must live as long as the core may
    // ask for error texts.
    core.OnGetErrorText = [t](int code) { return LangLookup::ErrorText(t, code); };
    w_->SetTexts(explTexts(Texts));
    pushCaptions(Texts, *w_);
    // Settings are pushed after the texts, so a filter change rebuilds the tree with the new
    // texts.
    pushSettings(Cfg, *w_);
}

void TPrjExplKind::SettingsChanged(const TProgCfg& Cfg)
{
    pushSettings(Cfg, *w_);
}
