// What the renderer reads of the galaxy view, which the controls library (above it) owns: how icons are coloured,
// the distance scale of the system update throttle, the object under the mouse, and the queue modifier key. The null default answers as a
// view that nobody has touched.
#pragma once
#include <irrlicht/line3d.h>
#include <irrlicht/vector3d.h>

#include "foundation/upward_link.h"

class graphicsObject;

class GalaxyViewLink {
public:
    virtual ~GalaxyViewLink() = default;
    // "cl_empire_colors 0": icons, systems and rings coloured by the viewer's relation to their owner instead of
    // the owner's colour. Main thread.
    virtual bool coloursByRelation() const { return false; }
    // "update_falloff": a system this far from the camera is fully updated about every quarter second. Above 0.
    virtual float updateFalloff() const { return 35000.f; }
    // The graphics object under the mouse, or null; no reference for the caller. Main thread.
    virtual graphicsObject* hoveredObject() const { return nullptr; }
    // The render group of the system (or galaxy) under the mouse, or null; no reference. Main thread.
    virtual graphicsObject* hoveredGroup() const { return nullptr; }
    // The hovered object, or a render group that holds it: drawn highlighted. Main thread.
    virtual bool isHoveredObject(const graphicsObject* object) const { return false; }
    // Another view (the mini view) hands over what its cursor hovers; true when the hover changed. Main thread.
    virtual bool setHoveredObject(graphicsObject* object, bool force) { return false; }
    // The best object along the segment, or null; no reference. Main thread, takes the render lock.
    virtual graphicsObject* pickObjectAlongRay(const irr::core::line3df& ray) { return nullptr; }
    // Sends the selection to `target` in the galaxy view's formation, facing along `direction`. Main thread.
    virtual void moveToPointAim(const irr::core::vector3df& target, const irr::core::vector3df& direction,
                                float spacing)
    {
    }
    // True while the left mouse button is held in the view. Main thread.
    virtual bool leftButtonHeld() const { return false; }
    // While a move-to-point is aimed: its point on the system plane and the height above it; false otherwise.
    // Main thread.
    virtual bool moveToPointTarget(irr::core::vector3df& target, float& height) const { return false; }
    // The queue modifier key: while it is held, orders given to the selection are appended rather than replacing
    // the ordinary orders. Any thread (the GUI worker gives orders); may be one key event old.
    virtual bool queueModifierHeld() const { return false; }
};
extern UpwardLink<GalaxyViewLink> galaxyViewLink;
