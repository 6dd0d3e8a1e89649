// The main window: start-up sequence, bar placement, shutdown and focus.
#include "mainwin/fmain.h"

#include "config/lang_lookup.h"
#include "dialogs/menu_letters.h"
#include "mainwin/bar_menu_keys.h"
#include "mainwin/fmain_helpers.h"

#include "comm/prot_sel.h"
#include "comm/scheduler.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "config/store_save.h"
#include "desktop/window_place.h"
#include "desktop/window_wait.h"
#include "dialogs/file_dlg.h"
#include "dialogs/menu_letters.h"
#include "dialogs/message_dlg.h"
#include "mainwin/editor_windows.h"
#include "mainwin/file_cfg_ids.h"
#include "mainwin/fsplash.h"
#include "mainwin/shared_objects.h"
#include "mainwin/startup_files.h"
#include "mainwin/startup_texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QScreen>

using namespace fmain_detail;

// ------------------------------------------------------------------ start-up

void TFMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // No resize handle below the tool bar; again once the window system has
    // the window, since Qt sets its own hints while it maps it.
    SetX11NoResize(this);
    QMetaObject::invokeMethod(this, [this] { SetX11NoResize(this); }, Qt::QueuedConnection);
    updateBarHints();
}

void TFMain::setVisible(bool visible)
{
    if (!visible || Shown || isVisible()) {
        QMainWindow::setVisible(visible);
        return;
    }
    // Until the start-up has given the bar its texts and its place, the
    // user sees the splash and the windows of the start-up, not a bar with
    // the built-in texts at its first size.
    showRequested_ = true;
    if (!startupQueued_ && !inStartup_) {
        startupQueued_ = true;
        QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
    }
}

void TFMain::splashText(const QString& text)
{
    if (Splash)
        Splash->SetState(text);
    QCoreApplication::processEvents();
}

bool TFMain::startupFailed(const QString& text)
{
    ui_->ErrorBox(text);
    inStartup_ = false;
    ui_->Terminate(1);
    return false;
}

int TFMain::newPrjFromSettings()
{
    return project_->NewPrj(QString(), progCfg_->MinInvAdr, progCfg_->MaxInvAdr, progCfg_->Watchinterval,
                            progCfg_->DefProts);
}

void TFMain::copyBaudRatesBack()
{
    const TBaudRate din = ProtSel->Ansi()->GetBaudrate();
    const TBaudRate zelk = ProtSel->Zelk()->GetBaudrate();
    if (progCfg_->Din.Baudrate != din || progCfg_->Zelk.Baudrate != zelk)
        progCfg_->Modified = true;
    progCfg_->Din.Baudrate = din;
    progCfg_->Zelk.Baudrate = zelk;
}

void TFMain::FormShow()
{
    if (Shown || inStartup_)
        return;
    inStartup_ = true;
    // Installed after the windows' rules (the program's entry composed them
    // before this), so that it sees an Alt letter before a text field's rule.
    if (!BarMenuKeys)
        BarMenuKeys = new TBarMenuKeys(MainMenu1);
    TProgCfg& cfg = *progCfg_;
    if (!loadSettings())
        return;
    loadResources();
    applyMenuSettings();
    // The index of the configuration files.
    splashText(QStringLiteral("Checking parameter files"));
    cfg.ScanBinFiles();
    if (!loadLanguageFile() || !holdSingleInstance())
        return;
    const TVortalinText& t = *langTexts_;
    // The help file of the program language; the manuals entry needs a
    // manual folder.
    HelpFile = ChooseHelpFile(cfg.ApplicationPath, cfg.ProgLng);
    miInvManuals->setEnabled(!cfg.ManualPath.isEmpty());
    // Filter and folder of the file-open dialog.
    OpenDlgFilter = OpenDialogFilter(t);
    OpenDlgDir = cfg.DataPath;
    // Texts of the editors and the options dialog.
    pushTexts();
    fillButtonLists();
    wireProject();
    pushPrjTexts();
    // Texts of the work-list manager, the explorer and the other kinds of
    // windows.
    pushListTexts();
    forEachKind([&](IWindowKind& k) { k.TextsChanged(t, cfg); });
    // Texts and settings of the print window.
    Editors->SetUpPrintWindow(t, cfg);
    openStartProject();
    // The serial rates the project's drivers now use become the settings'.
    copyBaudRatesBack();
    // The scheduler starts on the protocol selector.
    splashText(QStringLiteral("Reading inverter cfg"));
    scheduler_->Attach(ProtSel);
    scheduler_->SetActive(true);
    finishStartup();
}

