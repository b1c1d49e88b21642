// The resource lookups of effector definitions, with the default that knows none.
#include "design/effects/effector_resources.h"

namespace {
EffectorResources knowsNothing;
} // namespace

// The audio library installs it (sounds); it keeps what was there before for materials and particle systems, so the
// graphics resource registry can install its lookups first and the two compose.
UpwardLink<EffectorResources> effectorResources("effectorResources", "audio", knowsNothing);
