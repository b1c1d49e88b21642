// The effect-graphics link's default, which shows nothing.
#include "design/effects/effect_graphics_link.h"

namespace {
EffectGraphicsLink showsNothing;
} // namespace

UpwardLink<EffectGraphicsLink> effectGraphicsLink("effectGraphicsLink", "render", showsNothing);