bool TFMain::loadSettings()
{
    TProgCfg& cfg = *progCfg_;
    // Let the splash window paint; no window is active yet.
    QCoreApplication::processEvents();
    CurOpFuncs = nullptr;
    CurContext = nullptr;
    // The settings; without them the program cannot run.
    splashText(QStringLiteral("Registry load"));
    if (!cfg.LoadFromRegistry())
        return startupFailed(QStringLiteral("Invalid registry.\nPlease re-install program."));
    // Everything that follows the settings, the drivers among them.
    ProgCfgChanged(&cfg);
    return true;
}

// Caption, program icon and splash picture from the settings.
void TFMain::loadResources()
{
    TProgCfg& cfg = *progCfg_;
    bool ok = true;
    setWindowTitle(cfg.AppName + QStringLiteral("     "));
    QCoreApplication::setApplicationName(cfg.AppName);
    QPixmap icon;
    if (icon.load(cfg.ApplicationPath + cfg.AppIcon))
        QApplication::setWindowIcon(QIcon(icon));
    else
        ok = false;
    if (Splash && !Splash->LoadPicture(cfg.ApplicationPath + cfg.AppPicture))
        ok = false;
    if (!ok)
        ui_->ErrorBox(QStringLiteral("Error loading resources."));
}

// The help entries and the fieldbus window's entry as the settings allow.
void TFMain::applyMenuSettings()
{
    const TProgCfg& cfg = *progCfg_;
    const THelpMenuVisibility help = HelpMenuVisibility(cfg.NoAdvHelpMenu);
    miInhalt->setVisible(help.miInhalt);
    miHowTo->setVisible(help.miHowTo);
    N8->setVisible(help.N8);
    miInvManuals->setVisible(help.miInvManuals);
    N9->setVisible(help.N9);
    MenuFBS->setVisible(cfg.EnableFbsWindow);
}

// The language file of the program language; none installed ends the
// start-up, and so does one that cannot be read.
bool TFMain::loadLanguageFile()
{
    const TProgCfg& cfg = *progCfg_;
    splashText(QStringLiteral("Reading language file"));
    const QString lngFile = ChooseLanguageFile(cfg.ApplicationPath, cfg.ProgLng);
    if (lngFile.isEmpty())
        return startupFailed(QStringLiteral("Fatal Error:\nNo language file installed !"));
    if (!langTexts_->LoadFromFile(lngFile, Language::CodePageOf(cfg.ProgLng)))
        return startupFailed(QStringLiteral("Error reading language file \n") + lngFile);
    return true;
}

// A second instance says so and ends. The button lists are filled only
// further down; the message uses what list 1 will hold, so that it has its
// OK button.
bool TFMain::holdSingleInstance()
{
    const TVortalinText& t = *langTexts_;
    if (Mutex.Acquire(QLatin1String(MutexName)) == TSingleInstanceLock::lrAlreadyExists) {
        ui_->Message(LangLookup::Lines(langTexts_.get(), 0, 43), {QStringLiteral("0") + LangLookup::Text(&t, 0, 6)},
                     progCfg_->AppName, icInformation, {}, {}, {}, 0, -1);
        inStartup_ = false;
        ui_->Terminate(1);
        return false;
    }
    return true;
}

