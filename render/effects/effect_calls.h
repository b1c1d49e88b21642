// Effect-graphics calls: what a shot shows (an instant hit, a beam, a projectile, an area blast), recorded when
// it fires and made into scene content by the next drawn frame.
#pragma once
#include <irrlicht/vector3d.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/class_pools.h"

struct effector_gfx;
class generic_object;
class graphicsObject;
class BitStream;
class Mutex;

// The kind byte of each call on the wire.
enum EffGfxKind : uint8_t { EGK_Instant = 0, EGK_Beam = 1, EGK_Bullet = 2, EGK_AOE = 3 };

// One end of a shot: the object and its graphics object (one counted reference each) and the model-local point
// picked on its firing points or impact regions when the call was made. The world point is read from the node
// only on the main thread (simulation threads never read the transforms the frame writes).
struct EffectEnd {
    generic_object* object = nullptr;
    graphicsObject* graphics = nullptr;
    irr::core::vector3df local;
    bool hasLocal = false; // no region accepted: the surface point toward the other end is used

    // Takes references; false (nothing held) when the object has no graphics object.
    bool hold(generic_object* o);
    void release();
    // Picks on the model's firing points (`firing`) or impact regions toward `towards` (world).
    void pick(const irr::core::vector3df& towards, bool firing);
    // Main thread: the point in the world now.
    irr::core::vector3df world(const irr::core::vector3df& other) const;
    // Shown: graphics present and no hide bit set.
    bool shown() const;
    bool fadedOut() const; // relative distance above 0.5
};

class EffGfxCall {
public:
    explicit EffGfxCall(const effector_gfx& definitionGfx) : gfx(&definitionGfx) {}
    virtual ~EffGfxCall() = default;
    // Main thread, under the render lock: builds the scene content.
    virtual void create() = 0;
    // Appends the call's record (kind byte first).
    virtual void write(BitStream& out) const = 0;

    const effector_gfx* gfx;
};

inline constinit PooledClass effGfxInstantPool{"EffGfxInstant", 1000, true};
inline constinit PooledClass effGfxBeamPool{"EffGfxBeam", 1000, true};
inline constinit PooledClass effGfxBulletPool{"EffGfxBullet", 1000, true};
inline constinit PooledClass effGfxAOEPool{"EffGfxAOE", 1000, true};

// A shot between two objects; what instants, beams and bullets share.
class EffGfxPair : public EffGfxCall {
public:
    // `ok()` is false when either object has no graphics object (the call is then dropped).
    EffGfxPair(const effector_gfx& g, generic_object* source, generic_object* target);
    ~EffGfxPair() override;
    bool ok() const { return held; }
    bool endsShown() const { return source.shown() && target.shown(); }

protected:
    // Both shown and not both faded out.
    bool visible() const;
    void writeHead(BitStream& out, EffGfxKind kind) const;
    void playSound() const;

    EffectEnd source, target;
    bool held;
};

class EffGfxInstant final : public EffGfxPair, public PoolAllocated<EffGfxInstant, effGfxInstantPool> {
public:
    using EffGfxPair::EffGfxPair;
    using PoolAllocated::operator new;
    using PoolAllocated::operator delete;
    void create() override;
    void write(BitStream& out) const override;
};

class EffGfxBeam final : public EffGfxPair, public PoolAllocated<EffGfxBeam, effGfxBeamPool> {
public:
    EffGfxBeam(const effector_gfx& g, generic_object* source, generic_object* target, float seconds);
    using PoolAllocated::operator new;
    using PoolAllocated::operator delete;
    void create() override;
    void write(BitStream& out) const override;

    float duration;
};

class EffGfxBullet final : public EffGfxPair, public PoolAllocated<EffGfxBullet, effGfxBulletPool> {
public:
    EffGfxBullet(const effector_gfx& g, generic_object* source, generic_object* target, float speed, float travelTime);
    using PoolAllocated::operator new;
    using PoolAllocated::operator delete;
    void create() override;
    void write(BitStream& out) const override;

    float speed, travelTime;
    irr::core::vector3df targetVelocity, targetAcceleration; // the target's motion when it fired
};

class EffGfxAOE final : public EffGfxCall, public PoolAllocated<EffGfxAOE, effGfxAOEPool> {
public:
    EffGfxAOE(const effector_gfx& g, generic_object* source, float reach);
    ~EffGfxAOE() override;
    using PoolAllocated::operator new;
    using PoolAllocated::operator delete;
    bool ok() const { return held; }
    bool endsShown() const { return source.shown(); }
    void create() override;
    void write(BitStream& out) const override;

    float range;

private:
    EffectEnd source;
    bool held;
};

// Where a projectile flies: from the start to where the target will be after the flight, arriving after
// `travelTime` seconds. `speed` is the effector's projectile speed; a zero speed or travel time flies no lead.
struct BulletFlight {
    irr::core::vector3df from, to, direction; // direction: the bolt, `size` long
    irr::u32 flightMs = 0;
};
BulletFlight planBulletFlight(const irr::core::vector3df& start, const irr::core::vector3df& end,
                              const irr::core::vector3df& velocity, const irr::core::vector3df& acceleration,
                              float speed, float travelTime, float size);

// Any thread: appends to the queue (which owns it); null does nothing.
void queueEffectGraphics(EffGfxCall* call);
// Main thread, under the render lock: creates and deletes every queued call in order.
void flushEffectGraphics();
// Deletes the queued calls without creating them (the session's end).
void discardEffectGraphics();
size_t queuedEffectGraphicsCount();
// The queue and its lock (recursive, taken by spinning), for the message reader and writer.
Mutex& effectQueueLock();
std::vector<EffGfxCall*>& effectQueue();

// The render library's implementation of the firing side (installed by its registration).
void installEffectGraphicsLink();
