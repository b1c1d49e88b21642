// Mesh graphics objects: made from a mesh or a registry model, updated to their object's place every frame.
#include "render/objects/gfx_mesh.h"

#include <irrlicht/irrlicht.h>

#include "app/session_state.h"
#include "render/device_globals.h"
#include "render/orbit_camera.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {

constexpr float drawReachSquared = 7000000.f;
constexpr float nearLimit = 0.5f; // relative distance beyond which the mesh is not drawn

scene::IAnimatedMesh* meshOrError(scene::IAnimatedMesh* mesh)
{
    return mesh ? mesh : resources.errorModel.getMesh();
}

scene::IMeshSceneNode* newMeshNode(const generic_object* object, scene::IAnimatedMesh* mesh)
{
    scene::IMesh* frame = mesh ? mesh->getMesh(0) : nullptr;
    return deviceGlobals.sceneManager->addMeshSceneNode(frame, groupNodeFor(object), -1, core::vector3df(0, 0, 0),
                                                        core::vector3df(0, 0, 0), core::vector3df(1, 1, 1), true);
}

} // namespace

float cameraScreenScale() { return orbitCamera.screenScale; }

gfxMesh::gfxMesh(generic_object* owner, scene::IMeshSceneNode* meshNode, scene::IAnimatedMesh*)
    : graphicsObject(owner, meshNode), updateTime(currentGameTime())
{
    radius = meshRadius();
}

gfxMesh* gfxMesh::fromMesh(generic_object* object, scene::IAnimatedMesh* mesh)
{
    mesh = meshOrError(mesh);
    return new gfxMesh(object, newMeshNode(object, mesh), mesh);
}

gfxMesh* gfxMesh::fromModel(generic_object* object, const ModelRef* ref)
{
    if (!ref)
        ref = &resources.errorModel;
    gfxMesh* made = fromMesh(object, ref->getMesh());
    made->model = ref;
    return made;
}

scene::IMesh* gfxMesh::getMesh() const { return static_cast<scene::IMeshSceneNode*>(node)->getMesh(); }

float gfxMesh::meshRadius() const
{
    const scene::IMesh* mesh = getMesh();
    const float r = mesh ? mesh->getBoundingBox().getExtent().getLength() * 0.5f : 0.f;
    return r < 0.01f ? 1.f : r;
}

float gfxMesh::measureRelativeDistance() const
{
    const float scale = cameraScreenScale() * radius;
    const float distance = cameraPosition().getDistanceFrom(node->getAbsolutePosition());
    return scale > 0 ? distance / scale : 1e30f;
}

bool gfxMesh::update()
{
    if (!object->isValid()) {
        remove(object->getFlag(objSilentDestroy));
        return true;
    }
    const bool moved = followContainer();
    updateTime = currentGameTime();
    if (hideMask != 0) {
        node->setVisible(false);
        return moved; // hidden meshes skip their node work and their children
    }
    node->setPosition(object->position);
    node->updateAbsolutePosition();
    relativeDistance = measureRelativeDistance();
    const bool inReach =
        radius * radius * drawReachSquared > cameraPosition().getDistanceFromSQ(node->getAbsolutePosition());
    node->setVisible(inReach && relativeDistance < nearLimit);
    updateChildren();
    return moved;
}
