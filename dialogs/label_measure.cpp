/*
 * Measures message text: widths from the font's glyph bounds with tabs expanded, wrapped heights
 * from the label that will show it.
 */
#include "dialogs/label_measure.h"

#include <QLabel>

int TLabelMeasure::TextWidth(const QString& text) const
{
    return fm_.boundingRect(0, 0, 1 << 16, 1 << 16, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, text).width();
}

int TLabelMeasure::WrappedHeight(const QString& text, int width) const
{
    label_->setWordWrap(true);
    label_->setText(text);
    return label_->heightForWidth(width);
}
