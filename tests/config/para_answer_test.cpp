// Values and description fields taken from an answer's data area: the
// bytes are set one by one, as a driver would leave them, so a reader that
// takes the wrong position, width or sign shows.

#include "config/cfg_records.h"
#include "config/para_answer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>

namespace {

TTelData bytes(std::initializer_list<std::pair<int, uint8_t>> at)
{
    TTelData d;
    for (const auto& [pos, b] : at)
        d.SetByte(pos, b);
    return d;
}

enum class Desc { None, Unsigned, Signed };

struct ValueCase {
    const char* what;
    int service;
    TTelData data;
    Desc desc;
    int32_t value;
};

TEST(ParaAnswerTest, ValueByServiceWidthAndSignedAttribute)
{
    // 0x160F echoed at bytes 0-1 by the DIN 66019 II driver's plain answers;
    // bytes 2-3 hold the set byte in the per-set answers.
    const ValueCase cases[] = {
        {"plain 0xFFFF without description", QelService::Plain, bytes({{2, 0xFF}, {3, 0xFF}}), Desc::None, -1},
        {"plain 0xFFFF, unsigned parameter", QelService::Plain, bytes({{2, 0xFF}, {3, 0xFF}}), Desc::Unsigned, 65535},
        {"plain 0xFFFF, signed parameter", QelService::Plain, bytes({{2, 0xFF}, {3, 0xFF}}), Desc::Signed, -1},
        {"plain 0x8000, unsigned parameter", QelService::Plain, bytes({{2, 0x00}, {3, 0x80}}), Desc::Unsigned, 32768},
        {"plain 0x8000, signed parameter", QelService::Plain, bytes({{2, 0x00}, {3, 0x80}}), Desc::Signed, -32768},
        {"plain 0x7FFF is positive either way", QelService::Plain, bytes({{2, 0xFF}, {3, 0x7F}}), Desc::None, 32767},
        {"plain low byte first, address echo and bytes 4-7 ignored", QelService::Plain,
         bytes({{0, 0x0F}, {1, 0x16}, {2, 0x19}, {3, 0x00}, {4, 0x77}, {7, 0x55}}), Desc::Unsigned, 25},
        {"set value 0xFFFFFFFF is not cut by an unsigned description", QelService::ParaSet,
         bytes({{2, 0x01}, {4, 0xFF}, {5, 0xFF}, {6, 0xFF}, {7, 0xFF}}), Desc::Unsigned, -1},
        {"set value above 16 bits, set byte at 2 ignored", QelService::ParaSet,
         bytes({{2, 0x04}, {3, 0xFF}, {4, 0x40}, {5, 0xE2}, {6, 0x01}, {7, 0x00}}), Desc::Signed, 123456},
        {"set addressing, most negative value", QelService::ParaSetAdr,
         bytes({{2, 0x01}, {4, 0x00}, {5, 0x00}, {6, 0x00}, {7, 0x80}}), Desc::None, INT32_MIN},
        {"set addressing, 16-bit sized value keeps its upper bytes", QelService::ParaSetAdr,
         bytes({{4, 0xFF}, {5, 0xFF}, {6, 0x01}, {7, 0x00}}), Desc::Unsigned, 0x1FFFF},
        {"another service carries no parameter value", QelService::Inv3,
         bytes({{2, 0x05}, {4, 0x07}}), Desc::None, 0},
        {"a command service carries no value", QelService::ParaSetCmd, bytes({{4, 0x07}}), Desc::Signed, 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<TParaRec> para;
        if (c.desc != Desc::None) {
            para.emplace();
            para->Attr = ParaAttr::Size16 | (c.desc == Desc::Signed ? ParaAttr::Signed : 0);
        }
        const TParaRec* p = para ? &*para : nullptr;
        EXPECT_EQ(ParaValue(c.service, c.data, p), c.value);
        TRecTel rsp;
        rsp.Service = c.service;
        rsp.Data = c.data;
        EXPECT_EQ(ParaValue(rsp, p), c.value);
    }
}

TEST(ParaAnswerTest, PlainAndLongValuesIgnoreAnyDescription)
{
    const TTelData d = bytes({{0, 0x34}, {1, 0x12}, {2, 0xFE}, {3, 0xFF}, {4, 0xFE}, {5, 0xFF}, {6, 0x00}, {7, 0x00}});
    EXPECT_EQ(PlainValue(d), -2);
    EXPECT_EQ(LongValue(d), 0xFFFE);
    EXPECT_EQ(PlainValue(bytes({{2, 0x0F}, {3, 0x16}})), 0x160F);
}

TEST(ParaAnswerTest, DescriptionAnswersFillTheirFields)
{
    TParaRec p;
    // Service 5: divisor, multiplier, offset (each signed 16) and format.
    TakeScaling(bytes({{2, 0x0A}, {3, 0x00}, {4, 0xFE}, {5, 0xFF}, {6, 0x00}, {7, 0x80}, {8, 0x42}, {9, 0xF3}}), p);
    EXPECT_EQ(p.Div, 10);
    EXPECT_EQ(p.Mul, -2);
    EXPECT_EQ(p.Offset, -32768);
    EXPECT_EQ(p.Format, 0xF342);
    // Service 4: attribute word at 4, flag word at 8; bytes 2-3 are no part.
    TakeAttrFlags(bytes({{2, 0xFF}, {3, 0xFF}, {4, 0x80}, {5, 0x04}, {6, 0x20}, {7, 0x80},
                         {8, 0x0F}, {9, 0x00}, {10, 0x40}, {11, 0x00}}),
                  p);
    EXPECT_EQ(p.Attr, 0x80200480u);
    EXPECT_EQ(p.Flags, 0x0040000Fu);
    // Neither answer touches what the other fills.
    EXPECT_EQ(p.Div, 10);
    EXPECT_EQ(p.Format, 0xF342);
}

} // namespace
