// Timed effects (and calls of effect functions) that a tick gives to an object another processing thread ticks:
// handed over to that object's own thread, which adds (or makes) them at its next tick, in the order they were
// given.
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

// Adds a timed effect to `target` from code that may run on any thread (a script): like addTimedEffectFromTick on a
// processing thread whose system or cell does not hold the target; elsewhere at once under the target's lock (the
// galaxy itself, which no processing thread ticks, always so).
bool addTimedEffectFromScript(generic_object& target, const EffectValue& effect, float duration, float delay,
                              generic_object* source, SysRef* sourceSub, SysRef* targetSub, TimedEffectFlag flag);

// A call that an effect makes on `on` (its source) while it runs on another object's thread: made on `on`'s own
// thread with the effect's values, the step time, the other object of the event and its subsystem records.
// `context` is the caller's and must outlive the hand-over (an effect definition's call).
using HandedOverCall = void (*)(const void* context, generic_object& on, generic_object* other,
                                const EffectValue& effect, float time, SysRef* sourceSub, SysRef* targetSub);
// Makes the call at once when the calling thread may change `on`, else hands it over to `on`'s thread like a hit
// (references to `on` and `other` held meanwhile; dropped when `on` dies first; `on`'s lock when no slot is free).
void callFromTick(generic_object& on, HandedOverCall call, const void* context, const EffectValue& effect, float time,
                  generic_object* other, SysRef* sourceSub, SysRef* targetSub);

// The target's own thread, under its lock (its tick calls this when the objPendingHits flag is set): adds what was
// handed over to it and makes the calls, oldest first.
void applyPendingHits(generic_object& target);
// The target's death, under its lock: what was handed over to it is dropped.
void dropPendingHits(generic_object& target);
// With processing paused (or not started): every hand-over is added to its target (the save must see it).
void applyAllPendingHits();
// The galaxy's teardown: every hand-over is dropped.
void dropAllPendingHits();
// Hand-overs waiting now (a snapshot).
unsigned handedOverHitCount();
