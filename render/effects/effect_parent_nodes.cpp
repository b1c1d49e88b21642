// The two pools of effect parent nodes.
#include "render/effects/effect_parent_nodes.h"

#include <irrlicht/irrlicht.h>

#include <array>

using namespace irr;

namespace {

// Keeps two fixed rings of empty scene nodes and hands them out in turn. `create` fills a ring,
// `take` steps the shared cursor `next` through it, and `destroy` empties the slots, after which
// `take` gives null until the next `create`. The larger ring can also be reached by index and is
// animated from here by an explicit call.
template <unsigned N>
struct NodePool {
    std::array<scene::ISceneNode*, N> nodes{};
    unsigned next = 0; // under the render lock

    void create(scene::ISceneManager* scene)
    {
        // A second `create` lets the old nodes go first, so their references are not lost.
        destroy();
        for (scene::ISceneNode*& node : nodes) {
            node = scene->addEmptySceneNode(nullptr, -1);
            node->grab();
        }
        next = 0;
    }
    void destroy()
    {
        for (scene::ISceneNode*& node : nodes) {
            if (!node)
                continue;
            // This gives up the scene's reference; the pool's own keeps the node valid for the
            // `drop` that follows.
            node->remove();
            node->drop();
            node = nullptr;
        }
    }
    scene::ISceneNode* take()
    {
        scene::ISceneNode* node = nodes[next];
        next = (next + 1) % N;
        return node;
    }
};

NodePool<effectParentCount> effectParentNodes;
NodePool<particleParentCount> particleParentNodes;

} // namespace

void createEffectNodes(scene::ISceneManager* scene) { effectParentNodes.create(scene); }
void createParticleNodes(scene::ISceneManager* scene) { particleParentNodes.create(scene); }
void destroyEffectNodes() { effectParentNodes.destroy(); }
void destroyParticleNodes() { particleParentNodes.destroy(); }
scene::ISceneNode* nextEffectParent() { return effectParentNodes.take(); }
scene::ISceneNode* nextParticleParent() { return particleParentNodes.take(); }
scene::ISceneNode* effectParent(unsigned index) { return effectParentNodes.nodes[index % effectParentCount]; }

void animateEffectParents(u32 timeMs)
{
    for (scene::ISceneNode* node : effectParentNodes.nodes)
        if (node)
            node->OnAnimate(timeMs);
}
