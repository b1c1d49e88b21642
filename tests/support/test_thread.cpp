// Deadline joins of a test's own threads, and the way out when one never ends.
#include "tests/support/test_thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/threads.h"

namespace qvtest {

void failStuckThread(const std::source_location& started, std::chrono::milliseconds waited)
{
    ADD_FAILURE_AT(started.file_name(), int(started.line()))
        << "the thread started here was still running after " << waited.count()
        << " ms: the test program ends now, since the thread may still use the test's locals";
    // Also on stderr, where a death test and a reader of the CTest log look first.
    std::fprintf(stderr, "%s(%u): a test thread was still running after %lld ms\n", started.file_name(),
        unsigned(started.line()), static_cast<long long>(waited.count()));
    // _Exit need not flush the stdio buffers, so without these calls the failure reported above
    // could be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

TestThread& TestThread::operator=(TestThread&& other) noexcept
{
    // Must come first: assigning to a std::thread that is still joinable terminates the program,
    // and a report about the old thread needs its own start location.
    join();
    started = other.started;
    end = std::move(other.end);
    thread = std::move(other.thread);
    return *this;
}

bool TestThread::endsWithin(std::chrono::milliseconds limit) const
{
    // The future is invalid for a default-constructed, moved-from or already joined object, and
    // waiting on it then would be undefined, so those count as ended.
    return !end.valid() || end.wait_for(limit) == std::future_status::ready;
}

void TestThread::join(std::chrono::milliseconds limit)
{
    if (!thread.joinable())
        return;
    if (!endsWithin(limit))
        failStuckThread(started, limit);
    // The body has already fulfilled its promise by now, so this waits only for the thread's last
    // few steps.
    thread.join();
    try {
        // Rethrows what the body threw, if anything, and leaves the future invalid.
        end.get();
    } catch (const std::exception& e) {
        ADD_FAILURE_AT(started.file_name(), int(started.line())) << "the thread started here threw: " << e.what();
    } catch (...) {
        ADD_FAILURE_AT(started.file_name(), int(started.line())) << "the thread started here threw";
    }
}

bool joinWithin(const ThreadHandle& slot, std::chrono::milliseconds limit, std::source_location at)
{
    // A thread waiting for its own end would use up the limit and end the program, so that case
    // and the empty slot go straight to join for its answer.
    if (!slot.empty() && !slot.isCurrentThread() && !waitUntil([&] { return slot.finished(); }, limit))
        failStuckThread(at, limit);
    return slot.join();
}

}
