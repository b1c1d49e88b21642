// A billboard particle that a particle streamer emits: it drifts, fades between two colours and two sizes, and
// dies after its life.
#pragma once
#include <irrlicht/SColor.h>
#include <irrlicht/vector3d.h>

#include "render/effects/gfx_effect_list.h"

namespace irr::scene {
class ISceneManager;
class CBillboardNode;
}
namespace irr::video {
class SMaterial;
}

struct ParticleLook {
    const irr::video::SMaterial* material = nullptr; // copied whole into the billboard
    float sizeAtBirth = 1, sizeAtDeath = 1;
    irr::video::SColor colourAtBirth{0xFFFFFFFF}, colourAtDeath{0xFFFFFFFF};
    float life = 1;
};

class gfx_particle final : public gfx_base {
public:
    // Under the render lock: the billboard goes under the scene root at `position`.
    gfx_particle(irr::scene::ISceneManager* scene, const ParticleLook& look, const irr::core::vector3df& position,
                 const irr::core::vector3df& velocity);
    ~gfx_particle() override; // the billboard leaves the scene
    bool update(float step) override;

    irr::scene::CBillboardNode* getNode() const { return node; }

private:
    irr::scene::CBillboardNode* node; // one reference of ours
    irr::core::vector3df velocity;
    float lifeLeft, life;
    float sizeAtBirth, sizeAtDeath;
    irr::video::SColor colourAtBirth, colourAtDeath;
};
