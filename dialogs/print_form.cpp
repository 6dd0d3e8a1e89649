/*
 * A modal dialog that lets the user pick a printer or a PDF file, a font and left and top margins
 * in mm, and then drives one print job through a QPainter, a TPainterPrintCanvas and writer_.
 * BeginPrint shows the dialog. On accept it opens the painter on the printer, scaled to 0.1 mm
 * units, and starts the writer's document. BeginMetafile skips the dialog and paints onto a white
 * 640x480 image instead. EndPrint finishes the writer, ends and releases the painter and canvas,
 * and, when the writer was in metafile mode, copies the image to the clipboard. painter_ and
 * canvas_ live only between a Begin call and EndPrint.
 */
#include "dialogs/print_form.h"

#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"
#include "dialogs/print_painter_canvas.h"

#include <algorithm>
#include <QClipboard>
#include <QDir>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

// Gives the font's size in points; a font sized only in pixels is converted at 96 dpi.
int pointSizeOf(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    // For example, a 16 px font gives 16 * 72 / 96 = 12 pt; a font with neither size set counts as
    // 8 pt.
    return font.pixelSize() > 0 ? int(std::lround(font.pixelSize() * 72.0 / 96.0)) : 8;
}

// A job title as a file name: no folder separators or characters other
// systems refuse.
QString fileNameOf(const QString& title)
{
    QString name;
    // The title is trimmed first, then each control character or listed character becomes an
    // underscore, so "Plan 3/4: A" gives "Plan 3_4_ A".
    for (QChar c : title.trimmed())
        name += c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c) ? u'_' : c;
    // A title that is empty or only spaces gives "print".
    return name.isEmpty() ? QStringLiteral("print") : name;
}

}  // namespace

