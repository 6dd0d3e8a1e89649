#include "text_lines.h"

TTextLines SplitTextLines(QByteArrayView bytes, TLineEnds ends)
{
    TTextLines t;
    const qsizetype n = bytes.size();
    if (ends == TLineEnds::CrLf && !bytes.contains('\n')) {
        // Lines ended by CR alone (an older Mac's text, say): one CR is
        // already a second line end when the last byte is the first. A
        // single CR at the very end is a CR LF that lost its LF.
        const qsizetype cr = bytes.indexOf('\r');
        if (cr >= 0 && cr < n - 1) {
            t.CrAlone = true;
            return t;
        }
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            qsizetype end = i;
            if (end > start && bytes[end - 1] == '\r')
                --end;
            t.Lines.append(bytes.sliced(start, end - start).toByteArray());
            start = i + 1;
        } else if (c == '\r' && ends == TLineEnds::Any) {
            t.Lines.append(bytes.sliced(start, i - start).toByteArray());
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        t.CutLine = int(t.Lines.size()) + 1;
    return t;
}
