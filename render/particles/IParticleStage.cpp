// The stage base: a chain of stages answers through its innermost one unless a stage says otherwise.
#include "render/particles/IParticleStage.h"

namespace ps {

IParticleStage::~IParticleStage()
{
    if (inner)
        inner->drop();
}

bool IParticleStage::firstFlag() const { return inner ? inner->firstFlag() : true; }
bool IParticleStage::secondFlag() const { return inner ? inner->secondFlag() : false; }
void IParticleStage::getPosition(irr::core::vector3df& out) { out.set(0, 0, 0); }
void IParticleStage::getRotation(irr::core::vector3df& out) { out.set(0, 0, 0); }
void IParticleStage::getVelocity(irr::core::vector3df& out) { out.set(0, 0, 0); }
void IParticleStage::getScale(irr::core::vector3df& out) { out.set(1, 1, 1); }

void IParticleStage::setInnerStage(IParticleStage* stage)
{
    if (stage)
        stage->grab();
    if (inner)
        inner->drop();
    inner = stage;
}

} // namespace ps
