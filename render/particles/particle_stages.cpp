// The program's particle stages and the model-space points they are placed by.
#include "render/particles/internal/particle_stages.h"

#include <irrlicht/ISceneNode.h>
#include <irrlicht/quaternion.h>

#include <cmath>

#include "foundation/random.h"
#include "render/objects/graphics_object.h"
#include "render/render_state.h"

using namespace irr;

namespace {

// Supplies the positions, rotations and scales that place particles, read live from an object's
// node, fixed at a hit, or drawn at random around a centre. The default aiming answers take a
// surface point in world space and pass it through localPointOf into model space. Stages tied to
// an object hold a reference to it until they are destroyed.
core::vector3df surfacePointInModel(const graphicsObject& g, const core::vector3df& toward)
{
    return localPointOf(g, g.getSurfacePoint(toward));
}

// Returns its argument so that an initialiser list can take the reference and store the pointer in
// one step; null passes through.
graphicsObject* held(graphicsObject* g)
{
    if (g)
        g->grab();
    return g;
}

} // namespace

MeshAimingPoints defaultMeshAimingPoints() { return {surfacePointInModel, surfacePointInModel}; }

core::vector3df localPointOf(const graphicsObject& g, const core::vector3df& world)
{
    const scene::ISceneNode* node = g.getNode();
    const core::matrix4& absolute = node->getAbsoluteTransformation();
    const core::vector3df scale = absolute.getScale();
    core::vector3df local = world - node->getAbsolutePosition();
    // Divided by the square because the transposed matrix below multiplies by the scale once more:
    // at scale 2 without rotation, an offset of 4 becomes 4 / 4 = 1 here and 2 after it. An axis
    // scaled to 0 gives 0 instead of a division by zero.
    local.X = scale.X != 0 ? local.X / (scale.X * scale.X) : 0;
    local.Y = scale.Y != 0 ? local.Y / (scale.Y * scale.Y) : 0;
    local.Z = scale.Z != 0 ? local.Z / (scale.Z * scale.Z) : 0;
    absolute.inverseRotateVect(local); // the transposed 3x3: the rotation undone, the scale's other half
    return local;
}

GraphicsNodeStage::GraphicsNodeStage(graphicsObject* g) : object(held(g)) {}

GraphicsNodeStage::~GraphicsNodeStage() { releaseGraphicsObject(object); }

// The position is absolute, while rotation and scale are the node's own, relative to its parent.
// All three need a non-null object.
void GraphicsNodeStage::getPosition(core::vector3df& out) { out = object->getNode()->getAbsolutePosition(); }
void GraphicsNodeStage::getRotation(core::vector3df& out) { out = object->getNode()->getRotation(); }
void GraphicsNodeStage::getScale(core::vector3df& out) { out = object->getNode()->getScale(); }

core::vector3df hitRotation(const core::vector3df& offset)
{
    core::vector3df d = offset;
    const float lengthSq = offset.getLengthSQ();
    if (lengthSq < -0.00000001f || lengthSq > 0.00000001f)
        d = offset / std::sqrt(lengthSq);
    core::quaternion q;
    // A zero offset has no direction to turn towards, so it gets no rotation.
    if (d.getLengthSQ() == 0)
        q.makeIdentity();
    else
        q.rotationFromTo(core::vector3df(0, 0, 1), d);
    core::vector3df euler;
    q.toEuler(euler);
    // Radians to degrees: an offset along +X is a quarter turn from +Z, 1.5708 * 57.2958 = 90.
    return euler * 57.2957763671875f;
}

HitOffset::HitOffset(const core::vector3df& at, graphicsObject* g, float s)
    : offset(at), rotation(hitRotation(at)), scale(s, s, s), object(held(g))
{
}

HitOffset::~HitOffset() { releaseGraphicsObject(object); }

// The point lies on the target facing the source, or on the source facing the target, and the
// object it lies on is the one held. With either end null the result is a zero offset that holds
// nothing.
HitOffset* HitOffset::fromImpactRegion(graphicsObject* source, graphicsObject* target, float s, bool useImpact)
{
    if (!source || !target)
        return new HitOffset(core::vector3df(), nullptr, s);
    if (useImpact)
        return new HitOffset(
            renderState.meshAimingPoints.localImpactPoint(*target, source->getNode()->getAbsolutePosition()), target,
            s);
    return new HitOffset(
        renderState.meshAimingPoints.localFiringPoint(*source, target->getNode()->getAbsolutePosition()), source, s);
}

RandomSphereStage::RandomSphereStage(const core::vector3df& c, float low, float high)
    : centre(c), innerRadius(low), outerRadius(high)
{
}

void RandomSphereStage::getPosition(core::vector3df& out)
{
    // With radii 2 and 6, a draw of 0 gives 2 and 32767 gives 6. Radius and latitude are drawn
    // evenly, so points crowd towards the centre and the poles on Y.
    const float r = innerRadius + (outerRadius - innerRadius) * (float(rand15()) / 32767.f);
    const float longitude = float(rand15()) * 6.2831855f / 32767.f - 3.1415927f;
    const float latitude = float(rand15()) * 3.1415927f / 32767.f - 1.5707964f;
    out.set(r * std::cos(longitude) * std::cos(latitude), r * std::sin(latitude),
            r * std::cos(latitude) * std::sin(longitude));
}
