// Effect definitions, timed effects and the universe's view of them.
#include "design/effects.h"

#include <memory>
#include <vector>

#include "foundation/save_file.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {
// The list holds pointers, so a definition keeps its address while the vector grows, and effects
// may refer to it directly. Being a local static, it is built at first use, whatever the start-up
// order.
std::vector<std::unique_ptr<effect_generic>>& registry()
{
    static std::vector<std::unique_ptr<effect_generic>> effects;
    return effects;
}

// Searches by address, not by name. The result is the number stored in saves; -1 stands for null
// or an unregistered definition, and readEffectData refuses it.
int32_t indexOf(const effect_generic* definition)
{
    auto& effects = registry();
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i].get() == definition)
            return int32_t(i);
    return -1;
}
} // namespace

effect_generic* registerEffect(const std::wstring& name)
{
    registry().push_back(std::make_unique<effect_generic>(name));
    return registry().back().get();
}

// Destroys the definitions, so pointers handed out earlier must no longer be used.
void clearEffects() { registry().clear(); }

// With a name registered twice, the first registration wins.
const effect_generic* findEffectByName(const std::wstring& name)
{
    for (auto& effect : registry())
        if (effect->name == name)
            return effect.get();
    return nullptr;
}

timed_effect::timed_effect(const EffectValue& value, generic_object* onTarget, float duration, float startDelay,
                           generic_object* from, TimedEffectFlag effectFlag)
    : effect(value), source(from), target(onTarget), delay(startDelay), remaining(duration), flag(effectFlag)
{
    if (source)
        source->addRef();
    // Taken without a null check, unlike the source: a timed effect must have a target.
    target->addRef();
}

timed_effect::~timed_effect()
{
    if (source)
        releaseObject(source);
    releaseObject(target);
}

bool timed_effect::tick(float dt)
{
    // Both marks are needed: remaining also drops below 0 when the effect simply runs out, while
    // time starts at 0 and grows, so only expire makes it negative.
    if (remaining < 0 && time < 0)
        return true; // expired
    time += dt;
    // The step that finishes the delay is used up by it, with no remainder charged to the
    // duration. With delay 0.5, duration 1 and steps of 0.5, the first step ends the delay and the
    // third returns true.
    if (delay > 0) {
        delay -= dt;
        return false;
    }
    remaining -= dt;
    return remaining <= 0;
}

namespace {
class EffectUniverseLink : public EffectLink {
public:
    timed_effect* createTimedEffect(const EffectValue& effect, generic_object* target, float duration, float delay,
                                    generic_object* source, SysRef*, SysRef*, TimedEffectFlag flag) override
    {
        // The caller gets the object and gives it back through freeTimedEffect, which also
        // releases the references.
        return new timed_effect(effect, target, duration, delay, source, flag);
    }
    // Looks at the duration alone, so an effect of duration 0 counts as ended even if it has a
    // delay.
    bool endedAtStart(const timed_effect* effect) const override { return effect->remaining <= 0; }
    void freeTimedEffect(timed_effect* effect) override { delete effect; }
    bool tickTimedEffect(timed_effect* effect, float dt) override { return effect->tick(dt); }
    float remainingTime(const timed_effect* effect) const override { return effect->remaining; }
    bool hasFlag(const timed_effect* effect, TimedEffectFlag flag) const override { return effect->flag == flag; }
    void expire(timed_effect* effect) override
    {
        // Sets the pair that tick tests, so the next tick reports the end even while a delay is
        // still running.
        effect->time = -1.0;
        effect->remaining = -1;
    }
    float eventAmount(const EffectEvent& event) const override { return event.amount; }
    const effect_generic* findEffectByName(const std::wstring& name) const override
    {
        return ::findEffectByName(name);
    }
    std::wstring effectName(const effect_generic* effect) const override { return effect ? effect->name : L""; }

    void writeEffectData(const EffectValue& effect, SaveFileWriter& out) const override
    {
        // Saved as a position in the registry, so loading needs the same definitions registered in
        // the same order.
        out.write(indexOf(effect.definition));
        out.write(effect.values.data(), effect.values.size());
    }
    EffectValue readEffectData(SaveFileReader& in) const override
    {
        const int32_t index = in.read<int32_t>();
        EffectValue effect;
        in.readExact(effect.values.data(), effect.values.size());
        // The sign is tested before the conversion to an unsigned type, and the whole check comes
        // before the registry is indexed.
        if (index < 0 || size_t(index) >= registry().size())
            throw SaveFileError(5, "Invalid saved effect index");
        effect.definition = registry()[size_t(index)].get();
        return effect;
    }
};
} // namespace

void installUniverseEffectLink()
{
    // Static because install is given its address, which must stay valid after this function
    // returns.
    static EffectUniverseLink link;
    effectLink.install(&link);
}
