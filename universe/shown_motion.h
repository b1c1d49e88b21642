// What the drawing and other systems' ticks read of an object's motion: a copy its owning thread publishes, so
// neither the frame nor another processing thread reads the fields and the mover a processing thread is writing.
#pragma once
#include <irrlicht/quaternion.h>
#include <irrlicht/vector3d.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The galaxy ticks while the main thread draws (nothing stops the processing threads for a frame), so the drawing
// must not read an object's position, rotation, velocity, clock or mover: the tick writes them as it goes. The
// thread that owns the object copies here what the drawing needs, at the end of each tick and wherever it places
// the object outside one (its graphics made, a new parent); the main thread extrapolates from the copy.
//
// Each value is a relaxed atomic of its own, stored and loaded without a lock or a fence (a plain move on the
// machines we build for): a frame may pair one tick's position with the next tick's velocity, which puts the mesh
// off by one tick's change of speed for one frame, far less than a pixel at any distance the mesh is drawn at. The
// first two coordinates of a vector share one 8-byte atomic (one move from the vector and one to the copy, where
// three each would be needed), so a reader sees them from the same publication.
//
// A coasting publication (`isCoasting`) may stand for many ticks: the object drifts without thrust, losing speed
// along a straight line at the published acceleration (antiparallel to the velocity) until it stands still, and its
// tick publishes again only when something other than that drift changes its motion (see MoveHandler). Readers that
// want the motion as it is now read it through `motionAt` and its kin, which extrapolate a coasting publication to
// the reader's clock and leave any other exactly as published.
class ShownMotion {
public:
    // How the shown facing follows the stored rotation between ticks.
    enum class Turn : uint8_t {
        asStored, // the rotation as the tick left it
        spin,     // turning about the vertical at `spinRate` (an orbit's day)
        smooth,   // free flight: the drawing turns toward the stored rotation at a pace the object's size allows
    };

    // The owning thread: the object's processing thread, or the thread that makes or loads it. `steered`: the
    // object has a mover that orders can move and it is not parked in an orbit (a pursuer leads it). `coasts`: the
    // object coasts on this course, decelerating along its velocity at `a` (antiparallel to `v`) until it stops,
    // and may not publish again for a while.
    void publish(const irr::core::vector3df& p, const irr::core::vector3df& v, const irr::core::vector3df& a,
                 const irr::core::vector3df& r, const double& t, float size, Turn how, float rate, bool steered,
                 bool coasts = false)
    {
        flags.store(std::uint8_t(std::uint8_t(steered) | std::uint8_t(coasts) << 1), std::memory_order_relaxed);
        store(position, p);
        store(velocity, v);
        store(acceleration, a);
        store(rotation, r);
        std::uint64_t clock;
        std::memcpy(&clock, &t, sizeof clock);
        time.store(clock, std::memory_order_relaxed);
        radius.store(size, std::memory_order_relaxed);
        spinRate.store(rate, std::memory_order_relaxed);
        turn.store(how, std::memory_order_relaxed);
    }

    // The owning thread, with `publish`: the acceleration its thrust gives the object at its present mass (0
    // without thrust). A fleet paces its commander by its members' (they may be ticked on other threads).
    void publishPace(float accelerationLimit) { pace.store(accelerationLimit, std::memory_order_relaxed); }
    float getPace() const { return pace.load(std::memory_order_relaxed); }

