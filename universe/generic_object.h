// The base of every thing in the universe: identity, reference count, place in the object tree, motion, states.
#pragma once
#include <irrlicht/vector3d.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/block_pool.h"
#include "foundation/named_registry.h"
#include "foundation/system_lock.h"
#include "universe/effect_link.h"
#include "universe/mover.h"
#include "universe/object_flags.h"
#include "universe/object_owner.h"
#include "universe/object_state.h"
#include "universe/shown_motion.h"
#include "universe/system_stats.h"

class empire;
class DeepSpaceCell;
class ObjectAI;
class constructible;
class ObjectGraphics;
class EffectEvent;
class SaveFileWriter;
class SaveFileReader;
class CollisionGrid;
struct ObjectRecordHead;

// Answers the neighbour walk of `visitNeighbours`: true accepts the neighbour and ends the walk.
class NeighbourCallback {
public:
    virtual bool accept(generic_object* neighbour) = 0;

protected:
    ~NeighbourCallback() = default;
};

// Script type `Object`. Intrusively counted with interlocked operations: a new object holds 4 references (the
// world's, dropped by `kill`, and three held by its own neighbour links); the memory goes with the last
// `releaseObject`. The object is touched by its system's processing thread during ticks and by other threads only
// under its system lock (`lock`/`unlock`); the count and the flag word are the only members any thread may change
// without it. Scripts and other threads never delete or reparent it: they set objQueueDestroy, objSilentDestroy or
// objForceReparent and its tick (or its system's) acts on them.
class generic_object : public SystemResident {
public:
    // A docked object, kept by its carrier with the mover it had (movers stay with the carrier while docked).
    struct StoredObject {
        generic_object* object; // one reference
        std::unique_ptr<MoveHandler> mover;
        float space; // bay space it took: its radius squared
    };

    // UID 0 takes the next UID. Registers the object under its UID.
    generic_object(std::unique_ptr<MoveHandler> mover, std::unique_ptr<StatsTable> stats, empire* owner,
                   unsigned uid);
    generic_object(const generic_object&) = delete;
    generic_object& operator=(const generic_object&) = delete;

    // The virtual operations, in slot order.
    virtual void saveOwnPart(SaveFileWriter& out) const;                                     // 0
    virtual void setBaseMass(double mass);                                                   // 1
    virtual double getBaseMass() const;                                                      // 2
    virtual double getTotalMass() const;                                                     // 3
    virtual void setRally(generic_object* object);                                           // 4
    virtual irr::core::vector3df& toAbsolute(irr::core::vector3df& out,
                                             const irr::core::vector3df& relative) const;    // 5
    virtual bool addTimedEffect(const EffectValue& effect, float duration, float delay, generic_object* source,
                                SysRef* sourceSub, SysRef* targetSub, TimedEffectFlag flag); // 6
    virtual void addToQueue(constructible* item);                                            // 7
    virtual void removeFromQueue(constructible* item);                                       // 8
    virtual void clearQueue();                                                               // 9
    virtual void moveInQueue(unsigned from, unsigned to);                                    // 10
    virtual bool getRepeatQueue() const;                                                     // 11
    virtual void setRepeatQueue(bool on);                                                    // 12
    virtual bool getPauseQueue() const;                                                      // 13
    virtual void setPauseQueue(bool on);                                                     // 14
    virtual int getKind() const;                                                             // 15
    virtual void setDestination(const irr::core::vector3df& point,
                                const irr::core::vector3df& frameVelocity);                 // 16
    virtual void setDestination(const irr::core::vector3df& point);                         // 17
    virtual void damage(EffectEvent& event);                                                 // 18
    virtual void setOwner(empire* newOwner);                                                 // 19
    virtual bool isVisibleTo(const ObjectOwner* viewer, bool force) const;                   // 20
    virtual bool isVisibleTo(const ObjectOwner* viewer) const;                               // 21
    virtual void setParent(generic_object* newParent);                                       // 22
    virtual bool releaseChild(generic_object* child);                                        // 23
    virtual void addChild(generic_object* child);                                            // 24
    virtual void removeChild(generic_object* child);                                         // 25
    virtual bool visitNeighbours(NeighbourCallback& callback, int depth);                    // 26
    virtual void tick(float dt);                                                             // 27
    virtual void kill(bool silent);                                                          // 28
    virtual void deleteObject();                                                             // 29
    virtual void lock();                                                                     // 30
    virtual bool tryLock();                                                                  // 31
    virtual void unlock();                                                                   // 32
    virtual ~generic_object();                                                               // 33

    // Planets and ships repair by an amount; other kinds ignore it.
    virtual void repair(float amount) {}

