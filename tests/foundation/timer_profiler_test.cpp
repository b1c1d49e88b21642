// The high-resolution timer and the section profiler's frame and report bookkeeping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/foundation_state.h"
#include "foundation/profiler.h"
#include "foundation/thread_data.h"
#include "foundation/timer.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace {

// Spins until at least `seconds` of counter time passed: a span of known minimum length.
void spinFor(double seconds)
{
    // The deadline is fixed by a single reading, and the loop can overshoot it when the thread is
    // descheduled. Callers may therefore rely on the minimum length only, never on an upper limit.
    const double until = counterSeconds() + seconds;
    while (counterSeconds() < until) {
    }
}

struct Row {
    std::string name;
    int section;
    double average, minimum, maximum;
};

// Rows arrive in the order in which the report calls back. Reporting also restarts the profiler's
// statistics, so a second call covers only the frames ended since the first.
std::vector<Row> reportRows(profiler& p, unsigned* frames = nullptr)
{
    std::vector<Row> rows;
    const unsigned n = p.report([&](const std::string& name, int s, double avg, double mn, double mx) {
        rows.push_back({name, s, avg, mn, mx});
    });
    if (frames)
        *frames = n;
    return rows;
}

}

TEST(HiresTimer, FirstTickYieldsTheWholeCounterTimeThenDeltas)
{
    // Clearing the stored frequency first makes the check after the creation prove that
    // createHiresTimer stored it, not some earlier code on this thread.
    threadData().rawCounterFrequency = 0;
    auto timer = createHiresTimer();
    EXPECT_GT(threadData().rawCounterFrequency, 0) << "creating a timer stores the thread's frequency";
    EXPECT_EQ(timer->getDeltaDouble(), 0);
    EXPECT_EQ(timer->getLast(), 0);

    timer->tick();
    EXPECT_GT(timer->getDeltaDouble(), 0);
    EXPECT_FLOAT_EQ(timer->getDelta(), timer->getLast()) << "delta = now - 0";
    // The last reading starts at 0, so the first delta is the whole counter time. The second
    // covers only the spin and must stay smaller, which holds while the counter ran longer before
    // the first tick than between the two.
    const double firstDelta = timer->getDeltaDouble();
    spinFor(0.001);
    timer->tick();
    EXPECT_GE(timer->getDeltaDouble(), 0.001);
    EXPECT_LT(timer->getDeltaDouble(), firstDelta);
    EXPECT_GE(timer->getCurrent(), timer->getLast());
}

TEST(HiresTimer, AThreadWithoutAStoredFrequencyStillReadsFiniteTimes)
{
    // The frequency is stored per thread, so only a fresh thread shows what a reading does when
    // none was set.
    qvtest::TestThread([] {
        // No initThreadData on this thread: the frequency is 0 until the first reading stores it.
        EXPECT_GT(counterSeconds(), 0);
        EXPECT_GT(threadData().counterFrequency, 0);
    }).join();
}

TEST(Profiler, SectionsAreNumberedInRegistrationOrderAndNamesAreFoundAgain)
{
    hires_profiler p;
    EXPECT_EQ(p.section("b"), 0);
    EXPECT_EQ(p.section("a"), 1);
    EXPECT_EQ(p.section("c"), 2);
    // Asking for a known name returns its first number and adds no row, so five calls leave three
    // sections.
    EXPECT_EQ(p.section("a"), 1);
    EXPECT_EQ(p.section("b"), 0);
    const auto rows = reportRows(p);
    ASSERT_EQ(rows.size(), 3u);
    // Rows follow the registration order and are not sorted: "a" came after "b" and stays second.
    EXPECT_EQ(rows[1].name, "a");
}

TEST(Profiler, ReportBeforeAnyFrameShowsZeroAverageAndTheInitialExtremes)
{
    hires_profiler p;
    p.section("s");
    // Starting from 99 shows that the 0 checked below really came from the report.
    unsigned frames = 99;
    const auto rows = reportRows(p, &frames);
    EXPECT_EQ(frames, 0u);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].average, 0);
    // With no frame counted, both extremes still hold the start mark of 1e9. A maximum of 1e9 thus
    // means "never counted", not a very long span.
    EXPECT_EQ(rows[0].minimum, 1e9);
    EXPECT_EQ(rows[0].maximum, 1e9);
    double avg, mn, mx;
    p.frameStats(avg, mn, mx);
    EXPECT_EQ(avg, 0);
}

