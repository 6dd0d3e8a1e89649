/*
 * The scope window builds its tool panel, plot and time-strip surfaces, read-out labels, popup
 * menu and context items. It hands recording and file work to the engine eng_, and drawing and
 * cursor state to the display disp_. ShowScope opens it: the first call sets texts, picks an
 * inverter and may load a file, and it refuses to open when the project has no inverter; later
 * calls only raise the window and load a file while idle. Edits, menu commands and the settings
 * dialog change disp_ or eng_, then redraw the grid and traces. Closing first settles unsaved
 * recordings, then takes the window's commands back from the main window.
 */
#include "scope/scope_window.h"

#include "config/cfg_records.h"
#include "config/drag_drop.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "desktop/max_placement.h"
#include "desktop/window_place.h"
#include "dialogs/message_dlg.h"
#include "dialogs/print_scrollbar.h"
#include "dialogs/menu_letters.h"
#include "lists/dwn_entry.h"
#include "lists/wrk_list_item.h"
#include "project/vortalin_prj.h"
#include "scope/scope_glyphs.h"
#include "scope/scope_interaction_dlg.h"
#include "scope/scope_plot.h"
#include "scope/set_scope.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>


// Env supplies the print form, main window, project, texts, configuration, drag-drop state, button
// lists and scheduler.
TScope::TScope(const TWindowTools& Env, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , PrintForm(Env.Print)
    , MainForm(Env.MainForm)
    , project_(Env.Project)
    , texts_(Env.Texts)
    , cfg_(Env.Cfg)
    , dragDrop_(Env.DragDrop)
{
    setObjectName(QStringLiteral("Scope"));
    setWindowTitle(QStringLiteral("Scope"));
    setProperty("HelpContext", HelpContext);
    setMinimumSize(TScopeLayout::MinWidth, TScopeLayout::MinHeight);
    resize(ClientWidth, ClientHeight);
    InstallMaxPlacement(this);

    eng_.Project = project_;
    eng_.Texts = texts_;
    // The engine's screen is the window itself, with a deleter that does nothing, so the shared
    // pointer never deletes the widget.
    eng_.Screen = std::shared_ptr<IScopeScreen>(static_cast<IScopeScreen*>(this), [](IScopeScreen*) {});
    eng_.Interaction = std::make_shared<TScopeInteractionDlg>(this, texts_, Env.ButtonLists);
    if (cfg_) {
        eng_.AppName = cfg_->AppName;
        eng_.DataPath = cfg_->DataPath;
        // The separator is the first character of the configured one, or '+' when that is empty.
        disp_.Separator = cfg_->Separator.isEmpty() ? QChar(u'+') : cfg_->Separator[0];
        disp_.ShowDecValue = cfg_->ShowDecValue;
    }
    // Scheduler client in state 2.
    eng_.SetScheduler(Env.Scheduler, this);

    buildTools();
    buildMenu();
    // The read-out cells, column by column.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("Readout%1%2").arg(i).arg(j));
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setGeometry(i * 30, 0, 28, 16);
            l->setAutoFillBackground(true);
            l->hide();
            if (i == 3)
                l->installEventFilter(this);
            Readout[i][j] = l;
        }
    buildContextItems();

    // Hints are switched off during a recording.
    for (QWidget* c : findChildren<QWidget*>())
        c->installEventFilter(this);

    // The settings dialog's core shares the project, texts, separator and decimal display with the
    // scope.
    setScope_ = new TSetScope(this);
    setScope_->Core().Project = project_;
    setScope_->Core().Texts = texts_;
    if (cfg_) {
        setScope_->Core().Separator = disp_.Separator;
        setScope_->Core().ShowDecValue = cfg_->ShowDecValue;
    }
    Relayout();
}

// The screen is replaced before the scheduler is dropped, so that the engine no longer holds this
// window as its screen.
TScope::~TScope()
{
    // FormDestroy: the scheduler slot goes with the engine; the main window
    // forgets the slots and items through their owner.
    eng_.Screen = std::make_shared<NoScopeScreen>();
    eng_.SetScheduler(nullptr);
}

