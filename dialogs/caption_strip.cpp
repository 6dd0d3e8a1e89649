#include "dialogs/caption_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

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
    p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    if (closeBox) {
        close_ = new QToolButton(this);
        close_->setObjectName(QStringLiteral("btnClose"));
        close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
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
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void TCaptionStrip::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (close_) {
        const int side = height() - 4;
        close_->setGeometry(width() - side - 2, 2, side, side);
    }
}

void TCaptionStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect room = rect().adjusted(sideRoom(), 0, -sideRoom(), 0);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(room, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}
