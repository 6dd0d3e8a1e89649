/*
 * Runs the scope set-up dialog. It builds nine tab pages of widgets with fixed geometry, and every
 * control hands its change to core_, usually followed by refresh(). Execute loads core_ from the
 * engine, runs the dialog modally, and on OK writes the note lines back. showEvent calls
 * FormActivate, which sets every caption and the mode controls and then calls UpdateTabs.
 * UpdateTabs fills only the page now shown from core_.Setup. The updating_ flag is raised while
 * pages are being filled, so that the tab change and the offset and factor field handlers ignore
 * what the code itself does.
 */
#include "scope/set_scope.h"

#include "config/cfg_records.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"
#include "scope/scope_engine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {
// The colour is read with red in the low byte, then green, then blue. Example: 0x00FF00 gives
// rgb(0,255,0) and 0x0000FF gives rgb(255,0,0).
QString swatchStyle(uint32_t c)
{
    return QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid gray;")
        .arg(c & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg((c >> 16) & 0xFF);
}

// Every widget is placed at a fixed position inside its parent and named, and Qt's parent
// ownership frees it with the dialog.
template <class W>
W* make(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}
} // namespace

// Two 16×10 arrows are stacked in a 16×20 box. Up calls OnStep(true) and down calls OnStep(false).
// Nothing happens while OnStep is unset.
TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("Up"));
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(0, 0, 16, 10);
    auto* down = new QToolButton(this);
    down->setObjectName(QStringLiteral("Down"));
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(0, 10, 16, 10);
    // The arrows belong to the field beside them: clicked, not tabbed to
    // (the field's own Up and Down keys step where it has them).
    up->setFocusPolicy(Qt::NoFocus);
    down->setFocusPolicy(Qt::NoFocus);
    connect(up, &QToolButton::clicked, this, [this] {
        if (OnStep)
            OnStep(true);
    });
    connect(down, &QToolButton::clicked, this, [this] {
        if (OnStep)
            OnStep(false);
    });
}

TSetScope::TSetScope(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetScope"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // The size is fixed, and every widget below is placed at pixel positions relative to
    // ClientWidth.
    setFixedSize(ClientWidth, ClientHeight);
    setProperty("HelpContext", HelpContext);

    PageControl1 = make<QTabWidget>(this, QStringLiteral("PageControl1"), 4, 4, ClientWidth - 8, 206);
    // The sheets are added in page order: mode, X, the four channels, trigger, offline and notes.
    // Their captions stay empty until FormActivate sets them.
    const char* sheetNames[9] = {"Modesheet", "TabSheet1", "TabSheet2", "TabSheet4", "TabSheet5",
                                 "TabSheet6", "trigsheet", "offlinesheet", "notetab"};
    for (int i = 0; i < 9; ++i) {
        // The sheets have no parent when created. addTab reparents each one under the tab widget,
        // which then owns it.
        sheets_[i] = new QWidget;
        sheets_[i]->setObjectName(QString::fromLatin1(sheetNames[i]));
        PageControl1->addTab(sheets_[i], QString());
    }
    buildModePage();
    buildXPage();
    for (int k = 0; k < kScopeChannels; ++k)
        buildChannelPage(k);
    buildTriggerPage();
    buildOfflinePage();
    // The notes page is a single plain-text box, without wrapping and with both scroll bars always
    // shown.
    Memo1 = new QPlainTextEdit(sheets_[8]);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 0, ClientWidth - 12, 178);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Button1 = make<TVarneGlyphButton>(this, QStringLiteral("Button1"), ClientWidth - 180, 218, 84, 27);
    Button1->SetGlyphKind(glOK);
    Button1->setDefault(true);
    Button2 = make<TVarneGlyphButton>(this, QStringLiteral("Button2"), ClientWidth - 90, 218, 84, 27);
    Button2->SetGlyphKind(glCancel);
    // OK ends the dialog with 1 and Cancel with 2. Execute accepts only 1, so Cancel, Escape or
    // the close box all discard the notes.
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });

    // Page changes made by FormActivate are ignored through updating_. A page the user picks is
    // stored in core_ and filled.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (updating_)
            return;
        core_.PageIndex = i;
        UpdateTabs(i);
    });
}

TSetScope::~TSetScope() = default;

