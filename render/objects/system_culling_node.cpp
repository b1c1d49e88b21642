// The culling node of render groups.
#include "render/objects/system_culling_node.h"

#include <irrlicht/ISceneManager.h>

using namespace irr;

SystemCullingNode::SystemCullingNode(scene::ISceneManager* manager, scene::ISceneNode* parent)
    : scene::ExtendedNode<scene::ISceneNode>(parent ? parent : manager->getRootSceneNode(), manager, -1)
{
    setAutomaticCulling(scene::E_CULLING_TYPE(scene::EAC_BOX | scene::EAC_FRUSTUM_SPHERE));
}

// The scene manager accepts the node only when its culling test passes; only then may the children register.
void SystemCullingNode::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    if (getAutomaticCulling() == scene::EAC_OFF ||
        SceneManager->registerNodeForRendering(this, scene::ESNRP_AUTOMATIC))
        ISceneNode::OnRegisterSceneNode();
}
