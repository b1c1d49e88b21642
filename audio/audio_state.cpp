// The audio library's session state.
#include "audio/audio_state.h"

namespace audio {

AudioState audioState;

} // namespace audio
