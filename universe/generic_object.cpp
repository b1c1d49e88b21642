// The object base: construction and destruction, identity, flags, states, mass, rally, visibility, AI and graphics.
#include "universe/generic_object.h"

#include <algorithm>
#include <cstddef>

#include "universe/constructible.h"
#include "universe/internal/link_holders.h"

#include "app/session_state.h"
#include "foundation/common_strings.h"
#include "universe/deep_space.h"
#include "universe/empire_link.h"
#include "universe/object_ai.h"
#include "universe/object_graphics.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"

// A uid of 0 asks for a fresh one. The object enters the registry last, after its three self-links
// and their references are in place.
generic_object::generic_object(std::unique_ptr<MoveHandler> moveHandler, std::unique_ptr<StatsTable> statsTable,
                               empire* ownerEmpire, unsigned objectUID)
    : time(currentGameTime()), mover(std::move(moveHandler)), uid(objectUID ? objectUID : takeNextUID()),
      stats(std::move(statsTable)), owner(empireLink->ownerOf(ownerEmpire))
{
    // Consecutive uids start at different counts, so objects made together do not all renew their
    // links in the same tick.
    linkRenewalCountdown = (unsigned char)(uid % linkRenewalPeriod);
    // Each empty link holds a reference on the object itself: links are only ever exchanged, so every object
    // always has exactly three link references held on it somewhere.
    for (int i = 0; i < 3; ++i) {
        neighbours[i] = this;
        linkEntry[i] = (unsigned char)i;
        linkHolders[i] = linkHolderKey(this, i);
        addRef();
    }
    registerObject(uid, this);
}

// Leaving the registry comes first, so a lookup by uid cannot find an object that is already
// partly taken apart. The counted pointers are then released one by one, each of which may destroy
// its target.
generic_object::~generic_object()
{
    // Normally `kill` has broken every link already; this frees what an object that was never killed still holds.
    eraseObject(uid, this);
    freeAllTimedEffects(false);
    for (auto& entry : states)
        delete entry.value;
    if (ai)
        ai->drop();
    for (StoredObject& stored : docked)
        releaseObject(stored.object);
    if (rally)
        releaseObject(rally);
    for (constructible* item : buildQueue)
        delete item;
    for (int i = 0; i < 3; ++i) {
        generic_object* link = neighbours[i];
        // A link to the object itself is skipped: its reference is on the count of the very object
        // being destroyed, and releasing it here would re-enter destruction.
        if (link && link != this) {
            // The link entry goes first, while the reference still keeps the neighbour alive; the
            // release may destroy it.
            dropLinkEntry(i);
            releaseObject(link);
        }
    }
    for (generic_object* child : children)
        releaseObject(child);
    if (collisionPartner)
        releaseObject(collisionPartner);
    if (parent)
        releaseObject(parent);
    if (container)
        releaseObject(container);
    // Dropping only reports whether that was the last reference; destroying the graphics is a
    // separate step.
    if (graphics && graphics->drop())
        graphics->destroy();
}

void generic_object::deleteObject() { delete this; }

// These are hints that do not change the object. The second argument, 1, asks for the cache lines
// ready for writing, since a tick modifies them.
void generic_object::prefetchObject() const
{
    // The lines a tick touches: the first five, up to the reference count (a walk holds each object it ticks), and
    // the link block's; the two between hold what it does not read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // no virtual bases: the offsets are fixed
    constexpr std::size_t tickedPartEnd = offsetof(generic_object, refCount) + sizeof(refCount);
#pragma GCC diagnostic pop
    static_assert(tickedPartEnd <= 5 * poolBlockAlignment, "what a tick touches grew past the first five lines");
    const char* at = reinterpret_cast<const char*>(this);
    for (std::size_t offset = 0; offset < tickedPartEnd; offset += poolBlockAlignment)
        __builtin_prefetch(at + offset, 1);
    __builtin_prefetch(&parent, 1);
}

void generic_object::prefetchMover() const
{
    if (const MoveHandler* m = mover.get()) {
        __builtin_prefetch(m, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(m) + 64, 1);
    }
}

void generic_object::saveOwnPart(SaveFileWriter& out) const {}
void generic_object::setBaseMass(double mass) { baseMass = mass; }
double generic_object::getBaseMass() const { return baseMass; }
// Cargo weighs a tenth of a unit of mass per unit used: base 100, docked 20 and cargo 50 give 125.
double generic_object::getTotalMass() const { return baseMass + dockedMass + double(cargoUsed) * 0.1; }
int generic_object::getKind() const { return kindObject; }