void TScope::SetEditors(ISetScopeEditors* Editors)
{
    // Needs the settings dialog, so it is valid only after construction.
    setScope_->Core().Editors = Editors;
}

QColor TScope::colour(uint32_t c) const
{
    // Red comes from the low byte, then green, then blue, and the top byte is ignored; 0x00FF00
    // gives green.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void TScope::message(int Section, int Index)
{
    // Shows a language-text message as an error with only the OK list, default button 0 and cancel
    // -1.
    eng_.Interaction->Message(LangLookup::Lines(texts_, Section, Index), sbOk, title_, icError, {}, {}, {}, 0, -1);
}

// ---- construction

void TScope::buildTools()
{
    // The run button is checkable; its icon follows its state, and a click passes the new state to
    // the engine.
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(4, 0, 37, 30);
    SpeedButton1->setCheckable(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setIcon(ScopeGlyph("RUN"));
    connect(SpeedButton1, &QToolButton::toggled, this, [this](bool down) {
        SpeedButton1->setIcon(ScopeGlyph(down ? "STOP" : "RUN"));
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this](bool down) { eng_.SpeedButton1Click(down); });

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(45, 0, 276, 30);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(4, 2, 137, 24);
    ComboBox1->setMaxVisibleItems(9);
    // The down button has tag 1 and the up button tag 0; both step the value chosen in ComboBox1.
    Dnbtn = new QPushButton(Panel1);
    Dnbtn->setObjectName(QStringLiteral("Dnbtn"));
    Dnbtn->setGeometry(140, 4, 20, 20);
    Dnbtn->setText(QStringLiteral("-"));
    Dnbtn->setProperty("tag", 1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(160, 4, 90, 20);
    Edit1->installEventFilter(this);
    Upbtn = new QPushButton(Panel1);
    Upbtn->setObjectName(QStringLiteral("Upbtn"));
    Upbtn->setGeometry(250, 4, 20, 20);
    Upbtn->setText(QStringLiteral("+"));
    Upbtn->setProperty("tag", 0);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ShowEditValue(); });
    connect(Dnbtn, &QPushButton::clicked, this, [this] { stepClick(true); });
    connect(Upbtn, &QPushButton::clicked, this, [this] { stepClick(false); });

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setGeometry(325, 0, 168, 30);
    // Each channel button opens the settings at its own channel page and accepts drops, which
    // reach it through the event filter.
    for (int k = 0; k < kScopeChannels; ++k) {
        auto* b = new QPushButton(Panel2);
        const QChar letter(u'A' + k);
        b->setObjectName(QStringLiteral("ButtonCH_") + letter);
        b->setGeometry(2 + 40 * k, 4, 40, 20);
        b->setText(QString(letter));
        b->setProperty("tag", k);
        b->setAcceptDrops(true);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, k] { SetUpScope(TSetScopeCore::pgChanA + k); });
        ButtonCH[k] = b;
    }

    PaintBox = new TScopeSurface(this);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->OnMouseDown = [this](QMouseEvent* e) { plotMouseDown(e); };
    PaintBox->OnMouseMove = [this](QMouseEvent* e) { plotMouseMove(e); };
    // A resized plot needs both the grid and the traces drawn again.
    PaintBox->OnResized = [this] {
        DrawGrid();
        DrawTraces();
    };
    TimeBox = new TScopeSurface(this);
    TimeBox->setObjectName(QStringLiteral("TimeBox"));
    TimeBox->setFont(QFont(QStringLiteral("Monospace"), 8));
    TimeBox->OnMouseMove = [this](QMouseEvent* e) {
        // Only a drag with the left button alone counts; TimeBoxMove tells whether the zoom strip
        // must be repainted.
        if (disp_.TimeBoxMove(int(e->position().x()), e->buttons() == Qt::LeftButton))
            paintZoomStrip();
    };
    TimeBox->OnMouseUp = [this](QMouseEvent*) {
        // The strip is always cleared on release, but the view is redrawn and the scroll bar and
        // edit value are refreshed only when the zoom took effect.
        const bool zoomed = disp_.TimeBoxUp();
        clearStrip();
        if (zoomed) {
            DrawGrid();
            DrawTraces();
            UpDateScrollBar();
            ShowEditValue();
        }
    };
    TimeBox->OnResized = [this] { clearStrip(); };
    // The scroll bar is a child of the time strip, so its rectangle is taken in the strip's
    // coordinates.
    ScrollBar1 = new TVortalinScrollbar(Qt::Horizontal, TimeBox);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int pos) {
        // Scrolling redraws only when the display reports a change of position.
        if (disp_.ScrollbarChange(pos)) {
            DrawGrid();
            DrawTraces();
        }
    });

    // A 1 x 1 scroll bar that takes strong focus; cursor commands move the focus to it, and its
    // keys reach the window through the event filter.
    MoveCursor = new QScrollBar(Qt::Horizontal, this);
    MoveCursor->setObjectName(QStringLiteral("MoveCursor"));
    MoveCursor->setGeometry(0, 0, 1, 1);
    MoveCursor->setFocusPolicy(Qt::StrongFocus);
    MoveCursor->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Fires every 500 ms once started.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TScope::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // An action with a shortcut is also added to the window itself with window context, so the key
    // works while the menu is closed.
    auto add = [this](QMenu* m, const char* name, const QString& caption, const QKeySequence& key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        m->addAction(a);
        return a;
    };
    RunStop1 = add(PopupMenu1, "RunStop1", QStringLiteral("Run/Stop"), QKeySequence(Qt::Key_F9));
    // F9 and the menu run or stop only while the run button is enabled.
    connect(RunStop1, &QAction::triggered, this, [this] {
        if (SpeedButton1->isEnabled())
            eng_.RunStop1Click();
    });
    CursorI1 = add(PopupMenu1, "CursorI1", QStringLiteral("Move Cursor I"));
    CursorI1->setCheckable(true);
    CursorII1 = add(PopupMenu1, "CursorII1", QStringLiteral("Move Cursor II"));
    CursorII1->setCheckable(true);
    Cursor1Func = PopupMenu1->addMenu(QStringLiteral("Cursor 1"));
    Cursor1Func->setObjectName(QStringLiteral("Cursor1Func"));
    C1vert = add(Cursor1Func, "C1vert", QStringLiteral("Vertical"), QKeySequence(Qt::ALT | Qt::Key_A));
    C1hor = add(Cursor1Func, "C1hor", QStringLiteral("Horizontal"), QKeySequence(Qt::ALT | Qt::Key_C));
    c1off = add(Cursor1Func, "c1off", QStringLiteral("Off"));
    Cursor2Func = PopupMenu1->addMenu(QStringLiteral("Cursor 2"));
    Cursor2Func->setObjectName(QStringLiteral("Cursor2Func"));
    C2Vert = add(Cursor2Func, "C2Vert", QStringLiteral("Vertical"), QKeySequence(Qt::ALT | Qt::Key_B));
    C2Hor = add(Cursor2Func, "C2Hor", QStringLiteral("Horizontal"), QKeySequence(Qt::ALT | Qt::Key_D));
    C2off = add(Cursor2Func, "C2off", QStringLiteral("Off"));
    HLine = add(PopupMenu1, "HLine", QStringLiteral("MirvaLinie"));
    HLine->setCheckable(true);
    Messart = add(PopupMenu1, "Messart", QStringLiteral("Measurement"), QKeySequence(Qt::CTRL | Qt::Key_X));
    FullGrid1 = add(PopupMenu1, "FullGrid1", QStringLiteral("Full Grid"));
    FullGrid1->setCheckable(true);
    AddProj1 = add(PopupMenu1, "AddProj1", QStringLiteral("Add to project"));
    // Adding to the project starts disabled.
    AddProj1->setEnabled(false);
    for (QAction* a : {C1vert, C1hor, c1off, C2Vert, C2Hor, C2off})
        a->setCheckable(true);

    // Each cursor command changes disp_ through cursorCommand, which refreshes the check marks and
    // the layout afterwards.
    connect(CursorI1, &QAction::triggered, this, [this] { cursorCommand([this] { disp_.SelCursor = 0; }, true); });
    connect(CursorII1, &QAction::triggered, this, [this] { cursorCommand([this] { disp_.SelCursor = 1; }, true); });
    connect(C1vert, &QAction::triggered, this,
            [this] { cursorCommand([this] { disp_.SetCursorMode(0, TScopeCursor::Vertical); }, true); });
    connect(C1hor, &QAction::triggered, this,
            [this] { cursorCommand([this] { disp_.SetCursorMode(0, TScopeCursor::Horizontal); }, true); });
    connect(c1off, &QAction::triggered, this, [this] { cursorCommand([this] { disp_.CursorOff(0); }, true); });
    connect(C2Vert, &QAction::triggered, this,
            [this] { cursorCommand([this] { disp_.SetCursorMode(1, TScopeCursor::Vertical); }, true); });
    connect(C2Hor, &QAction::triggered, this,
            [this] { cursorCommand([this] { disp_.SetCursorMode(1, TScopeCursor::Horizontal); }, true); });
    connect(C2off, &QAction::triggered, this, [this] { cursorCommand([this] { disp_.CursorOff(1); }, true); });
    connect(HLine, &QAction::triggered, this, [this] { cursorCommand([this] { disp_.ToggleHelpLine(); }, true); });
    // The measurement mode cycles; the read-outs and marks follow at once.
    connect(Messart, &QAction::triggered, this, [this] {
        disp_.NextMeasMode();
        writeReadouts();
        menuMarks();
    });
    connect(FullGrid1, &QAction::triggered, this, [this] {
        disp_.FullGrid = !disp_.FullGrid;
        DrawGrid();
        DrawTraces();
        menuMarks();
    });
    connect(AddProj1, &QAction::triggered, this, [this] { eng_.AddProj1Click(); });
    // Sets the initial check marks from the display's cursor state.
    menuMarks();
    KeepMenuLetters(PopupMenu1);
}