    // A ship's subsystem records, in design order (other kinds keep none): the slot of a record, or -1 when it is
    // not one of this object's; the record in a slot, or null outside the array.
    virtual int subsystemSlot(const SysRef* record) const { return -1; }
    virtual SysRef* subsystemRecord(int slot) const { return nullptr; }

    // The save record: the common part, the class's own part, then what is docked in or contained by the object,
    // recursively. Throws SaveFileError 5 for a state name missing from the common-string table. The save driver's
    // thread, with processing paused.
    void save(SaveFileWriter& out) const;
    // The load constructor's common part after the head (the UID and what precedes the presence-dependent
    // fields): flags, owner, parent, rally, states, build queue, mover, AI handler and timed effects. The tree
    // loader's thread; nothing else touches the universe then.
    void loadBase(SaveFileReader& in, const ObjectRecordHead& head, generic_object* handedParent);

    // The reference count (script AddRef); `releaseObject` drops one.
    void addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    int getRefCount() const { return refCount.load(std::memory_order_relaxed); }

    unsigned getUID() const { return uid; }
    // The absolute position: the parent converts the stored relative one, recursively.
    irr::core::vector3df getPosition() const;
    // Without adding a reference. Any thread: the parent and the owner change under the system lock, but other
    // systems' ticks and the drawing read them without it (a stale answer is one they are ready for).
    generic_object* getParent() const
    {
        return std::atomic_ref<generic_object*>(const_cast<generic_object*&>(parent)).load(std::memory_order_acquire);
    }
    generic_object* getContainer() const { return container; }
    // The owner's facts (universe/object_owner.h) and the owner as the libraries above name it; null for none.
    ObjectOwner* getObjectOwner() const
    {
        return std::atomic_ref<ObjectOwner*>(const_cast<ObjectOwner*&>(owner)).load(std::memory_order_relaxed);
    }
    empire* getOwner() const { return empireOf(getObjectOwner()); }
    MoveHandler* getMover() const { return mover.get(); }
    ObjectAI* getAI() const { return ai; }
    ObjectGraphics* getGraphics() const { return graphics; }
    StatsTable* getStats() const { return stats.get(); }
    // An object placed while a new galaxy was being made joins its parent's statistics under its owner, as an
    // arrival in the live game would; nothing for an object counted already, without an owner, or whose parent
    // keeps none. Main thread, before processing starts.
    void joinParentStats();
    generic_object* getRally() const { return rally; }
    generic_object* getCollisionPartner() const { return collisionPartner; }
    const std::vector<generic_object*>& getChildren() const { return children; }
    const std::vector<StoredObject>& getDockedObjects() const { return docked; }
    const std::vector<constructible*>& getBuildQueue() const { return buildQueue; }
    size_t timedEffectCount() const { return timedEffects.size(); }
    // The neighbour link in slot i (0..2); the object itself when the link is empty.
    generic_object* getNeighbour(int i) const { return neighbours[i]; }
    // The i-th link slot (0..2) that points at this object: its holder and, in `slot`, which of the holder's links
    // it is. Null when fewer slots point here (only after links were released without being handed back).
    generic_object* getLinkHolder(int i, int& slot) const;
    // Where the object stands in its parent's children array (meaningless without a parent).
    unsigned getChildIndex() const { return childIndex; }
    // The deep-space cell that guards and ticks the object while its parent is the galaxy; null otherwise.
    DeepSpaceCell* getDeepSpaceCell() const { return cellMembership.cell.load(std::memory_order_acquire); }

    // A network client's stand-in for what it asked the server to build, queued as it is (the server decides, and
    // its queue later replaces the replica's). The caller holds the object's lock; the queue owns the item.
    void queueDisplayItem(constructible* item) { buildQueue.push_back(item); }
    // The clear of `clearQueue` where the queue lives (that operation submits the player's command, which this
    // carries out): every item deleted. The caller holds the object's lock.
    void emptyQueue();

    // Interlocked: any thread may set flags, the tick acts on them.
    bool getFlag(unsigned bits) const { return (flags.load(std::memory_order_acquire) & bits) == bits; }
    void setFlag(unsigned bits, bool on);
    unsigned getFlags() const { return flags.load(std::memory_order_acquire); }
    bool isValid() const { return getFlag(objValid); }
    // Destroy at the next tick; `silent` without notice.
    void queueDestroy(bool silent);

    bool isUnderAttack() const { return underAttackUntil > time; }
    void setUnderAttack(bool on) { underAttackUntil = on ? time + 4.0 : -1.0; }

