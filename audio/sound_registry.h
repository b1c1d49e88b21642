// Sounds by name, with a fallback sound for names that are not registered.
#pragma once
#include <string>

namespace audio {

class ISoundSource;

// The registered sound, or fallbackSound() for a name the registry lacks (callers compare against it to see a
// miss). The registry keeps the reference. Main thread, and loaders under the graphics resources' rules.
ISoundSource* findSound(const std::wstring& name);
ISoundSource* fallbackSound();

// Plays the named sound once, not looped, through the sound device; nothing for a name the registry lacks or
// while there is no device.
void playSoundOnce(const std::wstring& name);

}
