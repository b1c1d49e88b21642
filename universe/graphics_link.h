// What the universe asks of the render library: the graphics of new objects and its registries.
#pragma once
#include "foundation/upward_link.h"

#include <string>

class generic_object;
class SaveFileReader;
class ModelRef;
struct GalaxyGasSprite;
namespace irr::video {
class SMaterial;
}

// The render library derives from this and installs itself in its registration. The default has
// no graphics. Calls that change the scene take the render lock inside the implementation. What a universe object
// asks of its own graphics object is that object's (universe/object_graphics.h).
class GraphicsLink {
public:
    virtual ~GraphicsLink() = default;

    // Reads and drops the state saveRenderGroupState wrote for a system that has no render group. Without a
    // renderer no state was ever written: SaveFileError {5, "Invalid render group state"}.
    virtual void skipRenderGroupState(SaveFileReader& in);

    // The resource registry: a material or model by name, the error resource for one it does not hold (null
    // while there is no registry).
    virtual const irr::video::SMaterial* findMaterial(const std::wstring& name) const { return nullptr; }
    virtual bool isErrorMaterial(const irr::video::SMaterial* material) const { return true; }
    virtual const ModelRef* findModel(const std::wstring& name) const { return nullptr; }

    // The graphics of new objects, made by the object makers (any thread: the implementation takes the render
    // lock). Each gives the object its graphics object. A system's or the galaxy's is its render group, as large as
    // the system; the galaxy's hangs under the scene's root.
    virtual void createSystemGraphics(generic_object* system) {}
    // The system grew: its render group follows its radius.
    virtual void resizeSystemGraphics(generic_object* system) {}
    virtual void createStarGraphics(generic_object* star, unsigned colour, float brightness) {}
    virtual void createPlanetGraphics(generic_object* planet) {}
    virtual void createShipGraphics(generic_object* ship) {}
    // `comet`: a comet's look, else an asteroid's.
    virtual void createOddityGraphics(generic_object* oddity, bool comet) {}
    // A gas sprite of the galaxy to draw: faded in with the distance from the camera (the thread that builds the
    // galaxy; the implementation queues what the main thread must do).
    virtual void showGasSprite(const GalaxyGasSprite& sprite) {}

    // The planet-extension registry: the index of the extension with that name, or -1 when none has it.
    virtual int findPlanetExtension(const std::wstring& name) const { return -1; }
    // What a system's render group last chose: its ring's colour (ARGB) and the game time the viewer last lost
    // sight of it. False, both left alone, for a system without a render group.
    virtual bool systemRingState(const generic_object* system, unsigned& ringColour, float& lastIntel) const
    {
        return false;
    }
};

// Installed by the render library's registration; until then the defaults above.
extern UpwardLink<GraphicsLink> graphicsLink;
