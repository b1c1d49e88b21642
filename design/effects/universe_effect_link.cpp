// Effects as universe objects see them: timed effects made, ticked, ended and saved, effect records, damage passes.
#include "design/internal/universe_effect_link.h"

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/timed_effect.h"

namespace {

// Passes calls made through EffectLink on to timed_effect, its effect handler and the effect
// record functions. An effect made by createTimedEffect is advanced by tickTimedEffect, ended
// through runEndActions or expire, and given back to freeTimedEffect, which deletes it. The link
// has no fields of its own, so its calls share nothing but the effect they are given.
class EffectUniverseLink : public EffectLink {
public:
    timed_effect* createTimedEffect(const effect_data& data, generic_object* target, float duration, float delay,
                                    generic_object* source, SysRef* sourceSub, SysRef* targetSub,
                                    TimedEffectFlag flag) override
    {
        return new timed_effect(data, source, target, duration, delay, sourceSub, targetSub, flag);
    }
    bool endedAtStart(const timed_effect* effect) const override
    {
        // A duration of exactly 0 does not count as ended, a negative one does; ESC_DISABLE counts
        // whatever the duration.
        return effect->event.state == ESC_DISABLE || effect->duration < 0;
    }
    void freeTimedEffect(timed_effect* effect) override { delete effect; }
    bool tickTimedEffect(timed_effect* effect, float dt) override { return effect->tick(dt); }
    float delayLeft(const timed_effect* effect) const override { return effect->delay; }
    bool hasFlag(const timed_effect* effect, TimedEffectFlag flag) const override
    {
        // Compared with flag rather than with zero, so a value of several bits needs them all:
        // effectFlags 1 against flag 3 gives 1, hence false.
        return (effect->effectFlags & flag) == flag;
    }
    void runEndActions(timed_effect* effect, bool removal) override
    {
        // One ended from outside has had its OnDeactive already: a second would undo its work twice.
        if (!effect->data.effect || effect->isExpired())
            return;
        effect->data.effect->OnDeactive(effect->event, effect->data);
        // Follows OnDeactive and runs on removal only; an effect that had already expired gets
        // neither call.
        if (removal)
            effect->data.effect->OnDestruct(effect->event, effect->data);
    }
    void expire(timed_effect* effect) override { effect->expire(); }
    void ownerChanged(timed_effect* effect, empire* oldOwner, empire* newOwner) override
    {
        if (effect->data.effect)
            effect->data.effect->OnOwnerChange(effect->event, effect->data, oldOwner, newOwner);
    }

    const effect_handler* findEffectByName(const std::wstring& name) const override
    {
        return ::findEffectByName(name);
    }
    std::wstring effectName(const effect_handler* effect) const override { return effect ? effect->name : L""; }
    void writeEffectData(const effect_data& data, SaveFileWriter& out) const override { ::writeEffectData(data, out); }
    effect_data readEffectData(SaveFileReader& in) const override { return ::readEffectData(in); }
    void saveTimedEffect(const timed_effect* effect, SaveFileWriter& out) const override { effect->save(out); }
    timed_effect* loadTimedEffect(SaveFileReader& in) override { return timed_effect::load(in); }
};

} // namespace

void installUniverseEffectLink()
{
    // Static, so the pointer handed to install stays valid after this function returns.
    static EffectUniverseLink link;
    effectLink.install(&link);
}
