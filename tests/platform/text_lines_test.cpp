#include "platform/text_lines.h"

#include <gtest/gtest.h>

namespace {

// Each kind's line ends: what is a line, what is left of a cut one, and a
// file of lines ended by CR alone where the kind ends them in LF.
TEST(TextLines, EachKindSplitsAtItsOwnLineEnds)
{
    using L = QList<QByteArray>;
    constexpr auto CrLf = TLineEnds::CrLf;
    constexpr auto Any = TLineEnds::Any;
    const struct {
        const char* bytes;
        TLineEnds ends;
        L lines;
        int cutLine;
        bool crAlone;
    } cases[] = {
        {"", CrLf, {}, 0, false},
        {"a\r\nb\r\n", CrLf, {"a", "b"}, 0, false},
        {"a\nb\n", CrLf, {"a", "b"}, 0, false},
        {"a\r\n\r\nb\n", CrLf, {"a", "", "b"}, 0, false},
        {"a\r\nbc", CrLf, {"a"}, 2, false},
        // The LF of the last CR LF lost: cut, in the first line as well.
        {"a\r\nb\r", CrLf, {"a"}, 2, false},
        {"a\r", CrLf, {}, 1, false},
        // CR alone ends no line of a CrLf kind: nothing is taken.
        {"a\rb\r", CrLf, {}, 0, true},
        {"a\rb", CrLf, {}, 0, true},
        {"\r\r", CrLf, {}, 0, true},
        // A stray CR inside a file of LF lines stays in its line.
        {"a\rb\r\nc\r\n", CrLf, {"a\rb", "c"}, 0, false},
        {"a\rb\r", Any, {"a", "b"}, 0, false},
        {"a\rb\nc\r\nd", Any, {"a", "b", "c"}, 4, false},
        {"a\r\r\nb\r", Any, {"a", "", "b"}, 0, false},
        {"a\r", Any, {"a"}, 0, false},
        {"a", Any, {}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << QByteArray(c.bytes).toPercentEncoding().constData() << " "
                                        << (c.ends == Any ? "any" : "crlf"));
        const TTextLines t = SplitTextLines(QByteArrayView(c.bytes), c.ends);
        EXPECT_EQ(t.Lines, c.lines);
        EXPECT_EQ(t.CutLine, c.cutLine);
        EXPECT_EQ(t.CrAlone, c.crAlone);
    }
}

}  // namespace
