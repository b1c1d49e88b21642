// What universe objects ask of their graphics objects: the render library implements it.
#pragma once
#include "foundation/upward_link.h"

class graphicsObject;
class generic_object;
class SaveFileWriter;

// The render library derives from this and installs itself in its registration. The default has
// no graphics. Calls that change the scene take the render lock inside the implementation.
class GraphicsLink {
public:
    virtual ~GraphicsLink() = default;

    // The interlocked count; `drop` returns true when it released the last reference (the caller then traces and
    // calls destroy).
    virtual void grab(graphicsObject* g) {}
    virtual bool drop(graphicsObject* g) { return false; }
    virtual void destroy(graphicsObject* g) {}
    // The teardown notice during the galaxy's destruction.
    virtual void teardown(graphicsObject* g, bool silent) {}
    virtual void setVisible(graphicsObject* g, bool shown) {}
    virtual bool isMesh(const graphicsObject* g) const { return false; }
    virtual void addFleetIcon(graphicsObject* mesh) {}
    virtual void removeFleetIcons(graphicsObject* mesh) {}
    // Attaches an undocked object's graphics to its system's render group.
    virtual void attachToGroup(graphicsObject* group, graphicsObject* g) {}
    // A system's graphics object is its render group, whose state ends the system's save record.
    virtual bool isRenderGroup(const graphicsObject* g) const { return false; }
    virtual void saveRenderGroupState(SaveFileWriter& out, graphicsObject* group) const {}
    // Removes a docked object from the selection.
    virtual void deselect(graphicsObject* g) {}
};

// Installed by the render library's registration; until then the defaults above.
extern UpwardLink<GraphicsLink> graphicsLink;
