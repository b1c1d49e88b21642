// Effect definitions: named, data-defined reactions of objects to events, each event bound to a native effect
// function or to a server script function.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "design/effects/internal/effect_event_bits.h"
#include "design/effects/internal/tagged_arg.h"
#include "universe/effect_event.h"
#include "universe/effect_link.h"

namespace AngelScript {
class asIScriptFunction;
}
class empire;

// One template argument of a native effect function.
struct EffectArgKinds {
    enum Kind : int32_t {
        StateName = 0, // `text`: the name of a resource state
        ValueName = 1, // `index`: a value of the effect's effect_data
        Number = 2,    // `number`: a constant
    };
    static constexpr const char* names[] = {"State Name", "Value Name", "Number"};
};
using templateArg = TaggedArg<EffectArgKinds>;

using EffectFunction = void (*)(EffectEvent& event, const effect_data& data);
using TemplateEffectFunction = void (*)(EffectEvent& event, const effect_data& data,
                                        const std::vector<templateArg>& args);

// One bound event function. `target` is the member that isNative and hasTemplateArgs select.
struct effect_call {
    union {
        EffectFunction plain;
        TemplateEffectFunction templated;
        AngelScript::asIScriptFunction* script; // held by its module, which outlives every effect
    } target{};
    bool isNative = false;
    bool hasTemplateArgs = false;
    bool present = false; // false: the event does nothing
    // A native that changes only the event's object: while the effect runs on its target's thread and another
    // thread ticks that object, the call is made on the object's own thread (see effect_generic::run).
    bool onSource = false;
    std::vector<templateArg> templateArgs;
};

// The most values an effect may declare.
inline constexpr int maxEffectValues = 6;

// The base of effect definitions. Definitions are built by the loader, read-only afterwards and shared by every
// effect_data that names them; each event runs on the thread that ticks the object, under its system lock.
class effect_handler {
public:
    explicit effect_handler(const std::wstring& effectName) : name(effectName) {}
    virtual ~effect_handler() = default;
    effect_handler(const effect_handler&) = delete;
    effect_handler& operator=(const effect_handler&) = delete;

    virtual void OnActive(EffectEvent& event, const effect_data& data) const = 0;
    virtual void OnDeactive(EffectEvent& event, const effect_data& data) const = 0;
    virtual void OnConstruct(EffectEvent& event, const effect_data& data) const = 0;
    virtual void OnDestruct(EffectEvent& event, const effect_data& data) const = 0;
    virtual void Once(EffectEvent& event, const effect_data& data) const = 0;
    virtual void Tick(EffectEvent& event, const effect_data& data) const = 0;
    virtual void OnGlobalDamage(EffectEvent& event, const effect_data& data) const = 0;
    virtual void OnDamage(EffectEvent& event, const effect_data& data) const = 0;
    // Either owner may be null.
    virtual void OnOwnerChange(EffectEvent& event, const effect_data& data, empire* previous,
                               empire* next) const = 0;

    std::wstring name;
    std::vector<std::wstring> valueNames; // at most maxEffectValues, in declaration order
};

// The only concrete effect: one effect_call per event, bound from the Effects file.
class effect_generic : public effect_handler {
public:
    // The slots of `calls`.
    enum Slot { Tick_, OnActive_, OnDeactive_, OnConstruct_, OnDestruct_, Once_, OnDamage_, OnGlobalDamage_, count };

    using effect_handler::effect_handler;

    void OnActive(EffectEvent& event, const effect_data& data) const override { run(OnActive_, event, data); }
    void OnDeactive(EffectEvent& event, const effect_data& data) const override { run(OnDeactive_, event, data); }
    void OnConstruct(EffectEvent& event, const effect_data& data) const override { run(OnConstruct_, event, data); }
    void OnDestruct(EffectEvent& event, const effect_data& data) const override { run(OnDestruct_, event, data); }
    void Once(EffectEvent& event, const effect_data& data) const override { run(Once_, event, data); }
    void Tick(EffectEvent& event, const effect_data& data) const override { run(Tick_, event, data); }
    void OnGlobalDamage(EffectEvent& event, const effect_data& data) const override
    {
        run(OnGlobalDamage_, event, data);
    }
    void OnDamage(EffectEvent& event, const effect_data& data) const override { run(OnDamage_, event, data); }
    void OnOwnerChange(EffectEvent& event, const effect_data& data, empire* previous,
                       empire* next) const override;

    uint16_t eventMask = 0; // a bit for every event key read, whether or not its function bound
    std::array<effect_call, count> calls;
    struct {
        AngelScript::asIScriptFunction* function = nullptr;
        bool present = false;
    } ownerChange;

private:
    void run(Slot slot, EffectEvent& event, const effect_data& data) const;
};

// The index of a value name in the effect's valueNames, or -1.
int findEffectValueIndex(const effect_handler* effect, const std::wstring& name);
