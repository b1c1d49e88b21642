// The parent nodes that effect nodes are spread over in turn: 50 for beams and projectiles, 10 for particle
// systems, so that no single node gathers a long child list.
#pragma once
#include <irrlicht/irrTypes.h>

namespace irr::scene {
class ISceneManager;
class ISceneNode;
}

constexpr unsigned effectParentCount = 50;
constexpr unsigned particleParentCount = 10;

// Main thread, at the session's loading: empty nodes under the scene root, one reference held by the pool each.
void createEffectNodes(irr::scene::ISceneManager* scene);
void createParticleNodes(irr::scene::ISceneManager* scene);
// Main thread, at the session's end: the nodes leave the scene and the pool lets go of them.
void destroyEffectNodes();
void destroyParticleNodes();
// Under the render lock: the node to use now; the next call gives the one after it (wrapping round). Null while the
// pool is not made.
irr::scene::ISceneNode* nextEffectParent();
irr::scene::ISceneNode* nextParticleParent();
irr::scene::ISceneNode* effectParent(unsigned index);
// Frame step 9: the effect parents' animators (beam fades, projectile flights) run at the device time.
void animateEffectParents(irr::u32 timeMs);