void TScope::buildContextItems()
{
    // Item 0 carries only the window's help context; items 1 to 3 open the settings, export, and
    // read the offline memory. setTexts and UpdateToolItems address them by these indexes.
    context_.Add(QString(), {}, QString(), HelpContext);
    context_.Add(QString(), [this](QObject*) { DoSettings(); }, QString(), 49).Glyph = ScopeGlyph("INVERTER");
    context_.Add(QString(), [this](QObject*) { eng_.DoExport(); }, QString(), 48).Glyph = ScopeGlyph("EXPORT");
    context_.Add(QString(), [this](QObject*) { eng_.DoReadOfflineMem(); }, QString(), 141).Glyph =
        ScopeGlyph("READOFFLINE");
}

void TScope::cursorCommand(std::function<void()> f, bool Focus)
{
    // The change comes first, so the marks and the layout reflect the new cursor state.
    f();
    menuMarks();
    Relayout();
    // Focus moves to the keyboard target only when asked and only while the window is visible.
    if (Focus && isVisible())
        MoveCursor->setFocus();
}

void TScope::menuMarks()
{
    CursorI1->setChecked(disp_.SelCursor == 0);
    CursorII1->setChecked(disp_.SelCursor == 1);
    C1vert->setChecked(disp_.Cursor[0].Mode == TScopeCursor::Vertical);
    C1hor->setChecked(disp_.Cursor[0].Mode == TScopeCursor::Horizontal);
    c1off->setChecked(disp_.Cursor[0].Mode == TScopeCursor::Off);
    C2Vert->setChecked(disp_.Cursor[1].Mode == TScopeCursor::Vertical);
    C2Hor->setChecked(disp_.Cursor[1].Mode == TScopeCursor::Horizontal);
    C2off->setChecked(disp_.Cursor[1].Mode == TScopeCursor::Off);
    // The third cursor is the help line, checked while it is horizontal.
    HLine->setChecked(disp_.Cursor[2].Mode == TScopeCursor::Horizontal);
    FullGrid1->setChecked(disp_.FullGrid);
}

