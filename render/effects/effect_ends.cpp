// The ends of a shot: the objects held for the call, the model-local points picked at firing, and their world
// points read on the main thread.
#include <irrlicht/irrlicht.h>

#include "render/effects/effect_calls.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

using namespace irr;

bool EffectEnd::hold(generic_object* o)
{
    graphicsObject* g = o ? sceneGraphics(o->getGraphics()) : nullptr;
    if (!g)
        return false;
    o->addRef();
    g->grab();
    object = o;
    graphics = g;
    return true;
}

void EffectEnd::release()
{
    if (graphics)
        releaseGraphicsObject(graphics);
    if (object)
        releaseObject(object);
    graphics = nullptr;
    object = nullptr;
}

// The target is brought into the model's frame from the place and turn the universe object last published (its
// processing thread may be moving it meanwhile) and the node's scale, which is set once when the graphics are made.
void EffectEnd::pick(const core::vector3df& towards, bool firing)
{
    hasLocal = false;
    if (!graphics || !graphics->isMesh())
        return;
    const ModelRef* model = static_cast<const gfxMesh*>(graphics)->model;
    if (!model)
        return;
    core::vector3df d = towards - object->shownPosition();
    core::matrix4 turn;
    turn.setRotationDegrees(object->getShownMotion().getRotation());
    turn.inverseRotateVect(d);
    const float scale = graphics->getNode()->getScale().X;
    if (scale > 0)
        d /= scale;
    hasLocal = pickRegionPoint(firing ? model->firingPoints : model->impactRegions, d, local);
}

core::vector3df EffectEnd::world(const core::vector3df& other) const
{
    scene::ISceneNode* node = graphics->getNode();
    if (!hasLocal)
        return graphics->getSurfacePoint(other);
    node->updateAbsolutePosition();
    core::vector3df at = local;
    node->getAbsoluteTransformation().transformVect(at);
    return at;
}

bool EffectEnd::shown() const { return graphics && graphics->isLive() && graphics->hiddenBits() == 0; }

bool EffectEnd::fadedOut() const { return graphics->relativeDistance > 0.5f; }
