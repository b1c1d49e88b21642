// The zoom region: children scaled about a point, step by step.
#include "gui/internal/CGUIBar.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/Keycodes.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/gui_element_types.h"

namespace irr::gui {

namespace {
// The keys the region zooms with: plus and minus of the main keyboard.
constexpr u32 plusKey = 0xBB;
constexpr u32 minusKey = 0xBD;

// How far from the region an edge may go: far past any screen, with room left for the engine's own sums on it
// (the parent's offset, the minimum size).
constexpr f64 edgeLimit = f64(1 << 30);

// about + trunc((v - about) x f), the product in float as ever, but the difference taken wide and the result held
// within the limit: a script's far-away point, or the way back up from the smallest zoom (a factor near 1e38),
// must not overflow the integer edges.
s32 scaleAbout(s32 v, s32 about, f32 f)
{
    const f32 product = f32(f64(v) - f64(about)) * f;
    if (std::isnan(product))
        return v; // an infinite factor over a zero distance: the edge stays
    return s32(std::clamp(f64(about) + std::trunc(f64(product)), -edgeLimit, edgeLimit));
}
}

CGUIZoomRegion::CGUIZoomRegion(const core::recti& rectangle, f32 minimum, f32 maximum, IGUIEnvironment* environment,
                               IGUIElement* parent, s32 id)
    : IGUIZoomRegion(toEngineType(OwnGuiElementType::zoomRegion), environment, parent, id, rectangle),
      minZoom(minimum), maxZoom(maximum)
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
    for (IGUIElement* child : Children) {
        const core::recti r = child->getRelativePosition();
        child->setRelativePosition(
            core::recti(scaleAbout(r.UpperLeftCorner.X, point.X, f), scaleAbout(r.UpperLeftCorner.Y, point.Y, f),
                        scaleAbout(r.LowerRightCorner.X, point.X, f), scaleAbout(r.LowerRightCorner.Y, point.Y, f)));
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
