// The tests' own deadline joins: a thread that never ends fails its test in bounded time instead of hanging it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "foundation/threads.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// A thread stuck past its deadline ends the test program with a failure that names where the thread started, for
// each way of waiting for one; the program does not wait for the thread.
TEST(TestThreadDeathTest, AThreadPastItsDeadlineFailsTheTestAndEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*wait)();
    } cases[] = {
        {"join", [] {
             std::atomic<bool> never{false};
             qvtest::TestThread stuck([&] { (void)qvtest::waitUntil([&] { return never.load(); }, 600s); });
             stuck.join(50ms);
         }},
        {"a started slot", [] {
             static std::atomic<bool> never{false};
             ThreadHandle slot;
             startThread([] { (void)qvtest::waitUntil([] { return never.load(); }, 600s); }, slot, true);
             (void)qvtest::joinWithin(slot, 50ms);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(c.wait(), testing::ExitedWithCode(EXIT_FAILURE), "test thread was still running after 50 ms");
    }
}

TEST(TestThread, AThreadThatEndsInTimeIsJoinedAndAnExceptionFailsTheTest)
{
    std::atomic<bool> letGo{false};
    qvtest::TestThread blocked([&] { ASSERT_TRUE(qvtest::waitUntil([&] { return letGo.load(); })); });
    EXPECT_FALSE(blocked.endsWithin(20ms)) << "the body has not been let go";
    letGo = true;
    EXPECT_TRUE(blocked.endsWithin(qvtest::waitLimit));
    blocked.join();
    EXPECT_FALSE(blocked.joinable());
    EXPECT_TRUE(blocked.endsWithin(0ms)) << "nothing left to wait for";

    EXPECT_NONFATAL_FAILURE(qvtest::TestThread([] { throw std::runtime_error("bad body"); }).join(),
                            "threw: bad body");
}

TEST(TestThread, ASlotJoinedWithinItsDeadlineAnswersAsItsJoin)
{
    ThreadHandle slot;
    std::atomic<bool> ran{false};
    startThread([&] { ran = true; }, slot, true);
    EXPECT_TRUE(qvtest::joinWithin(slot));
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(qvtest::joinWithin(ThreadHandle{})) << "an empty slot";
    ThreadHandle self;
    EXPECT_FALSE(qvtest::joinWithin(currentThreadHandle(self))) << "the calling thread, at once";
}

}
