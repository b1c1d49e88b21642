// Star graphics: made once per star, updated by its system's group every frame.
#include "render/objects/star_node.h"

#include <irrlicht/irrlicht.h>

#include "app/render_lock.h"
#include "app/session_state.h"
#include "foundation/random.h"
#include "render/device_globals.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {

scene::IMeshSceneNode* newStarMesh(const generic_object* star, scene::IAnimatedMesh* mesh)
{
    if (!mesh)
        mesh = resources.errorModel.getMesh();
    return deviceGlobals.sceneManager->addMeshSceneNode(mesh ? mesh->getMesh(0) : nullptr, groupNodeFor(star), -1,
        core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(1, 1, 1), true);
}

} // namespace

starNode::starNode(generic_object* star, scene::IMeshSceneNode* meshNode, scene::IAnimatedMesh* mesh, unsigned c)
    : gfxMesh(star, meshNode, mesh), colour(c)
{
}

starNode* starNode::create(generic_object* star, scene::IAnimatedMesh* mesh, unsigned colour, float brightness)
{
    auto* made = new starNode(star, newStarMesh(star, mesh), mesh, colour);
    made->build(brightness);
    return made;
}

scene::IBillboardSceneNode* starNode::addBillboard(const wchar_t* material) const
{
    const float size = 3.f * radius;
    scene::IBillboardSceneNode* board = deviceGlobals.sceneManager->addBillboardSceneNode(
        node->getParent(), core::dimension2df(size, size), core::vector3df(0, 0, 0), -1);
    board->grab();
    board->setColor(video::SColor(colour));
    board->getMaterial(0) = *findMaterial(material);
    return board;
}

// The three extra nodes hang beside the star (under its system's node), so the star's scale does not scale them.
void starNode::build(float brightness)
{
    radius = object->radius;
    // The fixed-function pipeline ignores the diffuse colour of an unlit surface: the star glows by its emissive one.
    staticMaterial = std::make_unique<video::SMaterial>(*findMaterial(L"star_static"));
    staticMaterial->DiffuseColor = staticMaterial->EmissiveColor = video::SColor(colour);
    node->getMaterial(0) = *staticMaterial;
    node->setScale(core::vector3df(radius, radius, radius));
    node->setPosition(object->position);
    node->updateAbsolutePosition();

    const video::SColor c(colour);
    light = deviceGlobals.sceneManager->addLightSceneNode(node->getParent(), node->getPosition(),
                                                          video::SColorf(1, 1, 1, 1), 100.f, -1);
    light->grab();
    light->setAutomaticCulling(scene::EAC_OFF);
    video::SLight& data = light->getLightData();
    const float reach = std::max(brightness * radius, 1e-3f);
    data.Attenuation.set(1.f, 0.f, 0.035f / reach);
    data.DiffuseColor = video::SColorf(c.getRed() * 0.375f, c.getGreen() * 0.375f, c.getBlue() * 0.375f);
    data.SpecularColor = video::SColorf(c.getRed() * 0.425f, c.getGreen() * 0.425f, c.getBlue() * 0.425f);

    distantIcon = addBillboard(L"distantStar");
    corona = addBillboard(L"corona");
    corona->setPosition(node->getPosition());
    distantIcon->setPosition(node->getPosition());
    corona->setVisible(true);

    node->setRotation(core::vector3df(0, randomf(360.f) - 180.f, 0));
    const float spin = (rand15() % 2 == 0) ? -(randomf(0.01f) + 0.01f) : randomf(0.01f) + 0.01f;
    scene::ISceneNodeAnimator* rotation =
        deviceGlobals.sceneManager->createRotationAnimator(core::vector3df(0, spin, 0));
    node->addAnimator(rotation);
    rotation->drop();
}

starNode::~starNode() { dropNodes(); }

namespace {
template <class Node>
void removeAndDrop(Node*& extra)
{
    if (!extra)
        return;
    extra->remove();
    extra->drop();
    extra = nullptr;
}
} // namespace

void starNode::dropNodes()
{
    removeAndDrop(distantIcon);
    removeAndDrop(light);
    removeAndDrop(corona);
}

void starNode::remove(bool silent)
{
    MutexLock hold(renderLock);
    if (!live)
        return;
    dropNodes(); // the explosion comes with effects
    graphicsObject::remove(silent);
}

bool starNode::update()
{
    if (!object->isValid()) {
        remove(object->getFlag(objSilentDestroy));
        return true;
    }
    const bool moved = followContainer();
    updateTime = currentGameTime();
    light->setPosition(node->getPosition());
    light->updateAbsolutePosition();
    const float q = measureRelativeDistance();
    relativeDistance = q;
    light->setVisible(q < 0.1f);
    if (q >= 0.95f) {
        node->setVisible(q < 1.f);
        corona->setVisible(false);
        distantIcon->setVisible(true);
    } else {
        distantIcon->setVisible(false);
        corona->setVisible(true);
        node->setVisible(true);
    }
    updateChildren();
    return moved;
}