// The message dialog's button lists.
void TFMain::fillButtonLists()
{
    const TVortalinText& t = *langTexts_;
    ButtonLists[0] = {QStringLiteral("0") + LangLookup::Text(&t, 0, 6)};
    ButtonLists[1] = {QStringLiteral("3") + LangLookup::Text(&t, 0, 8),
                      QStringLiteral("4") + LangLookup::Text(&t, 0, 9)};
    ButtonLists[2] = {QStringLiteral("8") + LangLookup::Text(&t, 0, 10),
                      QStringLiteral("6") + LangLookup::Text(&t, 0, 7)};
    ButtonLists[3] = {QStringLiteral("3") + LangLookup::Text(&t, 0, 8),
                      QStringLiteral("4") + LangLookup::Text(&t, 0, 9),
                      QStringLiteral("6") + LangLookup::Text(&t, 0, 7)};
    ButtonLists[4] = {QStringLiteral(":") + LangLookup::Text(&t, 2, 23),
                      QStringLiteral(":") + LangLookup::Text(&t, 2, 24),
                      QStringLiteral(":") + LangLookup::Text(&t, 2, 25)};
}

// The project: its dialogs, drivers, scheduler, events and folders.
void TFMain::wireProject()
{
    const TProgCfg& cfg = *progCfg_;
    TVortalinPrj& prj = *project_;
    ui_->InstallPrjDialogs(prj, this);
    prj.ProtSel = ProtSel;
    prj.SetScheduler(scheduler_);
    prj.OnInvStateChanged = [this](QObject* s, int a, int st) { PrjDataInvStateChanged(s, a, st); };
    prj.OnPrjChanged = [this](QObject* s, TPrjChanges c) { PrjDataInvListChanged(s, c); };
    prj.OnInvProtChanged = [this](QObject* s, int a, TProt p) { PrjDataInvProtChanged(s, a, p); };
    prj.BinPath = cfg.BinPath;
    prj.DataPath = cfg.DataPath;
    prj.FilterStr = OpenDlgFilter;
    prj.ParaLanguage = cfg.SecondLng;
}

// The texts of the project, its messages and its dialogs.
void TFMain::pushPrjTexts()
{
    const TVortalinText& t = *langTexts_;
    TVortalinPrj& prj = *project_;
    // The project, its dialog rows and its messages read their texts by key.
    prj.SetTexts(&t);
    prj.ReadTitle = LangLookup::Text(&t, 7, 38);
    prj.LoadTitle = LangLookup::Text(&t, 7, 38);
    prj.GroupText = LangLookup::Text(&t, 7, 37);
    prj.CancelText = LangLookup::Text(&t, 7, 10);
}

// The project named on the command line, or a new one from the
// default-project settings; a failure lets the user end the program.
void TFMain::openStartProject()
{
    TVortalinPrj& prj = *project_;
    splashText(QStringLiteral("Reading project data"));
    int rc = 0;
    switch (ClassifyCommandLine(CmdLineParam)) {
    case clNone:
        splashText(QStringLiteral("Building new project"));
        rc = newPrjFromSettings();
        break;
    case clDownList:
        rc = prj.NewPrjForFile(CmdLineParam, GetDwnFileCfgId(CmdLineParam), -1, -1, -1, wkDownList);
        break;
    case clScope: {
        const auto ids = ReadScopeFileCfgIds(CmdLineParam);
        rc = prj.NewPrjForFile(CmdLineParam, ids[0], ids[1], ids[2], ids[3], wkScope);
        break;
    }
    case clProject:
        // The start-up's own words head the box that says why.
        if (!loadProject(CmdLineParam, QStringLiteral("Error loading projectfile"))) {
            splashText(QStringLiteral("Building new project"));
            rc = newPrjFromSettings();
        }
        break;
    }
    if (rc != 0 &&
        ui_->Message(LangLookup::Lines(langTexts_.get(), 0, 46), ButtonList(2), QString(), icInformation, {}, {}, {}, 0,
                     1) == 1) {
        exitStatus_ = 1;
        closeRequested_ = true;
    }
}

