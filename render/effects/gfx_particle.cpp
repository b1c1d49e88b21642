// Billboard particles.
#include "render/effects/internal/gfx_particle.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>

#include "render/nodes/billboard_node.h"

using namespace irr;

// Moves one billboard by the step it is given and blends its colour and size until its life runs
// out. The constructor places the billboard and takes a reference; each `update` counts `lifeLeft`
// down and derives the look from the share that is left. The last `update` deletes the particle,
// and the destructor takes the billboard out of the scene, so a caller must not touch the particle
// after `true`.
gfx_particle::gfx_particle(scene::ISceneManager* scene, const ParticleLook& look, const core::vector3df& position,
                           const core::vector3df& v)
    : node(scene::addBillboardNode(scene, nullptr, {look.sizeAtBirth, look.sizeAtBirth}, position)),
      velocity(v), lifeLeft(look.life), life(look.life), sizeAtBirth(look.sizeAtBirth),
      sizeAtDeath(look.sizeAtDeath), colourAtBirth(look.colourAtBirth), colourAtDeath(look.colourAtDeath)
{
    node->grab();
    node->setColor(colourAtBirth);
    if (look.material)
        node->getMaterial(0) = *look.material;
}

gfx_particle::~gfx_particle()
{
    node->remove();
    node->drop();
}

bool gfx_particle::update(float step)
{
    lifeLeft -= step;
    // The negated test also ends a particle whose life is not a number, and a life of 0 ends here
    // before it is divided by.
    if (!(lifeLeft > 0)) {
        delete this;
        return true;
    }
    const float f = lifeLeft / life;
    if (colourAtBirth != colourAtDeath) {
        const float w = std::clamp(f, 0.f, 1.f);
        auto mix = [w](u32 a, u32 b) { return u32(float(a) * w + float(b) * (1 - w)); };
        node->setColor(video::SColor(mix(colourAtBirth.getAlpha(), colourAtDeath.getAlpha()),
                                     mix(colourAtBirth.getRed(), colourAtDeath.getRed()),
                                     mix(colourAtBirth.getGreen(), colourAtDeath.getGreen()),
                                     mix(colourAtBirth.getBlue(), colourAtDeath.getBlue())));
    }
    if (sizeAtBirth != sizeAtDeath) {
        // f falls from 1 to 0: with a quarter of the life left, sizes 4 to 8 give 0.75 * 8 + 0.25
        // * 4 = 7.
        const float s = (1 - f) * sizeAtDeath + f * sizeAtBirth;
        node->setSize(core::dimension2df(s, s));
    }
    node->setPosition(node->getPosition() + velocity * step);
    node->updateAbsolutePosition();
    return false;
}