    // States by name, kept in name order. A state keeps its address for the object's life, however many are added
    // (script handles point at it); the list itself changes only under the object's lock, and lookups read it under
    // the same lock.
    State& getOrCreateState(const std::wstring& name);
    State* findState(const std::wstring& name);
    const NamedRegistry<State*>& getStates() const { return states; }
    // Counts state insertions, wrapping from 254 to 0 (never 255).
    unsigned char getStateChangeCounter() const { return stateChangeCounter; }

    // Replaces the AI handler (adds a reference to the new one, drops the old); fleet icons follow the change.
    void setObjectAI(ObjectAI* handler);
    // Sets the graphics object (adds a reference to it, drops the former one).
    void setGraphics(ObjectGraphics* g);

    // Walks over many objects call these a little ahead of each object's tick, so that the object's memory arrives
    // while the one before it ticks: the object itself, then (once its own lines have arrived) its mover.
    void prefetchObject() const;
    void prefetchMover() const;

    // SystemResident: the system or galaxy that encloses the object now.
    SystemLockable* enclosingSystem() const override;

    // The neighbour links: renewed once per tick and after reparenting, handed back when the object leaves its
    // parent (or its deep-space cell). Links are exchanged among the object's link siblings only: the members of
    // its cell in deep space, the other systems for a system, its parent's other children elsewhere. Caller holds
    // the lock that guards those siblings (the parent's system lock, the cell's lock in deep space).
    void renewNeighbourLinks();
    void handBackNeighbourLinks();

    // What the drawing reads of the motion below; published by `publishMotion`.
    const ShownMotion& getShownMotion() const { return shownMotion; }
    // The published position in absolute coordinates (any thread: the drawing, another system's tick).
    irr::core::vector3df shownPosition() const;
    // Copies the motion for the drawing. The thread that owns the object: its tick, and where the object is placed
    // outside a tick while it may already be drawn (its graphics made, a new parent).
    void publishMotion();

    // This object's motion as another object's tick reads it (an order's target, a leader, an orbit's centre): the
    // fields themselves when the calling thread ticks this object's system (or no system at all: its caller then
    // holds the lock), else the copy this object's own thread published at its last tick. A processing thread never
    // reads the fields of an object that another thread is ticking, and takes no lock for it.
    struct SeenMotion {
        irr::core::vector3df position; // absolute
        irr::core::vector3df velocity;
        irr::core::vector3df acceleration;
        bool steered; // a mover that orders can move, not parked in an orbit
    };
    SeenMotion seenMotion() const;
    irr::core::vector3df seenPosition() const;         // absolute
    irr::core::vector3df seenRelativePosition() const; // in the parent's frame
    irr::core::vector3df seenRotation() const;
    // Whether the calling thread may read this object's motion fields: it ticks the object's system, or none.
    bool tickedByThisThread() const;
    // The "Damage" state's value and maximum as another object's tick reads them: the state itself when the calling
    // thread ticks this object (or no system at all), else the copy this object's own thread published at its last
    // tick (ships and planets publish one; other kinds show none to other threads). False when there is none.
    virtual bool seenDamage(float& val, float& max) const;

    // The fields are declared at the end of the class, in the order of the lines a tick touches.

protected:
    // What the base damage does with an amount: the "Damage" state grows by it, the object is destroyed (not
    // silently) at its next tick once that reaches its maximum, and a real empire's object is under attack.
    void addDamageTaken(float amount);
    // The steps of the base tick and destruction that the subclasses reuse.
    void tickTimedEffects(float dt);
    void freeAllTimedEffects(bool runEndActions);
    void tickChildren(float dt);
    void tickBuildQueue(float dt);
    void avoidCollisions(float dt, const MoveHandler& m);
    // The tick of an object with a rally point, AI, timed effects, a build queue, hits waiting or queued
    // destruction; and the part of every tick from the mover on.
    [[gnu::noinline]] void tickWithRareWork(float dt);
    void tickMotion(float dt);
    [[gnu::noinline]] void startCoast(MoveHandler& m);
    // publishMotion's two cases: an object with a mover, and one without (nothing moves it between ticks).
    // `coasts`: the object may coast on what is published (see ShownMotion).
    void publishFlight(const MoveHandler& m, bool afterItsTick, bool coasts);
    [[gnu::noinline]] void publishStill();
    // avoidCollisions past the table's quick test: the report to the table, then the partner's push or the search
    // unless the test with the report finds the object alone.
    [[gnu::noinline]] void searchCollisions(float dt, CollisionGrid& grid, double now);
    void releaseNeighbourLinks();
    void releaseGraphics(bool tearingDown);
    // Erases the UID (when it still names this object) and drops the world reference.
    void leaveRegistry();
    void endParentEffects();
    // setParent's arrival under the new parent's lock, once the parent is stored (see there).
    void joinNewParent(generic_object* newParent, bool client, bool moved);
    // setParent's departure from deep space: out of the cell, whose lock guarded the object (see there).
    void leaveDeepSpaceCell(bool handBack);
    void killDockedObjects();
    // Clears objValid; true when this call cleared it (two threads that both kill destroy once).
    bool clearValid() { return flags.fetch_and(~unsigned(objValid), std::memory_order_acq_rel) & objValid; }
    // Adds (sign +1) or removes (-1) what the object counts for, as owned by `who`, in a statistics table.
    void moveStatsBetween(StatsTable* table, ObjectOwner* who, int sign) const;