// ---- opening

void TScope::setTexts()
{
    // The title is kept here and in the engine, where the engine's messages use it.
    title_ = LangLookup::Text(texts_, 1, 44);
    eng_.Title = title_;
    PopupMenu1->setProperty("HelpContext", 43);
    const std::pair<QAction*, int> help[] = {{RunStop1, 65}, {CursorI1, 66}, {CursorII1, 66}, {C1vert, 67},
                                             {C2Vert, 67},   {C1hor, 68},    {C2Hor, 68},     {FullGrid1, 70},
                                             {AddProj1, 91}, {Messart, 142}, {HLine, 152}};
    for (auto [a, h] : help)
        a->setProperty("HelpContext", h);
    RunStop1->setText(LangLookup::Text(texts_, 1, 13));
    CursorI1->setText(LangLookup::Text(texts_, 1, 8));
    CursorII1->setText(LangLookup::Text(texts_, 1, 9));
    Cursor1Func->setTitle(LangLookup::Text(texts_, 1, 39));
    Cursor2Func->setTitle(LangLookup::Text(texts_, 1, 40));
    C1vert->setText(LangLookup::Text(texts_, 1, 10));
    C2Vert->setText(LangLookup::Text(texts_, 1, 10));
    C1hor->setText(LangLookup::Text(texts_, 1, 11));
    C2Hor->setText(LangLookup::Text(texts_, 1, 11));
    c1off->setText(LangLookup::Text(texts_, 1, 12));
    C2off->setText(LangLookup::Text(texts_, 1, 12));
    HLine->setText(LangLookup::Text(texts_, 1, 36));
    Messart->setText(LangLookup::Text(texts_, 1, 45));
    FullGrid1->setText(LangLookup::Text(texts_, 1, 7));
    AddProj1->setText(LangLookup::Text(texts_, 5, 14));

    {
        // The blocker keeps the refill from calling ShowEditValue. Index 0 is the time base,
        // indexes 1 to kScopeChannels are the first text per channel, and the next block is the
        // second text; channel B's first entry is index 2.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItem(LangLookup::Text(texts_, 1, eng_.TimeUnit == QLatin1String("us") ? 46 : 2));
        for (int k = 0; k < kScopeChannels; ++k)
            ComboBox1->addItem(QString(QChar(u'A' + k)) + QStringLiteral(": ") + LangLookup::Text(texts_, 1, 0));
        for (int k = 0; k < kScopeChannels; ++k)
            ComboBox1->addItem(QString(QChar(u'A' + k)) + QStringLiteral(": ") + LangLookup::Text(texts_, 1, 1));
        ComboBox1->setCurrentIndex(0);
    }
    SpeedButton1->setToolTip(LangLookup::Text(texts_, 1, 13));
    Edit1->setToolTip(LangLookup::Text(texts_, 0, 11));
    ComboBox1->setToolTip(LangLookup::Text(texts_, 0, 11));
    for (int k = 0; k < kScopeChannels; ++k)
        ButtonCH[k]->setToolTip(LangLookup::Text(texts_, 1, 5) + u' ' + QChar(u'A' + k));
    ScrollBar1->setToolTip(LangLookup::Text(texts_, 1, 14));

    commands_.Owner = this;
    commands_.Slots = {};
    // The main window reaches save, save as, copy and print through these slots once commands_ is
    // handed over.
    commands_.Slots[osSave] = [this] { Save(); };
    commands_.Slots[osSaveAs] = [this] { SaveAs(); };
    commands_.Slots[osCopy] = [this] { Copy(); };
    commands_.Slots[osPrint] = [this] { Print(); };
    context_.Item(0)->SetCaption(title_);
    context_.Item(0)->HelpContext = HelpContext;
    const int captions[3][2] = {{0, 11}, {1, 28}, {1, 34}};
    for (int i = 1; i <= 3; ++i) {
        context_.Item(i)->SetCaption(LangLookup::Text(texts_, captions[i - 1][0], captions[i - 1][1]));
        context_.Item(i)->SetHint(LangLookup::Text(texts_, captions[i - 1][0], captions[i - 1][1]));
    }
    // The filter pairs a caption with its pattern, separated by '|', for recordings and a second
    // file type.
    eng_.FileFilter = LangLookup::Text(texts_, 5, 19) + QStringLiteral("(*.sc5)|*.sc5|") +
        LangLookup::Text(texts_, 5, 43) + QStringLiteral("(*.se5)|*.se5");
    // The configuration is read again each time the texts are set, so the display and the settings
    // dialog follow its current separator.
    if (cfg_) {
        eng_.DataPath = cfg_->DataPath;
        eng_.AppName = cfg_->AppName;
        disp_.Separator = cfg_->Separator.isEmpty() ? QChar(u'+') : cfg_->Separator[0];
        disp_.ShowDecValue = cfg_->ShowDecValue;
        setScope_->Core().Separator = disp_.Separator;
        setScope_->Core().ShowDecValue = cfg_->ShowDecValue;
    }
}

