// Where a particle system sits: the stage a caller hands the particle library with each system it creates.
#pragma once
#include <irrlicht/IReferenceCounted.h>
#include <irrlicht/vector3d.h>

namespace ps {

// Counted (grab/drop): the creator drops its reference once the library has the stage, and the library keeps its
// own until the system ends. A stage may hold an inner stage: its position, rotation and scale are then relative
// to the inner stage's frame, which the library applies first. Read on the main thread under the render lock.
class IParticleStage : public irr::IReferenceCounted {
public:
    ~IParticleStage() override;

    // True: the system follows the stage every frame; false: it stays where it started. Without an inner stage the
    // base answers true, with one it passes the inner stage's answer on.
    virtual bool firstFlag() const;
    // True: particles leave along the stage's rotation (its +Z turned), inside each emitter's cone; false: in every
    // direction. The base passes the inner stage's answer on, else false.
    virtual bool secondFlag() const;
    virtual void getPosition(irr::core::vector3df& out);
    virtual void getRotation(irr::core::vector3df& out); // degrees
    virtual void getVelocity(irr::core::vector3df& out); // units per second; particles inherit it
    virtual void getScale(irr::core::vector3df& out);    // its X scales sizes, speeds and offsets

    // Takes a reference to `stage` (null: none) and drops the old one.
    void setInnerStage(IParticleStage* stage);
    IParticleStage* getInnerStage() const { return inner; }

private:
    IParticleStage* inner = nullptr;
};

// A stage whose owner writes the four values directly (explosions of planets and stars).
class CCustomParticleStage : public IParticleStage {
public:
    void getPosition(irr::core::vector3df& out) override { out = position; }
    void getRotation(irr::core::vector3df& out) override { out = rotation; }
    void getVelocity(irr::core::vector3df& out) override { out = velocity; }
    void getScale(irr::core::vector3df& out) override { out = scale; }

    irr::core::vector3df position, rotation, velocity, scale{1, 1, 1};
};

} // namespace ps
