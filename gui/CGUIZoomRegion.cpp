// The zoom region: children scaled about a point, step by step.
#include "gui/internal/CGUIBar.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/Keycodes.h>

#include <limits>

namespace irr::gui {

namespace {
// The keys the region zooms with: plus and minus of the main keyboard.
constexpr u32 plusKey = 0xBB;
constexpr u32 minusKey = 0xBD;
}

CGUIZoomRegion::CGUIZoomRegion(const core::recti& rectangle, f32 minimum, f32 maximum, IGUIEnvironment* environment,
                               IGUIElement* parent, s32 id)
    : IGUIZoomRegion(EGUIET_ELEMENT, environment, parent, id, rectangle), minZoom(minimum), maxZoom(maximum)
{
}

// The children scale by new / old zoom: a zoom that reached 0 could never come back, and a negative one would
// mirror them. A range reaching to 0 or below stops at the smallest positive zoom instead.
void CGUIZoomRegion::setZoom(f32 newZoom, const core::position2di& point)
{
    if (newZoom <= minZoom)
        newZoom = minZoom;
    else if (newZoom >= maxZoom)
        newZoom = maxZoom;
    if (!(newZoom > 0.0f))
        newZoom = std::numeric_limits<f32>::min();
    if (newZoom == zoom)
        return;
    const f32 f = newZoom / zoom;
    zoom = newZoom;
    const auto scale = [f](s32 v, s32 about) { return about + s32(f32(v - about) * f); };
    for (IGUIElement* child : Children) {
        const core::recti r = child->getRelativePosition();
        child->setRelativePosition(core::recti(scale(r.UpperLeftCorner.X, point.X), scale(r.UpperLeftCorner.Y, point.Y),
                                               scale(r.LowerRightCorner.X, point.X),
                                               scale(r.LowerRightCorner.Y, point.Y)));
    }
}

bool CGUIZoomRegion::OnEvent(const SEvent& event)
{
    const f32 range = maxZoom - minZoom;
    if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_MOUSE_WHEEL) {
        const core::position2di at =
            core::position2di(event.MouseInput.X, event.MouseInput.Y) - AbsoluteRect.UpperLeftCorner;
        setZoom(zoom + range * event.MouseInput.Wheel / 10.0f, at);
        return true;
    }
    if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown &&
        (event.KeyInput.Key == plusKey || event.KeyInput.Key == minusKey)) {
        const core::position2di centre((RelativeRect.UpperLeftCorner.X + RelativeRect.LowerRightCorner.X) / 2,
                                       (RelativeRect.UpperLeftCorner.Y + RelativeRect.LowerRightCorner.Y) / 2);
        setZoom(zoom + (event.KeyInput.Key == plusKey ? range : -range) * 0.1f, centre);
        return true;
    }
    return IGUIElement::OnEvent(event);
}

IGUIZoomRegion* addZoomRegion(IGUIEnvironment* environment, const core::recti& rectangle, f32 minZoom, f32 maxZoom,
                              IGUIElement* parent, s32 id)
{
    auto* region = new CGUIZoomRegion(rectangle, minZoom, maxZoom, environment,
                                      parent ? parent : environment->getRootGUIElement(), id);
    region->drop(); // the parent holds it
    return region;
}

}
