// The answers with several fields of their own: each field read from its
// byte position with its width and sign, and nothing read from the bytes
// between them.

#include "config/answer_fields.h"

#include <gtest/gtest.h>

namespace {

// Every byte holds its own position plus 0xA0, so a field read from the
// wrong place or with the wrong width gives another number.
TTelData numbered()
{
    TTelData d;
    for (int i = 0; i < TTelData::Size; ++i)
        d.SetByte(i, uint8_t(0xA0 + i));
    return d;
}

TEST(AnswerFieldsTest, FastScopeReadTakesStampAndFourChannels)
{
    const TFastScopeRead r = FastScopeRead(numbered());
    EXPECT_EQ(r.Stamp, 0xA1A0);
    EXPECT_EQ(r.Values[0], int32_t(0xA7A6A5A4));
    EXPECT_EQ(r.Values[1], int32_t(0xABAAA9A8));
    // C and D are 16-bit and sign-extended.
    EXPECT_EQ(r.Values[2], int32_t(int16_t(0xADAC)));
    EXPECT_EQ(r.Values[3], int32_t(int16_t(0xAFAE)));
    TTelData positive;
    positive.SetU16(12, 0x7FFF);
    positive.SetU16(14, 0x0001);
    EXPECT_EQ(FastScopeRead(positive).Values[2], 32767);
    EXPECT_EQ(FastScopeRead(positive).Values[3], 1);
}

TEST(AnswerFieldsTest, ProcessDataWordsByService)
{
    const TTelData d = numbered();
    struct Case {
        int service;
        int count;
        std::array<uint32_t, 4> words;
    } const cases[] = {
        {QelService::ProcData32, 2, {0xA3A2A1A0, 0xA7A6A5A4, 0, 0}},
        {QelService::ProcData32RW, 2, {0xA3A2A1A0, 0xA7A6A5A4, 0, 0}},
        {QelService::ProcData16, 4, {0xA1A0, 0xA3A2, 0xA5A4, 0xA7A6}},
        {QelService::ProcData16RW, 4, {0xA1A0, 0xA3A2, 0xA5A4, 0xA7A6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        const TProcDataIn in = ProcDataIn(c.service, d);
        EXPECT_EQ(in.Count, c.count);
        EXPECT_EQ(in.Words, c.words);
    }
}

TEST(AnswerFieldsTest, FieldbusAnswerKeepsItsLengthAndTheBytesThereAre)
{
    TTelData d = numbered();
    d.SetByte(0, fbIdentify);
    d.SetByte(5, 3);
    TFieldbusAnswer a = FieldbusAnswer(d);
    EXPECT_EQ(a.Func, fbIdentify);
    EXPECT_EQ(a.Index, 0xA3A2);
    EXPECT_EQ(a.Subindex, 0xA4);
    EXPECT_EQ(a.Length, 3);
    EXPECT_EQ(a.Bytes, QByteArray("\xA6\xA7\xA8", 3));

    // A length beyond the data area: the length as sent, the 66 bytes there are.
    d.SetByte(5, 200);
    a = FieldbusAnswer(d);
    EXPECT_EQ(a.Length, 200);
    ASSERT_EQ(a.Bytes.size(), kFieldbusMaxData);
    EXPECT_EQ(uint8_t(a.Bytes.back()), uint8_t(0xA0 + TTelData::Size - 1));

    d.SetByte(5, 0);
    EXPECT_TRUE(FieldbusAnswer(d).Bytes.isEmpty());
}

} // namespace
