#include "comm/sch_client.h"

#include "comm/prot_sel.h"
#include "scripted_driver.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

// A client that sends one read per tag it still holds and records the tags
// of its answers.
struct SchAsker {
    std::deque<int> tags;
    std::vector<int> answered;
    int asked = 0;

    TSchClient join(TScheduler& Sch, QObject* Owner = nullptr)
    {
        return TSchClient(
            Sch, Owner,
            [this](TReqRec& req) {
                ++asked;
                if (tags.empty())
                    return;
                req.Valid = 1;
                req.InvAdr = 1;
                req.IsRead = 1;
                req.Tag = tags.front();
                tags.pop_front();
            },
            [this](const TRecTel&, int tag) { answered.push_back(tag); }, nullptr);
    }
};

struct SchClientFixture : ::testing::Test {
    ScriptedDriver* ansi = nullptr;
    std::unique_ptr<TProtSel> sel;
    QPointer<TScheduler> sch;

    void SetUp() override
    {
        sel = std::make_unique<TProtSel>(nullptr, [this](TProt kind) -> std::unique_ptr<tCustomQelProt> {
            if (kind != prANSI)
                return nullptr;
            auto d = std::make_unique<ScriptedDriver>(prANSI);
            ansi = d.get();
            return d;
        });
        sel->SetProtocol(1, prANSI);
        sch = new TScheduler;
        ASSERT_EQ(sch->Attach(sel.get()), 0);
    }
    void TearDown() override
    {
        if (sch)
            sch->Release();
    }
};

TEST_F(SchClientFixture, RegistersWhenMadeSetsStatesAndLeavesOnceWhenItGoes)
{
    // Made: the lowest free slot in state 1, its window known to the scheduler.
    QWidget window;
    SchAsker a, b;
    auto first = std::make_unique<TSchClient>(a.join(*sch, &window));
    TSchClient second = b.join(*sch);
    ASSERT_TRUE(first->Registered());
    EXPECT_EQ(first->Slot(), 0);
    EXPECT_EQ(second.Slot(), 1);
    EXPECT_EQ(first->Scheduler(), sch.data());
    EXPECT_EQ(first->State(), csRegistered);
    EXPECT_EQ(sch->GetItem(0)->Form, &window);

    // States: the one actually set comes back; a second exclusive client
    // keeps its own.
    EXPECT_EQ(first->SetState(csExclusive), csExclusive);
    EXPECT_EQ(second.SetState(csExclusive), csRegistered);
    EXPECT_EQ(first->SetState(csPaused), csPaused);
    EXPECT_EQ(sch->GetState(0), csPaused);
    EXPECT_EQ(first->SetState(csPolled), csPolled);
    EXPECT_EQ(second.SetState(csPolled), csPolled);

    // Freed with its request outstanding: the answer reaches nobody, and the
    // other client is asked at once.
    a.tags = {10};
    sch->SetActive(true);
    ASSERT_EQ(ansi->SentLog.size(), 1u);
    first.reset();
    EXPECT_EQ(sch->GetItem(0), nullptr);
    b.tags = {20};
    ansi->Answer(ansi->SentLog[0].ReqId);
    EXPECT_TRUE(a.answered.empty());
    ASSERT_EQ(ansi->SentLog.size(), 2u);
    ansi->Answer(ansi->SentLog[1].ReqId);
    EXPECT_EQ(b.answered, std::vector<int>{20});
    sch->SetActive(false);

    // Left early: the slot is given back once, and a newcomer that took it
    // meanwhile stays when the first one goes.
    SchAsker c, d;
    auto early = std::make_unique<TSchClient>(c.join(*sch));
    const int slot = early->Slot();
    early->Unregister();
    EXPECT_FALSE(early->Registered());
    EXPECT_EQ(early->Slot(), -1);
    EXPECT_EQ(early->SetState(csPolled), 0);
    TSchClient newcomer = d.join(*sch);
    ASSERT_EQ(newcomer.Slot(), slot);
    early->Unregister();
    early.reset();
    EXPECT_NE(sch->GetItem(slot), nullptr);

    // A move hands the slot on; the client moved from leaves nothing, the
    // one moved over leaves its own.
    TSchClient holder = std::move(newcomer);
    newcomer = TSchClient();
    EXPECT_EQ(holder.Slot(), slot);
    EXPECT_NE(sch->GetItem(slot), nullptr);
    holder = TSchClient();
    EXPECT_EQ(sch->GetItem(slot), nullptr);

    // Freed after the scheduler: there is nothing to leave.
    sch->Release();
    ASSERT_TRUE(sch.isNull());
    EXPECT_FALSE(second.Registered());
    EXPECT_EQ(second.Slot(), -1);
    EXPECT_EQ(second.State(), 0);
    EXPECT_EQ(second.SetState(csPolled), 0);
    second.Unregister();
}

} // namespace
