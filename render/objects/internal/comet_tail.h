// A comet's tails: beams under the comet's node that an animator points each frame, one away from the star (growing
// as the comet nears it) and one behind the comet's motion.
#pragma once
#include <irrlicht/ISceneNodeAnimator.h>

class CCometTail : public irr::scene::ISceneNodeAnimator {
public:
    // `tail` is the beam this animates, made under the comet's node; `timeMs` the device timer's time now.
    CCometTail(irr::scene::ISceneNode* tail, bool sunMode, irr::u32 timeMs);

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr; // comets are never cloned
    }

    // The sun tail's length (and grey level source) for a comet at `position` from its star: 80,000 / d².
    static float sunTailLength(const irr::core::vector3df& position);

private:
    void pointAwayFromStar(irr::scene::ISceneNode* tail) const;
    void trailMotion(irr::scene::ISceneNode* tail, irr::u32 timeMs);

    bool sunMode;
    bool tracking = false; // the motion tail has seen the comet's place once
    irr::u32 lastTime;
    irr::core::vector3df lastPosition;
};

// Adds both tails to a comet's node of radius r: the motion tail (width 8.6 r, material "comet_tail") and the sun
// tail (2.15 r, "comet_sun_tail"), their second layers off. Under the render lock.
void addCometTails(irr::scene::ISceneNode* comet, float r);