void TScope::ShowScope(int Inv, int Lng, const QString& FileName)
{
    // An open window is only brought to the front; while recording nothing else happens, and a
    // named file is loaded only when idle, its name cut to 255 characters.
    if (scopeOpen_) {
        show();
        raise();
        activateWindow();
        if (eng_.RecState != TScopeEngine::recIdle)
            return;
        // The kept recording keeps its date; only a loaded file replaces it.
        if (!FileName.isEmpty())
            eng_.LoadFromFile(FileName.left(255));
    } else {
        setTexts();
        eng_.RecState = TScopeEngine::recIdle;
        // An inverter outside 0 to 239 becomes 0.
        if (Inv < 0 || Inv > 239)
            Inv = 0;
        eng_.ScopeInv = Inv;
        eng_.CheckChannels();
        if (!FileName.isEmpty())
            eng_.LoadFromFile(FileName.left(255));
        // When the project lacks the chosen inverter, the lowest address from 0 to 239 that exists
        // is taken and the channels are checked again.
        if (project_ && !project_->GetInv(eng_.ScopeInv)) {
            for (int a = 0; a <= 239; ++a)
                if (project_->GetInv(a)) {
                    eng_.ScopeInv = a;
                    break;
                }
            eng_.CheckChannels();
        }
        // Without a project or inverter the window stays closed: scopeOpen_ remains false, and
        // OnScopeClosed is still called so the owner learns of it.
        if (!project_ || project_->InvCount() == 0) {
            // A file refused with its own message (named on the command
            // line, its project has no inverter) needs no second one.
            if (FileName.isEmpty() || !eng_.FileRefused)
                message(0, 15);
            if (OnScopeClosed)
                OnScopeClosed();
            return;
        }
        scopeOpen_ = true;
        eng_.WindowOpen = true;
        eng_.Language = Lng;
        disp_.CalcZeroLines();
        setWindowTitle(BuildCaption());
        CentreOnWorkArea(this);
        show();
        raise();
        activateWindow();
        DrawGrid();
        DrawTraces();
        UpDateScrollBar();
        UpdateToolItems();
    }
    // Both branches end with the registered scheduler client set to paused, and the engine keeps
    // the state it reports.
    if (eng_.SchedClient().Registered())
        eng_.SchedState = eng_.SchedClient().SetState(csPaused);
}

