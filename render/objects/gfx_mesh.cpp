// Mesh graphics objects: made from a mesh or a registry model, updated to their object's place every frame.
#include "render/objects/internal/gfx_mesh.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "render/render_state.h"
#include "render/galaxy_view_link.h"
#include "render/effects/internal/model_particle_sys.h"
#include "render/nodes/billboard_node.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/object_sounds.h"
#include "render/objects/internal/graphic_extensions.h"
#include "render/objects/internal/lod_manager.h"
#include "render/objects/internal/mesh_geometry.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/particles/IParticleStage.h"
#include "render/particles/particle_session.h"
#include "render/particles/internal/special_fx.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {

constexpr float drawReachSquared = 7000000.f;
constexpr float nearLimit = 0.5f;     // relative distance beyond which the mesh is not drawn
constexpr float audibleLimit = 1.f;   // beyond it one-shot sounds do not start
constexpr float explosionLimit = 1.4f; // beyond it a death makes no sound
constexpr float particleLimit = 1.f;   // beyond it particle systems only age
// The icon's gap from the disc a mesh covers, a share of that disc: room for an atmosphere or a shield drawn a
// little wider than the mesh. A camera almost on the surface sees an unbounded disc: the icon stays within reach.
constexpr float iconMargin = 1.15f;
constexpr float iconFarthest = 6.f; // radii from the centre

scene::IAnimatedMesh* meshOrError(scene::IAnimatedMesh* mesh)
{
    return mesh ? mesh : renderState.resources.errorModel.getMesh();
}

scene::IMeshSceneNode* newMeshNode(const generic_object* object, scene::IAnimatedMesh* mesh)
{
    scene::IMesh* frame = mesh ? mesh->getMesh(0) : nullptr;
    return scene::addMeshNode(renderState.device.sceneManager, frame, groupNodeFor(object));
}

u32 deviceTime() { return renderState.device.timer ? renderState.device.timer->getTime() : 0; }

} // namespace

// The main thread writes it each frame; the factory's first update of a new mesh may run on a processing thread.
float cameraScreenScale()
{
    return std::atomic_ref<float>(renderState.orbitCamera.screenScale).load(std::memory_order_relaxed);
}

unsigned ownerIconColour(const empire* owner, const empire* viewer, bool byRelation)
{
    if (!owner || !owner->isValid())
        return 0xFFFFFFFF;
    if (!byRelation)
        return owner->color;
    if (owner == viewer)
        return 0xFF00FF00;
    if (viewer && viewer->isAllied(owner))
        return 0xFF0000FF;
    if (viewer && viewer->isEnemy(owner))
        return 0xFFFF0000;
    return 0xFFFFFF00;
}

gfxMesh::gfxMesh(generic_object* owner, scene::IMeshSceneNode* meshNode, scene::IAnimatedMesh*)
    : graphicsObject(owner, meshNode), updateTime(currentGameTime())
{
    node->OnAnimate(deviceTime()); // a valid transformation before the first frame
    radius = measureRadius(boxTest);
}

gfxMesh::~gfxMesh() { dropIcon(); }

gfxMesh* gfxMesh::fromMesh(generic_object* object, scene::IAnimatedMesh* mesh)
{
    mesh = meshOrError(mesh);
    return new gfxMesh(object, newMeshNode(object, mesh), mesh);
}

gfxMesh* gfxMesh::fromModel(generic_object* object, const ModelRef* ref)
{
    if (!ref)
        ref = &renderState.resources.errorModel;
    gfxMesh* made = fromMesh(object, ref->getMesh());
    made->model = ref;
    made->addModelDetailLevels();
    attachModelAnimators(ref, made->node); // streamers, static beams and engine glows
    return made;
}

