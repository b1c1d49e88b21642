// Destruction: breaking every link that holds references to the object, then dropping the world's reference.
#include "universe/galaxy_teardown.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_graphics.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"
#include "universe/pending_hits.h"
#include "app/session_state.h"
#include "foundation/log.h"

void generic_object::freeAllTimedEffects(bool runEndActions)
{
    EffectLink& effects = *effectLink;
    for (timed_effect* effect : timedEffects) {
        if (runEndActions && effects.delayLeft(effect) <= 0) {
            effects.runEndActions(effect, true);
            effects.expire(effect);
        }
        effects.freeTimedEffect(effect);
    }
    timedEffects.clear();
}

void generic_object::releaseGraphics(bool tearingDown)
{
    if (!graphics)
        return;
    if (tearingDown)
        graphics->remove(getFlag(objSilentDestroy));
    if (graphics->drop())
        graphics->destroy(); // the graphics library logs the deletion, as for every other holder's release
    graphics = nullptr;
}

void generic_object::leaveRegistry()
{
    eraseObject(uid, this);
    releaseObject(this); // the world's reference: may delete the object, so it is the last step
}


// Docked objects die with their carrier, each with the mover it had before docking.
void generic_object::killDockedObjects()
{
    std::vector<StoredObject> dying = std::move(docked);
    docked.clear();
    bayUsed = 0;
    dockedMass = 0;
    for (StoredObject& stored : dying) {
        stored.object->mover = std::move(stored.mover);
        stored.object->kill(false);
        releaseObject(stored.object);
    }
}

void generic_object::kill(bool silent)
{
    if (!clearValid())
        return;
    dropPendingHits(*this);
    setFlag(objSilentDestroy, silent);
    const bool tearingDown = isGalaxyTearingDown();

    freeAllTimedEffects(!tearingDown);
    while (!children.empty()) {
        generic_object* child = children.front();
        child->setParent(parent);
        if (!children.empty() && children.front() == child)
            removeChild(child); // a child that could not move must not hold the loop
    }
    killDockedObjects();

    if (ai) {
        ai->release();
        ai->drop();
        ai = nullptr;
    }
    setOwner(nullptr);
    setParent(nullptr);
    releaseNeighbourLinks();
    releaseGraphics(tearingDown);
    if (collisionPartner) {
        releaseObject(collisionPartner);
        collisionPartner = nullptr;
    }
    // Two objects that rally to each other would otherwise keep each other alive after both died.
    setRally(nullptr);
    mover.reset();
    if (!tearingDown && networkLink->isServer())
        networkLink->sendDestroyed(this, silent);
    leaveRegistry();
}