// The splash goes, the bar gets its texts and its place, and the windows
// saved with the project come back.
void TFMain::finishStartup()
{
    // The splash window goes.
    if (Splash) {
        Splash->hide();
        delete Splash.data();
    }
    // The bar's own texts; hexadecimal display starts off.
    pushMainTexts();
    MenuHexdisplay->setChecked(false);
    // The bar into the work area and on screen, then the windows saved with
    // the project below it.
    PlaceBarInWorkArea();
    // Ended by the user during the start-up: closed without coming on
    // screen first.
    if (showRequested_ && !closeRequested_)
        showPlacedBar();
    RestoreWindows();
    Shown = true;
    inStartup_ = false;
    if (closeRequested_)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TFMain::pushTexts()
{
    Editors->SetUp(*langTexts_, *progCfg_, project_, scheduler_);
    PushOptDlgTexts(*OptDlg, *langTexts_);
}

void TFMain::pushMainTexts()
{
    const TVortalinText& t = *langTexts_;
    MenuFile1->setTitle(LangLookup::Text(&t, 5, 21));
    MenuNewProject1->setText(LangLookup::Text(&t, 3, 0));
    MenuNewDownloadList1->setText(LangLookup::Text(&t, 2, 12));
    MenuNewWorkList1->setText(LangLookup::Text(&t, 4, 7));
    MenusaveParas->setText(LangLookup::Text(&t, 5, 46));
    MenuSaveAs1->setText(LangLookup::Text(&t, 5, 12));
    MenuPrint1->setText(LangLookup::Text(&t, 5, 13));
    MenuQuit1->setText(LangLookup::Text(&t, 5, 25));
    MenuEdit1->setTitle(LangLookup::Text(&t, 5, 22));
    MenuMarkAll1->setText(LangLookup::Text(&t, 5, 9));
    MenuSearch1->setText(LangLookup::Text(&t, 5, 28));
    MenuDefaultSettings1->setText(LangLookup::Text(&t, 5, 26));
    MenuChangeProject1->setText(LangLookup::Text(&t, 5, 27));
    MenuView1->setTitle(LangLookup::Text(&t, 5, 23));
    MenuHelp1->setTitle(LangLookup::Text(&t, 5, 24));
    MenuSavePrj->setText(LangLookup::Text(&t, 5, 33));
    MenuSavePrjAs->setText(LangLookup::Text(&t, 5, 34));
    MenuCopyPrj->setText(LangLookup::Text(&t, 5, 35));
    MenuPrjExpl->setText(LangLookup::Text(&t, 3, 73));
    MenuInverterScope->setText(LangLookup::Text(&t, 1, 44));
    MenuOperatorParameter->setText(LangLookup::Text(&t, 5, 44));
    MenuQuintel->setText(LangLookup::Text(&t, 5, 47));
    MenuHexdisplay->setText(LangLookup::Text(&t, 5, 42));
    miWindows->setTitle(LangLookup::Text(&t, 5, 29));
    miArrangeVertical->setText(LangLookup::Text(&t, 5, 30));
    miArrangeHorizontal->setText(LangLookup::Text(&t, 5, 31));
    miArrangeOverlapped->setText(LangLookup::Text(&t, 5, 32));
    MiNext->setText(LangLookup::Text(&t, 5, 45));
    miInhalt->setText(LangLookup::Text(&t, 5, 36));
    miHowTo->setText(LangLookup::Text(&t, 5, 37));
    miInvManuals->setText(LangLookup::Text(&t, 5, 39));
    HelpAboutItem->setText(LangLookup::Text(&t, 5, 40));
    // Tool buttons: their hint is the entry's caption or the other way round.
    const std::pair<QAction*, QString> hinted[] = {
        {MenuOpen1, LangLookup::Text(&t, 5, 10)}, {MenuSave1, LangLookup::Text(&t, 5, 11)},
        {MenuCut1, LangLookup::Text(&t, 5, 5)},   {MenuCopy1, LangLookup::Text(&t, 5, 6)},
        {MenuPaste1, LangLookup::Text(&t, 5, 7)}, {MenuDelete1, LangLookup::Text(&t, 5, 8)}};
    for (const auto& [a, hint] : hinted) {
        a->setText(hint);
        a->setToolTip(hint);
    }
    for (QAction* a : {MenuNewDownloadList1, MenuNewWorkList1, MenuChangeProject1, MenuPrjExpl, MenuInverterScope})
        a->setToolTip(a->text());
    MenuFBS->setText(QStringLiteral("Feldbus"));
    // The file dialogs' titles: the Open hint and the Save as entry.
    SetFileDlgTitles(LangLookup::Text(&t, 5, 10), LangLookup::Text(&t, 5, 12));
    // The texts are shared with windows' captions and hints, which show no
    // letter: the entries' letters are chosen here, in every language. The
    // file commands used most choose theirs before the rarer ones above them.
    MarkMenuLetters(MenuFile1, {MenuOpen1, MenuSave1, MenuSaveAs1});
    for (QMenu* m : {MenuEdit1, MenuView1, miWindows, MenuHelp1})
        MarkMenuLetters(m);
}

QRect TFMain::barInWorkArea()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return geometry();
    return PlaceBar(geometry(), FrameMargins(this), barArea_.Of(s->availableGeometry()), BarClientHeight(), true);
}