// One level per model of the LOD chain, this model first, each with its own mesh and switching distance. The node
// keeps the manager.
void gfxMesh::addModelDetailLevels()
{
    if (!model->lodModel)
        return;
    auto* levels = new lod_manager(this);
    for (const ModelRef* level = model; level && levels->levelCount() < lod_manager::maxLevels;
         level = level->lodModel) {
        scene::IAnimatedMesh* mesh = meshOrError(level->getMesh());
        levels->addLOD(mesh ? mesh->getMesh(0) : nullptr, nullptr, level->lodDistance);
    }
    node->addAnimator(levels);
    levels->drop();
}

scene::IMesh* gfxMesh::getMesh() const { return static_cast<scene::IMeshSceneNode*>(node)->getMesh(); }

// 1.05 x the largest signed corner co-ordinate of the node's box: a mesh off its origin is measured from the origin,
// which is where it turns and where it is aimed at.
float gfxMesh::measureRadius(bool& measurable) const
{
    const core::aabbox3df box = node->getBoundingBox();
    const float largest = std::max({box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z, box.MaxEdge.X, box.MaxEdge.Y,
                                    box.MaxEdge.Z});
    const float r = 1.05f * largest;
    measurable = r >= 0.01f;
    return measurable ? r : 1.f; // too small to measure: picked and aimed at as a unit sphere
}

float gfxMesh::measureRelativeDistance() const
{
    const float scale = cameraScreenScale() * radius;
    const float distance = cameraPosition().getDistanceFrom(lastPosition);
    return scale > 0 ? distance / scale : 1e30f;
}

void gfxMesh::addIconBillboard(const wchar_t* materialName)
{
    MutexLock hold(appState.renderLock);
    if (icon)
        return;
    const float size = 0.5f * radius;
    icon = scene::addBillboardNode(renderState.device.sceneManager, node, core::dimension2df(size, size),
                                   core::vector3df(1, 1, 1));
    icon->grab();
    icon->setVisible(false);
    icon->getMaterial(0) = *findMaterial(materialName);
}

void gfxMesh::dropIcon()
{
    if (!icon)
        return;
    icon->remove();
    icon->drop();
    icon = nullptr;
}

// The sight of every child is applied at each full update of its system: the icon is touched only when the mask
// changes (each update colours and shows it anyway).
void gfxMesh::setHidden(bool clear, uint8_t bits)
{
    MutexLock hold(appState.renderLock);
    const uint8_t before = hideMask;
    graphicsObject::setHidden(clear, bits);
    if (icon && hideMask != before)
        icon->setVisible(hideMask == 0);
}

void gfxMesh::remove(bool silent)
{
    if (!live)
        return;
    MutexLock hold(appState.renderLock);
    if (!live)
        return;
    explode(silent);
    dropIcon();
    graphicsObject::remove(silent);
}

void gfxMesh::explode(bool silent)
{
    if (!appState.gameStarted.load(std::memory_order_acquire) || silent || hideMask != 0) {
        stopParticleList(particleSystems);
        return;
    }
    if (relativeDistance < explosionLimit)
        if (audio::ISound* bang = objectSounds->playSoundAt(objectSounds->findSound(L"ship_explosion"),
                                                            node->getAbsolutePosition(), false, false)) {
            objectSounds->setReferenceDistance(bang, radius * 10.f);
            objectSounds->release(bang); // the device plays it to its end
        }
    detachParticleSystems(particleSystems); // the fire outlives the wreck
}

void gfxMesh::addParticleSystem(ps::IParticleSystem* system)
{
    if (system)
        particleSystems.push_back(system);
}

void gfxMesh::addObjectParticles()
{
    MutexLock hold(appState.renderLock);
    if (!renderState.particleGenerator || !live)
        return;
    auto* stage = new ps::CCustomParticleStage;
    stage->position = node->getAbsolutePosition();
    stage->velocity = object->velocity;
    stage->scale.set(radius, radius, radius);
    const SpecialEffect& effect = renderState.specialEffects.planetExplosion;
    addParticleSystem(
        renderState.particleGenerator->create(effect.name.c_str(), effect.duration, stage, nextParticleParent(), 0));
    stage->drop();
}

