#include "dialogs/caption_strip.h"

#include <QMouseEvent>
#include <QWindow>

TCaptionStrip::TCaptionStrip(const QString& title, const QFont& font, QWidget* parent) : QLabel(parent)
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
}

void TCaptionStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}