void generic_object::setRally(generic_object* object)
{
    // The new reference is taken before the old one is released, so setting the same object again
    // cannot destroy it in between. Null clears the rally.
    if (object)
        object->addRef();
    if (rally)
        releaseObject(rally);
    rally = object;
}

irr::core::vector3df& generic_object::toAbsolute(irr::core::vector3df& out,
                                                 const irr::core::vector3df& relative) const
{
    // `out` and `relative` may be the same vector, as in the recursive call below: the sum is
    // complete before it is assigned. A point (5, 0, 0) under a parent at (100, 0, 0) comes out as
    // (105, 0, 0), and so on up the chain.
    out = relative + position;
    if (parent)
        parent->toAbsolute(out, out);
    return out;
}

irr::core::vector3df generic_object::getPosition() const
{
    if (!parent)
        return position;
    irr::core::vector3df out;
    return parent->toAbsolute(out, position);
}

// Atomic read-modify-write operations let threads change different bits at once without losing
// each other's updates.
void generic_object::setFlag(unsigned bits, bool on)
{
    if (on)
        flags.fetch_or(bits, std::memory_order_acq_rel);
    else
        flags.fetch_and(~bits, std::memory_order_acq_rel);
}

// Only marks the object; nothing is destroyed inside this call, so the caller can go on using it.
// On repeated calls the last `silent` wins.
void generic_object::queueDestroy(bool silent)
{
    // Silence first: the tick that sees the destroy bit must read the right silence with it.
    setFlag(objSilentDestroy, silent);
    setFlag(objQueueDestroy, true);
}

bool generic_object::getRepeatQueue() const { return getFlag(objRepeatQueue); }
void generic_object::setRepeatQueue(bool on) { setFlag(objRepeatQueue, on); }
bool generic_object::getPauseQueue() const { return getFlag(objPauseQueue); }
void generic_object::setPauseQueue(bool on) { setFlag(objPauseQueue, on); }

// The list stores pointers to separately allocated states, so the returned reference stays valid
// as more are added. The destructor deletes them.
State& generic_object::getOrCreateState(const std::wstring& stateName)
{
    if (State* found = findState(stateName))
        return *found;
    // Made before it is entered: a failed allocation leaves the list as it was.
    auto made = std::make_unique<State>();
    made->resource = empireLink->findResource(stateName);
    internCommonString(stateName); // saved as a common-string reference
    states.getOrAdd(stateName, made.get());
    // Runs from 0 to 254 and wraps: 253 becomes 254, then 0. This step never yields 255.
    stateChangeCounter = stateChangeCounter >= 254 ? 0 : stateChangeCounter + 1;
    // Ownership passes to the list only now; had the insertion thrown, the pointer would have
    // freed the state.
    return *made.release();
}

State* generic_object::findState(const std::wstring& stateName)
{
    const int at = states.find(stateName);
    return at < 0 ? nullptr : states[size_t(at)].value;
}

// False means that nothing was attached, either because no effect was made or because it ended at
// once. On success the object owns the effect and frees it with its other timed effects.
bool generic_object::addTimedEffect(const EffectValue& effect, float duration, float delay, generic_object* source,
                                    SysRef* sourceSub, SysRef* targetSub, TimedEffectFlag flag)
{
    EffectLink& effects = *effectLink;
    timed_effect* made = effects.createTimedEffect(effect, this, duration, delay, source, sourceSub, targetSub, flag);
    if (!made)
        return false;
    // An effect already over at its start is freed here and never enters the list.
    if (effects.endedAtStart(made)) {
        effects.freeTimedEffect(made);
        return false;
    }
    timedEffects.push_back(made);
    return true;
}

void generic_object::setDestination(const irr::core::vector3df& point, const irr::core::vector3df& frameVelocity)
{
    // An object without a mover ignores the order.
    if (mover)
        mover->setDestination(point, frameVelocity);
}

void generic_object::setDestination(const irr::core::vector3df& point)
{
    if (mover)
        mover->setDestination(point);
}

void generic_object::damage(EffectEvent& event) { addDamageTaken(effectLink->eventAmount(event)); }

// Damage counts upwards: with a maximum of 100 and 90 already taken, 10 more reaches 100 and
// queues a destruction that is not silent.
void generic_object::addDamageTaken(float amount)
{
    static const std::wstring damageState = L"Damage";
    State& state = getOrCreateState(damageState);
    state.val += amount;
    if (state.val >= state.max)
        queueDestroy(false);
    // Runs even when the hit was fatal, but only for an object with a valid owner.
    if (isValidOwner(owner))
        setUnderAttack(true);
}

