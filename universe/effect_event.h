// The record every effect call receives (script type `Event`): the objects involved, the subsystem records, a time
// step or a damage amount, and the state word through which the called functions answer.
#pragma once
#include <cstdint>

class generic_object;
struct SysRef;

// Script enum `EventState`: what the raiser reads back after each call.
enum EventState : int32_t {
    ESC_NOCHANGE = 0, // go on
    ESC_DISABLE = 1,  // disable what raised the event (a subsystem, a timed effect, a damage walk)
    ESC_SKIP = 2,     // skip the rest of the current step
};

// Built on the stack by whoever raises an event, except the one inside a timed effect. Holds one reference to
// `obj` and one to `target` (only one in all when they are the same object), released by the destructor.
// Touched only by the thread that ticks its objects, under their system lock.
class EffectEvent {
public:
    // State ESC_NOCHANGE, no subsystems, custom 0, flags 0. `object` and `target` may be null.
    EffectEvent(generic_object* object, float time, generic_object* target);
    ~EffectEvent();
    EffectEvent(const EffectEvent&) = delete;
    EffectEvent& operator=(const EffectEvent&) = delete;

    // Replaces both objects, taking the new references before dropping the old (a timed effect's load).
    void setObjects(generic_object* object, generic_object* target);
    // Made anew for another use (events kept for reuse): the objects, the time, and everything else as built.
    void reset(generic_object* object, float stepTime, generic_object* onTarget);

    void setSource(SysRef* ref)
    {
        source = ref;
        hasSource = ref ? 1 : 0;
    }
    void setDest(SysRef* ref)
    {
        dest = ref;
        hasDest = ref ? 1 : 0;
    }
    SysRef* getSource() const { return hasSource == 1 ? source : nullptr; }
    SysRef* getDest() const { return hasDest == 1 ? dest : nullptr; }

    generic_object* obj = nullptr;    // the object whose effect runs
    generic_object* target = nullptr; // the object acted upon
    EventState state = ESC_NOCHANGE;
    int32_t hasSource = 0;
    int32_t hasDest = 0;
    SysRef* source = nullptr; // the subsystem of `obj` that raises the event, when hasSource is 1
    SysRef* dest = nullptr;   // the subsystem acted upon, when hasDest is 1
    // One value under two names: the step's length in seconds for activation, tick and timed events, the amount
    // for damage events (script properties `time` and `damage`).
    union {
        float time;
        float damage;
    };
    float custom = 0;   // free for scripts and effect functions
    uint32_t flags = 0; // free for scripts

private:
    void hold();
    void letGo();
};

// A subsystem record of `holder` as a script on this thread reads it: the record itself when this thread ticks the
// holder (or no system at all), else a copy kept by this thread, taken under the holder's lock, which the holder's
// own thread never writes (the last 32 copies a thread took stay as taken; a copy carries no effector states).
// Null for null, and for a record the holder (another thread's) no longer has.
SysRef* seenRecord(generic_object* holder, SysRef* record);
// The event's record (its source or its destination) as a script on this thread reads it: as seenRecord of
// whichever of the event's two objects holds it (a record of this thread's object without a lock). A record
// neither holds is null when one of them is another thread's, else itself.
SysRef* seenRecord(const EffectEvent& event, SysRef* record);
// The record a copy from seenRecord was taken from; `record` itself when it is no copy.
SysRef* liveRecord(SysRef* record);
