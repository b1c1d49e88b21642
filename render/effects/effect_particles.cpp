// Effect particles: shown once the particle library is in; until then a shot shows its beam or projectile and
// plays its sound only.
#include "render/effects/effect_particles.h"

void addFireParticles(const effector_gfx&, graphicsObject*, const irr::core::vector3df&) {}
void addHitParticles(const effector_gfx&, graphicsObject*, graphicsObject*, const irr::core::vector3df&, float) {}
void addAreaParticles(const effector_gfx&, graphicsObject*, float) {}
