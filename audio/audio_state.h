// The audio library's session state in one record: the sound device and the music box.
#pragma once
#include "audio/CMusicBox.h"
#include "audio/ISoundDevice.h"

namespace audio {

struct AudioState {
    // The program's sound device (one reference); null before start-up opens it and after shutdown drops it. The
    // main thread opens and drops it; the loader and the music box's threads use it in between.
    ISoundDevice* soundDevice = nullptr;
    // The program's music box, built before the entry runs; its destructor stops it after the entry returns.
    CMusicBox musicBox;
};
extern AudioState audioState;

} // namespace audio