void TSetScope::buildModePage()
{
    QWidget* p = sheets_[0];
    RadioButton1 = make<QRadioButton>(p, QStringLiteral("RadioButton1"), 12, 12, 200, 20);
    RadioButton2 = make<QRadioButton>(p, QStringLiteral("RadioButton2"), 12, 36, 200, 20);
    cbXYMode = make<QCheckBox>(p, QStringLiteral("cbXYMode"), 12, 80, 200, 20);
    Xaxislabel = make<QLabel>(p, QStringLiteral("Xaxislabel"), 30, 106, 120, 20);
    cbxyChan = make<QComboBox>(p, QStringLiteral("cbxyChan"), 160, 104, 90, 22);
    // Indices 0 to 3 stand for CH A to D. FormActivate maps the setup's XYChannel, where 0 or less
    // means off, onto index XYChannel minus 1.
    cbxyChan->addItems({QStringLiteral("CH A"), QStringLiteral("CH B"), QStringLiteral("CH C"),
                        QStringLiteral("CH D")});
    // Choosing online or offline mode also shows or hides the trigger and offline pages.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] {
        core_.ChooseOnline();
        showOfflineMode();
    });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        core_.ChooseOffline();
        showOfflineMode();
    });
    // The XY check box enables the channel list and passes the list's index. Picking a channel
    // from the list turns XY mode on.
    connect(cbXYMode, &QCheckBox::clicked, this, [this](bool on) {
        cbxyChan->setEnabled(on);
        core_.SetXYMode(on, cbxyChan->currentIndex());
    });
    connect(cbxyChan, &QComboBox::activated, this, [this](int i) { core_.SetXYMode(true, i); });
}

void TSetScope::buildXPage()
{
    QWidget* p = sheets_[1];
    XDevLabel = make<QLabel>(p, QStringLiteral("XDevLabel"), 8, 10, 150, 20);
    XDevField = make<QLineEdit>(p, QStringLiteral("XDevField"), 170, 8, 100, 22);
    XDevField->setProperty("tag", 1000);
    MaxRTimeLabel = make<QLabel>(p, QStringLiteral("MaxRTimeLabel"), 8, 38, 150, 20);
    MaxRTimeField = make<QLineEdit>(p, QStringLiteral("MaxRTimeField"), 170, 36, 100, 22);
    MaxRTimeField->setProperty("tag", 1001);
    ReadCycleLabel = make<QLabel>(p, QStringLiteral("ReadCycleLabel"), 8, 66, 150, 20);
    ReadCycleField = make<QLineEdit>(p, QStringLiteral("ReadCycleField"), 170, 64, 100, 22);
    ReadCycleField->setProperty("tag", 1002);
    RollBox = make<QCheckBox>(p, QStringLiteral("RollBox"), 8, 94, 200, 20);
    BcolBtn = make<QPushButton>(p, QStringLiteral("BcolBtn"), 8, 122, 150, 24);
    ColBack = make<QLabel>(p, QStringLiteral("ColBack"), 170, 124, 40, 20);
    CcolBtn = make<QPushButton>(p, QStringLiteral("CcolBtn"), 8, 150, 150, 24);
    ColGrid = make<QLabel>(p, QStringLiteral("ColGrid"), 170, 152, 40, 20);

    // textEdited fires only for the user's typing, not for setText, so UpdateTabs refilling these
    // fields does not loop back into core_.
    connect(XDevField, &QLineEdit::textEdited, this, [this](const QString& t) {
        core_.SetTimeBase(t);
        refresh();
    });
    connect(MaxRTimeField, &QLineEdit::textEdited, this, [this](const QString& t) {
        core_.SetMaxReadTime(t);
        refresh();
    });
    connect(ReadCycleField, &QLineEdit::textEdited, this, [this](const QString& t) {
        core_.SetReadCycle(t);
        refresh();
    });
    // Roll mode goes straight into the setup as 1 or 0, with no refresh.
    connect(RollBox, &QCheckBox::clicked, this, [this](bool on) { core_.Setup.RollMode() = on ? 1 : 0; });
    connect(BcolBtn, &QPushButton::clicked, this, [this] {
        // ChangeColour takes 4 for the background and 5 for the grid, while the channel pages pass
        // their channel index. The page is refreshed only when it reports a change.
        if (core_.ChangeColour(4))
            refresh();
    });
    connect(CcolBtn, &QPushButton::clicked, this, [this] {
        if (core_.ChangeColour(5))
            refresh();
    });
}

