// Beam shots fading out.
#include "render/effects/internal/beam_animation.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>

#include "render/nodes/internal/beam_node.h"
#include "render/objects/graphics_object.h"

using namespace irr;

namespace {

// The plain copy carries no references of its own: the graphics get one here, and the object
// pointer is cleared so that release() does not drop a reference the firing call holds.
EffectEnd graphicsOnly(const EffectEnd& end)
{
    EffectEnd copy = end;
    copy.object = nullptr;
    if (copy.graphics)
        copy.graphics->grab();
    return copy;
}

} // namespace

BeamAnimation::BeamAnimation(const EffectEnd& source, const EffectEnd& target, video::SColor c, u32 startMs,
                             u32 endMs)
    : from(graphicsOnly(source)), to(graphicsOnly(target)), colour(c), startTime(startMs), endTime(endMs)
{
}

BeamAnimation::~BeamAnimation()
{
    from.release();
    to.release();
}

void BeamAnimation::animateNode(scene::ISceneNode* node, u32 timeMs)
{
    if (finished)
        return;
    // The signed difference keeps the test right when the 32-bit millisecond clock wraps between
    // start and end.
    if (s32(timeMs - endTime) >= 0) {
        finished = true;
        node->getSceneManager()->addToDeletionQueue(node);
        return;
    }
    const float span = float(endTime - startTime);
    // With start 1000 and end 1500, time 1250 gives fraction 0.5, so an alpha of 200 is drawn as
    // 100; a zero span counts as fully faded instead of dividing by zero.
    const float fraction = span > 0 ? std::clamp(float(s32(timeMs - startTime)) / span, 0.f, 1.f) : 1.f;
    const float keep = 1 - fraction;
    auto* beam = static_cast<scene::CBeamNode*>(node);
    beam->setColor(video::SColor(u32(colour.getAlpha() * keep), u32(colour.getRed() * keep),
                                 u32(colour.getGreen() * keep), u32(colour.getBlue() * keep)));
    // Once either end is no longer live, the beam keeps its last place and goes on fading.
    if (from.graphics && to.graphics && from.graphics->isLive() && to.graphics->isLive()) {
        const core::vector3df a = from.graphics->getNode()->getAbsolutePosition();
        const core::vector3df b = to.graphics->getNode()->getAbsolutePosition();
        beam->setStart(from.world(b));
        beam->setEnd(to.world(a));
    }
}
