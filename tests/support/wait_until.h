// Waiting in tests for something another thread does, always with a deadline.
#pragma once
#include <chrono>
#include <thread>

namespace qvtest {

// Long enough for any sound wait on a loaded machine; a test that waits this long has failed.
inline constexpr std::chrono::seconds waitLimit{60};

// Polls `condition` until it holds (true) or `limit` has passed (false). Check the result, so that a condition that
// never comes fails the test instead of hanging it: ASSERT_TRUE(waitUntil(...)) << "what never happened".
template <class Condition>
[[nodiscard]] bool waitUntil(Condition&& condition, std::chrono::milliseconds limit = waitLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Yields first, for the quick hand-overs most tests wait for; then sleeps, so a slow wait leaves the CPU free.
    for (int tries = 0;; ++tries) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        if (tries < 1000)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}
