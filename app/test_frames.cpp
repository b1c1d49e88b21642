// The frame-count test hook.
#include "app/test_frames.h"

#include <irrlicht/IrrlichtDevice.h>

#include <cstdlib>

#include "foundation/string_helpers.h"

namespace {

unsigned framesDrawn = 0;

// 0 (no limit) without the variable or with a value that is no positive number.
unsigned frameLimit()
{
    static const unsigned limit = [] {
        const char* value = std::getenv("QUORVANE_TEST_FRAMES");
        const int frames = value ? parseIntNarrow(value) : 0;
        return frames > 0 ? unsigned(frames) : 0u;
    }();
    return limit;
}

}

void noteDrawnFrame(irr::IrrlichtDevice* device)
{
    ++framesDrawn;
    if (frameLimit() != 0 && framesDrawn >= frameLimit() && device)
        device->closeDevice();
}

unsigned drawnFrameCount()
{
    return framesDrawn;
}