// From the copy the object's thread published, never from the object's motion fields or its mover: those change
// while the frame is drawn.
void gfxMesh::placeByMotion(float age)
{
    const ShownMotion& motion = object->getShownMotion();
    node->setPosition(motion.positionAhead(age));
    // Far meshes are not drawn: their spin is not worth predicting.
    if (relativeDistance >= nearLimit)
        node->setRotation(motion.getRotation());
    else if (motion.getTurn() == ShownMotion::Turn::smooth)
        // Turned by the game time since the frame that turned it last (a coasting object's publication stands for
        // many frames: its age must not count again at each).
        node->setRotation(facing.turnToward(motion.getRotation(), motion.getTime() + age, motion.getRadius(), 0));
    else
        node->setRotation(motion.rotationAhead(age));
}

void gfxMesh::colourIcon()
{
    if (outOfSight) {
        iconColour = (iconColour & 0x00FFFFFFu) | 0x80000000u;
        if (icon && icon->isVisible())
            icon->setColor(video::SColor(iconColour));
        return;
    }
    const empire* owner = object->getOwner();
    iconColour = ownerIconColour(owner, getPlayerEmpire(), galaxyViewLink->coloursByRelation());
    if (!icon)
        return;
    const bool owned = owner && owner->isValid();
    icon->setVisible(owned);
    if (owned)
        icon->setColor(video::SColor(iconColour));
}

// The icon stands beside the mesh as the camera sees it, just off the disc the mesh covers: at a fixed point of the
// spinning node it would lie over the planet whenever the camera looked along that point's direction. It goes
// square to the view toward the world's up (cosmetic: any way square to the view keeps it clear), at the disc's
// radius in the plane through the centre, which a near camera sees wider than the radius. Only for a drawn node
// (the icon is its child); the node's own transformation takes the point into its model space. May run on the
// render-group thread: reads the camera's published position only.
void gfxMesh::placeIcon()
{
    if (!icon || !icon->isVisible() || !node->isVisible())
        return;
    const core::vector3df centre = node->getAbsolutePosition();
    core::vector3df view = centre - cameraPosition();
    const float distance = view.getLength();
    if (!(distance > radius))
        return; // the camera inside the mesh sees no disc to keep clear of
    view /= distance;
    // Looking almost straight down or up, world up is nearly the view itself: the far side of the screen instead.
    const core::vector3df toward = std::fabs(view.Y) < 0.98f ? core::vector3df(0, 1, 0) : core::vector3df(0, 0, -1);
    core::vector3df side = toward - view * view.dotProduct(toward);
    side.normalize();
    const float disc = radius * distance / std::sqrt(distance * distance - radius * radius);
    const float reach = iconMargin * disc + 0.5f * icon->getSize().Height;
    core::matrix4 toModel;
    if (!node->getAbsoluteTransformation().getInverse(toModel))
        return;
    core::vector3df local = centre + side * std::min(reach, iconFarthest * radius);
    toModel.transformVect(local);
    icon->setPosition(local);
}

bool gfxMesh::update()
{
    if (!object->isValid()) {
        remove(object->getFlag(objSilentDestroy));
        return true;
    }
    relativeDistance = measureRelativeDistance();
    lastReach = drawReach();
    if (sounds.empty())
        soundsMuted = relativeDistance > audibleLimit; // with sounds, their upkeep pauses them first
    const double now = currentGameTime();
    const float age = float(now - object->getShownMotion().getTime());
    const bool advanced = now > updateTime;
    const bool moved = followContainer();
    const float dt = float(now - updateTime);
    if (hideMask != 0) {
        updateObjectSounds();
        if (advanced)
            advanceParticleList(particleSystems, dt, false);
        updateTime = now;
        return moved; // hidden meshes skip their node work and their children
    }
    // A paused game still places what was just made (a loaded save, a new ship) or left behind out of the view:
    // time need not advance first.
    if ((advanced || !placed || unplaced) && !outOfSight) {
        placeByMotion(age);
        placed = true;
    }
    unplaced = false;
    placedIn = group;
    showPlaced();
    updateObjectSounds();
    updateExtensions();
    if (advanced)
        advanceParticleList(particleSystems, dt, relativeDistance < particleLimit);
    updateChildren();
    updateTime = now;
    return moved;
}

