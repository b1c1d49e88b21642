// Render state: what shaders read of the universe object behind the node being drawn (owner colour, named state
// values, radius, under attack; a system's culling distance, colours and empire rings), through the node's user
// settings. Asked many times a frame, so both caches answer with a compare and a copy most of the time.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "render/nodes/internal/node_user_settings.h"

class generic_object;
class empire;

class CObjectRenderStateAccess : public irr::scene::INodeUserSettings {
public:
    using Values = std::array<float, 4>;
    enum : unsigned char {
        systemUnderAttack = 1, // written by the system's render group each frame
        outOfSightBit = 2,     // written by the graphics object's setOutOfSight
    };

    // Not a counted reference to the object: the node that holds this state goes before the graphics object lets
    // go of the object.
    explicit CObjectRenderStateAccess(generic_object* object);
    bool placesNode() const override { return false; } // shaders read it; it never moves its node

    // Red, green, blue of the owner's colour, 0 to 1; white for an object that never had a valid owner. Re-read
    // from the owner every 8th call (every 30th while there is none). Main thread, without a lock: a stale colour
    // for a few frames is accepted.
    const std::array<float, 3>& getOwnerColour();
    // (val, max, inCargo, required) of the object's state `name`; zeros for a name it lacks. The answer is the
    // cached one: a refresh (every 16th call, only while the object's lock is free at once) shows from the next
    // call. Main thread; never waits for a simulation thread.
    Values getNamedValue(const std::wstring& name);

    // "obj_radius" and "obj_under_attack" of shaders. The tick writes the attack mark and the object's clock, so
    // they are read only while the object's lock is free at once; a busy object keeps its last answer.
    float objectRadius() const;
    float underAttackValue();

    void setFlag(unsigned char bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    unsigned char getFlags() const { return flags; }
    unsigned char getKind() const { return kind; }

protected:
    generic_object* object;
    bool underAttack = false; // the last answer read under the object's lock

private:
    void refreshNamedValues();

    unsigned char namedCountdown = 0;
    unsigned char colourCountdown = 0;
    unsigned char kind;
    unsigned char flags = 0;
    std::array<float, 3> ownerColour{1.f, 1.f, 1.f};
    std::vector<std::pair<std::wstring, Values>> namedValues; // sorted by name
};

// The state of a solar system's render group: the culling distance, colours and empire rings its group writes.
class SystemRenderStateAccess : public CObjectRenderStateAccess {
public:
    struct Ring {
        float strength = 0;
        float startAngle = 0; // radians
        float endAngle = 0;
        const empire* owner = nullptr; // kept by the render group, not read by shaders
        unsigned colour = 0;
    };
    explicit SystemRenderStateAccess(generic_object* system) : CObjectRenderStateAccess(system) {}

    float systemDistance = 0;
    float systemVisible = 0;
    unsigned glowColour = 0;
    unsigned planeColour = 0;
    Ring rings[4];
};

// Draws its node `distance` units nearer the active camera than its parent's centre, whatever the view direction (a
// ring lying on a planet's surface stays in front of it).
class approachCam : public irr::scene::INodeUserSettings {
public:
    explicit approachCam(float towardCamera) : distance(towardCamera) {}
    void onAnimate(irr::scene::ISceneNode* node, irr::core::matrix4& absolute) override;

    float distance;
};

// The render state shaders see on `node` (null when it has none or is no node of ours).
CObjectRenderStateAccess* renderStateOf(irr::scene::ISceneNode* node);
// Gives `node` a render state for `object` when shaders are on (the setting "sShaderQuality" is not "Disabled"): a
// system's state for a solar system. The node holds the only reference.
void attachRenderState(irr::scene::ISceneNode* node, generic_object* object);
