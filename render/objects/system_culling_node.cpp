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

void SystemCullingNode::addChild(scene::ISceneNode* child)
{
    ISceneNode::addChild(child);
    if (child && child->getParent() == this)
        places[child] = Children.getLast();
}

// The child trades places with the first one, where the engine's own removal finds it at once.
bool SystemCullingNode::removeChild(scene::ISceneNode* child)
{
    const auto found = places.find(child);
    if (found == places.end())
        return false;
    scene::ISceneNodeList::Iterator at = found->second;
    places.erase(found);
    scene::ISceneNodeList::Iterator first = Children.begin();
    if (at != first) {
        scene::ISceneNode* front = *first;
        *at = front;
        *first = child;
        places[front] = at;
    }
    return ISceneNode::removeChild(child);
}

void SystemCullingNode::removeAll()
{
    places.clear();
    ISceneNode::removeAll();
}
