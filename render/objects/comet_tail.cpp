// Comet tails.
#include "render/objects/internal/comet_tail.h"

#include <irrlicht/ITimer.h>

#include <algorithm>
#include <cmath>

#include "render/render_state.h"
#include "render/nodes/internal/beam_node.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {
constexpr float sunTailReach = 80000.f; // the tail's length is this over the squared distance from the star
constexpr float sunTailShown = 0.9f;    // shorter tails are not drawn: within about 298 units of the star
constexpr float motionSeconds = 0.67f;  // the motion tail shows this much of the way just travelled
} // namespace

CCometTail::CCometTail(scene::ISceneNode* tail, bool sun, u32 timeMs)
    : sunMode(sun), lastTime(timeMs), lastPosition(tail->getPosition())
{
}

float CCometTail::sunTailLength(const core::vector3df& position)
{
    const float squared = position.getLengthSQ();
    return squared > 0 ? sunTailReach / squared : sunTailReach;
}

void CCometTail::pointAwayFromStar(scene::ISceneNode* tail) const
{
    const core::vector3df q = tail->getParent()->getPosition(); // the star is the system's origin
    const float c = sunTailLength(q);
    if (c < sunTailShown) {
        tail->setVisible(false);
        return;
    }
    tail->setVisible(true);
    auto* beam = static_cast<scene::CBeamNode*>(tail);
    const u32 grey = std::min<u32>(255, u32(c * 255.f / (c + 2.f)));
    beam->setColor(video::SColor(255, grey, grey, grey));
    const float length = q.getLength();
    beam->setEnd(length > 0 ? q * (c / length) : core::vector3df(c, 0, 0));
}

void CCometTail::trailMotion(scene::ISceneNode* tail, u32 timeMs)
{
    const core::vector3df q = tail->getParent()->getPosition();
    // The first step only learns where the comet is: measured from where the node was made (the system's centre),
    // the tail would stretch across the system and take dozens of frames to shrink back.
    if (!tracking) {
        tracking = true;
        lastPosition = q;
        lastTime = timeMs;
        return;
    }
    if (timeMs <= lastTime)
        return;
    const float dt = float(timeMs - lastTime) / 1000.f;
    const core::vector3df v = (q - lastPosition) * (-motionSeconds / dt);
    auto* beam = static_cast<scene::CBeamNode*>(tail);
    beam->setEnd((beam->getEnd() * 3.f + v) / 4.f); // smoothed over frames
    lastPosition = q;
    lastTime = timeMs;
}

void CCometTail::animateNode(scene::ISceneNode* node, u32 timeMs)
{
    if (!node->getParent())
        return;
    if (sunMode)
        pointAwayFromStar(node);
    else
        trailMotion(node, timeMs);
}

namespace {
void addTail(scene::ISceneNode* comet, float width, const wchar_t* material, bool sunMode)
{
    scene::CBeamNode* beam = scene::addBeamNode(renderState.device.sceneManager, comet, core::vector3df(0, 0, 0),
                                                core::vector3df(1, 0, 0), -1, width);
    beam->getMaterial(0) = *findMaterial(material);
    beam->setSecondLayer(false);
    auto* tail = new CCometTail(beam, sunMode, renderState.device.timer ? renderState.device.timer->getTime() : 0);
    beam->addAnimator(tail);
    tail->drop(); // the beam keeps it
}
} // namespace

void addCometTails(scene::ISceneNode* comet, float r)
{
    addTail(comet, 8.6f * r, L"comet_tail", false);
    addTail(comet, 2.15f * r, L"comet_sun_tail", true);
}