QString TScope::BuildCaption() const
{
    QString c = title_;
    // The caption is the title, an optional file name, then the inverter's name.
    if (!eng_.FileName.isEmpty())
        c += QStringLiteral(" - ") + eng_.FileName;
    c += QStringLiteral(" - ");
    const TPrjInvRec* r = project_ ? project_->GetInv(eng_.ScopeInv) : nullptr;
    const QString name = r ? r->GetName().trimmed() : QString();
    // An unnamed inverter shows a language text with ':' and its number; for inverter 3 this gives
    // the title, " - ", that text and ":3".
    return c + (name.isEmpty() ? LangLookup::Text(texts_, 0, 0) + u':' + QString::number(eng_.ScopeInv) : name);
}

void TScope::UpdateToolItems()
{
    // Item 3, reading the offline memory, is enabled only when an offline base is known (not -1).
    context_.Item(3)->Enabled = eng_.OfflineBase != -1;
    // The context items are withdrawn from the main window and handed back, so the main window
    // takes up the new enable state.
    MainForm.SetContextFuncs(nullptr);
    MainForm.SetContextFuncs(&context_);
}

bool TScope::event(QEvent* e)
{
    // The commands and context reach the main window only while the scope is open; deactivation
    // goes to the engine in any state. The base class still handles the event.
    if (e->type() == QEvent::WindowActivate && scopeOpen_) {
        MainForm.HandOver(&commands_, &context_);
    } else if (e->type() == QEvent::WindowDeactivate) {
        eng_.FormDeactivate();
    }
    return QWidget::event(e);
}