    // Appends to / swaps out of the children array, keeping every child's index (no search, no shifting).
    void appendChild(generic_object* child);
    void detachChildAt(unsigned index);

    friend bool dockObject(generic_object* carrier, generic_object* object);
    friend void undockObjectAt(generic_object* carrier, size_t index);
    friend MoveHandler* getDockedObjectMover(generic_object* carrier, generic_object* object);
    friend class objGalaxy;
    friend class DeepSpaceCell;
    friend class CoastingChildren;

    // Ticks between two renewals of the neighbour links (see linkRenewalCountdown).
    static constexpr unsigned char linkRenewalPeriod = 16;


    // Any thread may read the owner (see getOwner).
    void storeOwner(ObjectOwner* o) { std::atomic_ref<ObjectOwner*>(owner).store(o, std::memory_order_relaxed); }
    // Parent and container change only under the system lock, but the lock protocol re-reads them without it.
    // Also notes whether the new parent is a system (the tick's test for collision avoidance, without a call).
    void storeParent(generic_object* p)
    {
        parentIsSystem = p && p->getKind() == kindSystem;
        std::atomic_ref<generic_object*>(parent).store(p, std::memory_order_release);
    }
    void storeContainer(generic_object* c)
    {
        std::atomic_ref<generic_object*>(container).store(c, std::memory_order_release);
    }

    // Membership of a deep-space cell, kept by the cell under its lock (the cell pointer is also read by the
    // lock protocol without it).
    struct DeepSpaceSlot {
        std::atomic<DeepSpaceCell*> cell{nullptr};
        unsigned index = 0;     // in the cell's members, or in its arrivals while `arriving`
        // Entered the cell since its last tick: not yet a member. Set under the cell's small arrivals lock, read under
        // its system lock as well.
        std::atomic<bool> arriving{false};
        unsigned round = 0;     // the galaxy round that ticked it last
    };

private:
    friend bool releaseObject(generic_object* object);
    void saveRecord(SaveFileWriter& out, const MoveHandler* savedMover) const;
    void saveContents(SaveFileWriter& out) const;
    uint16_t presenceFlags(const MoveHandler* savedMover) const;
    void loadStates(SaveFileReader& in);
    void loadBuildQueue(SaveFileReader& in);
    void loadTimedEffects(SaveFileReader& in, uint16_t presence);
    bool exchangeWithRandomSibling(int slot, unsigned r);
    void prefetchRenewal(std::span<generic_object* const> siblings, const unsigned (&draws)[3]) const;
    void prefetchHandBack() const;
    // The siblings its links are exchanged with (see renewNeighbourLinks).
    std::span<generic_object* const> linkSiblings() const;
    bool isLinkSibling(const generic_object* other) const;
    // Swaps two link slots and tells the two linked objects where they are now held from.
    static void exchangeLinks(generic_object* a, int i, generic_object* b, int j);
    // Forgets the holder entry that link slot `slot` of this object has in the linked object.
    void dropLinkEntry(int slot);

