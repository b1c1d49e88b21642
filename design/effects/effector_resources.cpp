// The installed resource lookups of effector definitions, with the default that knows none.
#include "design/effects/effector_resources.h"

namespace {
EffectorResources fallback;
EffectorResources* installed = nullptr;
} // namespace

EffectorResources& effectorResources() { return installed ? *installed : fallback; }
void installEffectorResources(EffectorResources* resources) { installed = resources; }
