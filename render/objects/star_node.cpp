// Star graphics: made once per star, updated by its system's group every frame.
#include "render/objects/internal/star_node.h"

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/random.h"
#include "render/render_state.h"
#include "render/nodes/billboard_node.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/object_sounds.h"
#include "render/objects/internal/lod_manager.h"
#include "render/particles/IParticleStage.h"
#include "render/particles/particle_session.h"
#include "render/particles/internal/special_fx.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {

constexpr u32 flashMilliseconds = 15000;

scene::IMeshSceneNode* newStarMesh(const generic_object* star, scene::IAnimatedMesh* mesh)
{
    if (!mesh)
        mesh = renderState.resources.errorModel.getMesh();
    return scene::addMeshNode(renderState.device.sceneManager, mesh ? mesh->getMesh(0) : nullptr, groupNodeFor(star));
}

scene::IMesh* sphereFrame(const wchar_t* name)
{
    scene::IAnimatedMesh* mesh = findModel(name)->getMesh();
    return mesh ? mesh->getMesh(0) : nullptr;
}

std::unique_ptr<video::SMaterial> starMaterial(const wchar_t* name, unsigned colour)
{
    auto made = std::make_unique<video::SMaterial>(*findMaterial(name));
    // The fixed-function pipeline ignores the diffuse colour of an unlit surface: the star glows by its emissive one.
    made->DiffuseColor = made->EmissiveColor = video::SColor(colour);
    return made;
}

u32 deviceTime() { return renderState.device.timer ? renderState.device.timer->getTime() : 0; }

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

scene::CBillboardNode* starNode::addBillboard(const wchar_t* material, bool withEffects) const
{
    const float size = 3.f * radius;
    scene::CBillboardNode* board = scene::addBillboardNode(renderState.device.sceneManager, node->getParent(),
                                                           core::dimension2df(size, size), {}, -1, withEffects);
    board->grab();
    board->setColor(video::SColor(colour));
    board->getMaterial(0) = *findMaterial(material);
    return board;
}

// The three extra nodes hang beside the star (under its system's node), so the star's scale does not scale them.
void starNode::build(float brightness)
{
    radius = object->radius;
    animatedMaterial = starMaterial(L"star_animated", colour);
    staticMaterial = starMaterial(L"star_static", colour);
    addDetailLevels();
    node->getMaterial(0) = *staticMaterial;
    node->setScale(core::vector3df(radius, radius, radius));
    node->setPosition(object->position);
    node->updateAbsolutePosition();

    const video::SColor c(colour);
    light = renderState.device.sceneManager->addLightSceneNode(node->getParent(), node->getPosition(),
                                                          video::SColorf(1, 1, 1, 1), 100.f, -1);
    light->grab();
    light->setAutomaticCulling(scene::EAC_OFF);
    video::SLight& data = light->getLightData();
    const float reach = std::max(brightness * radius, 1e-3f);
    data.Attenuation.set(1.f, 0.f, 0.035f / reach);
    data.DiffuseColor = video::SColorf(c.getRed() * 0.375f, c.getGreen() * 0.375f, c.getBlue() * 0.375f);
    data.SpecularColor = video::SColorf(c.getRed() * 0.425f, c.getGreen() * 0.425f, c.getBlue() * 0.425f);

    distantIcon = addBillboard(L"distantStar", false);
    distantIcon->setBatchMaterial(findMaterial(L"distantStar")); // drawn with the far icons of ships and planets
    corona = addBillboard(L"corona", true); // glows over what lies behind it
    corona->setBatchMaterial(findMaterial(L"corona")); // with the system icons
    corona->setPosition(node->getPosition());
    distantIcon->setPosition(node->getPosition());
    corona->setVisible(true);

    node->setRotation(core::vector3df(0, randomf(360.f) - 180.f, 0));
    const float spin = (rand15() % 2 == 0) ? -(randomf(0.01f) + 0.01f) : randomf(0.01f) + 0.01f;
    scene::ISceneNodeAnimator* rotation =
        renderState.device.sceneManager->createRotationAnimator(core::vector3df(0, spin, 0));
    node->addAnimator(rotation);
    rotation->drop();
    node->OnAnimate(deviceTime()); // the animators act before the first frame
}