void TFMain::showPlacedBar()
{
    showRequested_ = false;
    // Its frame is known once the window manager has framed it: placed
    // again with it, before the windows below the bar are placed.
    ShowAndWaitUntilExposed(this, BarFrameWaitMs, [this] { QMainWindow::setVisible(true); });
    PlaceBarInWorkArea();
}

void TFMain::PlaceBarInWorkArea()
{
    setGeometry(barInWorkArea());
    barPlaced_ = true;
    updateBarHints();
}

void TFMain::updateBarHints()
{
    if (!isVisible() || !testAttribute(Qt::WA_WState_Created))
        return;
    // Not while a maximise request is being answered: the bar is across the
    // whole work area for a moment then.
    if (!barPlaced_ || barSettling_ || (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    // The work area's top as it is without the bar's strut.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect frame = frameGeometry();
    const int topEdge = s ? barArea_.Of(s->availableGeometry()).top() : frame.top();
    const TBarStrut strut = BarStrut(frame, topEdge, devicePixelRatioF());
    if (strut == strut_)
        return;
    if (SetX11Strut(this, strut)) {
        strut_ = strut;
        barArea_.StrutSet(strut.Rows > 0 ? frame.bottom() + 1 : 0);
    }
}

void TFMain::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    if (strut_.Rows > 0 && SetX11Strut(this, TBarStrut())) {
        strut_ = TBarStrut();
        barArea_.StrutSet(0);
    }
}

void TFMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Always a bar: only the height is fixed; left, top and width stay.
    if (height() != BarClientHeight())
        setGeometry(PlaceBar(geometry(), {}, {}, BarClientHeight(), false));
    keepBarInWorkArea();
    updateBarHints();
}

void TFMain::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    keepBarInWorkArea();
    updateBarHints();
}

void TFMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // A window manager keeps a maximised window at full height: a maximise
    // request places the bar across the top of the work area instead.
    if (e->type() != QEvent::WindowStateChange)
        return;
    if ((windowState() & Qt::WindowMaximized) && !barSettling_) {
        barSettling_ = true;
        barPlacements_ = 0;
    }
    keepBarInWorkArea();
}

// The window system answers a maximise request and the un-maximise that
// follows it asynchronously and in no fixed order: the maximised geometry,
// the state changes and, once un-maximised, the geometry from before the
// request can all arrive after the bar was placed. So after the request,
// each answer that leaves the bar elsewhere places it again, until the
// window system has been quiet for a moment. A later move by the user is
// left alone.
void TFMain::keepBarInWorkArea()
{
    if (!barSettling_)
        return;
    barSettle_->start();
    if ((windowState() & Qt::WindowMaximized) || geometry() != barInWorkArea())
        queueBarPlacement();
}

