// What firing shows: the effect graphics that an effector's shot queues for the next drawn frame. The render library
// implements it.
#pragma once
#include "foundation/upward_link.h"

struct effector_gfx;
class generic_object;

// Called on the simulation thread that fires, under the source's system lock. An implementation only records what
// to show (the objects, the model-local points it picks, the target's motion) and never touches the scene. The
// default shows nothing (no renderer).
class EffectGraphicsLink {
public:
    virtual ~EffectGraphicsLink() = default;

    // A hit at once: particles at both ends and the firing sound.
    virtual void queueInstant(const effector_gfx& gfx, generic_object* source, generic_object* target) {}
    // A beam from the source's gun to the target that fades out over `duration` seconds.
    virtual void queueBeam(const effector_gfx& gfx, generic_object* source, generic_object* target, float duration) {}
    // A projectile flying at `speed` that reaches the target after `travelTime` seconds.
    virtual void queueBullet(const effector_gfx& gfx, generic_object* source, generic_object* target, float speed,
                             float travelTime)
    {
    }
    // A blast around the source reaching `range`.
    virtual void queueAreaOfEffect(const effector_gfx& gfx, generic_object* source, float range) {}
};

// Installed by the render library's registration; until then the default above.
extern UpwardLink<EffectGraphicsLink> effectGraphicsLink;
