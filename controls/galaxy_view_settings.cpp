// The galaxy view's display settings, as the console leaves them, and the queue modifier key; nothing is hovered
// until the star map has a mouse.
#include "controls/internal/galaxy_view_settings.h"

#include "app/event_handler.h"
#include "render/galaxy_view_link.h"

namespace {

class GalaxyViewSettings : public GalaxyViewLink {
public:
    bool coloursByRelation() const override { return byRelation; }
    float updateFalloff() const override { return falloff; }
    // Shift, as the key bindings last saw it.
    bool queueModifierHeld() const override { return shiftDown.load(std::memory_order_relaxed); }

    // The console's "cl_empire_colors" and "update_falloff" write these when they come.
    bool byRelation = false;
    float falloff = 35000.f;
};

GalaxyViewSettings view;

} // namespace

void installGalaxyViewSettings() { galaxyViewLink.install(&view); }
