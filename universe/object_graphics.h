// What a universe object asks of the graphics object it stores: the render library's graphics objects implement it.
#pragma once
#include <atomic>
#include <string>

class subSystem;
class SaveFileWriter;
class SaveFileReader;
struct PlanetExtension;
namespace irr::core {
template <class T>
class vector3d;
}

// Counted: whoever constructs one owns the first reference. Without a render library no object has one (the
// universe object's graphics pointer is null), so every call below is made on an object that exists.
class ObjectGraphics {
public:
    ObjectGraphics() = default;
    ObjectGraphics(const ObjectGraphics&) = delete;
    ObjectGraphics& operator=(const ObjectGraphics&) = delete;

    // The interlocked count, any thread. `drop` returns true when it released the last reference: the caller then
    // calls destroy.
    void grab() { references.fetch_add(1, std::memory_order_relaxed); }
    bool drop() { return references.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int referenceCount() const { return references.load(std::memory_order_relaxed); }
    // Deletes the object whose last reference its holder has just dropped (the implementation logs it).
    virtual void destroy() = 0;

    // The teardown notice during the galaxy's destruction: out of the scene; a second call does nothing.
    virtual void remove(bool silent) = 0;
    // Shown or hidden while docked inside a carrier.
    virtual void setVisible(bool shown) = 0;
    virtual bool isMesh() const = 0;
    // A system's graphics object is its render group, whose state ends the system's save record.
    virtual bool isRenderGroup() const = 0;
    // A fleet leader's marker on a mesh; removing takes every marker, however many it was given. Both take the
    // render lock inside.
    virtual void addFleetIcon() = 0;
    virtual void removeFleetIcons() = 0;
    // Attaches an undocked object's graphics to its system's render group (nothing for any other `group`).
    virtual void attachToGroup(ObjectGraphics* group) = 0;
    // A render group's state, written at the end of its system's save record and read back from there.
    virtual void saveRenderGroupState(SaveFileWriter& out) = 0;
    virtual void loadRenderGroupState(SaveFileReader& in) = 0;
    // Takes a docked object out of the selection.
    virtual void deselect() = 0;

    // Explosions on a mesh: a destroyed ship subsystem at an angle around the hull (radians, with a random spread),
    // a destroyed planet structure, and a named particle system on the whole object ("planet_explode"). Nothing on
    // any other graphics object.
    virtual void attachShipParticles(const subSystem* instance, float angle, float spread) = 0;
    virtual void attachPlanetParticles(const subSystem* instance) = 0;
    virtual void addObjectParticles(const char* particleSystem) = 0;
    // The mesh's effect value: "planet_explode" starts only below 1.0.
    virtual float meshEffectValue() const = 0;

    // Plays the sound of that name from the registry as a 3-D sound at the object's place in the scene, moving with
    // `velocity`, and keeps it with the object. Nothing for a missing sound (the registry's fallback is not played)
    // or a hidden object.
    virtual void playSound(const std::wstring& name, const irr::core::vector3d<float>& velocity) = 0;
    // Whether the mesh's model shows a ship facing its aim line (its mover then turns the ship that way).
    virtual bool meshFacesAim() const = 0;
    // The icon that the ship set gives a mesh's model: its sprite bank's name and the sprite's index. False (both
    // left alone) for a model without one and for any other graphics object. The caller holds a reference.
    virtual bool meshSpriteIcon(std::wstring& bank, unsigned& index) const = 0;
    // Adds the registered extension's picture to a planet's mesh (under the render lock); a value of 0 or less asks
    // for the extension's own choice, and the material is drawn at random. Fills `resolved` with what was chosen
    // and returns true, or false when nothing was added.
    virtual bool addPlanetExtension(int extension, PlanetExtension& resolved, float a, float b, float speed) = 0;

protected:
    // Only `destroy` deletes one.
    virtual ~ObjectGraphics() = default;

private:
    std::atomic<int> references{1};
};