    // Any thread. The object's clock at the last publication.
    double getTime() const { return std::bit_cast<double>(time.load(std::memory_order_relaxed)); }
    float getRadius() const { return radius.load(std::memory_order_relaxed); }
    Turn getTurn() const { return turn.load(std::memory_order_relaxed); }
    bool isSteered() const { return flags.load(std::memory_order_relaxed) & steeredFlag; }
    // Whether the publication may stand while the object coasts on (see above).
    bool isCoasting() const { return flags.load(std::memory_order_relaxed) & coastingFlag; }
    // Relative to the parent, as published (for a coasting object possibly many ticks ago: see `motionAt`).
    irr::core::vector3df getPosition() const { return load(position); }
    irr::core::vector3df getRotation() const { return load(rotation); }
    irr::core::vector3df getVelocity() const { return load(velocity); }
    irr::core::vector3df getAcceleration() const { return load(acceleration); }
    // Where the object stands t seconds after the publication: at its speed and acceleration of then (a coasting
    // object stays where it stops).
    irr::core::vector3df positionAhead(float t) const
    {
        const irr::core::vector3df p = load(position), v = load(velocity), a = load(acceleration);
        if (isCoasting() && t > 0)
            t = untilStopped(t, v, a);
        return p + v * t + a * (t * t / 2);
    }
    // The motion at the game time `now` (the reader's clock), relative to the parent: a coasting publication
    // extrapolated from its time (not backwards, never past the stop), any other as published: an object that
    // publishes at every tick reads as its last tick left it.
    struct Motion {
        irr::core::vector3df position, velocity, acceleration;
    };
    Motion motionAt(double now) const
    {
        Motion m{load(position), load(velocity), load(acceleration)};
        if (!isCoasting())
            return m;
        const float age = float(now - getTime());
        if (!(age > 0))
            return m;
        const float t = untilStopped(age, m.velocity, m.acceleration);
        m.position += m.velocity * t + m.acceleration * (t * t / 2);
        if (t < age) { // stopped
            m.velocity.set(0, 0, 0);
            m.acceleration.set(0, 0, 0);
        } else {
            m.velocity += m.acceleration * t;
        }
        return m;
    }
    irr::core::vector3df positionAt(double now) const { return isCoasting() ? motionAt(now).position : getPosition(); }
    irr::core::vector3df velocityAt(double now) const { return isCoasting() ? motionAt(now).velocity : getVelocity(); }
    // The rotation t seconds after the publication, spinning objects turned on by their day (degrees).
    irr::core::vector3df rotationAhead(float t) const
    {
        irr::core::vector3df r = load(rotation);
        if (getTurn() == Turn::spin)
            r.Y += spinRate.load(std::memory_order_relaxed) * t;
        return r;
    }

private:
    // A coasting course stops when its velocity reaches zero: |v| / |a| seconds after the publication. `t` cut there
    // (a standing course, a = 0, never stops).
    static float untilStopped(float t, const irr::core::vector3df& v, const irr::core::vector3df& a)
    {
        const float aa = a.dotProduct(a), vv = v.dotProduct(v);
        if (t * t * aa > vv)
            return std::sqrt(vv / aa);
        return t;
    }

    // The four vectors by index; for each, X and Y as the bytes of one word (low address first, as they lie in the
    // vector) and Z on its own, the words first so that nothing pads them.
    enum Vector { position, velocity, acceleration, rotation, vectorCount };
    void store(Vector at, const irr::core::vector3df& v)
    {
        static_assert(offsetof(irr::core::vector3df, Y) == sizeof(float), "X and Y lie side by side");
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const unsigned char*>(&v), sizeof word);
        xy[at].store(word, std::memory_order_relaxed);
        z[at].store(v.Z, std::memory_order_relaxed);
    }
    irr::core::vector3df load(Vector at) const
    {
        const std::uint64_t word = xy[at].load(std::memory_order_relaxed);
        float pair[2];
        std::memcpy(pair, &word, sizeof word);
        return {pair[0], pair[1], z[at].load(std::memory_order_relaxed)};
    }

    std::atomic<std::uint64_t> xy[vectorCount]{};
    std::atomic<float> z[vectorCount]{};
    std::atomic<std::uint64_t> time{0}; // the bits of the double (moved as they are, never through a float register)
    std::atomic<float> radius{1};
    std::atomic<float> spinRate{0}; // degrees of yaw per second of game time
    std::atomic<Turn> turn{Turn::asStored};
    enum : std::uint8_t { steeredFlag = 1, coastingFlag = 2 };
    std::atomic<std::uint8_t> flags{0}; // one store for both
    std::atomic<float> pace{0}; // in the padding after the flags: the copy stays 72 bytes
};
static_assert(sizeof(ShownMotion) == 72, "the published motion grew");
// The facing shown for a free-flying object between ticks: it turns toward the stored rotation, a quarter turn per
// second of game time for radius 1, slower the bigger the object, no slower than at radius 60. Drawing state, kept
// by whoever draws: the frame keeps one per mesh, the free-flight mover one for its own prediction slot.
struct ShownFacing {
    irr::core::quaternion facing; // identity at first
    double time = 0;              // the object's clock at the last turn

    // The facing t seconds after `now` (the object's clock), in Euler degrees, turned toward `rotation`.
    irr::core::vector3df turnToward(const irr::core::vector3df& rotation, double now, float radius, float t);
};

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                  std::atomic<std::uint64_t>::is_always_lock_free,
              "the drawing's copy must never take a lock");
