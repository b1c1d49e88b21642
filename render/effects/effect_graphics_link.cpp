// The firing side of the effect graphics: a shot's call is recorded on the simulation thread and queued for the
// next drawn frame.
#include "design/effects/effect_graphics_link.h"
#include "render/effects/effect_calls.h"

namespace {

// A call whose objects have no graphics (a game without a window, an object not drawn yet) shows nothing.
template <class Call>
void queueIfHeld(Call* call)
{
    if (call->ok())
        queueEffectGraphics(call);
    else
        delete call;
}

class RenderEffectGraphics final : public EffectGraphicsLink {
public:
    void queueInstant(const effector_gfx& gfx, generic_object* source, generic_object* target) override
    {
        queueIfHeld(new EffGfxInstant(gfx, source, target));
    }
    void queueBeam(const effector_gfx& gfx, generic_object* source, generic_object* target, float duration) override
    {
        queueIfHeld(new EffGfxBeam(gfx, source, target, duration));
    }
    void queueBullet(const effector_gfx& gfx, generic_object* source, generic_object* target, float speed,
                     float travelTime) override
    {
        queueIfHeld(new EffGfxBullet(gfx, source, target, speed, travelTime));
    }
    void queueAreaOfEffect(const effector_gfx& gfx, generic_object* source, float range) override
    {
        queueIfHeld(new EffGfxAOE(gfx, source, range));
    }
};

RenderEffectGraphics renderEffectGraphics;

} // namespace

void installEffectGraphicsLink() { effectGraphicsLink.install(&renderEffectGraphics); }