void gfxMesh::showPlaced()
{
    node->updateAbsolutePosition();
    const bool inReach =
        radius * radius * drawReachSquared > cameraPosition().getDistanceFromSQ(node->getAbsolutePosition());
    node->setVisible(inReach && relativeDistance < nearLimit);
    colourIcon();
    placeIcon();
    if (node->isVisible())
        node->OnAnimate(deviceTime());
    lastPosition = node->getAbsolutePosition();
}

bool gfxMesh::updateUnseen()
{
    const bool keepsPlaced = hideMask != 0 || group != placedIn || !sounds.empty() || !particleSystems.empty() ||
                             selected.load(std::memory_order_relaxed) || renderState.orbitCamera.followed == this;
    if (keepsPlaced || !object->isValid() || (group && object->getParent() != group->getObject()))
        return update();
    relativeDistance = measureRelativeDistance();
    lastReach = drawReach();
    soundsMuted = relativeDistance > audibleLimit;
    updateTime = currentGameTime();
    if (!unplaced) {
        // Nothing of it is in the view: neither drawn nor walked until it is placed again.
        unplaced = true;
        node->setVisible(false);
        for (graphicExtension* extension : extensions)
            extension->setVisible(false);
    }
    return false;
}

// The distance is measured again once the node is placed: the object may have come far since it was last placed
// (a camera that jumps to a system sees it at once).
void gfxMesh::placeUnseen()
{
    if (!unplaced || !live || hideMask != 0 || !object->isValid())
        return; // a hidden node is not drawn, an invalid object leaves at its next update
    unplaced = false;
    relativeDistance = measureRelativeDistance();
    if (!outOfSight) {
        placeByMotion(float(currentGameTime() - object->getShownMotion().getTime()));
        placed = true;
    }
    node->updateAbsolutePosition();
    lastPosition = node->getAbsolutePosition();
    relativeDistance = measureRelativeDistance();
    showPlaced();
    updateExtensions();
}

float gfxMesh::drawReach()
{
    const float scale = cameraScreenScale();
    if (!(scale > 0))
        return std::numeric_limits<float>::infinity();
    const float iconSize = configSettings.fDistantIconSize;
    // The screen scale creeps while the camera settles: the parts apart from it are kept.
    if (extensionReach < 0 || reachIconSize != iconSize) {
        reachIconSize = iconSize;
        ExtensionReach largest;
        for (const graphicExtension* extension : extensions) {
            const ExtensionReach reach = extension->reachScale(*this);
            largest.fixed = std::max(largest.fixed, reach.fixed);
            largest.perScale = std::max(largest.perScale, reach.perScale);
        }
        extensionReach = largest.fixed;
        extensionReachPerScale = largest.perScale;
    }
    const float extensionScale = extensionReachAt({extensionReach, extensionReachPerScale}, scale);
    return std::max(nearLimit, extensionScale) * scale * radius;
}

bool gfxMesh::intersectRay(const core::line3df& ray, float& distance) const
{
    if (!boxTest)
        return graphicsObject::intersectRay(ray, distance);
    if (!segmentIntersectsBox(ray.start, ray.end, node->getTransformedBoundingBox()))
        return false;
    // The distance to the centre, whatever face was hit: the same for every ray through the same mesh.
    distance = float(std::sqrt(double(ray.start.getDistanceFromSQ(node->getAbsolutePosition()))));
    return true;
}

core::vector3df gfxMesh::getSurfacePoint(const core::vector3df& target) const
{
    if (!boxTest)
        return graphicsObject::getSurfacePoint(target);
    return boxSurfacePoint(target, node->getAbsolutePosition(), node->getTransformedBoundingBox());
}
