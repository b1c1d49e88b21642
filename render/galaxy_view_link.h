// What the renderer reads of the galaxy view, which the controls library (above it) owns: how icons are coloured,
// the distance scale of the system update throttle, the object under the mouse, and the queue modifier key. The null default answers as a
// view that nobody has touched.
#pragma once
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
    // The queue modifier key: while it is held, orders given to the selection are appended rather than replacing
    // the ordinary orders. Any thread (the GUI worker gives orders); may be one key event old.
    virtual bool queueModifierHeld() const { return false; }
};
extern UpwardLink<GalaxyViewLink> galaxyViewLink;
