// The section profiler's bookkeeping: per-frame accumulation, per-report statistics.
#include "foundation/profiler.h"

#include <utility>

MainLoopSections mainLoopSections;

hires_profiler::hires_profiler() : frameTimer(createHiresTimer()) {}

int hires_profiler::section(const std::string& name)
{
    const int number = int(records.size());
    auto& entry = index.getOrAdd(name, number);
    if (entry.value == number)
        records.emplace_back(name);
    return entry.value;
}

// Section numbers come from scripts as well; an unknown one is ignored rather than trusted as an index.
const hires_profiler::Record* hires_profiler::record(int section) const
{
    return section >= 0 && size_t(section) < records.size() ? &records[size_t(section)] : nullptr;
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
    if (Record* r = record(section))
        r->accumulated.fetch_add(counterSeconds() - r->start, std::memory_order_relaxed);
}

void hires_profiler::frameStart() { frameTimer->tick(); }

void hires_profiler::countSection(Record& r)
{
    // Taken and reset in one step: a worker's span that lands now belongs to the next frame, not lost.
    const double b = r.accumulated.exchange(0, std::memory_order_relaxed);
    if (firstFrame) {
        r.minimum = r.total = r.maximum = b;
        r.count = 1;
        return;
    }
    ++r.count;
    r.total += b;
    if (b < r.minimum)
        r.minimum = b;
    else if (b > r.maximum)
        r.maximum = b;
}

void hires_profiler::frameEnd()
{
    frameTimer->tick();
    const double a = frameTimer->getDeltaDouble();
    if (firstFrame) {
        frame.frames = 1;
        frame.total = frame.minimum = frame.maximum = a;
    } else {
        ++frame.frames;
        frame.total += a;
        if (a < frame.minimum)
            frame.minimum = a;
        else if (a > frame.maximum)
            frame.maximum = a;
    }
    for (Record& r : records)
        countSection(r);
    firstFrame = false;
}

unsigned hires_profiler::report(const ProfileRowCallback& row)
{
    for (size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        r.average = r.count ? r.total / r.count : 0;
        if (row)
            row(r.name, int(i), r.average, r.minimum, r.maximum);
    }
    frame.average = frame.frames ? frame.total / frame.frames : 0;
    firstFrame = true;
    return frame.frames;
}

void hires_profiler::sectionStats(int section, double& average, double& minimum, double& maximum) const
{
    const Record* r = record(section);
    average = r ? r->average : 0;
    minimum = r ? r->minimum : 0;
    maximum = r ? r->maximum : 0;
}

void hires_profiler::frameStats(double& average, double& minimum, double& maximum) const
{
    average = frame.average;
    minimum = frame.minimum;
    maximum = frame.maximum;
}

void registerMainLoopSections(profiler& mainLoop)
{
    MainLoopSections& s = mainLoopSections;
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
