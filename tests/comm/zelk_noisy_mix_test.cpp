// The Zelk line under the noisy mix of the DIN lines' soak
// (sim/sim_noisy_mix.h), on the virtual clock. Whatever ends with 0 must agree with what
// the simulated inverter holds: no wrong value read, no refused write
// reported done.

#include "tests/support/sim_virtual_time.h"
#include "comm/zelk.h"
#include "sim/sim_noisy_mix.h"
#include "sim/sim_zelk_pty.h"
#include "tests/comm/driver_fixture.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <memory>
#include <random>
#include <vector>

namespace {

class ZelkNoisyMixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // The simulator must be running before the driver opens its port, and ASSERT_TRUE stops
        // SetUp so the test body does not run against a dead line.
        ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();
        // Com6 is pointed at the simulator's pseudo-terminal path through this variable, so it is
        // set before SetComport and Open.
        qputenv("QEL_COM6", sim.path().toLocal8Bit());
        inv = sim.addInverter(1);
        drv = std::make_unique<tZelk>();
        drv->SetComport(Com6);
        drvtest::RecordAnswers(*drv, answers);
        ASSERT_EQ(drv->Open(), 0);
    }

    void TearDown() override
    {
        // The driver is released before the simulator it talks to is stopped.
        drv.reset();
        sim.stop();
        qunsetenv("QEL_COM6");
    }

    // Declared first, so the virtual clock is built before and destroyed after the simulator and
    // the driver.
    qeltest::SimVirtualTime time;
    qelsim::SimZelkPty sim;
    std::shared_ptr<qelsim::SimInverter> inv;
    std::unique_ptr<tZelk> drv;
    std::vector<TRecTel> answers;
};

TEST_F(ZelkNoisyMixTest, NoWrongValueAndNoRefusedWriteReportedDone)
{
    // QEL_ZELK_SOAK sets a longer run by hand.
    const int exchanges = qEnvironmentVariableIntValue("QEL_ZELK_SOAK") > 0
        ? qEnvironmentVariableIntValue("QEL_ZELK_SOAK") : 400;
    const int t = drv->GetTimeOut();
    // Known values in two parameters give reads something to compare against.
    inv->setValue(0x0101, 1);
    inv->setValue(0x0102, 2);
    // The fixed seed makes the run of exchanges and faults the same each time.
    std::mt19937 rng(69);
    int wrongRead = 0;
    int refusedDone = 0;
    int done = 0;
    for (int i = 0; i < exchanges; ++i) {
        const qelsim::SimNoisyExchange e = qelsim::nextNoisyExchange(rng, t);
        const uint16_t par = e.parAdr;
        const bool read = e.read;
        const int service = e.plain ? QelService::Plain : QelService::ParaSet;
        const int32_t value = e.value;
        // Clearing first leaves each exchange exactly its own drawn fault.
        sim.faults().clear();
        sim.faults().push(e.fault);
        TTelData d = drvtest::Par(par, 0, value);
        if (service == QelService::Plain)
            d.ParSet = uint16_t(value);
        const TRecTel r = drvtest::AsyncExchange(*drv, answers, read, 1, service, d);
        // Only exchanges the driver reports done with status 0 are checked.
        if (r.Status != 0)
            continue;
        ++done;
        if (read) {
            const int32_t held = inv->value(par);
            // A Plain answer is compared on the 16-bit word at byte 2 against the held value cut
            // to 16 bits.
            const bool same = service == QelService::Plain ? r.Data.GetU16(2) == uint16_t(held) : r.Data.Value == held;
            wrongRead += same ? 0 : 1;
        } else if (inv->value(par) != value) {
            ++refusedDone;
        }
    }
    EXPECT_EQ(wrongRead, 0) << "of " << done << " exchanges that ended with 0 in " << exchanges;
    EXPECT_EQ(refusedDone, 0) << "of " << done << " exchanges that ended with 0 in " << exchanges;
    // More than a quarter must succeed, over 100 of 400, so the zero counts are not empty.
    EXPECT_GT(done, exchanges / 4);
    qInfo("zelk noisy mix: %d wrong values, %d refused writes reported done, %d of %d ended with 0", wrongRead,
          refusedDone, done, exchanges);
}

} // namespace
