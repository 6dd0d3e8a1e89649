#pragma once

#include <QFontMetrics>

#include "dialogs/user_msg_layout.h"

class QLabel;

// Measures the message dialog's texts on its font; wrapped heights come from
// the label that shows the text, so the measured and the drawn wrapping agree.
class TLabelMeasure : public TUserMsgMeasure {
public:
    TLabelMeasure(const QFont& font, QLabel* label) : fm_(font), label_(label) {}
    // As the label measures itself (its glyphs' extent, which may pass the
    // advance by a pixel), so that it never cuts what the layout made room for.
    int TextWidth(const QString& text) const override;
    int LineHeight() const override { return fm_.lineSpacing(); }
    int WrappedHeight(const QString& text, int width) const override;

private:
    QFontMetrics fm_;
    QLabel* label_;
};
