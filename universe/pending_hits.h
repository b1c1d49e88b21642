// Timed effects that a tick gives to an object another processing thread ticks: handed over to that object's own
// thread, which adds them at its next tick, in the order they were given.
#pragma once
#include "universe/effect_link.h"

class generic_object;
struct SysRef;

// Adds a timed effect to `target` from a tick (an effector's hit, a star's heat): at once when the calling thread
// may change the target (it ticks the target's system or cell, or no system at all: its caller holds the lock),
// else handed over to the target's own thread. A hand-over holds references to the target and the source; it is
// added at the target's next tick (or when processing pauses), and dropped when the target dies first. Without
// allocation; when every hand-over slot of the target's share is taken, the call takes the target's lock instead
// (the lock protocol gives the caller's own system up meanwhile, so that no two systems wait for each other).
// False when the effect was refused at once (a hand-over is not refused; whether it takes is known only later).
bool addTimedEffectFromTick(generic_object& target, const EffectValue& effect, float duration, float delay,
                            generic_object* source, SysRef* sourceSub, SysRef* targetSub, TimedEffectFlag flag);

// The target's own thread, under its lock (its tick calls this when the objPendingHits flag is set): adds what was
// handed over to it, oldest first.
void applyPendingHits(generic_object& target);
// The target's death, under its lock: what was handed over to it is dropped.
void dropPendingHits(generic_object& target);
// With processing paused (or not started): every hand-over is added to its target (the save must see it).
void applyAllPendingHits();
// The galaxy's teardown: every hand-over is dropped.
void dropAllPendingHits();
// Hand-overs waiting now (a snapshot).
unsigned handedOverHitCount();
