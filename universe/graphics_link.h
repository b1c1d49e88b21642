// What universe objects ask of their graphics objects: the render library implements it.
#pragma once
#include "foundation/upward_link.h"

#include <string>

class graphicsObject;
class generic_object;
class subSystem;
class SaveFileWriter;
class SaveFileReader;
class ModelRef;
struct GalaxyGasSprite;
struct PlanetExtension;
namespace irr::video {
class SMaterial;
}
namespace irr::core {
template <class T>
class vector3d;
}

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
    // Reads the state that saveRenderGroupState wrote into the system's group (null: the system has none, the
    // state is read and dropped). Without a renderer no state was ever written: SaveFileError
    // {5, "Invalid render group state"}.
    virtual void loadRenderGroupState(SaveFileReader& in, graphicsObject* group);
    // Removes a docked object from the selection.
    virtual void deselect(graphicsObject* g) {}

    // Explosions on a mesh: a destroyed ship subsystem at an angle around the hull (radians, with a random spread),
    // a destroyed planet structure, and a named particle system on the whole object ("planet_explode").
    virtual void attachShipParticles(graphicsObject* mesh, const subSystem* instance, float angle, float spread) {}
    virtual void attachPlanetParticles(graphicsObject* mesh, const subSystem* instance) {}
    virtual void addObjectParticles(graphicsObject* mesh, const char* particleSystem) {}
    // The mesh's effect value: "planet_explode" starts only below 1.0.
    virtual float meshEffectValue(const graphicsObject* mesh) const { return 0.f; }

    // The resource registry: a material or model by name, the error resource for one it does not hold (null
    // while there is no registry).
    virtual const irr::video::SMaterial* findMaterial(const std::wstring& name) const { return nullptr; }
    virtual bool isErrorMaterial(const irr::video::SMaterial* material) const { return true; }
    virtual const ModelRef* findModel(const std::wstring& name) const { return nullptr; }

    // Plays the sound of that name from the registry as a 3-D sound at the graphics object's place in the scene,
    // moving with `velocity`, and keeps it with the graphics object. Nothing for a missing sound (the registry's
    // fallback is not played) or a hidden graphics object.
    virtual void playSound(graphicsObject* g, const std::wstring& name, const irr::core::vector3d<float>& velocity) {}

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
    // Whether the model shows a ship facing its aim line (its mover then turns the ship that way).
    virtual bool meshFacesAim(const graphicsObject* mesh) const { return false; }
    // The icon that the ship set gives a mesh's model: its sprite bank's name and the sprite's index. False (both
    // left alone) for a model without one and for any other graphics object. The caller holds a reference.
    virtual bool meshSpriteIcon(const graphicsObject* mesh, std::wstring& bank, unsigned& index) const
    {
        return false;
    }
    // A gas sprite of the galaxy to draw: faded in with the distance from the camera (the thread that builds the
    // galaxy; the implementation queues what the main thread must do).
    virtual void showGasSprite(const GalaxyGasSprite& sprite) {}

    // The planet-extension registry: the index of the extension with that name, or -1 when none has it.
    virtual int findPlanetExtension(const std::wstring& name) const { return -1; }
    // Adds the registered extension's picture to a planet's mesh (under the render lock); a value of 0 or less asks
    // for the extension's own choice, and the material is drawn at random. Fills `resolved` with what was chosen
    // and returns true, or false when nothing was added.
    virtual bool addPlanetExtension(graphicsObject* mesh, int extension, PlanetExtension& resolved, float a, float b,
                                    float speed)
    {
        return false;
    }
    // What a system's render group last chose: its ring's colour (ARGB) and the game time the viewer last lost
    // sight of it. False, both left alone, for a system without a render group.
    virtual bool systemRingState(const generic_object* system, unsigned& ringColour, float& lastIntel) const
    {
        return false;
    }
};

// Installed by the render library's registration; until then the defaults above.
extern UpwardLink<GraphicsLink> graphicsLink;
