// The section profiler's bookkeeping: per-frame accumulation, per-report statistics.
#include "foundation/profiler.h"

#include <utility>

#include "foundation/foundation_state.h"

// Measures how long named sections take in each frame and condenses that into figures per report.
// A name is turned once into a slot number, and begin and end, or add, then sum seconds into that
// slot from whichever thread does the work. Between frameStart and frameEnd the sums build up;
// frameEnd moves them into the tallies, and report computes the averages and makes the next frame
// start new tallies.
hires_profiler::hires_profiler() : records(new Record[maxSections]), frameTimer(createHiresTimer()) {}

int hires_profiler::section(const std::string& name)
{
    std::lock_guard hold(registration);
    const int number = count.load(std::memory_order_relaxed);
    // A name already known holds a lower number or -1, so a value equal to the count means the
    // entry was added just now.
    auto& entry = index.getOrAdd(name, number);
    if (entry.value != number)
        return entry.value;
    if (number == maxSections) {
        // The entry is kept with -1, so asking for the same name again returns -1 from the check
        // above.
        entry.value = -1;
        return -1;
    }
    records[number].name = name;
    // Stored last with release: a thread that sees the new count also sees the name.
    count.store(number + 1, std::memory_order_release);
    return number;
}

// Section numbers come from scripts as well; an unknown one is ignored rather than trusted as an index.
const hires_profiler::Record* hires_profiler::record(int section) const
{
    return section >= 0 && section < published() ? &records[section] : nullptr;
}

hires_profiler::Record* hires_profiler::record(int section)
{
    return const_cast<Record*>(std::as_const(*this).record(section));
}

void hires_profiler::begin(int section)
{
    if (Record* r = record(section))
        r->start = counterSeconds();
}

void hires_profiler::end(int section)
{
    // Adds rather than assigns, so several begin and end pairs within one frame sum up.
    if (Record* r = record(section))
        r->accumulated.fetch_add(counterSeconds() - r->start, std::memory_order_relaxed);
}

void hires_profiler::add(int section, double seconds)
{
    if (Record* r = record(section))
        r->accumulated.fetch_add(seconds, std::memory_order_relaxed);
}

void hires_profiler::frameStart() { frameTimer->tick(); }

void hires_profiler::Tally::add(double value, bool first)
{
    // A section registered after the frames began starts at its first frame, not from the "never counted" marks.
    if (first || count == 0) {
        count = 1;
        total = minimum = maximum = value;
        return;
    }
    ++count;
    total += value;
    // Values 2, 5, 3 give count 3, total 10, minimum 2 and maximum 5.
    if (value < minimum)
        minimum = value;
    else if (value > maximum)
        maximum = value;
}

void hires_profiler::frameEnd()
{
    frameTimer->tick();
    frame.add(frameTimer->getDeltaDouble(), firstFrame);
    // Taken and reset in one step: a worker's span that lands now belongs to the next frame, never lost.
    const int sections = published();
    for (int i = 0; i < sections; ++i) {
        Record& r = records[i];
        // A section not timed this frame counts as 0, so averages are per frame, not per call:
        // 0.004 s in one frame of four gives 0.001.
        r.tally.add(r.accumulated.exchange(0, std::memory_order_relaxed), firstFrame);
    }
    firstFrame = false;
}

unsigned hires_profiler::report(const ProfileRowCallback& row)
{
    const int sections = published();
    for (int i = 0; i < sections; ++i) {
        Tally& t = records[i].tally;
        t.settle();
        if (row)
            row(records[i].name, i, t.average, t.minimum, t.maximum);
    }
    frame.settle();
    // The tallies are not cleared here; the next frameEnd overwrites them, so the figures stay
    // readable until then.
    firstFrame = true;
    return frame.count;
}

void hires_profiler::sectionStats(int section, double& average, double& minimum, double& maximum) const
{
    const Record* r = record(section);
    average = r ? r->tally.average : 0;
    minimum = r ? r->tally.minimum : 0;
    maximum = r ? r->tally.maximum : 0;
}

void hires_profiler::frameStats(double& average, double& minimum, double& maximum) const
{
    average = frame.average;
    minimum = frame.minimum;
    maximum = frame.maximum;
}

// On a fresh profiler the numbers run from 0 to 10; a repeated call finds the names and gets the
// same numbers.
void registerMainLoopSections(profiler& mainLoop)
{
    MainLoopSections& s = foundationState.mainLoopSections;
    s.hoveredObjectPoll = mainLoop.section("Hovered object poll");
    s.galaxyUpdate = mainLoop.section("Galaxy Update");
    s.empireTicks = mainLoop.section("Empire Ticks");
    s.graphicsTreeUpdate = mainLoop.section("Graphics Tree Update");
    s.guiUpdate = mainLoop.section("GUI Update");
    s.scriptGarbageCollect = mainLoop.section("Script Garbage Collect");
    s.specialFxUpdate = mainLoop.section("Special FX Update");
    s.sceneRendering = mainLoop.section("Scene Rendering");
    s.postProcessing = mainLoop.section("Post Processing"); // registered; no frame step times it
    s.guiRendering = mainLoop.section("GUI Rendering");
    s.screenPresenting = mainLoop.section("Screen Presenting");
}
