// The galaxy view as the renderer and the mini view see it: the display settings, as the console leaves them, the
// queue modifier key, the hover and the picks, and the formation move.
#include "controls/internal/galaxy_view_settings.h"

#include "app/app_state.h"
#include "app/event_handler.h"
#include "controls/controls_state.h"
#include "controls/galaxy_view_input.h"
#include "controls/internal/galaxy_view_state.h"
#include "controls/internal/move_to_point.h"
#include "render/galaxy_view_link.h"

namespace {

class GalaxyViewSettings : public GalaxyViewLink {
public:
    bool coloursByRelation() const override { return byRelation; }
    float updateFalloff() const override { return falloff; }
    // Shift, as the key bindings last saw it.
    bool queueModifierHeld() const override { return appState.shiftDown.load(std::memory_order_relaxed); }
    graphicsObject* hoveredObject() const override { return ::hoveredObject(); }
    graphicsObject* hoveredGroup() const override { return ::hoveredSystem(); }
    bool isHoveredObject(const graphicsObject* object) const override { return ::isHoveredObject(object); }
    bool setHoveredObject(graphicsObject* object, bool force) override { return ::setHoveredObject(object, force); }
    graphicsObject* pickObjectAlongRay(const irr::core::line3df& ray) override { return ::pickObjectAlongRay(ray); }
    bool leftButtonHeld() const override { return controlsState.galaxyView.leftHeld; }
    // Asked only while the view shows an aim.
    bool moveToPointTarget(irr::core::vector3df& target, float& height) const override
    {
        target = controlsState.moveToPoint.target;
        height = controlsState.moveToPoint.height;
        return true;
    }
    void moveToPointAim(const irr::core::vector3df& target, const irr::core::vector3df& direction,
                        float spacing) override
    {
        GiveMoveToPointOrder order(target, direction, spacing);
        forEachSelected(order);
    }

    // The console's "cl_empire_colors" and "update_falloff" write these when they come.
    bool byRelation = false;
    float falloff = 35000.f;
};

GalaxyViewSettings view;

} // namespace

void installGalaxyViewSettings() { galaxyViewLink.install(&view); }

void setColoursByRelation(bool on) { view.byRelation = on; }
bool coloursByRelation() { return view.byRelation; }
void setUpdateFalloff(float distance) { view.falloff = distance; }
float updateFalloff() { return view.falloff; }
