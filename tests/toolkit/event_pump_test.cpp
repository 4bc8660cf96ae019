// The readers' pump gate: the loop runs at the first call, then only once the gap has passed
// since the end of the last pump, on a scripted clock.
#include "toolkit/EventPump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PumpGateTest : ::testing::Test {
    int64_t now = 1000;
    int64_t pumpCost = 0;  // ms the pump itself takes
    int pumps = 0;
    void SetUp() override {
        qm::EventPump::SetClock([this] { return now; });
        qm::EventPump::SetPump([this] {
            ++pumps;
            now += pumpCost;
        });
        qm::EventPump::Reset();
    }
    void TearDown() override {
        qm::EventPump::SetClock({});
        qm::EventPump::SetPump({});
        qm::EventPump::Reset();
    }
};

TEST_F(PumpGateTest, PumpsOnlyWhenTheGapHasPassed) {
    const int64_t gap = qm::EventPump::kPumpGapMs;
    struct Step {
        int64_t advance;  // ms before the call
        bool pumped;
    };
    const std::vector<Step> steps = {
        {0, true},         // first call
        {0, false},        // same instant
        {gap - 1, false},  // just short of the gap
        {1, true},         // gap reached
        {1, false},
        {100, true},  // a long read without calls pumps at the next
        {gap, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        now += steps[i].advance;
        const int before = pumps;
        EXPECT_EQ(qm::EventPump::PumpIfDue(), steps[i].pumped) << "step " << i;
        EXPECT_EQ(pumps - before, steps[i].pumped ? 1 : 0) << "step " << i;
    }
}

TEST_F(PumpGateTest, GapCountsFromTheEndOfASlowPump) {
    pumpCost = 10;  // a repaint longer than the gap
    EXPECT_TRUE(qm::EventPump::PumpIfDue());
    now += qm::EventPump::kPumpGapMs - 1;
    EXPECT_FALSE(qm::EventPump::PumpIfDue());  // the reader gets its share before the next
    now += 1;
    EXPECT_TRUE(qm::EventPump::PumpIfDue());
}

TEST_F(PumpGateTest, AReaderCalledFromInsideAPumpDoesNotPumpAgain) {
    int nested = 0;
    qm::EventPump::SetPump([&] {
        ++pumps;
        if (pumps == 1) nested += qm::EventPump::PumpIfDue() ? 1 : 0;
    });
    EXPECT_TRUE(qm::EventPump::PumpIfDue());
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(nested, 0);
}

}  // namespace