void TFMain::queueBarPlacement()
{
    if (barPlacementQueued_)
        return;
    barPlacementQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            barPlacementQueued_ = false;
            // A window system that never lets go is not fought forever.
            if (!barSettling_ || ++barPlacements_ > MaxBarPlacements) {
                barSettling_ = false;
                return;
            }
            if (windowState() & Qt::WindowMaximized)
                setWindowState(windowState() & ~Qt::WindowMaximized);
            PlaceBarInWorkArea();
            barSettle_->start();
        },
        Qt::QueuedConnection);
}

// ------------------------------------------------------------------ shutdown

void TFMain::closeEvent(QCloseEvent* e)
{
    if (inStartup_) {
        // Takes effect when the start-up has ended.
        closeRequested_ = true;
        e->ignore();
        return;
    }
    if (closing_) {
        e->accept();
        return;
    }
    closing_ = true;
    // Every window closes; each asks about its unsaved list.
    CloseAllWindows();
    // Changed settings go back to the store; a store that cannot be written
    // is said, with its file and the reason.
    if (progCfg_->Modified && !progCfg_->SaveToRegistry())
        ui_->Message(SettingsNotSavedLines(langTexts_.get(), progCfg_->SaveError, progCfg_->RegistryPath), ButtonList(1), progCfg_->AppName,
                     icError, progCfg_->RegistryPath, {}, {}, 0, 0);
    // A modified project is offered for saving.
    if (project_ && project_->Modified) {
        if (ui_->Message(LangLookup::Lines(langTexts_.get(), 7, 47), ButtonList(2),
                         LangLookup::Text(langTexts_.get(), 5, 33), icInformation, {}, {}, {}, 0, 1) == 0)
            saveProjectAtQuit();
    }
    leaveClipboardViewer();
    e->accept();
    ui_->Terminate(exitStatus_);
}

void TFMain::saveProjectAtQuit()
{
    project_->SaveToFile(project_->FileName);
    // Not written (the file system refused it, or no name was given): the
    // user chooses another name or to quit without it, as often as it takes.
    // Closing is never refused, and only the choice itself discards the
    // project: the question has no cancel (so no close box), and Escape
    // chooses another name.
    const TVortalinText* t = langTexts_.get();
    const QStringList buttons{QStringLiteral("3") + LangLookup::Text(t, 12, 2),
                              QStringLiteral("4") + LangLookup::Text(t, 12, 3)};
    const QStringList question = LangLookup::Lines(t, 12, 1);
    const int saveAs = 0;
    while (project_->Modified
           && ui_->Message(question, buttons, LangLookup::Text(t, 5, 33), icWarning, {}, {}, {}, saveAs, -1, saveAs)
                  == saveAs)
        project_->SaveToFile(QString());
}

// ------------------------------------------------------------------ focus

void TFMain::ApplicationStateChanged(Qt::ApplicationState state)
{
    if (!Shown)
        return;
    if (state == Qt::ApplicationActive)
        AppActivate();
    else
        AppDeactivate();
}

void TFMain::AppDeactivate()
{
    // Each close-port setting releases its own protocol, so that another
    // program can use the serial port meanwhile.
    const bool zelk = progCfg_->Zelk.CloseCom;
    const bool din = progCfg_->Din.CloseCom;
    if (!zelk && !din)
        return;
    released_ = true;
    for (int a = 0; a < kPrjInvCount; ++a) {
        const TProt p = ProtSel->GetProtocol(a);
        if ((p == prZelk && zelk) || (p == prANSI && din))
            ProtSel->SetProtocol(a, prOffline);
    }
}

void TFMain::AppActivate()
{
    released_ = false;
    if (!project_)
        return;
    for (int a = 0; a < kPrjInvCount; ++a) {
        const TPrjInvRec* inv = project_->GetInv(a);
        if (!inv || ProtSel->GetProtocol(a) != prOffline)
            continue;
        if (inv->Prot == prZelk || inv->Prot == prANSI)
            ProtSel->SetProtocol(a, inv->Prot);
    }
}
