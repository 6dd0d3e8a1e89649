#pragma once

#include <QLabel>

#include "desktop/text_fit.h"

class QToolButton;

// The caption of a window whose frame has no title bar, drawn as one is:
// dragging it moves the window; with a close box, that closes the window.
// The window is made as wide as it needs within the work area; a longer
// caption ends in an ellipsis, as a title bar cuts it.
class TCaptionStrip : public QLabel, public ITextFitMeasure {
public:
    TCaptionStrip(const QString& title, const QFont& font, bool closeBox, QWidget* parent);
    int StripHeight() const { return fontMetrics().height() + 8; }
    int WidthNeeded() const;
    int TextFitMargin() const override { return kCutsOnPurpose; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Beside the caption on each side.
    int sideRoom() const { return 12 + (close_ ? StripHeight() : 0); }

    QToolButton* close_ = nullptr;
};
