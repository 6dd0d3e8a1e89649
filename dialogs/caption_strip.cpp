/*
 * Draws a window caption as a label filled with the palette's active highlight colours, with an
 * optional drawn close box at its right end. The constructor sets the bold font, the palette and
 * the close button. WidthNeeded reports the caption's text width plus side room, and paintEvent
 * draws the text, elided, inside that same room. resizeEvent keeps the close box square at the
 * right edge, and a left press hands the window to the platform's system move.
 */
#include "dialogs/caption_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWindow>

namespace {

// The close box's cross in the caption's own text colour.
QPixmap closeCross(int side, const QColor& colour)
{
    // The pixmap is transparent apart from two diagonals set 1 pixel in from the corners; for a
    // 16-pixel font, StripHeight is 24 and side is 12.
    QPixmap cross(side, side);
    cross.fill(Qt::transparent);
    QPainter p(&cross);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2));
    p.drawLine(QPointF(1, 1), QPointF(side - 1, side - 1));
    p.drawLine(QPointF(1, side - 1), QPointF(side - 1, 1));
    return cross;
}

} // namespace

TCaptionStrip::TCaptionStrip(const QString& title, const QFont& font, bool closeBox, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("lblCaption"));
    setTextFormat(Qt::PlainText);
    setText(title);
    QFont bold = font;
    bold.setBold(true);
    setFont(bold);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette p = palette();
    // The colours come from the Active group and are set for every group, so the strip keeps its
    // highlight look while the window is inactive.
    p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    if (closeBox) {
        close_ = new QToolButton(this);
        close_->setObjectName(QStringLiteral("btnClose"));
        // The cross takes the WindowText colour set just above, so the palette has to be in place
        // before this line.
        close_->setIcon(closeCross(StripHeight() / 2, palette().color(QPalette::WindowText)));
        close_->setIconSize(QSize(StripHeight() / 2, StripHeight() / 2));
        close_->setAutoRaise(true);
        // The keyboard stays with the message's buttons.
        close_->setFocusPolicy(Qt::NoFocus);
        connect(close_, &QToolButton::clicked, this, [this] { window()->close(); });
    }
}

int TCaptionStrip::WidthNeeded() const
{
    // Room for the close box on both sides keeps the caption centred.
    return fontMetrics().horizontalAdvance(text()) + 2 * sideRoom();
}

void TCaptionStrip::mousePressEvent(QMouseEvent* event)
{
    // startSystemMove needs a native window handle; without one the press does nothing.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void TCaptionStrip::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (close_) {
        // The close box stays square with a 2-pixel margin: a 24-pixel strip gives a 20-pixel box
        // at x = width - 22.
        const int side = height() - 4;
        close_->setGeometry(width() - side - 2, 2, side, side);
    }
}

void TCaptionStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // This uses the same side room that WidthNeeded adds, so the text is centred on the strip and
    // a longer text ends in an ellipsis.
    const QRect room = rect().adjusted(sideRoom(), 0, -sideRoom(), 0);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(room, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}