void TSetScope::buildChannelPage(int k)
{
    // Channel k's page sits at pgChanA + k, the same index that UpdateTabs and chanOfPage use.
    QWidget* p = sheets_[TSetScopeCore::pgChanA + k];
    ChannelPage& c = Chan[k];
    const QString n = QString::number(k + 1);
    c.Sheet = p;
    c.PnameBut = make<QPushButton>(p, QStringLiteral("PnameBut") + n, 8, 6, 90, 24);
    c.Pname = make<QLabel>(p, QStringLiteral("Pname") + n, 104, 8, 270, 20);
    c.InvBut = make<QPushButton>(p, QStringLiteral("InvBut") + n, 8, 34, 90, 24);
    c.InvName = make<QLabel>(p, QStringLiteral("InvName") + n, 104, 36, 270, 20);
    c.ColBtn = make<QPushButton>(p, QStringLiteral("ColBtn") + n, 8, 62, 90, 24);
    c.ColCH = make<QLabel>(p, QStringLiteral("ColCH") + n, 104, 64, 40, 20);
    c.SetLabel = make<QLabel>(p, QStringLiteral("SetLabel") + n, 8, 96, 80, 20);
    c.SetField = make<QLineEdit>(p, QStringLiteral("SetField") + n, 104, 94, 40, 22);
    c.UpDownSet = make<TUpDown>(p, QStringLiteral("UpDownSet") + n, 146, 95, 16, 20);
    c.YofsLabel = make<QLabel>(p, QStringLiteral("YofsLabel") + n, 8, 124, 80, 20);
    c.YofsField = make<QLineEdit>(p, QStringLiteral("YofsField") + n, 104, 122, 150, 22);
    c.UpDownYofs = make<TUpDown>(p, QStringLiteral("UpDownYofs") + n, 256, 123, 16, 20);
    c.YfacLabel = make<QLabel>(p, QStringLiteral("YfacLabel") + n, 8, 152, 80, 20);
    c.YfacField = make<QLineEdit>(p, QStringLiteral("YfacField") + n, 104, 150, 150, 22);
    c.UpDownYfac = make<TUpDown>(p, QStringLiteral("UpDownYfac") + n, 256, 151, 16, 20);
    c.Autobtn = make<QPushButton>(p, QStringLiteral("Autobtn") + n, 280, 150, 90, 24);
    c.Autobtn->setText(QStringLiteral("AU&TO"));
    c.offBtn = make<QPushButton>(p, QStringLiteral("offBtn") + n, 280, 94, 90, 24);
    c.CBInvisible = make<QCheckBox>(p, QStringLiteral("CBInvisible") + n, 180, 66, 190, 20);
    // The page's tags follow the channel: buttons 10+k, set field 300+k, offset 100+k and factor
    // 200+k.
    for (QWidget* w : {static_cast<QWidget*>(c.PnameBut), static_cast<QWidget*>(c.InvBut),
                       static_cast<QWidget*>(c.ColBtn), static_cast<QWidget*>(c.offBtn)})
        w->setProperty("tag", 10 + k);
    c.SetField->setProperty("tag", 300 + k);
    c.YofsField->setProperty("tag", 100 + k);
    c.YfacField->setProperty("tag", 200 + k);
    // The dialog filters keys on the offset and factor fields. Enter and the arrow keys are
    // handled in eventFilter.
    c.YofsField->installEventFilter(this);
    c.YfacField->installEventFilter(this);
    // Tab runs through the rows from the top, left to right in a row.
    const QList<QWidget*> order{c.PnameBut, c.InvBut,    c.ColBtn,    c.CBInvisible, c.SetField,
                                c.offBtn,   c.YofsField, c.YfacField, c.Autobtn};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(c.PnameBut, &QPushButton::clicked, this, [this, k] {
        core_.ChangeParaName(k);
        refresh();
    });
    connect(c.InvBut, &QPushButton::clicked, this, [this, k] {
        core_.ChangeInverter(k);
        refresh();
    });
    connect(c.ColBtn, &QPushButton::clicked, this, [this, k] {
        if (core_.ChangeColour(k))
            refresh();
    });
    connect(c.offBtn, &QPushButton::clicked, this, [this, k] {
        core_.ChannelOff(k);
        refresh();
    });
    connect(c.SetField, &QLineEdit::textEdited, this, [this, k](const QString& t) {
        core_.SetSetField(k, t);
        refresh();
    });
    // The step arrows and the AUTO button act on the channel of the page now shown, not on the
    // captured k, and do nothing when that is not 0 to 3.
    c.UpDownSet->OnStep = [this](bool up) {
        if (chanOfPage() < 0 || chanOfPage() > 3)
            return;
        core_.StepSet(chanOfPage(), up);
        refresh();
    };
    c.UpDownYofs->OnStep = [this](bool up) {
        if (chanOfPage() < 0 || chanOfPage() > 3)
            return;
        core_.StepYOffset(chanOfPage(), up);
        refresh();
    };
    c.UpDownYfac->OnStep = [this](bool up) {
        if (chanOfPage() < 0 || chanOfPage() > 3)
            return;
        core_.StepYFactor(chanOfPage(), up);
        refresh();
    };
    // An edit is taken when it finishes, unless the dialog is filling itself or is hidden, for
    // example when focus leaves on closing. The page refreshes only if core_ accepted the text.
    connect(c.YofsField, &QLineEdit::editingFinished, this, [this, k] {
        if (updating_ || !isVisible())
            return;
        if (core_.SetYOffset(k, Chan[k].YofsField->text()))
            refresh();
    });
    connect(c.YfacField, &QLineEdit::editingFinished, this, [this, k] {
        if (updating_ || !isVisible())
            return;
        if (core_.SetYFactor(k, Chan[k].YfacField->text()))
            refresh();
    });
    connect(c.Autobtn, &QPushButton::clicked, this, [this] {
        if (chanOfPage() < 0 || chanOfPage() > 3)
            return;
        if (core_.Auto(chanOfPage()))
            refresh();
    });
    // The invisible flag is written straight into the setup as 1 or 0, for the shown page's
    // channel.
    connect(c.CBInvisible, &QCheckBox::clicked, this, [this](bool on) {
        if (chanOfPage() >= 0 && chanOfPage() <= 3)
            core_.Setup.Chan[chanOfPage()].Invisible = on ? 1 : 0;
    });
}

