/*
 * Builds the fieldbus test window's two tab pages in code. It routes every button, check box and
 * tab change to TFbsCommLogic, which reads and fills the controls back through the IFbsView
 * accessors here, addressing each field by its object name. The window is created once and is
 * shown or raised through ShowWindow. On close it tells the logic, which pauses the scheduler slot
 * and gives it up. TFbsInteractionDlg supplies the logic's message box and inverter choice from
 * the window tools.
 */
#include "mainwin/fbs_comm.h"

#include "desktop/window_place.h"
#include "dialogs/inv_sel_dlg.h"
#include "dialogs/message_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Each field gets an object name so that FieldEdit can find it again. The logic reaches fields
// only through these name strings.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text, bool readOnly = false)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// With no interaction given, the real dialogs are created with this window as their context.
TFbsComm::TFbsComm(std::shared_ptr<IFbsInteraction> Ui, const TWindowTools& Env, QWidget* Parent)
    : QWidget(Parent, Qt::Window)
    , FUi(Ui ? std::move(Ui) : std::make_shared<TFbsInteractionDlg>(Env, this))
{
    setObjectName(QStringLiteral("FbsComm"));
    setWindowTitle(QStringLiteral("FeldBus-Kommunikation"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl1);

    // Page "Kommunikation".
    auto* comm = new QWidget(PageControl1);
    comm->setObjectName(QStringLiteral("TabSheet1"));
    auto* g1 = new QGridLayout(comm);
    cbFunktion = new QComboBox(comm);
    cbFunktion->setObjectName(QStringLiteral("cbFunktion"));
    cbFunktion->addItems({"VarAcc", "Identify", "IbsBusInfo", "ControlBus", "CanBusInfo"});
    Index = edit(comm, "Index", QStringLiteral("6000h"));
    Subindex = edit(comm, "Subindex", QStringLiteral("0"));
    Laenge = edit(comm, "Laenge", QStringLiteral("1"));
    Daten = edit(comm, "Daten", QStringLiteral("0,0,0"));
    Readbtn = button(comm, "Readbtn", QStringLiteral("Lesen"));
    WriteBtn = button(comm, "WriteBtn", QStringLiteral("Schreiben"));
    Button1 = button(comm, "Button1", QStringLiteral("Umrichter"));
    // The labels need not match the object names. For example, the field named "Laenge" is
    // labelled "Bytes", and the logic uses the object name.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Funktion", cbFunktion}, {"Index", Index}, {"Subindex", Subindex}, {"Bytes", Laenge}, {"Daten", Daten}};
    int row = 0;
    for (const auto& [label, w] : rows) {
        g1->addWidget(new QLabel(QLatin1String(label), comm), row, 0);
        g1->addWidget(w, row, 1, 1, 3);
        ++row;
    }
    g1->addWidget(Readbtn, row, 1);
    g1->addWidget(WriteBtn, row, 2);
    g1->addWidget(Button1, row, 3);
    PageControl1->addTab(comm, QStringLiteral("Kommunikation"));

    // Page "Prozessdaten".
    auto* pd = new QWidget(PageControl1);
    pd->setObjectName(QStringLiteral("TabSheet2"));
    auto* g2 = new QGridLayout(pd);
    g2->addWidget(new QLabel(QStringLiteral("IN"), pd), 0, 0);
    g2->addWidget(new QLabel(QStringLiteral("OUT"), pd), 0, 1);
    QLineEdit** ins[] = {&PDin1, &PDin2, &PDin3, &PDin4};
    QLineEdit** outs[] = {&PdOut1, &PdOut2, &PdOut3, &PdOut4};
    const char* inNames[] = {"PDin1", "PDin2", "PDin3", "PDin4"};
    const char* outNames[] = {"PdOut1", "PdOut2", "PdOut3", "PdOut4"};
    // Inputs are read-only and start as "?", the same text that HandleResponse writes after an
    // error. Outputs start at 0000h.
    for (int i = 0; i < 4; ++i) {
        *ins[i] = edit(pd, inNames[i], QStringLiteral("?"), true);
        *outs[i] = edit(pd, outNames[i], QStringLiteral("0000h"));
        g2->addWidget(*ins[i], i + 1, 0);
        g2->addWidget(*outs[i], i + 1, 1);
    }
    Button2 = button(pd, "Button2", QStringLiteral("OK"));
    cbUpdatePdin = new QCheckBox(QStringLiteral("Update"), pd);
    cbUpdatePdin->setObjectName(QStringLiteral("cbUpdatePdin"));
    cbPdType = new QComboBox(pd);
    cbPdType->setObjectName(QStringLiteral("cbPdType"));
    cbPdType->addItems({"16 : 2*32Bit", "17 : 4*16Bit", "48 : 2*32Bit R+W", "49 : 4*16Bit R+W"});
    // No process data type is chosen at first, so PdType returns -1. PdService and the continuous
    // poll both treat that value as service 17.
    cbPdType->setCurrentIndex(-1);
    g2->addWidget(cbUpdatePdin, 5, 0);
    g2->addWidget(Button2, 5, 1);
    g2->addWidget(cbPdType, 6, 0, 1, 2);
    PageControl1->addTab(pd, QStringLiteral("Prozessdaten"));

    // The logic is created only after every control exists, because it keeps a reference to this
    // view and the connections below call into it.
    FLogic = std::make_unique<TFbsCommLogic>(*this, *FUi, Env.Project, Env.Texts, Env.Scheduler);
    connect(Readbtn, &QPushButton::clicked, this, [this] { FLogic->ReadClicked(); });
    connect(WriteBtn, &QPushButton::clicked, this, [this] { FLogic->WriteClicked(); });
    connect(Button1, &QPushButton::clicked, this, [this] { FLogic->InverterClicked(); });
    connect(Button2, &QPushButton::clicked, this, [this] { FLogic->OkClicked(); });
    // The handler uses clicked rather than toggled, so only a user's click changes the request
    // mode; a programmatic setChecked does not.
    connect(cbUpdatePdin, &QCheckBox::clicked, this, [this](bool on) { FLogic->UpdateClicked(on); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { FLogic->PageChanged(page); });
}

TFbsComm::~TFbsComm() = default;

// Shown runs only when the window was hidden. Each time the window reappears it resets the
// inverter to the lowest project address and the function to item 0; a mere raise does neither.
void TFbsComm::ShowWindow()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    FLogic->Shown(this);
    // Its first place is the middle of the work area, clear of the bar;
    // after that it opens where the user left it.
    if (!placed_) {
        CentreOnWorkArea(this);
        placed_ = true;
    }
    show();
    raise();
}

// Closed pauses the scheduler slot and unregisters it. The next ShowWindow registers again through
// Shown.
void TFbsComm::closeEvent(QCloseEvent* e)
{
    FLogic->Closed();
    e->accept(); // a plain window: closing hides it
}

// With no item chosen (-1), function 0 is reported, so the request's function byte never comes
// from a negative index.
int TFbsComm::Funktion() const { return std::max(cbFunktion->currentIndex(), 0); }
void TFbsComm::SetFunktion(int Item) { cbFunktion->setCurrentIndex(Item); }
int TFbsComm::PdType() const { return cbPdType->currentIndex(); }
bool TFbsComm::UpdateChecked() const { return cbUpdatePdin->isChecked(); }
void TFbsComm::SetCaption(const QString& Text) { setWindowTitle(Text); }

// Searches all descendants by object name. An unknown name yields null, so Field returns an empty
// string and SetField does nothing.
QLineEdit* TFbsComm::FieldEdit(const char* Name) const
{
    return findChild<QLineEdit*>(QLatin1String(Name));
}

QString TFbsComm::Field(const char* Name) const
{
    const QLineEdit* e = FieldEdit(Name);
    return e ? e->text() : QString();
}

void TFbsComm::SetField(const char* Name, const QString& Text)
{
    if (QLineEdit* e = FieldEdit(Name))
        e->setText(Text);
}

// ------------------------------------------------------------- the dialogs

TFbsInteractionDlg::TFbsInteractionDlg(const TWindowTools& Env, QObject* Context) : env_(Env), context_(Context) {}

void TFbsInteractionDlg::Message(const QString& Text)
{
    // The message box offers button list 1 of the tools. All the other arguments are left empty or
    // zero.
    env_.ShowMessageLater(context_, QStringList{Text}, ButtonListOf(env_.ButtonLists, 1), QString(), icNone,
                          QString(), QString(), QString(), 0, 0);
}

int TFbsInteractionDlg::SelectInv(const QString& Prompt, int16_t& InvAdr)
{
    // Without a selection dialog the result is 2, the cancelled answer, so the caller keeps its
    // inverter.
    return env_.InvSel ? env_.InvSel->SelectInv(Prompt, InvAdr) : 2;
}
