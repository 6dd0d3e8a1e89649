/*
 * Builds the main window: a toolbar of buttons above the parameter table, driving a
 * TQuintelProgram that the form owns. The form never acts on a click itself; each button only sets
 * a request flag on the program. The program reports changes back through OnViewChanged, which
 * makes the form re-read its captions. The first show runs the program's start-up and, if that
 * succeeds, loads the tooltips. Closing the window becomes a Quit request until the program has
 * set Ending.
 */
#include "quintel/cp_form.h"

#include "config/lang_lookup.h"

#include "quintel/cp_table_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the compiled-in glyph images. The constructor calls it before any ':/quintel_glyphs/'
// path is loaded.
static void initGlyphResources()
{
    Q_INIT_RESOURCE(quintel_glyphs);
}

TForm1::TForm1(SettingsStore& Store, ICpInteraction& Ui, QWidget* parent, const TProtSel::TDriverFactory& Factory)
    : QWidget(parent), FProgram(std::make_unique<TQuintelProgram>(Ui, Store, Factory))
{
    initGlyphResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(FProgram->Caption);
    resize(640, 420);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(30);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    // Each toolbar button is a fixed 25x25 auto-raised button added to the bar as it is made. The
    // order of the tool() calls is therefore the left-to-right order on screen.
    auto tool = [&](const char* name, const QIcon& icon) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(25, 25);
        b->setIcon(icon);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    auto standard = [&](QStyle::StandardPixmap icon) { return style()->standardIcon(icon); };
    // The platform has no pictures for printing and copying (its file-dialog
    // ones look alike): the program draws its own.
    auto own = [](const char* file) {
        return QIcon(QPixmap(QStringLiteral(":/quintel_glyphs/") + QLatin1String(file)));
    };
    Quitbtn = tool("Quitbtn", standard(QStyle::SP_DialogCloseButton));
    PrintBtn = tool("PrintBtn", own("print.xpm"));
    SaveBtn = tool("SaveBtn", standard(QStyle::SP_DialogSaveButton));
    CopyBtn = tool("CopyBtn", own("copy.xpm"));
    Dwnloadbtn = tool("Dwnloadbtn", standard(QStyle::SP_ArrowDown));
    EditBtn = tool("EditBtn", standard(QStyle::SP_DialogOpenButton));
    invBtn = new QPushButton(QStringLiteral("Inv:"), Panel1);
    invBtn->setObjectName(QStringLiteral("invBtn"));
    invBtn->setFixedSize(120, 25);
    bar->addWidget(invBtn);
    StaticText1 = new QLabel(QStringLiteral("(?)"), Panel1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A stretch of 1 lets the status label take all the width left between the fixed-size buttons.
    bar->addWidget(StaticText1, 1);
    ComBtn = new QPushButton(QStringLiteral("COM:"), Panel1);
    ComBtn->setObjectName(QStringLiteral("ComBtn"));
    ComBtn->setFixedSize(105, 25);
    bar->addWidget(ComBtn);

    // The table shows FProgram->Rows, so rows the program appends appear without any call from the
    // form.
    ListView1 = NewCpTableView(&FProgram->Rows, this, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ListView1, 1);

    // p stays valid for as long as the form exists, because the form owns the program through
    // FProgram.
    TQuintelProgram* p = FProgram.get();
    connect(Quitbtn, &QToolButton::clicked, this, [p] { p->QuitReq = true; });
    connect(PrintBtn, &QToolButton::clicked, this, [p] { p->PrintReq = true; });
    connect(SaveBtn, &QToolButton::clicked, this, [p] { p->SaveReq = true; });
    connect(CopyBtn, &QToolButton::clicked, this, [p] { p->CopyReq = true; });
    connect(Dwnloadbtn, &QToolButton::clicked, this, [p] { p->DownloadReq = true; });
    connect(EditBtn, &QToolButton::clicked, this, [p] { p->OpenReq = true; });
    connect(invBtn, &QPushButton::clicked, this, [p] { p->InvDlgReq = true; });
    connect(ComBtn, &QPushButton::clicked, this, [p] { p->ComDlgReq = true; });
    // A double click goes through editRequest, the same as Enter or Return in eventFilter.
    connect(ListView1, &QTableView::doubleClicked, this, [this] { editRequest(); });
    connect(&FProgram->Rows, &TCpRowModel::widthsChanged, this, [this] { applyWidths(); });
    // This callback is the only route from the program to the window's captions. The destructor
    // clears it, so the program's own destruction cannot call refresh().
    FProgram->OnViewChanged = [this] { refresh(); };
    // widthsChanged reports only later changes, so the starting widths are applied here once.
    applyWidths();
}

TForm1::~TForm1()
{
    FProgram->OnViewChanged = nullptr;
}

void TForm1::editRequest()
{
    const QModelIndex current = ListView1->currentIndex();
    // The program receives -1 when no cell is current.
    FProgram->SelectedRow = current.isValid() ? current.row() : -1;
    FProgram->EditReq = true;
}

bool TForm1::eventFilter(QObject* o, QEvent* e)
{
    if (o == ListView1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editRequest();
            // Returning true keeps the table from handling the same key as well.
            return true;  // consumed
        }
    }
    return QWidget::eventFilter(o, e);
}

void TForm1::applyWidths()
{
    // A width of zero or less hides its column rather than setting it. For example,
    // updateSetColumn sets the Set column to 0 when Engine.AllSet0 holds, which hides it; setting
    // it to 100 shows it again.
    for (int c = 0; c < 4; ++c) {
        const int w = FProgram->Rows.Width(c);
        ListView1->setColumnHidden(c, w <= 0);
        if (w > 0)
            ListView1->setColumnWidth(c, w);
    }
}

void TForm1::applyTexts()
{
    const TVortalinText& t = FProgram->Texts;
    // Each button is paired with its tooltip entry in group 2. The index order does not follow the
    // toolbar order.
    const std::pair<QWidget*, int> hints[] = {{Quitbtn, 0}, {SaveBtn, 1}, {Dwnloadbtn, 2}, {EditBtn, 3},
                                              {PrintBtn, 4}, {invBtn, 5},  {ComBtn, 6},     {CopyBtn, 7}};
    for (const auto& [w, i] : hints)
        w->setToolTip(LangLookup::Text(&t, 2, i));
    // OnTextsLoaded, when set, receives the same texts after the tooltips.
    if (OnTextsLoaded)
        OnTextsLoaded(t);
}

void TForm1::refresh()
{
    setWindowTitle(FProgram->Caption);
    invBtn->setText(FProgram->InvBtnCaption);
    StaticText1->setText(FProgram->StaticText1);
    ComBtn->setText(FProgram->ComBtnCaption);
}

void TForm1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events arrive on every show, not only the first. Shown makes the start-up run only
    // once.
    if (FProgram->Shown)
        return;
    // FirstShow returns false when start-up ended the program. In that case no tooltips are
    // loaded, but refresh still runs.
    if (FProgram->FirstShow())
        applyTexts();
    refresh();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // The close box is the Quit command; only Quit ends the program.
    if (!FProgram->Ending) {
        FProgram->QuitReq = true;
        e->ignore();
        return;
    }
    e->accept();
}