void TSetScope::buildTriggerPage()
{
    QWidget* p = sheets_[6];
    TrigChanGrp = make<QGroupBox>(p, QStringLiteral("TrigChanGrp"), 6, 4, 120, 170);
    TrigChanButtons = new QButtonGroup(this);
    // Id 0 is the "off" choice and ids 1 to 4 are CH A to D. UpdateTabs checks the button
    // TrigChannel + 1.
    for (int i = 0; i < 5; ++i) {
        auto* r = make<QRadioButton>(TrigChanGrp, QStringLiteral("TrigChan%1").arg(i), 8, 20 + 28 * i, 100, 20);
        TrigChanButtons->addButton(r, i);
    }
    TrigLevBox = make<QGroupBox>(p, QStringLiteral("TrigLevBox"), 132, 4, 246, 56);
    TrigLevField = make<QLineEdit>(TrigLevBox, QStringLiteral("TrigLevField"), 8, 22, 140, 22);
    // The level is never typed in. It changes only through EditValue(1) behind the button beside
    // it.
    TrigLevField->setReadOnly(true);
    TrigLevbut = make<QPushButton>(TrigLevBox, QStringLiteral("TrigLevbut"), 154, 21, 84, 24);
    TrigLevbut->setProperty("tag", 1);
    TrigSlopeGrp = make<QGroupBox>(p, QStringLiteral("TrigSlopeGrp"), 132, 64, 246, 50);
    TrigSlopeButtons = new QButtonGroup(this);
    // The slope buttons get ids 0 to 3, which match TrigSlope's range in UpdateTabs.
    const QString slopes[4] = {QStringLiteral("-"), QStringLiteral("+"), QString(QChar(0xB1)), QStringLiteral("=")};
    for (int i = 0; i < 4; ++i) {
        auto* r = make<QRadioButton>(TrigSlopeGrp, QStringLiteral("TrigSlope%1").arg(i), 8 + 58 * i, 22, 50, 20);
        r->setText(slopes[i]);
        TrigSlopeButtons->addButton(r, i);
    }
    TrigdelayLabel = make<QLabel>(p, QStringLiteral("TrigdelayLabel"), 132, 124, 120, 20);
    TrigDelayField = make<QLineEdit>(p, QStringLiteral("TrigDelayField"), 258, 122, 120, 22);
    connect(TrigChanButtons, &QButtonGroup::idClicked, this, [this](int id) {
        core_.SetTrigChannelItem(id);
        refresh();
    });
    connect(TrigSlopeButtons, &QButtonGroup::idClicked, this, [this](int id) {
        core_.SetTrigSlopeItem(id);
        refresh();
    });
    connect(TrigDelayField, &QLineEdit::textEdited, this, [this](const QString& t) {
        core_.SetTrigDelay(t);
        refresh();
    });
    connect(TrigLevbut, &QPushButton::clicked, this, [this] {
        if (core_.EditValue(1))
            refresh();
    });
}