void starNode::addDetailLevels()
{
    auto* levels = new lod_manager(this);
    levels->addLOD(sphereFrame(L"sphereHi"), animatedMaterial.get(), 0.0075f);
    levels->addLOD(sphereFrame(L"sphereMd+"), animatedMaterial.get(), 0.025f);
    levels->addLOD(sphereFrame(L"sphereMd"), staticMaterial.get(), 0.1f);
    levels->addLOD(sphereFrame(L"sphereLo"), staticMaterial.get(), 1.0f);
    node->addAnimator(levels);
    levels->drop(); // the node keeps it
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

// The fire of the special effects file, free of the star (it runs on after the star is gone), a flash of the star's
// own light a thousand times brighter for 15 seconds, and the bang.
void starNode::explode()
{
    if (renderState.particleGenerator) {
        auto* stage = new ps::CCustomParticleStage;
        stage->position = node->getAbsolutePosition();
        stage->scale = node->getScale();
        const SpecialEffect& effect = renderState.specialEffects.starExplosion;
        std::vector<ps::IParticleSystem*> made;
        if (ps::IParticleSystem* system =
                renderState.particleGenerator->create(effect.name.c_str(), effect.duration, stage, nullptr, 0))
            made.push_back(system);
        detachParticleSystems(made);
        stage->drop();
    }
    addFlash();
    if (audio::ISound* bang = objectSounds->playSoundAt(objectSounds->findSound(L"ship_explosion"),
                                                        node->getAbsolutePosition(), false, false)) {
        objectSounds->setReferenceDistance(bang, 10.f * radius);
        objectSounds->release(bang); // the device plays it to its end
    }
}

void starNode::addFlash() const
{
    scene::ISceneManager* scene = renderState.device.sceneManager;
    scene::ILightSceneNode* flash =
        scene->addLightSceneNode(nullptr, light->getAbsolutePosition(), video::SColorf(1, 1, 1, 1), 100.f, -1);
    video::SLight data = light->getLightData();
    data.DiffuseColor.r *= 1000.f;
    data.DiffuseColor.g *= 1000.f;
    data.DiffuseColor.b *= 1000.f;
    flash->setLightData(data);
    scene::ISceneNodeAnimator* fade = scene->createDeleteAnimator(flashMilliseconds);
    flash->addAnimator(fade);
    fade->drop(); // the light keeps it, and it takes the light out of the scene
}

void starNode::remove(bool silent)
{
    MutexLock hold(appState.renderLock);
    if (!live)
        return;
    if (appState.gameStarted.load(std::memory_order_acquire) && !silent)
        explode();
    dropNodes();
    graphicsObject::remove(silent);
}

core::vector3df starNode::placeStar(bool& moved)
{
    // A star on the move is placed from the motion its thread published (its fields change while the frame draws).
    if (object->getMover()) {
        const ShownMotion& motion = object->getShownMotion();
        node->setPosition(motion.positionAhead(float(currentGameTime() - motion.getTime())));
        node->updateAbsolutePosition();
        moved = true;
        return node->getAbsolutePosition();
    }
    const core::vector3df p = object->getPosition();
    const core::vector3df was = node->getAbsolutePosition();
    moved = !p.equals(was, 1e-6f);
    return p;
}

// Near: the corona and the sphere; far: the distant icon, with the sphere still drawn just past the switch. The two
// billboards follow the star only when it moved, so a fixed star's stay where they were made.
void starNode::showByDistance(float q, bool moved)
{
    light->setVisible(q < 0.1f);
    scene::CBillboardNode* shown = q >= 0.95f ? distantIcon : corona;
    scene::CBillboardNode* hidden = q >= 0.95f ? corona : distantIcon;
    node->setVisible(q < 1.f);
    hidden->setVisible(false);
    shown->setVisible(true);
    if (moved) {
        shown->setPosition(node->getPosition());
        shown->updateAbsolutePosition();
    }
}

bool starNode::update()
{
    if (!object->isValid()) {
        remove(object->getFlag(objSilentDestroy));
        return true;
    }
    followContainer();
    updateTime = currentGameTime();
    bool moved = false;
    const core::vector3df p = placeStar(moved);
    // p is where the star is in the galaxy; the light hangs under the system's node like the star itself.
    light->setPosition(p - node->getParent()->getAbsolutePosition());
    light->updateAbsolutePosition();
    node->OnAnimate(deviceTime());
    lastPosition = node->getAbsolutePosition();
    const float q = measureRelativeDistance();
    relativeDistance = q;
    showByDistance(q, moved);
    updateChildren();
    updateObjectSounds();
    return false;
}
