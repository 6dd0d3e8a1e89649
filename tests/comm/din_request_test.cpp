// The request state shared by the DIN 66019 II drivers: what each line's
// rules make the answer scan look for.

#include "comm/din_codec.h"
#include "comm/din_request.h"

#include <gtest/gtest.h>

TEST(DinRequest, ScanParamsFollowEachLinesRules)
{
    // Serial line: a poll is acknowledged, no negative service is numbered.
    // IP: a poll is not acknowledged, only service -1 goes unnumbered.
    struct Case {
        bool read;
        int service;
        bool serialAck;
        bool serialNumbered;
        bool ipAck;
        bool ipNumbered;
    };
    const Case cases[] = {
        {false, 0, true, true, true, true},
        {false, -1, true, false, true, false},
        {true, 0, false, true, false, true},
        {true, 32, true, true, true, true},
        {true, 33, true, true, true, true},
        {true, -1, false, false, false, false},
        {true, -2, true, false, false, true},
    };
    for (const Case& c : cases) {
        TDinRequest req;
        req.Reset();
        TTelData d;
        d.ParAdr = 0x0203;
        uint8_t frame[DinCodec::MinTelBuffer];
        ASSERT_GT(req.Prepare(c.read, 1, c.service, d, frame), 0) << c.service;
        req.Sent();
        const int id = req.ReqId();
        ASSERT_EQ(id, 2);

        const DinAnswerScan::TParams serial = req.ScanParams(true, true);
        EXPECT_EQ(serial.WantAck, c.serialAck) << c.read << " " << c.service;
        EXPECT_EQ(serial.AckId, c.serialNumbered ? id : 0) << c.read << " " << c.service;
        const DinAnswerScan::TParams ip = req.ScanParams(false, false);
        EXPECT_EQ(ip.WantAck, c.ipAck) << c.read << " " << c.service;
        EXPECT_EQ(ip.AckId, c.ipNumbered ? id : 0) << c.read << " " << c.service;
        for (const DinAnswerScan::TParams& p : {serial, ip}) {
            EXPECT_EQ(p.ReqId, id);
            EXPECT_EQ(p.Service, c.service);
            EXPECT_EQ(p.IsRead, c.read);
            EXPECT_EQ(p.ExpectedParAdr, 0x0203);
            EXPECT_EQ(p.Echo, nullptr);
        }
    }
}

// After a time-out only a write of service -1 to one inverter waits for a
// quiet line (its acknowledge carries no request number), and only until
// the line has been quiet once.
TEST(DinRequest, OnlyAPlainWriteAfterATimeOutWaitsForAQuietLine)
{
    struct Case {
        int lastStatus; // how the request before ended
        bool read;
        int service;
        int addr;
        bool waits;
    };
    const Case cases[] = {
        {QelResult::NoAnswer, false, -1, 1, true},
        {QelResult::SendTimeOut, false, -1, 1, true},
        {QelResult::NoAnswer, true, -1, 1, false},  // reads and searches keep their timing
        {QelResult::NoAnswer, false, 0, 1, false},  // numbered
        {QelResult::NoAnswer, false, -1, 255, false}, // a broadcast is not answered
        {0, false, -1, 1, false},
        {3, false, -1, 1, false},
        {QelResult::Checksum, false, -1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastStatus << " then " << (c.read ? "read " : "write ") << c.service
                                        << " to " << c.addr);
        TDinRequest req;
        req.Reset();
        uint8_t frame[DinCodec::MinTelBuffer];
        ASSERT_GT(req.Prepare(true, 1, -1, TTelData{}, frame), 0);
        req.Sent();
        req.Finish(c.lastStatus, false);
        ASSERT_GT(req.Prepare(c.read, c.addr, c.service, TTelData{}, frame), 0);
        EXPECT_EQ(req.WaitsForQuietLine(), c.waits);
        req.Sent();
        req.Finish(0, true);
        // A success does not clear it: only a quiet line does.
        ASSERT_GT(req.Prepare(false, 1, -1, TTelData{}, frame), 0);
        EXPECT_EQ(req.WaitsForQuietLine(),
                  c.lastStatus == QelResult::NoAnswer || c.lastStatus == QelResult::SendTimeOut);
        req.LineQuiet();
        EXPECT_FALSE(req.WaitsForQuietLine());
    }
}

// A window without a byte sends; a line that is never quiet gives up
// after MaxWindows windows.
TEST(DinQuietWait, SendsOnAQuietWindowAndGivesUpOnAnEndlessOne)
{
    TDinQuietWait w;
    w.Start(50);
    EXPECT_TRUE(w.Waiting());
    EXPECT_EQ(w.WindowOver(true), TDinQuietWait::TStep::Wait);
    EXPECT_TRUE(w.Timer().isActive());
    EXPECT_EQ(w.WindowOver(false), TDinQuietWait::TStep::Send);
    EXPECT_FALSE(w.Waiting());
    EXPECT_FALSE(w.Timer().isActive());

    w.Start(50);
    for (int i = 1; i < TDinQuietWait::MaxWindows; ++i)
        ASSERT_EQ(w.WindowOver(true), TDinQuietWait::TStep::Wait) << i;
    EXPECT_EQ(w.WindowOver(true), TDinQuietWait::TStep::GiveUp);
    EXPECT_FALSE(w.Waiting());
}