void TSetScope::buildOfflinePage()
{
    QWidget* p = sheets_[7];
    OflTbaseBut = make<QPushButton>(p, QStringLiteral("OflTbaseBut"), 8, 10, 200, 24);
    OflTbasefield = make<QLineEdit>(p, QStringLiteral("OflTbasefield"), 216, 11, 150, 22);
    OflTrigBut = make<QPushButton>(p, QStringLiteral("OflTrigBut"), 8, 44, 200, 24);
    OflTrigfield = make<QLineEdit>(p, QStringLiteral("OflTrigfield"), 216, 45, 150, 22);
    OflTrigposBut = make<QPushButton>(p, QStringLiteral("OflTrigposBut"), 8, 78, 200, 24);
    OflTrigposfield = make<QLineEdit>(p, QStringLiteral("OflTrigposfield"), 216, 79, 150, 22);
    // The three offline buttons carry tags 2, 3 and 4, copied into each lambda and passed to
    // EditValue. Their fields are read-only and show only the results.
    int tag = 2;
    for (QPushButton* b : {OflTbaseBut, OflTrigBut, OflTrigposBut}) {
        b->setProperty("tag", tag);
        connect(b, &QPushButton::clicked, this, [this, tag] {
            if (core_.EditValue(tag))
                refresh();
        });
        ++tag;
    }
    for (QLineEdit* e : {OflTbasefield, OflTrigfield, OflTrigposfield})
        e->setReadOnly(true);
}

bool TSetScope::Execute(const TScopeEngine& Eng, int Page)
{
    // core_ is loaded before the notes are read from it, and any open value editors are closed
    // before the dialog goes modal.
    core_.Load(Eng, Page);
    Memo1->setPlainText(core_.Notes.join(u'\n'));
    if (core_.Editors)
        core_.Editors->CloseEditors();
    const int r = exec();
    if (r != 1)
        return false;
    const QString notes = Memo1->toPlainText();
    // An empty memo gives an empty list rather than one empty line.
    core_.Notes = notes.isEmpty() ? QStringList() : notes.split(u'\n');
    return true;
}

void TSetScope::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Captions and fields are set on every showing, since the texts and setup may have changed.
    // Centring happens only when the program shows the dialog, not on a show from the window
    // system.
    FormActivate();
    // The page captions are set just now: fitted and centred with them.
    if (!e->spontaneous())
        CentreOnWorkArea(this);
}

