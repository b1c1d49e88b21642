// What universe objects ask of effects and timed effects: the design library implements it.
#pragma once
#include <array>
#include <string>

#include "foundation/upward_link.h"

class effect_handler;
class empire;
class timed_effect;
class EffectEvent;
class SaveFileWriter;
class SaveFileReader;
class generic_object;
struct SysRef;

// TEF_Parent: given by the parent (a system effect), ended when the object leaves it.
enum TimedEffectFlag { TEF_None = 0, TEF_Parent = 1 };

// An applied effect: the definition and its six values (only as many as the effect declares mean anything). What a
// system hands to everything that enters it, what a subsystem, an effector or a timed effect applies. Scripts hold
// it as the value type `Effect`, which the script engine places at 4-byte boundaries only: the pointer is packed to
// 4 (a packed member reads soundly at any boundary).
struct effect_data {
    const effect_handler* effect __attribute__((packed, aligned(4))) = nullptr;
    std::array<float, 6> values{};
};
static_assert(alignof(effect_data) <= 4, "a script value type must be safe at any 4-byte boundary");
using EffectValue = effect_data;

// The design library derives from this and installs itself in its registration; the default knows
// no effects, so nothing is ever created. Calls come under the object's system lock.
class EffectLink {
public:
    virtual ~EffectLink() = default;

    // A timed effect from its pool on `target`, with references to source and target; null when none can be made.
    virtual timed_effect* createTimedEffect(const effect_data& effect, generic_object* target, float duration,
                                            float delay, generic_object* source, SysRef* sourceSub,
                                            SysRef* targetSub, TimedEffectFlag flag)
    {
        return nullptr;
    }
    // True when a new effect is refused: it was born disabled or with a negative duration.
    virtual bool endedAtStart(const timed_effect* effect) const { return true; }
    // Drops its references and returns its block to the pool.
    virtual void freeTimedEffect(timed_effect* effect) {}
    // Advances it; true when it has ended.
    virtual bool tickTimedEffect(timed_effect* effect, float dt) { return true; }
    // The start delay still to wait: at most 0 once the effect has started.
    virtual float delayLeft(const timed_effect* effect) const { return 0.f; }
    virtual bool hasFlag(const timed_effect* effect, TimedEffectFlag flag) const { return false; }
    // Runs the effect's OnDeactive (and, for a `removal` because its carrier dies, OnDestruct after it). Callers
    // do so only for an effect whose delay is over.
    virtual void runEndActions(timed_effect* effect, bool removal) {}
    // Ends it from outside (duration and delay -1): its next tick frees it.
    virtual void expire(timed_effect* effect) {}
    // The carrier changed owner: the effect's OnOwnerChange.
    virtual void ownerChanged(timed_effect* effect, empire* oldOwner, empire* newOwner) {}

    // The amount a damage event carries.
    virtual float eventAmount(const EffectEvent& event) const;

    // The effect definition of that name, or null.
    virtual const effect_handler* findEffectByName(const std::wstring& name) const { return nullptr; }
    virtual std::wstring effectName(const effect_handler* effect) const { return {}; }

    // A system effect record: the definition's index in the save's effect-name table (4 bytes), then the 24
    // bytes of values. Reading resolves the index through the load's list and throws SaveFileError 5 when it
    // names nothing (the default knows no effects, so every record fails).
    virtual void writeEffectData(const effect_data& effect, SaveFileWriter& out) const;
    virtual effect_data readEffectData(SaveFileReader& in) const;

    // A timed effect's record inside its carrier's; the load may queue a post-load step for objects not read yet.
    // The default knows no timed effects, so reading throws SaveFileError 5.
    virtual void saveTimedEffect(const timed_effect* effect, SaveFileWriter& out) const {}
    virtual timed_effect* loadTimedEffect(SaveFileReader& in);
};

// Installed by the design library's registration; until then the defaults above.
extern UpwardLink<EffectLink> effectLink;