    // The fields, by the cache lines of the 512-byte block: the first five hold everything a tick of an object
    // with a mover and nothing else reads or writes (the motion, the clock, the lists it checks for work, the mass,
    // the copy it publishes for the drawing), the next two what it does not, the last the link block. A walk over
    // ticking objects asks only for the lines a tick touches (see prefetchObject).
public:
    // Motion and shape: written by the mover, the makers and the network under the system lock. The drawing reads
    // `getShownMotion` instead: these change while the main thread draws.
    irr::core::vector3df position;     // relative to the parent (absolute without one)
    irr::core::vector3df rotation;     // Euler angles, degrees
    irr::core::vector3df velocity;
    irr::core::vector3df acceleration;
    float radius = 1.0f;
protected:
    unsigned childIndex = 0;                 // this object's index in its parent's children (others only write it)
public:
    double time;                       // the object's own game clock
protected:
    generic_object* rally = nullptr;         // a reference
    ObjectAI* ai = nullptr;                  // counted
    std::unique_ptr<MoveHandler> mover;      // null while docked
    generic_object* collisionPartner = nullptr; // a reference
    std::vector<timed_effect*> timedEffects;
    std::vector<constructible*> buildQueue;  // owned; the first is built first
    std::vector<generic_object*> children;   // a reference each; each child knows its index
public:
    double baseMass = 1.0;
    double dockedMass = 0;             // the total masses of the docked objects
private:
    ShownMotion shownMotion;
public:
    float cargoUsed = 0;
protected:
    // Ticks until the next renewal of the neighbour links. They are renewed every `linkRenewalPeriod` ticks,
    // staggered by UID: a renewal visits random siblings (among thousands, a cache miss each), and the links only
    // serve the target searches now, which run a few times a second (collision searches use the system's table).
    unsigned char linkRenewalCountdown = 0;
    unsigned char stateChangeCounter = 0;
    // Whether the parent's statistics count this object under its owner. An object enters them only while the galaxy
    // is live, so every removal (leaving, an owner change, death) asks this first: counting and uncounting pair up,
    // and no presence goes below zero. Changed with the parent, under the same locks.
    bool countedInParent = false;
    // Whether the parent is a solar system (kept by storeParent): the tick reads it instead of asking the parent.
    bool parentIsSystem = false;
private:
    std::atomic<int> refCount{1};
protected:
    unsigned uid;
public:
    float cargoCapacity = 0;
    float bayCapacity = 0, bayUsed = 0; // bay space: the sum of the squared radii of docked objects
    float bayReserved = 0;              // bay space units on their way in have claimed; the orders library
                                        // changes it with interlocked operations
    std::wstring name;
    double underAttackUntil = -1.0;
protected:
    NamedRegistry<State*> states; // each owned
    generic_object* container = nullptr;     // a reference: the carrier it is docked in
    std::unique_ptr<StatsTable> stats;       // systems and the galaxy only
    ObjectOwner* owner = nullptr;
    ObjectGraphics* graphics = nullptr;      // counted
    std::vector<StoredObject> docked;
    DeepSpaceSlot cellMembership;

    // What another object's reparenting or link renewal reads of this one, in one cache line (64 bytes, in this
    // order, on a line boundary: objects come from the heap or the class pools aligned to lines), so that a
    // sibling costs one miss to touch: its parent (is it a link sibling?), its flags (is it valid?), its links and
    // the slots that point at it. Among 50,000 siblings each sibling touched is a miss, and the walks over links
    // ask for these lines ahead together.
protected:
    alignas(poolBlockAlignment) generic_object* parent = nullptr; // a reference
private:
    std::atomic<unsigned> flags{objValid};
    // For each link, the entry of the linked object's `linkHolders` that names this slot: an exchange then
    // rewrites that entry without reading the linked object first (a store, which does not wait for the miss).
    unsigned char linkEntry[3];
    generic_object* neighbours[3]; // a reference each; the object itself when empty
    // The link slots that point at this object, as holder address | slot number (0 when unused). Links are only
    // ever exchanged, so at most three slots point at an object: leaving a parent hands them back without a search.
    std::uintptr_t linkHolders[3];
};
// Seven lines of fields before the link block's line, packed without a gap an 8-byte field could use: a field added
// above the block costs a whole line for every object of the galaxy.
static_assert(sizeof(generic_object) == 8 * poolBlockAlignment, "generic_object grew past eight cache lines");

// The first container-free system or galaxy above the object: the outermost carrier's parent chain (starting
// with that carrier) up to the first object of kind 5 or 6. Null when there is none.
generic_object* getEnclosingSystem(const generic_object* object);

// The system lock of an object that is a system or the galaxy; null for any other object.
SystemLockable* systemLockOf(generic_object* object);

// A free-flight mover that moves (speed squared above 0.01) and enters and leaves systems by itself: not a
// client's replica, which its host's records move between them.
bool isMovingFreely(const generic_object* object);

// One counted reference to an object. `set` adds a reference to the new object before releasing the old one, so
// setting the same object again is safe.
class heldPointer {
public:
    heldPointer() = default;
    explicit heldPointer(generic_object* object) { set(object); }
    ~heldPointer() { release(); }
    heldPointer(const heldPointer&) = delete;
    heldPointer& operator=(const heldPointer&) = delete;

    void set(generic_object* object);
    // Releases the held object (if any); true when that release deleted it.
    bool release();
    generic_object* get() const { return held; }

private:
    generic_object* held = nullptr;
};
