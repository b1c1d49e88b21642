// The program's particle stages: one that follows a graphics object's node, a fixed offset around it (hits and
// subsystem explosions), and a random point in a shell (area effects).
#pragma once
#include "render/particles/IParticleStage.h"

class graphicsObject;

// Follows the graphics object's node: its absolute position, rotation and scale. Holds a reference to the graphics
// object, released (which may delete it) when the stage dies: drop stages under the render lock.
class GraphicsNodeStage : public ps::IParticleStage {
public:
    explicit GraphicsNodeStage(graphicsObject* object);
    ~GraphicsNodeStage() override;

    void getPosition(irr::core::vector3df& out) override;
    void getRotation(irr::core::vector3df& out) override;
    void getScale(irr::core::vector3df& out) override;

private:
    graphicsObject* object; // one reference
};

// A point in a graphics object's model space (the inner stage is that object's node stage), facing away from the
// centre: its rotation turns +Z onto the offset's direction. Always emits along that rotation.
class HitOffset : public ps::IParticleStage {
public:
    HitOffset(const irr::core::vector3df& offset, graphicsObject* object, float scale);
    ~HitOffset() override;

    // The point that `target` picks on its impact regions toward `source` (with `useImpact`), or that `source`
    // picks on its firing points toward `target`; the stage holds the graphics object that picked. With either
    // object missing: offset and rotation zero, no graphics object.
    static HitOffset* fromImpactRegion(graphicsObject* source, graphicsObject* target, float scale, bool useImpact);

    bool secondFlag() const override { return true; }
    void getPosition(irr::core::vector3df& out) override { out = offset; }
    void getRotation(irr::core::vector3df& out) override { out = rotation; }
    void getScale(irr::core::vector3df& out) override { out = scale; }

    irr::core::vector3df offset, rotation, scale;

private:
    graphicsObject* object = nullptr; // one reference, or none
};

// The rotation (degrees) that turns +Z onto the direction of `offset`; zero for a zero offset.
irr::core::vector3df hitRotation(const irr::core::vector3df& offset);

// A new random point between two radii at every position asked (three 15-bit draws): latitude is drawn uniformly
// in angle, so points gather toward the poles. Relative to the inner stage; the centre is kept but not added.
class RandomSphereStage : public ps::IParticleStage {
public:
    RandomSphereStage(const irr::core::vector3df& centre, float innerRadius, float outerRadius);

    bool secondFlag() const override { return false; }
    void getPosition(irr::core::vector3df& out) override;

    irr::core::vector3df centre;
    float innerRadius, outerRadius;
};

// Model-space points of a mesh for the stages: where a world point lies in the node's model space, and the points
// a mesh picks toward another place. The firing points and impact regions of models replace the two pickers (the
// default answers the surface point toward the place, in model space).
irr::core::vector3df localPointOf(const graphicsObject& object, const irr::core::vector3df& world);
struct MeshAimingPoints;
MeshAimingPoints defaultMeshAimingPoints();
