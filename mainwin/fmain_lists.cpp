// The main window's shared list objects: the internal clipboard, the drag
// object, the work-list manager and the inverter choice.
#include "mainwin/fmain.h"

#include "config/lang_lookup.h"

#include "comm/prot_sel.h"
#include "comm/scheduler.h"
#include "config/drag_drop.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "config/vortalin_clpbrd.h"
#include "desktop/shared_objects.h"
#include "dialogs/clpbrd_qt_sink.h"
#include "dialogs/inv_sel_dlg.h"
#include "lists/wrk_lists.h"

namespace {

// The work lists' questions go through the main window's dialogs, so that
// they are shown (and, in tests, recorded) in one place.
class TMainListInteraction : public IListInteraction {
public:
    // The interaction is only referenced, not owned: it must outlive this object and every shared
    // pointer to it that the work lists hold.
    explicit TMainListInteraction(IMainInteraction& ui) : ui_(ui) {}
    int Message(const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                const QString& P1, const QString& P2, const QString& P3, int Default, int Cancel) override
    {
        // Every argument is passed on unchanged, and the index of the chosen button comes back as
        // the main dialog returns it.
        return ui_.Message(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    }
    QString ChooseSaveFile(const TSaveDlgOptions& Options) override { return ui_.ChooseSaveFile(Options); }

private:
    IMainInteraction& ui_;
};

}  // namespace

// Only creates the objects; their texts, project, scheduler, clipboard and drag links are given
// later by pushListTexts, which must run after this.
void TFMain::createListObjects()
{
    DragDrop = new TDragDrop(this);
    WrkLists = new TWrkLists(this);
    WrkLists->SetInteraction(std::make_shared<TMainListInteraction>(*ui_));
    ClpBrd = new TVortalinClpBrd(this);
    ClpBrd->SetSink(std::make_shared<TQtClpBrdSink>());
    InvSel = new TfrmInvSel();
}

// Each pointer is set to null after its delete, so the null checks in listSettingsChanged skip the
// objects once they are gone.
void TFMain::releaseListObjects()
{
    delete InvSel;
    InvSel = nullptr;
    delete WrkLists;
    WrkLists = nullptr;
    delete ClpBrd;
    ClpBrd = nullptr;
    delete DragDrop;
    DragDrop = nullptr;
}

void TFMain::pushListTexts()
{
    // Dereferences the texts, settings and work-list manager unchecked, so createListObjects and
    // the text loading must come first.
    const TVortalinText& t = *langTexts_;
    const TProgCfg& cfg = *progCfg_;
    TWrkLists& m = *WrkLists;
    m.SetTexts(t, cfg.AppName, cfg.VersionText);
    m.SetShowDecValue(cfg.ShowDecValue);
    m.SetDataPath(cfg.DataPath);
    m.SetScheduler(scheduler_);
    m.SetProject(project_);
    m.SetVortalinClipBoard(ClpBrd);
    m.SetDragDropObj(DragDrop);
    // The lambda reads langTexts_ each time it is called, so error texts follow whatever language
    // file is loaded by then.
    m.SetOnGetErrorText([this](int code) { return LangLookup::ErrorText(langTexts_.get(), code); });
    listSettingsChanged(cfg);

    // The same text keys as the message dialog's OK and cancel buttons.
    InvSel->SetOkText(LangLookup::Text(&t, 0, 6));
    InvSel->SetCancelText(LangLookup::Text(&t, 0, 7));
    InvSel->SetCaptionText(LangLookup::Text(&t, 5, 0));
    InvSel->SetProject(project_);
}

void TFMain::listSettingsChanged(const TProgCfg& Cfg)
{
    if (WrkLists) {
        // Only the first character of the separator is used, so ";," gives ';'; an empty setting
        // is passed as the null character.
        WrkLists->SetSeparator(Cfg.Separator.isEmpty() ? QChar(u'\0') : Cfg.Separator.at(0));
        WrkLists->SetShowDecValue(Cfg.ShowDecValue);
        WrkLists->SetLanguage(Cfg.lng);
    }
    if (InvSel) {
        InvSel->CloseOnOK = Cfg.CloseOnOK;
        InvSel->CloseOnCancel = Cfg.CloseOnCancel;
    }
}
