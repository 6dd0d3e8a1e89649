#pragma once

#include <QLabel>

// The caption of a window whose frame has no title bar, drawn as one is:
// dragging it moves the window.
class TCaptionStrip : public QLabel {
public:
    TCaptionStrip(const QString& title, const QFont& font, QWidget* parent);
    int StripHeight() const { return fontMetrics().height() + 8; }
    int WidthNeeded() const { return fontMetrics().horizontalAdvance(text()) + 24; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
