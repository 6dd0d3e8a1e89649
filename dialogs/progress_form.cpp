/*
 * A fixed-size, always-on-top tool window that shows a line of text, a progress bar and an
 * optional cancel button. The bar's minimum, maximum and position live in range_. Each setter
 * forwards to range_, and syncBar copies range_ into the bar. Start resets the window and shows
 * it. SetActVal and Start call processEvents, so the window repaints and a click can set cancel_
 * while the caller's own loop keeps running. A click does nothing more than set that flag.
 */
#include "dialogs/progress_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"

TfrmProgress::TfrmProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(385, 102);

    labProgress_ = new QLabel(this);
    labProgress_->setObjectName(QStringLiteral("LabProgress"));
    labProgress_->setAlignment(Qt::AlignCenter);
    labProgress_->setTextFormat(Qt::PlainText);
    labProgress_->setGeometry(8, 8, 369, 17);

    prbProgress_ = new QProgressBar(this);
    prbProgress_->setObjectName(QStringLiteral("prbProgress"));
    prbProgress_->setTextVisible(false);
    prbProgress_->setGeometry(8, 32, 369, 20);

    button_ = new TVarneGlyphButton(this);
    button_->setObjectName(QStringLiteral("VarneGlyphButton1"));
    button_->setText(QStringLiteral("CC"));
    button_->setGeometry(155, 66, 75, 25);
    // Only raises the flag; the caller's loop decides what to do.
    connect(button_, &QPushButton::clicked, this, [this] { cancel_ = true; });

    // Copies range_'s starting values into the bar, so a form that is shown before any setter runs
    // still matches range_.
    syncBar();
}

TfrmProgress::~TfrmProgress() = default;

void TfrmProgress::syncBar()
{
    prbProgress_->setRange(range_.Min(), range_.Max());
    prbProgress_->setValue(range_.ActVal());
}

void TfrmProgress::SetMax(int value)
{
    // The bar is touched only when range_.SetMax returns true.
    if (range_.SetMax(value))
        syncBar();
}

void TfrmProgress::SetActVal(int value)
{
    // When range_ returns false, the code skips both the repaint and the event pumping, so the
    // call costs little.
    if (!range_.SetActVal(value))
        return;
    syncBar();
    // Lets pending paints and the cancel button's click run during the caller's busy loop.
    QCoreApplication::processEvents();
}

void TfrmProgress::SetTitle(const QString& title)
{
    setWindowTitle(title);
}

void TfrmProgress::SetText(const QString& text)
{
    labProgress_->setText(text);
}

void TfrmProgress::SetCancelText(const QString& text)
{
    button_->setText(text);
    // The text is always stored, but a blank or whitespace-only text such as "  " hides the
    // button.
    button_->setVisible(!text.trimmed().isEmpty());
}

void TfrmProgress::Start(const QString& title, const QString& cancelText)
{
    SetTitle(title);
    SetCancelText(cancelText);
    SetText(QString());
    // Only the minimum and the position are reset; the maximum keeps whatever SetMax last gave.
    range_.SetMin(0);
    range_.SetActVal(0);
    // Synced whatever range_ returned above, so the bar starts at 0 even when the value was
    // already 0.
    syncBar();
    cancel_ = false;
    show();
    QCoreApplication::processEvents();
}

void TfrmProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show made by the program centres the window; a show the window system sends leaves it
    // where it is.
    if (!event->spontaneous())
        CentreOnWorkArea(this);
    syncBar();
    prbProgress_->repaint();
    // Clears a click that came in before the window was last hidden, so it does not carry into
    // this run.
    cancel_ = false;
}

void TfrmProgress::closeEvent(QCloseEvent* event)
{
    // No close box: the window goes away when its user hides or frees it.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}