bool generic_object::isVisibleTo(const ObjectOwner* viewer, bool force) const
{
    if (force || getFlag(objGlobalVisibility) || (viewer && viewer->seesEverything()))
        return true;
    // A carried object shows as its carrier does. The one-argument form is called, so a carrier
    // inside a system follows that system's visibility; `force` need not be passed on, as it has
    // already returned true above.
    if (container)
        return container->isVisibleTo(viewer);
    return isValidOwner(owner) && owner->alliedWith(empireOf(viewer));
}

bool generic_object::isVisibleTo(const ObjectOwner* viewer) const
{
    // Inside a system an object shows exactly when its system does, whoever owns it.
    if (parent && parent->getKind() == kindSystem)
        return static_cast<const solarSystem*>(parent)->isSystemVisibleTo(viewer);
    return isVisibleTo(viewer, false);
}

void generic_object::setObjectAI(ObjectAI* handler)
{
    // Must run before `ai` is replaced, as it compares the old handler with the new: icons change
    // only when fleet status does, and only on mesh graphics.
    if (graphics && graphics->isMesh()) {
        const bool wasFleet = ai && ai->isFleetHandler();
        const bool isFleet = handler && handler->isFleetHandler();
        if (wasFleet && !isFleet)
            graphics->removeFleetIcons();
        else if (isFleet && !wasFleet)
            graphics->addFleetIcon();
    }
    // Grabbed before the old handler is dropped, so passing the current handler again does not
    // lose its last reference.
    if (handler)
        handler->grab();
    if (ai)
        ai->drop();
    ai = handler;
}

void generic_object::setGraphics(ObjectGraphics* g)
{
    if (g)
        g->grab();
    if (graphics && graphics->drop())
        graphics->destroy();
    graphics = g;
}

generic_object* getEnclosingSystem(const generic_object* object)
{
    if (!object)
        return nullptr;
    // Climbs to the outermost carrier first, since the parent chain is followed from there. An
    // object that is itself a system or the galaxy is its own answer.
    while (generic_object* carrier = object->getContainer())
        object = carrier;
    for (const generic_object* at = object; at; at = at->getParent()) {
        const int kind = at->getKind();
        if (kind == kindSystem || kind == kindGalaxy)
            return const_cast<generic_object*>(at);
    }
    return nullptr;
}

// As getEnclosingSystem, except that deep space is guarded by cells: an object whose chain reaches the galaxy
// through a deep-space object is locked by that object's cell.
SystemLockable* generic_object::enclosingSystem() const
{
    // The answer can be out of date by the time its lock is held, because objects move between
    // cells; forEachInDeepSpace therefore asks again after locking and retries on a mismatch.
    const generic_object* outer = this;
    while (const generic_object* carrier = outer->getContainer())
        outer = carrier;
    const generic_object* below = nullptr;
    // `below` trails one step behind: for a ship parented to the galaxy, the second step has `at`
    // on the galaxy and `below` on the ship, whose cell is returned.
    for (const generic_object* at = outer; at; below = at, at = at->getParent()) {
        const int kind = at->getKind();
        if (kind == kindSystem)
            return static_cast<solarSystem*>(const_cast<generic_object*>(at));
        if (kind != kindGalaxy)
            continue;
        if (below)
            if (DeepSpaceCell* cell = below->getDeepSpaceCell())
                return cell;
        // Reached for the galaxy itself, or when the object just under it has no cell: the
        // galaxy's own lock then applies.
        return static_cast<solarSystem*>(const_cast<generic_object*>(at));
    }
    return nullptr;
}

bool isMovingFreely(const generic_object* object)
{
    // The object must not be null. The squared speed is compared, so the limit is a speed of about
    // 0.1: 0.2 passes (0.04), 0.05 does not (0.0025).
    const MoveHandler* mover = object->getMover();
    return mover && mover->getKind() == MoveHandler::freeFlightKind && !mover->followsHost() &&
           object->velocity.getLengthSQ() > 0.01f;
}

void heldPointer::set(generic_object* object)
{
    // Referenced before the release, so setting the object already held keeps it alive.
    if (object)
        object->addRef();
    release();
    held = object;
}

bool heldPointer::release()
{
    // The member is cleared before the release, so destruction set off by it finds this holder
    // empty and cannot release the object twice. An empty holder returns false.
    generic_object* old = held;
    held = nullptr;
    return old ? releaseObject(old) : false;
}
