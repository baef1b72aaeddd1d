#include "platform/controls/timer.h"
#include "platform/core/clock.h"
#include "platform/core/message_loop.h"
#include "platform/core/notice_receiver.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ptest::EnableVirtualTime(CLocalDateTime{2026, 5, 1, 23, 59, 58, 0, 5});
        form.SetVisible(false);
        ASSERT_NE(form.Open(), 0);
    }

    // Records "<tag>@<tick since start>".
    void Track(CTimer& timer, int number) {
        timer.Bind(
            EVT_TIMER,
            [this](CObjectBase&, int tag) {
                fired.push_back(std::to_string(tag) + "@" +
                                std::to_string(GetTickCountMs() - start));
                return 0;
            },
            number);
    }

    CWinForm form;
    std::vector<std::string> fired;
    std::int64_t start = GetTickCountMs();
};

TEST_F(TimerTest, TimersFireInOrderUnderVirtualTime) {
    CTimer clock;
    CTimer update;
    ASSERT_TRUE(clock.Create(form, 0, 0, 1, 1));
    ASSERT_TRUE(update.Create(form, 0, 0, 1, 1));
    Track(clock, 1);
    Track(update, 4);
    start = GetTickCountMs();
    clock.SetInterval(1000);
    update.SetInterval(1500);
    ptest::AdvanceVirtualTime(3000);
    EXPECT_EQ(fired, std::vector<std::string>({"1@1000", "4@1500", "1@2000", "1@3000", "4@3000"}));
    EXPECT_EQ(GetTickCountMs() - start, 3000);
    EXPECT_EQ(GetCurrentDateTime().second, 1); // 23:59:58 + 3 s, next day
    EXPECT_EQ(GetCurrentDateTime().day, 2);
}

TEST_F(TimerTest, StoppingAndWindowlessTimersDoNothing) {
    CTimer once;
    CTimer windowless;
    Track(once, 4);
    Track(windowless, 9);
    windowless.SetInterval(10); // no window: ignored
    ASSERT_TRUE(once.Create(form, 0, 0, 1, 1));
    once.Bind(
        EVT_TIMER,
        [&](CObjectBase&, int tag) {
            fired.push_back(std::to_string(tag));
            once.SetInterval(0); // a one-shot check stops its own timer
            return 0;
        },
        4);
    once.SetInterval(15000);
    ptest::AdvanceVirtualTime(60000);
    EXPECT_EQ(fired, std::vector<std::string>({"4"}));
    EXPECT_FALSE(windowless.IsRunning());
}

TEST_F(TimerTest, TimersStopWithTheirForm) {
    CTimer timer;
    ASSERT_TRUE(timer.Create(form, 0, 0, 1, 1));
    Track(timer, 1);
    timer.SetInterval(100);
    form.Destroy();
    ptest::AdvanceVirtualTime(1000);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(timer.IsRunning());
}

// A long wait inside a handler (the nine-grid draw) keeps timers and notices running and takes
// no real time under virtual time.
TEST_F(TimerTest, PumpMessagesForAdvancesVirtualTimeAndLogsTheWait) {
    CTimer clock;
    ASSERT_TRUE(clock.Create(form, 0, 0, 1, 1));
    Track(clock, 1);
    start = GetTickCountMs();
    clock.SetInterval(1000);
    CNoticeReceiver receiver;
    int notices = 0;
    receiver.Bind(EVT_NOTICE, [&](CObjectBase&, int, int, int, int, std::shared_ptr<CObjectBase>) {
        return ++notices;
    });
    receiver.Post(2005, 0, 0);
    for (int i = 0; i < 27; ++i)
        PumpMessagesFor(100);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(GetTickCountMs() - start, 2700);
    EXPECT_EQ(fired, std::vector<std::string>({"1@1000", "1@2000"}));
    EXPECT_EQ(ptest::GetPumpLog(), std::vector<int>(27, 100));
}

// Real time and a real nested loop: a tick that waits (a pumped delay, a modal box) must not
// stop the program's other timers, as the clock would freeze during the wait.
TEST_F(TimerTest, OtherTimersTickWhileATickWaitsInANestedLoop) {
    ptest::DisableVirtualTime();
    CTimer waiting;
    CTimer clock;
    ASSERT_TRUE(waiting.Create(form, 0, 0, 1, 1));
    ASSERT_TRUE(clock.Create(form, 0, 0, 1, 1));
    int clockTicks = 0;
    int ticksDuringWait = -1;
    bool waited = false;
    clock.Bind(
        EVT_TIMER, [&](CObjectBase&, int) { return ++clockTicks; }, 1);
    waiting.Bind(
        EVT_TIMER,
        [&](CObjectBase&, int) {
            if (waited)
                return 0;
            waited = true;
            const int before = clockTicks;
            PumpMessagesFor(200);
            ticksDuringWait = clockTicks - before;
            waiting.SetInterval(0);
            return 0;
        },
        4);
    waiting.SetInterval(10);
    clock.SetInterval(20);
    PumpMessagesFor(300);
    clock.SetInterval(0);
    // About ten ticks fit into the wait; a few are enough to show the clock went on.
    EXPECT_GE(ticksDuringWait, 3);
}

TEST(RandomTest, SeededSequenceRepeatsAndStaysNonNegative) {
    SeedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(RandomInt());
    SeedRandom(42);
    for (int i = 0; i < 50; ++i) {
        const int value = RandomInt();
        EXPECT_EQ(value, first[static_cast<std::size_t>(i)]);
        EXPECT_GE(value, 0);
    }
}

} // namespace