// ---- value chooser and edit

void TScope::ShowEditValue()
{
    Edit1->setText(disp_.EditValueText(ComboBox1->currentIndex()));
}

void TScope::applyEdit(TEditResult r)
{
    // A non-integer entry gives a message and changes nothing; any other result but Changed passes
    // silently.
    if (r == TEditResult::NotInteger) {
        message(0, 12);
        return;
    }
    if (r != TEditResult::Changed)
        return;
    // Only a change of the time base (item 0) changes the scroll bar's range.
    if (ComboBox1->currentIndex() == 0)
        UpDateScrollBar();
    ShowEditValue();
    // A changed value invalidates the cursor texts before the redraw.
    disp_.ClearcursorText();
    DrawGrid();
    DrawTraces();
}

void TScope::stepClick(bool Down)
{
    const int item = ComboBox1->currentIndex();
    // The stepped value goes through the same apply path as a typed entry.
    applyEdit(disp_.ApplyEditValue(item, disp_.SteppedValue(item, Down)));
}

void TScope::editEntered()
{
    // The message about a wrong entry takes the focus from the edit; that
    // focus loss must not read the same entry again.
    if (applying_)
        return;
    // The flag is held only for the one apply, so a later entry is read normally.
    applying_ = true;
    applyEdit(disp_.ApplyEditText(ComboBox1->currentIndex(), Edit1->text()));
    applying_ = false;
}

void TScope::RefreshDisplay()
{
    // Refreshes the cursors and the edit field without redrawing the grid or traces.
    DrawCursors(1);
    ShowEditValue();
}

// ---- commands

void TScope::Save()
{
    // Saves under the current file name; SaveAs passes an empty name instead.
    eng_.SaveToFile(eng_.FileName);
}

void TScope::SaveAs()
{
    eng_.SaveToFile(QString());
}

void TScope::Copy()
{
    // Flag 1 copies the picture as a metafile; Print passes 0 for a print job.
    PrintScope(1);
}

void TScope::Print()
{
    PrintScope(0);
}

void TScope::DoSettings()
{
    // The settings open only while no recording runs.
    if (eng_.RecState == TScopeEngine::recIdle)
        SetUpScope(TSetScopeCore::pgMode);
}

void TScope::SetUpScope(int Page)
{
    // A cancelled dialog changes nothing; otherwise the core applies its values to the engine and
    // the display.
    if (!setScope_->Execute(eng_, Page))
        return;
    const bool warn = setScope_->Core().ApplyTo(eng_, &disp_);
    // ApplyTo reports a condition worth a warning, which is shown before the refresh.
    if (warn)
        message(1, 27);
    ShowEditValue();
    DrawGrid();
    DrawTraces();
    UpDateScrollBar();
    UpdateToolItems();
}

