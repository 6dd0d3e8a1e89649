/*
 * Computes the message dialog's geometry from TUserMsgLayoutIn, with text sizes supplied by a
 * TUserMsgMeasure, so no window is needed. The steps run in order: place the picture and label,
 * size the width to the widest line, and wrap when the width passes the screen limit. Then widen
 * for the caption, set the height from the text or the picture, and switch to a scrolling text
 * area when the window would be taller than the work area. Finally, a row of buttons goes below
 * the text, centred or widening the window.
 */
#include "dialogs/user_msg_layout.h"

#include <algorithm>

int UserMsgWidthLimit(int screenWidth)
{
    // Widened to long long so the multiplication cannot overflow; 1366 gives 81960 / 100 = 819.
    return static_cast<int>(static_cast<long long>(screenWidth) * 60 / 100);
}

TUserMsgLayout LayoutUserMsg(const TUserMsgLayoutIn& in, const TUserMsgMeasure& measure)
{
    TUserMsgLayout out;
    int width = in.initialClient.width();
    int height = in.initialClient.height();

    int labelLeft = kMsgLabelLeft;
    if (in.hasPicture) {
        out.picture = QRect(QPoint(kMsgPictureLeft, kMsgPictureTop), in.picture);
        // The label starts 10 pixels right of the picture: a 32-pixel icon puts it at 10 + 32 + 10
        // = 52.
        labelLeft = out.picture.x() + out.picture.width() + 10;
    } else {
        out.picture = QRect(0, 0, 1, 1);
    }

    out.labelText = in.lines.join(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : in.lines)
        widest = std::max(widest, measure.TextWidth(line));
    const int lineHeight = measure.LineHeight();

    // With no measurable text the initial width stays; otherwise a widest line of 500 with
    // labelLeft 8 gives 526.
    if (widest > 0)
        width = widest + labelLeft + 18;

    int labelWidth = widest;
    int textHeight = 0;
    const int limit = UserMsgWidthLimit(in.screenWidth);
    if (width > limit) {
        // The label shrinks by the overflow. A widest line of 1200 gives a width of 1226; with a
        // limit of 1152 the label becomes 1126, and the window becomes 1126 + 8 + 18 = 1152.
        labelWidth = std::max(1, widest - (width - limit));
        out.wordWrap = true;
        textHeight = measure.WrappedHeight(out.labelText, labelWidth);
        width = limit;
    } else {
        textHeight = static_cast<int>(in.lines.size()) * lineHeight;
    }
    out.label = QRect(labelLeft, kMsgLabelTop, labelWidth, textHeight);
    // The caption shows whole; the buttons centre in the wider window.
    width = std::max(width, in.titleWidth);

    if (textHeight > 0) {
        // A text shorter than the picture takes its height from the picture's bottom edge.
        height = textHeight < out.picture.height()
                     ? out.picture.y() + out.picture.height() + 20
                     : kMsgLabelTop + textHeight + 20;
    }
    // Too tall for the work area: the text scrolls in what is left beside
    // the buttons' row, which stays in sight.
    const int buttonsRow = in.buttons.isEmpty() ? 0 : 30;
    if (in.maxClientHeight > 0 && height + buttonsRow > in.maxClientHeight) {
        // At least one line stays visible; when the space left still holds the whole text, nothing
        // scrolls.
        const int shown = std::max(lineHeight, in.maxClientHeight - buttonsRow - kMsgLabelTop - 20);
        if (shown < textHeight) {
            out.scrolls = true;
            out.textArea = QRect(labelLeft, kMsgLabelTop, labelWidth + in.scrollBarWidth, shown);
            // Inside the scrolling area the label sits at 0,0 at its full height.
            out.label = QRect(0, 0, labelWidth, textHeight);
            // The area's right edge plus an 18-pixel margin, capped at maxClientWidth when that is
            // set.
            width = std::max(width, out.textArea.right() + 1 + 18);
            if (in.maxClientWidth > 0)
                width = std::min(width, in.maxClientWidth);
            height = kMsgLabelTop + shown + 20;
        }
    }

    // Buttons in one row below the text.
    int widestButton = in.buttonsMinWidth;
    QList<int> own;
    for (const TUserMsgButtonIn& b : in.buttons) {
        // A button's own width is its caption plus its glyph plus 16.
        const int w = measure.TextWidth(b.caption) + b.glyphWidth + 16;
        own << w;
        widestButton = std::max(widestButton, w);
    }
    int x = 8;
    for (int w : own) {
        const int bw = in.buttonsSameWidth ? widestButton : std::max(in.buttonsMinWidth, w);
        // Buttons sit at the current height, right below the text or the scrolling area.
        out.buttons << QRect(x, height, bw, kMsgButtonHeight);
        x += bw + 5;
    }
    if (!out.buttons.isEmpty()) {
        height += 30;
        x += 8;
        // x ends at the right margin. Two 75-pixel buttons give 8 + 80 + 80 + 8 = 176, so a
        // 300-wide window shifts them by 62.
        if (width < x) {
            width = x;
        } else {
            const int shift = (width - x) / 2;
            for (QRect& r : out.buttons)
                r.translate(shift, 0);
        }
    }
    out.client = QSize(width, height);
    return out;
}
