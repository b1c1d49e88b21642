// The node being drawn, and finding the extensions of a node.
#include "render/nodes/internal/node_user_settings.h"

#include <irrlicht/ISceneNode.h>

namespace irr::scene {

namespace {
ISceneNode* drawing = nullptr; // main thread only
}

IExtendedSceneNode* extendedNode(ISceneNode* node) { return dynamic_cast<IExtendedSceneNode*>(node); }

INodeUserSettings* getNodeUserSettings(ISceneNode* node)
{
    IExtendedSceneNode* extended = node ? extendedNode(node) : nullptr;
    return extended ? extended->getUserSettings() : nullptr;
}

ISceneNode* nodeBeingDrawn() { return drawing; }
void setNodeBeingDrawn(ISceneNode* node) { drawing = node; }

}
