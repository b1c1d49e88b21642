// The resource lookups of effector definitions, with the default that knows none.
#include "design/effects/effector_resources.h"

namespace {
EffectorResources knowsNothing;
} // namespace

UpwardLink<EffectorResources> effectorResources("effectorResources", nullptr, knowsNothing);
