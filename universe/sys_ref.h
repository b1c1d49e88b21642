// The per-object record of one subsystem (script type `SysRef`): its state, hit points, two free values, the
// effectors' per-object states and the instance it belongs to.
#pragma once
#include <cstdint>
#include <memory>

class subSystem;

// There is no state 1: the records of old files may still carry it, and it reads as not active.
enum SysState : int32_t { SS_Active = 0, SS_Disabled = 2, SS_Destroyed = 3 };

// One effector's state on one object (script type `EffectorState`): the triggers keep their countdowns here.
// Zero when made.
struct EffectorState {
    float val1 = 0;
    float val2 = 0;
};

// One per subsystem of a ship (in its design's order) or per structure of a planet. Changed only by the thread
// that ticks its object, under that object's system lock.
struct SysRef {
    int32_t state = SS_Active;
    float HP = 0;
    float val1 = 0;
    float val2 = 0;
    std::unique_ptr<EffectorState[]> effectorStates; // one per effector of the instance; null without effectors
    subSystem* system = nullptr;                     // the instance; owned by the design or the planet

    bool isActive() const { return state == SS_Active; }
    bool isDestroyed() const { return state == SS_Destroyed; }
    // Zeroed states for `count` effectors (none for 0).
    void makeEffectorStates(unsigned count)
    {
        effectorStates = count ? std::make_unique<EffectorState[]>(count) : nullptr;
    }
};