// Builds the controls at fixed positions, a high-resolution printer and the home folder as the
// data path.
TFrmvortalinprint::TFrmvortalinprint(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      dataPath_(QDir::homePath())
{
    setObjectName(QStringLiteral("Frmvortalinprint"));
    setWindowTitle(QStringLiteral("Frmvortalinprint"));
    setModal(true);

    // Default font Arial 8 pt, used until SetFont or the font dialog changes it.
    font_ = QFont(QStringLiteral("Arial"));
    font_.setPointSize(8);

    GroupBox1 = new QGroupBox(QStringLiteral("Drucker"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 280, 52);
    PrtLabel = new QLabel(GroupBox1);
    PrtLabel->setObjectName(QStringLiteral("PrtLabel"));
    PrtLabel->setTextFormat(Qt::PlainText);
    PrtLabel->setGeometry(8, 22, 184, 20);
    Setprtbtn = new QPushButton(QStringLiteral("Setprtr"), GroupBox1);
    Setprtbtn->setObjectName(QStringLiteral("Setprtbtn"));
    Setprtbtn->setGeometry(198, 20, 74, 24);

    GroupBox2 = new QGroupBox(QStringLiteral("Schrift"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 66, 280, 52);
    Label1 = new QLabel(GroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(8, 22, 184, 20);
    SetFontBtn = new QPushButton(QStringLiteral("Setfont"), GroupBox2);
    SetFontBtn->setObjectName(QStringLiteral("SetFontBtn"));
    SetFontBtn->setGeometry(198, 20, 74, 24);

    GroupBox3 = new QGroupBox(QStringLiteral("Rand (mm)"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(8, 124, 280, 52);
    Label2 = new QLabel(QStringLiteral("Links"), GroupBox3);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 22, 50, 20);
    Edit1 = new QLineEdit(QStringLiteral("15"), GroupBox3);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(60, 20, 60, 24);
    Label3 = new QLabel(QStringLiteral("Oben"), GroupBox3);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(144, 22, 50, 20);
    Edit2 = new QLineEdit(QStringLiteral("10"), GroupBox3);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(196, 20, 60, 24);

    printbtn = new TVarneGlyphButton(this);
    printbtn->setObjectName(QStringLiteral("printbtn"));
    printbtn->SetGlyphKind(glOK);
    printbtn->setText(QStringLiteral("PRT"));
    printbtn->setDefault(true);
    printbtn->setGeometry(130, 186, 75, 25);
    cancelbtn = new TVarneGlyphButton(this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    cancelbtn->SetGlyphKind(glCancel);
    cancelbtn->setText(QStringLiteral("CCL"));
    cancelbtn->setGeometry(213, 186, 75, 25);

    connect(printbtn, &QPushButton::clicked, this, &TFrmvortalinprint::PrintBtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Setprtbtn, &QPushButton::clicked, this, &TFrmvortalinprint::SetPrtBtnClick);
    connect(SetFontBtn, &QPushButton::clicked, this, &TFrmvortalinprint::SetFontBtnClick);

    // With no printers installed, every job goes to a PDF named after its title.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        UsePdfInDataFolder();
    // The width is the group box plus its left offset on both sides, 280 + 2 * 8 = 296. The height
    // is the buttons' bottom plus a 10 px margin: 186 + 25 - 1 + 1 + 10 = 221.
    resize(GroupBox1->width() + 2 * GroupBox1->x(), printbtn->geometry().bottom() + 1 + 10);
}

TFrmvortalinprint::~TFrmvortalinprint()
{
    release();
}

// Ends an active painter before it is dropped, so a job left open is closed rather than abandoned.
void TFrmvortalinprint::release()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    // The canvas goes first because it was built on *painter_ and must not outlive it.
    canvas_.reset();
    painter_.reset();
}

void TFrmvortalinprint::UsePdfInDataFolder()
{
    // Only sets the format; BeginPrint sets the file name once it knows the job's title.
    pdfInDataFolder_ = true;
    printer_->setOutputFormat(QPrinter::PdfFormat);
}

void TFrmvortalinprint::nameFileAfterJob(const QString& title)
{
    printer_->setOutputFormat(QPrinter::PdfFormat);
    // For example, the title "Report" writes to <dataPath_>/Report.pdf.
    printer_->setOutputFileName(QDir(dataPath_).filePath(fileNameOf(title) + QStringLiteral(".pdf")));
}

void TFrmvortalinprint::SetFont(const QFont& font)
{
    font_ = font;
    showFont();
}

TPrintLayout TFrmvortalinprint::CurrentLayout(bool withFooter) const
{
    // The margin fields go on as raw text, and withFooter decides whether the layout allows for a
    // footer.
    return MakePrintLayout(PrinterMetrics(*printer_), Edit1->text(), Edit2->text(), pointSizeOf(font_),
                           withFooter);
}

void TFrmvortalinprint::showEvent(QShowEvent* event)
{
    // The group boxes' width with their margin on both sides, or more where
    // a row of controls has grown to fit its texts (the buttons, in German).
    int right = GroupBox1->x() + GroupBox1->width();
    for (const QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow())
            right = std::max(right, c->x() + c->width());
    resize(right + GroupBox1->x(), printbtn->geometry().bottom() + 1 + 10);
    // The labels are refreshed on each show because the printer, its file or the font may have
    // changed since the last one.
    CentreOnWorkArea(this);
    showPrinter();
    showFont();
    QDialog::showEvent(event);
}

void TFrmvortalinprint::showPrinter()
{
    // In PDF mode the label shows the output path in native separators; otherwise it shows the
    // printer's name.
    QString name = printer_->outputFormat() == QPrinter::PdfFormat
                       ? QDir::toNativeSeparators(printer_->outputFileName())
                       : printer_->printerName();
    PrtLabel->setToolTip(name);
    // Long names are elided in the middle to the label's width; the tooltip keeps the full text.
    PrtLabel->setText(PrtLabel->fontMetrics().elidedText(name, Qt::ElideMiddle, PrtLabel->width()));
}

void TFrmvortalinprint::showFont()
{
    // Shows the family and point size, for example "Arial 8".
    Label1->setText(font_.family() + u' ' + QString::number(pointSizeOf(font_)));
}

void TFrmvortalinprint::PrintBtnClick()
{
    // Margins that leave no page would print every line on a page of its
    // own below the footer line: the field is to be corrected first.
    switch (PrintMarginFault(CurrentLayout(!footer_.isEmpty()))) {
    case 1:
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    case 2:
        Edit2->setFocus();
        Edit2->selectAll();
        return;
    default:
        accept();
    }
}

void TFrmvortalinprint::SetPrtBtnClick()
{
    // The system dialog edits printer_ in place; on cancel nothing here changes.
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A printer or file chosen by hand is kept, so later jobs no longer rename the output after
    // their title.
    pdfInDataFolder_ = false;
    showPrinter();
}

void TFrmvortalinprint::SetFontBtnClick()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, font_, this);
    // Cancelling the font dialog keeps the current font.
    if (ok)
        SetFont(font);
}

bool TFrmvortalinprint::BeginPrint(const QString& Caption, const QString& Title, const QString& Footer)
{
    // Any earlier job's painter is ended first. MetafileMode is cleared so EndPrint will not copy
    // an image to the clipboard.
    release();
    writer_.MetafileMode = false;
    setWindowTitle(Caption);
    // The footer is stored before exec() so that PrintBtnClick checks the margins with the same
    // footer setting the job will use.
    footer_ = Footer;
    if (pdfInDataFolder_)
        nameFileAfterJob(Title);
    if (exec() != QDialog::Accepted)
        return false;

    const TPrintLayout layout = CurrentLayout(!Footer.isEmpty());
    printer_->setDocName(Title);
    painter_ = std::make_unique<QPainter>();
    // If the printer cannot be opened, for example an unwritable PDF path, the half-made job is
    // released and false returned.
    if (!painter_->begin(printer_.get())) {
        release();
        return false;
    }
    // 0.1 mm units from the printable area's top left corner.
    const qreal scale = printer_->resolution() / 254.0;
    painter_->scale(scale, scale);
    // The writer's page break calls printer_->newPage() and passes its result back.
    canvas_ = std::make_unique<TPainterPrintCanvas>(*painter_, [this] { return printer_->newPage(); });
    writer_.BeginDocument(*canvas_, layout, font_, Title, Footer);
    return true;
}

// No dialog is shown; the picture always has the fixed size 640x480 and starts white.
bool TFrmvortalinprint::BeginMetafile(const QString& Title)
{
    release();
    picture_ = QImage(640, 480, QImage::Format_RGB32);
    if (picture_.isNull())
        return false;
    picture_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&picture_)) {
        release();
        return false;
    }
    // This canvas's new-page call always fails, so everything stays on the single picture.
    canvas_ = std::make_unique<TPainterPrintCanvas>(*painter_, [] { return false; });
    // The picture counts in screen pixels: the font's height at 96 dpi.
    QFont font = font_;
    // For example, 8 pt becomes lround(8 * 96 / 72) = 11 px. A font already set in pixels is kept
    // as it is.
    if (font.pointSize() > 0)
        font.setPixelSize(int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    // The line height handed to the writer comes from the pixel font's metrics.
    writer_.BeginPicture(*canvas_, font, QFontMetrics(font).height(), Title);
    return true;
}

bool TFrmvortalinprint::EndPrint()
{
    // Returns false when no job was begun or it was already ended.
    if (!painter_ || !canvas_)
        return false;
    // The mode is read before Finish and the reset below, because both could change it.
    const bool metafile = writer_.MetafileMode;
    bool ok = writer_.Finish();
    // The painter is ended even when Finish fails, and the result is false if either step failed.
    ok = painter_->end() && ok;
    release();
    writer_.MetafileMode = false;
    // The image goes to the clipboard only for a picture job that finished without error; with no
    // clipboard the call reports failure.
    if (metafile && ok) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setImage(picture_);
        else
            ok = false;
    }
    return ok;
}
