// The resource lookups of effector definitions, with the default that knows none.
#include "design/effects/effector_resources.h"

namespace {
EffectorResources knowsNothing;
} // namespace

// The render library installs it first (particle systems); the audio library's sound lookups then wrap it, keeping
// what was there before for materials and particle systems, so the two compose.
UpwardLink<EffectorResources> effectorResources("effectorResources", "render", knowsNothing);
