// The frame-count test hook.
#include "app/test_frames.h"

#include <irrlicht/IrrlichtDevice.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "foundation/log.h"
#include "foundation/string_helpers.h"

namespace {

// Read by other threads (a benchmark counts the frames of its measuring span).
std::atomic<unsigned> framesDrawn{0};

// 0 without the variable or with a value that is no positive number.
unsigned positiveFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    const int frames = value ? parseIntNarrow(value) : 0;
    return frames > 0 ? unsigned(frames) : 0u;
}

// 0: no limit.
unsigned frameLimit()
{
    static const unsigned limit = positiveFromEnvironment("QUORVANE_TEST_FRAMES");
    return limit;
}

// QUORVANE_TEST_MARK_FRAME=N prints "Test frame mark N" on standard output once frame N is drawn, so a test that
// looks at the screen knows the view has settled.
unsigned markFrame()
{
    static const unsigned mark = positiveFromEnvironment("QUORVANE_TEST_MARK_FRAME");
    return mark;
}

// QUORVANE_TEST_FRAME_BEAT=N logs a line every N frames: a program that stops drawing stops beating, which a test
// that drives it for minutes tells from a log that only grows while the frames come.
unsigned beatFrames()
{
    static const unsigned every = positiveFromEnvironment("QUORVANE_TEST_FRAME_BEAT");
    return every;
}

}

void noteDrawnFrame(irr::IrrlichtDevice* device)
{
    const unsigned drawn = framesDrawn.fetch_add(1, std::memory_order_relaxed) + 1;
    if (markFrame() != 0 && drawn == markFrame()) {
        std::printf("Test frame mark %u\n", drawn);
        std::fflush(stdout);
    }
    if (beatFrames() != 0 && drawn % beatFrames() == 0)
        logPrint("Test frame beat %u\n", drawn);
    if (frameLimit() != 0 && drawn >= frameLimit() && device)
        device->closeDevice();
}

unsigned drawnFrameCount()
{
    return framesDrawn.load(std::memory_order_relaxed);
}
