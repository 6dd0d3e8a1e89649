/*
 * Splits the client into the tool panel, the plot, the time strip and five read-out rows, after
 * clamping the size to the minimum.
 */
#include "scope/scope_layout.h"

#include <algorithm>

TScopeLayout ScopeLayout(int ClientWidth, int ClientHeight, bool ShowReadouts, int FirstColumn)
{
    TScopeLayout l;
    const int w = std::max(ClientWidth, TScopeLayout::MinWidth);
    const int h = std::max(ClientHeight, TScopeLayout::MinHeight);
    int plotH = h - TScopeLayout::ToolHeight;
    // Without read-outs the rows start at the client's bottom edge, so their cells lie outside the
    // client.
    if (ShowReadouts)
        plotH -= 5 * TScopeLayout::RowHeight;
    const int rowsTop = TScopeLayout::ToolHeight + plotH;
    const int L = FirstColumn + TScopeLayout::CellGap;
    // Example: width 400, height 300, read-outs shown and FirstColumn 28 give a plot height of
    // 190, so the rows start at y 220; L is 30 and b is 123, so the columns start at 30, 153 and
    // 276, and the last runs to 399; the plot then becomes 166 high, with the strip at y 196.
    const int b = (w - L) / 3;
    for (int r = 0; r < 5; ++r) {
        const int y = rowsTop + r * TScopeLayout::RowHeight;
        l.Cells[0][r] = QRect(0, y, FirstColumn, TScopeLayout::RowHeight);
        l.Cells[1][r] = QRect(L, y, b - TScopeLayout::CellGap, TScopeLayout::RowHeight);
        l.Cells[2][r] = QRect(L + b, y, b - TScopeLayout::CellGap, TScopeLayout::RowHeight);
        l.Cells[3][r] = QRect(L + 2 * b, y, b, TScopeLayout::RowHeight);
    }
    plotH -= TScopeLayout::StripHeight;
    l.PlotHeight = plotH;
    l.Plot = QRect(0, TScopeLayout::ToolHeight, w, plotH);
    l.Strip = QRect(0, TScopeLayout::ToolHeight + plotH, w, TScopeLayout::StripHeight);
    l.ScrollBar = QRect(0, TScopeLayout::ScrollTop, w, TScopeLayout::StripHeight - TScopeLayout::ScrollTop);
    return l;
}