void TScope::AssignChannel(int k, int Inverter, int Address)
{
    // A channel index out of range or a negative address is ignored.
    if (k < 0 || k >= kScopeChannels || Address < 0)
        return;
    // The inverter and address are stored as 16-bit values, so larger numbers are cut.
    eng_.Setup.Chan[k].Inverter = int16_t(Inverter);
    eng_.Setup.Chan[k].Address = int16_t(Address);
    eng_.CheckChannels();
    // Only the channels and zero lines are recomputed here; redrawing is left to the caller.
    disp_.CalcZeroLines();
}

bool TScope::ButtonCH_XXDragOver(const QMimeData* Data, int k) const
{
    // A drop is accepted only for explorer parameters, download lines or work rows, and only on a
    // valid channel button.
    return dragDrop_ && k >= 0 && k < kScopeChannels
        && dragDrop_->Accepts(Data, ButtonCH[size_t(k)], {ddkExplParams, ddkDwnLines, ddkWrkRows});
}

void TScope::ButtonCH_XXDragDrop(int k)
{
    // Only the first dragged item is used.
    if (!dragDrop_ || dragDrop_->Items.empty())
        return;
    // The inverter comes from the drag-drop state, except for work rows, which carry their own.
    int inv = dragDrop_->InvAdr;
    int adr = -1;
    switch (dragDrop_->Kind) {
    case ddkExplParams:
        if (auto p = dragDrop_->Item<TParaRec>(0))
            adr = p->Addr;
        break;
    case ddkDwnLines:
        if (auto e = dragDrop_->Item<TDwnEntry>(0))
            adr = e->Address;
        break;
    case ddkWrkRows:
        if (auto r = dragDrop_->Item<TWrkListItem>(0)) {
            // The low 16 bits are read as signed, so 0xFFFF becomes -1, which AssignChannel then
            // ignores; an item of the wrong type also leaves -1.
            adr = int16_t(r->Address & 0xFFFF);
            inv = r->Inverter;
        }
        break;
    default:
        return;
    }
    AssignChannel(k, inv, adr);
}

// ---- closing

bool TScope::formCloseQuery()
{
    // The question repeats until no unsaved recording remains.
    while (eng_.Unsaved) {
        msgList_ = QStringList{LangLookup::Text(texts_, 1, 15)};
        msgList_ += LangLookup::Lines(texts_, 0, 24);
        // The answers follow the yes/no/cancel list: 0 saves, 2 cancels, and any other answer
        // drops the recording.
        const int r = eng_.Interaction->Message(msgList_, sbYesNoCancel, title_, icConfirmation, {}, {}, {}, 0, -1);
        // Cancel keeps the window, unless the project has no inverter left.
        if (r == 2 && !closingForEmpty_)
            return false;
        // A running recording ends before it is saved or forgotten.
        eng_.Stop();
        if (r == 0) {
            // A save that does not return 0 keeps Unsaved set, so the question is asked again.
            if (eng_.SaveToFile(QString()) == 0)
                eng_.Unsaved = false;
            continue;
        }
        eng_.Unsaved = false;
    }
    return true;
}

void TScope::formClose()
{
    // The order is: reset the cursors and their marks, take the commands back from the main
    // window, close the engine, then mark the window closed and notify the owner.
    disp_.ResetCursors();
    menuMarks();
    MainForm.HandOver(nullptr, nullptr);
    eng_.FormClose();
    scopeOpen_ = false;
    if (OnScopeClosed)
        OnScopeClosed();
}

void TScope::closeEvent(QCloseEvent* e)
{
    // A window that was never opened, or is already closed, closes without any question.
    if (!scopeOpen_) {
        e->accept();
        return;
    }
    if (!formCloseQuery()) {
        e->ignore();
        return;
    }
    formClose();
    e->accept();
}
