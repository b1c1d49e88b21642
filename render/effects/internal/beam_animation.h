// The animation of a beam shot: it follows the guns and the target and fades out until its end time.
#pragma once
#include <irrlicht/ISceneNodeAnimator.h>
#include <irrlicht/SColor.h>

#include "render/effects/effect_calls.h"

class BeamAnimation final : public irr::scene::ISceneNodeAnimator {
public:
    // Holds a reference to each graphics object (not to the universe objects). Times are the device timer's.
    BeamAnimation(const EffectEnd& source, const EffectEnd& target, irr::video::SColor colour, irr::u32 startMs,
                  irr::u32 endMs);
    ~BeamAnimation() override;
    // Main thread, under the render lock: the beam's ends follow the two objects while they live; its colour fades
    // linearly to transparent black; at the end time the beam is queued for deletion.
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }
    bool hasFinished() const override { return finished; }

private:
    EffectEnd from, to; // their objects are not held here
    irr::video::SColor colour;
    irr::u32 startTime, endTime;
    bool finished = false;
};