void TSetScope::FormActivate()
{
    updating_ = true;
    PageControl1->setCurrentIndex(core_.PageIndex);
    // An entry with -1 first takes a fixed caption from fixedTabs at its second value. Example:
    // {-1, 2} gives "CH B". Other entries are looked up through text(section, index).
    const int tabTexts[9][2] = {{1, 30}, {-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 6}, {1, 17}};
    const QString fixedTabs[7] = {QStringLiteral("X"), QStringLiteral("CH A"), QStringLiteral("CH B"),
                                  QStringLiteral("CH C"), QStringLiteral("CH D"), QStringLiteral("Trigger"),
                                  QStringLiteral("Offline")};
    for (int i = 0; i < 9; ++i)
        PageControl1->setTabText(i, tabTexts[i][0] >= 0 ? text(tabTexts[i][0], tabTexts[i][1])
                                                        : fixedTabs[tabTexts[i][1]]);
    RadioButton1->setText(text(1, 31));
    RadioButton2->setText(text(1, 32));
    cbXYMode->setText(text(1, 37));
    Xaxislabel->setText(text(1, 38));
    XDevLabel->setText(text(1, 2));
    MaxRTimeLabel->setText(text(1, 23));
    ReadCycleLabel->setText(text(1, 24));
    RollBox->setText(text(1, 26));
    BcolBtn->setText(text(1, 4));
    CcolBtn->setText(text(1, 25));
    for (ChannelPage& c : Chan) {
        // These texts name columns and addresses elsewhere: the buttons'
        // letters are given here.
        c.PnameBut->setText(u'&' + text(0, 1));
        c.InvBut->setText(u'&' + text(0, 0));
        c.ColBtn->setText(text(1, 3));
        c.SetLabel->setText(text(0, 2));
        c.YofsLabel->setText(text(1, 0));
        c.YfacLabel->setText(text(1, 1));
        c.offBtn->setText(text(0, 5));
        c.CBInvisible->setText(text(1, 35));
    }
    TrigChanGrp->setTitle(text(1, 20));
    TrigChanButtons->button(0)->setText(text(0, 5));
    // Buttons 1 to 4 are named CH A to CH D. Button 0 shares the off button's text.
    for (int i = 1; i < 5; ++i)
        TrigChanButtons->button(i)->setText(QStringLiteral("CH ") + QChar(u'A' + i - 1));
    TrigSlopeGrp->setTitle(text(1, 21));
    TrigdelayLabel->setText(text(1, 22));
    Button1->setText(text(0, 6));
    Button2->setText(text(0, 7));

    showOfflineMode();
    const int xy = core_.Setup.XYChannel();
    // Example: XYChannel 3 selects index 2, "CH C", and ticks XY mode. With 0, CH A is shown,
    // disabled, and the box is unticked.
    cbxyChan->setCurrentIndex(xy <= 0 ? 0 : xy - 1);
    cbxyChan->setEnabled(xy > 0);
    cbXYMode->setChecked(xy > 0);
    // updating_ is lowered before UpdateTabs, which raises and lowers it again itself.
    updating_ = false;
    UpdateTabs(core_.PageIndex);
}

void TSetScope::showOfflineMode()
{
    // Offline mode means exactly 1, and any other value counts as online.
    const bool offline = core_.Setup.OfflineMode() == 1;
    // A hidden page is disabled as well: the page keys (Ctrl+Tab,
    // Ctrl+PgDown) skip only disabled pages, not hidden ones.
    PageControl1->setTabVisible(TSetScopeCore::pgTrigger, !offline);
    PageControl1->setTabEnabled(TSetScopeCore::pgTrigger, !offline);
    PageControl1->setTabVisible(TSetScopeCore::pgOffline, offline);
    PageControl1->setTabEnabled(TSetScopeCore::pgOffline, offline);
    MaxRTimeField->setEnabled(!offline);
    ReadCycleField->setEnabled(!offline);
    // Offline, only channel A keeps its inverter button. The others are hidden.
    for (int k = 1; k < kScopeChannels; ++k)
        Chan[k].InvBut->setVisible(!offline);
}

void TSetScope::SetEditText(QLineEdit* Edit, const QString& Text)
{
    // Text that is already right is left untouched, so the user's cursor and selection survive a
    // refresh while they type.
    if (Edit->text() == Text)
        return;
    const int pos = Edit->cursorPosition();
    Edit->setText(Text);
    // The cursor keeps its place, cut to the new length. Example: cursor at 6, new text "25", so
    // the cursor goes to 2.
    Edit->setCursorPosition(std::min<int>(pos, Text.size()));
    Edit->deselect();
}

