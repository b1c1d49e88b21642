// What universe objects ask of effects and timed effects: the design library implements it.
#pragma once
#include <array>
#include <string>

#include "foundation/upward_link.h"

class effect_generic;
class empire;
class timed_effect;
class EffectEvent;
class SaveFileWriter;
class SaveFileReader;
class generic_object;
struct SysRef;

// TEF_Parent: given by the parent (a system effect), ended when the object leaves it.
enum TimedEffectFlag { TEF_None = 0, TEF_Parent = 1 };

// An effect definition with its 24 bytes of values: what a system hands to everything that enters it.
struct EffectValue {
    const effect_generic* definition = nullptr;
    std::array<unsigned char, 24> values{};
};

// The design library derives from this and installs itself in its registration; the default knows
// no effects, so nothing is ever created. Calls come under the object's system lock.
class EffectLink {
public:
    virtual ~EffectLink() = default;

    // A timed effect from its pool on `target`, with references to source and target; null when none can be made.
    virtual timed_effect* createTimedEffect(const EffectValue& effect, generic_object* target, float duration,
                                            float delay, generic_object* source, SysRef* sourceSub,
                                            SysRef* targetSub, TimedEffectFlag flag)
    {
        return nullptr;
    }
    // True when a new effect is finished at once or failed to start.
    virtual bool endedAtStart(const timed_effect* effect) const { return true; }
    // Drops its references and returns its block to the pool.
    virtual void freeTimedEffect(timed_effect* effect) {}
    // Advances it; true when it has ended.
    virtual bool tickTimedEffect(timed_effect* effect, float dt) { return true; }
    virtual float remainingTime(const timed_effect* effect) const { return 0.f; }
    virtual bool hasFlag(const timed_effect* effect, TimedEffectFlag flag) const { return false; }
    // Runs the definition's end action (and its removal action when `removal`).
    virtual void runEndActions(timed_effect* effect, bool removal) {}
    // Marks it expired (time -1, remaining -1): its next tick frees it.
    virtual void expire(timed_effect* effect) {}
    virtual void ownerChanged(timed_effect* effect, const empire* oldOwner, const empire* newOwner) {}

    // The amount an effect event carries (its shared time-and-damage value).
    virtual float eventAmount(const EffectEvent& event) const { return 0.f; }

    // The effect definition of that name, or null.
    virtual const effect_generic* findEffectByName(const std::wstring& name) const { return nullptr; }
    virtual std::wstring effectName(const effect_generic* effect) const { return {}; }

    // A system effect record: the definition's index in the save's effect-name table (4 bytes), then the 24
    // bytes of values. Reading resolves the index through the load's list and throws SaveFileError 5 when it
    // names nothing (the default knows no effects, so every record fails).
    virtual void writeEffectData(const EffectValue& effect, SaveFileWriter& out) const;
    virtual EffectValue readEffectData(SaveFileReader& in) const;
};

// Installed by the design library's registration; until then the defaults above.
extern UpwardLink<EffectLink> effectLink;