TEST(Profiler, TwoSpansInOneFrameCountAsTheirSum)
{
    hires_profiler p;
    const int s = p.section("s");
    p.frameStart();
    for (int i = 0; i < 2; ++i) {
        // Each round spends at least 2 ms inside the section and 2 ms outside it, so two rounds
        // give the section at least 0.004 s and the frame at least 0.008 s.
        p.begin(s);
        spinFor(0.002);
        p.end(s);
        spinFor(0.002); // time between the spans must not count
    }
    p.frameEnd();
    unsigned frames = 0;
    const auto rows = reportRows(p, &frames);
    EXPECT_EQ(frames, 1u);
    EXPECT_GE(rows[0].average, 0.004);
    // With a single frame the average and both extremes are the same value, so exact comparison
    // holds.
    EXPECT_EQ(rows[0].minimum, rows[0].average);
    EXPECT_EQ(rows[0].maximum, rows[0].average);
    double avg, mn, mx;
    // The frame figures are read after the report and still describe the reported frame, although
    // the report has begun a new count.
    p.frameStats(avg, mn, mx);
    EXPECT_GE(avg, 0.008) << "the frame spans both sections and the gaps";
    EXPECT_GE(avg, rows[0].average);
}

TEST(Profiler, AFrameWithoutTheSectionCountsZeroAndAReportStartsAfresh)
{
    hires_profiler p;
    const int s = p.section("s");
    p.frameStart();
    p.begin(s);
    spinFor(0.001);
    p.end(s);
    p.frameEnd();
    p.frameStart();
    p.frameEnd(); // the section was not entered
    unsigned frames = 0;
    auto rows = reportRows(p, &frames);
    EXPECT_EQ(frames, 2u);
    // A frame that never entered the section counts as 0 instead of being skipped. If the first
    // frame took v, the minimum is 0 and the average is (v + 0) / 2, half the maximum.
    EXPECT_EQ(rows[0].minimum, 0);
    EXPECT_GE(rows[0].maximum, 0.001);
    EXPECT_DOUBLE_EQ(rows[0].average, rows[0].maximum / 2);

    // One empty frame after the report: a maximum of 0 shows that the earlier span of 1 ms or more
    // no longer takes part.
    p.frameStart();
    p.frameEnd();
    rows = reportRows(p, &frames);
    EXPECT_EQ(frames, 1u) << "the report restarted the statistics";
    EXPECT_EQ(rows[0].maximum, 0);
}

TEST(Profiler, EndWithoutBeginAddsTheTimeSinceTheLastStart)
{
    hires_profiler p;
    const int s = p.section("s");
    // Read before end() takes its own reading, so the time counted there cannot be smaller than
    // this.
    const double before = counterSeconds();
    p.end(s); // never begun: the start is 0, so the whole counter time counts
    // frameEnd closes and counts a frame even though no frameStart came before it.
    p.frameEnd();
    const auto rows = reportRows(p);
    EXPECT_GE(rows[0].average, before);
}

TEST(Profiler, UnknownSectionNumbersAreIgnored)
{
    hires_profiler p;
    p.section("s");
    // Only number 0 exists here, so -1 lies below the range and 7 above it.
    p.begin(-1);
    p.end(-1);
    p.begin(7);
    p.end(7);
    p.frameEnd();
    // Seeded with 1 so that the zeros below prove the outputs are written even for an unknown
    // number.
    double avg = 1, mn = 1, mx = 1;
    p.sectionStats(7, avg, mn, mx);
    EXPECT_EQ(avg, 0);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(reportRows(p).size(), 1u);
}

TEST(Profiler, MainLoopSectionsAreRegisteredInTheirFixedOrder)
{
    hires_profiler p;
    registerMainLoopSections(p);
    const std::vector<std::string> expected = {
        "Hovered object poll", "Galaxy Update",  "Empire Ticks",    "Graphics Tree Update",
        "GUI Update",          "Script Garbage Collect", "Special FX Update", "Scene Rendering",
        "Post Processing",     "GUI Rendering",  "Screen Presenting"};
    const auto rows = reportRows(p);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].name, expected[i]);
    // The numbers are stored in the shared foundationState. They equal the positions in the list
    // above because this profiler was empty when the sections were registered.
    EXPECT_EQ(foundationState.mainLoopSections.hoveredObjectPoll, 0);
    EXPECT_EQ(foundationState.mainLoopSections.galaxyUpdate, 1);
    EXPECT_EQ(foundationState.mainLoopSections.postProcessing, 8);
    EXPECT_EQ(foundationState.mainLoopSections.screenPresenting, 10);
}

