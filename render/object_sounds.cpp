// The renderer's sound link and its silent default.
#include "render/object_sounds.h"

namespace {
ObjectSoundLink silentSounds;
}

UpwardLink<ObjectSoundLink> objectSounds("objectSounds", "audio", silentSounds);