void TSetScope::UpdateTabs(int Page)
{
    updating_ = true;
    core_.UpdateOffline();
    const TScopeSetup& S = core_.Setup;
    // Offline mode can be chosen only when core_ holds an offline base other than -1.
    RadioButton2->setEnabled(core_.OfflineBase != -1);
    QPushButton* ob[3] = {OflTbaseBut, OflTrigBut, OflTrigposBut};
    // Only descriptors that exist rename their buttons. The others keep their previous captions.
    for (int i = 0; i < 3; ++i)
        if (core_.OflDesc[i])
            ob[i]->setText(core_.OflDesc[i]->GetName(core_.Language));

    if (Page == TSetScopeCore::pgMode) {
        setWindowTitle(text(0, 11));
        (S.OfflineMode() == 1 ? RadioButton2 : RadioButton1)->setChecked(true);
    } else if (Page == TSetScopeCore::pgX) {
        setWindowTitle(text(0, 11));
        // The background and grid colours, and roll mode, are stored in general fields of channels
        // 0, 1 and 3.
        ColBack->setStyleSheet(swatchStyle(uint32_t(S.Chan[0].General3)));
        ColGrid->setStyleSheet(swatchStyle(uint32_t(S.Chan[1].General3)));
        SetEditText(XDevField, QString::number(S.TimeBase()));
        SetEditText(ReadCycleField, QString::number(S.ReadCycle()) + QStringLiteral(" ms"));
        SetEditText(MaxRTimeField, QString::number(S.MaxReadTime()) + QStringLiteral(" ms"));
        RollBox->setChecked(S.Chan[3].General1 != 0);
    } else if (Page >= TSetScopeCore::pgChanA && Page < TSetScopeCore::pgChanA + kScopeChannels) {
        const int k = Page - TSetScopeCore::pgChanA;
        ChannelPage& c = Chan[k];
        const TScopeChannel& ch = S.Chan[k];
        setWindowTitle(text(1, 5) + u' ' + QChar(u'A' + k));
        c.ColCH->setStyleSheet(swatchStyle(ch.Colour));
        SetEditText(c.YfacField, core_.GetYFac(k));
        SetEditText(c.YofsField, core_.GetYOfs(k));
        SetEditText(c.SetField, SetNumberText(ch.SetSel));
        c.Pname->setText(core_.GetParaName(k));
        c.CBInvisible->setChecked(ch.Invisible != 0);
        c.InvName->setText(core_.InvName(k));
    } else if (Page == TSetScopeCore::pgTrigger) {
        setWindowTitle(text(1, 19));
        TrigLevbut->setText(u'&' + text(0, 3));  // a column's name elsewhere: the letter is given here
        const int t = S.TrigChannel();
        // An off trigger (-1) checks button 0, channels 0 to 3 check CH A to D, and out-of-range
        // values are clamped to 0 or 4.
        TrigChanButtons->button(std::clamp(t + 1, 0, 4))->setChecked(true);
        const QString level = core_.TrigLevelText();
        // The level box is usable only when the trigger channel has a parameter. Otherwise it
        // shows placeholder text 1,6 and has no title.
        if (t >= 0 && t <= 3 && S.Chan[t].Para) {
            SetEditText(TrigLevField, level);
            TrigLevBox->setTitle(text(1, 18) + u' ' + QChar(u'A' + t));
            TrigLevBox->setEnabled(true);
        } else {
            SetEditText(TrigLevField, text(1, 6));
            TrigLevBox->setTitle(QString());
            TrigLevBox->setEnabled(false);
        }
        TrigSlopeButtons->button(std::clamp(S.TrigSlope(), 0, 3))->setChecked(true);
        SetEditText(TrigDelayField, QString::number(S.TrigDelay()) + QStringLiteral(" ms"));
    } else if (Page == TSetScopeCore::pgOffline) {
        setWindowTitle(text(1, 29));
        // Showing the offline page raises the time base in the setup to at least 1.
        if (core_.Setup.OfflineTimeBase() < 1)
            core_.Setup.OfflineTimeBase() = 1;
        QLineEdit* of[3] = {OflTbasefield, OflTrigfield, OflTrigposfield};
        for (int i = 0; i < 3; ++i)
            if (core_.OflDesc[i])
                SetEditText(of[i], core_.OfflineText(i));
    } else if (Page == TSetScopeCore::pgNotes) {
        setWindowTitle(text(1, 17));
    }
    updating_ = false;
}

bool TSetScope::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter takes the entry of an offset or factor field; it does not
        // close the dialog through its default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int k = 0; k < kScopeChannels; ++k)
                if (o == Chan[k].YofsField || o == Chan[k].YfacField) {
                    auto* edit = static_cast<QLineEdit*>(o);
                    // Enter applies the field's own channel k and is always consumed, whether
                    // core_ accepts the text or not.
                    const bool ok = o == Chan[k].YofsField ? core_.SetYOffset(k, edit->text())
                                                           : core_.SetYFactor(k, edit->text());
                    if (ok)
                        refresh();
                    return true;
                }
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            for (int k = 0; k < kScopeChannels; ++k) {
                if (o == Chan[k].YofsField) {
                    // Arrow keys step the channel of the page now shown, and fall back to the
                    // field's own channel k when the page has none.
                    core_.StepYOffset(chanOfPage() >= 0 ? chanOfPage() : k, key == Qt::Key_Up);
                    refresh();
                    return true;
                }
                if (o == Chan[k].YfacField) {
                    core_.StepYFactor(chanOfPage() >= 0 ? chanOfPage() : k, key == Qt::Key_Up);
                    refresh();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(o, e);
}