// A worker ends its section while the owner ends frames: every span lands in exactly one frame, so the frames'
// values add up to at least the spans' known minimum and at most the worker's whole running time.
TEST(Profiler, WorkerSpansLandInOneFrameOrTheNextNeverLostOrDoubled)
{
    hires_profiler p;
    const int s = p.section("worker");
    constexpr int spans = 200;
    constexpr double spanLength = 50e-6;
    std::atomic<bool> done{false};
    double workerElapsed = 0;
    qvtest::TestThread worker([&] {
        // The worker sets up its own thread data and frees it only after its last counter reading,
        // since counterSeconds works with the frequency stored for the thread.
        initThreadData();
        const double t0 = counterSeconds();
        for (int i = 0; i < spans; ++i) {
            p.begin(s);
            spinFor(spanLength);
            p.end(s);
        }
        workerElapsed = counterSeconds() - t0;
        freeThreadData();
        // The release store pairs with the owner's acquire load: once the owner sees true, the
        // finished spans and the plain double workerElapsed are visible to it.
        done.store(true, std::memory_order_release);
    });
    double counted = 0;
    bool last = false;
    const auto deadline = std::chrono::steady_clock::now() + qvtest::waitLimit;
    while (!last) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never finished its spans";
        // The flag must be read before frameEnd. Read afterwards, it could end the loop while
        // spans finished since that frame were still uncounted.
        last = done.load(std::memory_order_acquire); // one more frame after the worker finished
        p.frameEnd();
        double avg, mn, mx;
        p.report(nullptr);
        p.sectionStats(s, avg, mn, mx);
        counted += avg; // one frame per report: the average is that frame's value
    }
    worker.join();
    // The lower limit, 200 * 50e-6 = 0.01 s, catches lost spans. All spans lie inside the worker's
    // running time, so a sum above that would mean time counted twice.
    EXPECT_GE(counted, spans * spanLength);
    EXPECT_LE(counted, workerElapsed);
}

// Scripts name their own sections at any time, also while the frame loop and its workers time others.
TEST(Profiler, SectionsRegisteredWhileOthersAreTimedLeaveThemInPlace)
{
    hires_profiler p;
    const int timed = p.section("timed");
    std::atomic<bool> done{false};
    qvtest::TestThread registrar([&] {
        initThreadData();
        for (int i = 0; i < 300; ++i)
            p.section("script " + std::to_string(i));
        freeThreadData();
        done.store(true, std::memory_order_release);
    });
    const auto deadline = std::chrono::steady_clock::now() + qvtest::waitLimit;
    while (!done.load(std::memory_order_acquire)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        // add() books a given time without begin and end, so the result is exact. Each round is
        // one frame with one such time, and the average would differ from 0.25 if a registration
        // moved or reset this section.
        p.add(timed, 0.25);
        p.frameEnd();
        p.report(nullptr);
        double avg, mn, mx;
        p.sectionStats(timed, avg, mn, mx);
        ASSERT_EQ(avg, 0.25);
    }
    registrar.join();
    // "timed" holds number 0, so "script i" gets i + 1: "script 299" is 300, and there are 301
    // rows in all.
    EXPECT_EQ(p.section("script 299"), 300);
    EXPECT_EQ(reportRows(p).size(), 301u);
}

TEST(Profiler, ASectionAddedAfterTheFramesBeganReportsOnlyItsOwnFrames)
{
    hires_profiler p;
    // This frame ends before the section exists. Were it counted for the section, the average
    // would be (0 + 0.5) / 2 = 0.25 and the minimum 0.
    p.frameStart();
    p.frameEnd();
    const int late = p.section("late");
    p.add(late, 0.5);
    p.frameEnd();
    const auto rows = reportRows(p);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].average, 0.5);
    EXPECT_EQ(rows[0].minimum, 0.5);
    EXPECT_EQ(rows[0].maximum, 0.5) << "not the never-counted mark";
}

TEST(Profiler, NamesPastTheLastSlotGetNoSectionAndAreIgnored)
{
    hires_profiler p;
    int last = 0;
    // Registers names until one is refused with -1. The limit of 10000 only keeps the loop finite,
    // and the assertion below fails if no name was refused by then.
    for (int i = 0; last >= 0 && i < 10000; ++i)
        last = p.section("s" + std::to_string(i));
    ASSERT_EQ(last, -1);
    EXPECT_EQ(p.section("s0"), 0) << "known names keep their numbers";
    const size_t sections = reportRows(p).size();
    EXPECT_EQ(p.section("another"), -1);
    // The -1 given for a refused name may be passed straight on to begin, end and add, so callers
    // need no check of their own.
    p.begin(-1);
    p.end(-1);
    p.add(-1, 1);
    p.frameEnd();
    EXPECT_EQ(reportRows(p).size(), sections);
}
