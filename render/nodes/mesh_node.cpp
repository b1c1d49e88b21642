// Our mesh scene node: solid and transparent buffers drawn in their passes, each marked as the node being drawn.
#include "render/nodes/internal/mesh_node.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IMaterialRenderer.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/SViewFrustum.h>

namespace irr::scene {

CMeshNode::CMeshNode(IMesh* shown, ISceneNode* parent, ISceneManager* manager, s32 id)
    : ExtendedNode<IMeshSceneNode>(parent ? parent : manager->getRootSceneNode(), manager, id)
{
    setMesh(shown);
}

CMeshNode::~CMeshNode()
{
    if (mesh)
        mesh->drop();
}

void CMeshNode::setMesh(IMesh* next)
{
    if (next)
        next->grab();
    if (mesh)
        mesh->drop();
    mesh = next;
    box = mesh ? mesh->getBoundingBox() : core::aabbox3df(0, 0, 0, 0, 0, 0);
    if (!mesh || readOnly)
        return;
    materials.clear();
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        materials.push_back(mesh->getMeshBuffer(i)->getMaterial());
}

bool CMeshNode::isTransparent(const video::SMaterial& material) const
{
    video::IMaterialRenderer* renderer = SceneManager->getVideoDriver()->getMaterialRenderer(material.MaterialType);
    return renderer && renderer->isTransparent();
}

// A node the scene culls is tested against the view's planes as well: the engine's own test compares its box with
// the bounds of the whole view. Its children are registered either way (a moon may be in view beside its planet).
void CMeshNode::OnRegisterSceneNode()
{
    if (!IsVisible || !mesh || (AutomaticCullingState != EAC_OFF && !mayReachIntoView())) {
        ISceneNode::OnRegisterSceneNode();
        return;
    }
    bool solid = false, transparent = false;
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        (isTransparent(getMaterial(i)) ? transparent : solid) = true;
    if (solid)
        SceneManager->registerNodeForRendering(this, ESNRP_SOLID);
    if (transparent)
        SceneManager->registerNodeForRendering(this, ESNRP_TRANSPARENT);
    ISceneNode::OnRegisterSceneNode();
}

// The box as placed (the engine's own transformed box), within its sphere: wholly outside one of the active camera's
// view planes, nothing of the mesh can show.
bool CMeshNode::mayReachIntoView() const
{
    const ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera)
        return true;
    core::aabbox3df placed = box;
    AbsoluteTransformation.transformBoxEx(placed);
    const core::vector3df centre = placed.getCenter();
    const f32 reach = placed.getExtent().getLength() * 0.5f;
    for (const core::plane3df& side : camera->getViewFrustum()->planes)
        if (side.getDistanceTo(centre) > reach)
            return false;
    return true;
}

// The engine's relative transformation is turn and translation, times the scale; the scale leaves the translation
// as it is, so the turn and scale alone can be kept.
void CMeshNode::updateAbsolutePosition()
{
    const core::vector3df& turn = RelativeRotation;
    const core::vector3df& scale = RelativeScale;
    if ((turn.X == 0 && turn.Y == 0 && turn.Z == 0 && scale.X == 1 && scale.Y == 1 && scale.Z == 1)) {
        ExtendedNode<IMeshSceneNode>::updateAbsolutePosition();
        return;
    }
    if (!turnKnown || turn.X != turnKey.X || turn.Y != turnKey.Y || turn.Z != turnKey.Z || scale.X != scaleKey.X ||
        scale.Y != scaleKey.Y || scale.Z != scaleKey.Z) {
        turnAndScale = ISceneNode::getRelativeTransformation();
        turnKey = turn;
        scaleKey = scale;
        turnKnown = true;
    }
    core::matrix4 relative = turnAndScale;
    relative.setTranslation(RelativeTranslation);
    AbsoluteTransformation = Parent ? Parent->getAbsoluteTransformation() * relative : relative;
    afterPlacing();
}

void CMeshNode::render()
{
    if (!mesh)
        return;
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    const bool transparentPass = SceneManager->getSceneNodeRenderPass() == ESNRP_TRANSPARENT;
    DrawingNode marked(this);
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        const video::SMaterial& material = getMaterial(i);
        if (isTransparent(material) != transparentPass)
            continue;
        driver->setMaterial(material);
        driver->drawMeshBuffer(mesh->getMeshBuffer(i));
    }
}

const core::aabbox3df& CMeshNode::getBoundingBox() const { return box; }

video::SMaterial& CMeshNode::getMaterial(u32 i)
{
    if (readOnly && mesh && i < mesh->getMeshBufferCount())
        return mesh->getMeshBuffer(i)->getMaterial();
    return i < materials.size() ? materials[i] : ISceneNode::getMaterial(i);
}

u32 CMeshNode::getMaterialCount() const
{
    if (readOnly && mesh)
        return mesh->getMeshBufferCount();
    return materials.size();
}

CMeshNode* addMeshNode(ISceneManager* manager, IMesh* mesh, ISceneNode* parent, s32 id)
{
    auto* node = new CMeshNode(mesh, parent, manager, id);
    node->drop(); // the parent holds it
    return node;
}

}
