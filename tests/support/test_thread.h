// A test's own threads, always waited for with a deadline: one that does not end in time fails the test.
#pragma once
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <source_location>
#include <thread>
#include <type_traits>
#include <utility>

#include "tests/support/wait_until.h"

class ThreadHandle;

namespace qvtest {

// Reports that the thread started at `started` was still running after `waited`, as a failure of the running test,
// and ends the test program at once (_Exit, no destructors): the thread may still use the test's locals, which a
// return would free, and may hold locks that a destructor would wait for. Neither returning nor detaching is safe.
[[noreturn]] void failStuckThread(const std::source_location& started, std::chrono::milliseconds waited);

// A std::thread that is only ever joined with a deadline. The destructor joins one still running (with the default
// deadline), so an ASSERT that leaves the test early neither terminates the program nor waits for ever. An exception
// thrown by the body fails the test when the thread is joined.
class TestThread {
public:
    TestThread() = default;
    template <class Body>
        requires(!std::is_same_v<std::remove_cvref_t<Body>, TestThread>) // never mistaken for a copy
    explicit TestThread(Body&& body, std::source_location startedAt = std::source_location::current())
        : started(startedAt)
    {
        auto ended = std::make_shared<std::promise<void>>();
        end = ended->get_future();
        thread = std::thread([ended, body = std::forward<Body>(body)]() mutable {
            try {
                body();
                ended->set_value();
            } catch (...) {
                ended->set_exception(std::current_exception());
            }
        });
    }
    TestThread(TestThread&&) noexcept = default;
    // Joins the thread this one held first (with the default deadline).
    TestThread& operator=(TestThread&& other) noexcept;
    ~TestThread() { join(); }

    // Waits at most `limit` for the body to end: true when it has (or there is no thread). Never fails the test:
    // for checks that a thread is still blocked, or for a test that must let it go before the final join.
    [[nodiscard]] bool endsWithin(std::chrono::milliseconds limit) const;
    // Waits at most `limit` for the body, then joins. On expiry the test fails and the program ends
    // (failStuckThread). Does nothing when there is no thread or it was joined.
    void join(std::chrono::milliseconds limit = waitLimit);
    bool joinable() const { return thread.joinable(); }

private:
    std::source_location started;
    std::future<void> end;
    std::thread thread;
};

// Joins a thread started by startThread with a deadline: waits at most `limit` for its body to end (failStuckThread
// on expiry), then joins it. Answers as ThreadHandle::join (false for an empty slot or the calling thread itself,
// at once).
[[nodiscard]] bool joinWithin(const ThreadHandle& slot, std::chrono::milliseconds limit = waitLimit,
    std::source_location at = std::source_location::current());

}
