// Effector definitions: what a weapon or tool causes on its target, its own values, range and speed formulas,
// physical type, graphics, and its functions (target conditions and weights, trigger, tick, progress).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "design/effects/internal/tagged_arg.h"
#include "foundation/formula.h"

namespace AngelScript {
class asIScriptFunction;
}
namespace audio {
class ISoundSource;
}
class GraphicsMaterial;
class effect_handler;
class effector;
class effector_def;
class generic_object;
class EffectEvent;
struct EffectorState; // an effector's per-object state (val1, val2)

// One template argument of a native effector function.
struct EffectorArgKinds {
    enum Kind : int32_t {
        String = 0,      // `text`: normally a resource state's name
        ValueIndex = 1,  // `index`: 0 or 1, val1 or val2 of the effector's per-object state
        StateIndex = 2,  // `index`: one of the definition's values in the effector instance
        StaticValue = 3, // `number`
    };
    static constexpr const char* names[] = {"string", "value index", "state index", "static value"};
};
using int_templateArg = TaggedArg<EffectorArgKinds>;

// The native forms of the four function kinds; the templated ones also take the argument array.
using WeightFunction = float (*)(generic_object* source, generic_object* target, const effector* instance);
using TemplateWeightFunction = float (*)(generic_object* source, generic_object* target, const effector* instance,
                                         const std::vector<int_templateArg>& args);
using TriggerFunction = void (*)(EffectEvent& event, const effector& instance, EffectorState& state);
using TemplateTriggerFunction = void (*)(EffectEvent& event, const effector& instance, EffectorState& state,
                                         const std::vector<int_templateArg>& args);
using ProgressFunction = void (*)(EffectEvent& event, const effector& instance, EffectorState& state,
                                  float& current, float& total);
using TemplateProgressFunction = void (*)(EffectEvent& event, const effector& instance, EffectorState& state,
                                          const std::vector<int_templateArg>& args, float& current, float& total);

// What a function reference's `target` holds, chosen by `kind`.
enum EffectorFunctionKind : uint8_t {
    EFK_None = 0,      // not bound: a condition or weight counts as 1, anything else does nothing
    EFK_Native = 1,
    EFK_Templated = 3, // a native with `templateArgs`
    EFK_Script = 4,
};

// One bound effector function.
template <class Plain, class Templated>
struct EffectorFunctionRef {
    union {
        Plain plain;
        Templated templated;
        AngelScript::asIScriptFunction* script; // held by its module, which outlives every definition
    } target{};
    uint8_t kind = EFK_None;
    std::vector<int_templateArg> templateArgs;
};

// One target condition (CanAttack) or weight (AutoAttack).
struct TargetWeigher : EffectorFunctionRef<WeightFunction, TemplateWeightFunction> {};
// OnFire and Tick.
using EffectorTrigger = EffectorFunctionRef<TriggerFunction, TemplateTriggerFunction>;
using EffectorProgress = EffectorFunctionRef<ProgressFunction, TemplateProgressFunction>;

// The graphics of a definition (always present).
struct effector_gfx {
    effector_def* def = nullptr;
    const GraphicsMaterial* material = nullptr; // the graphics registry's error material until a Material line
    float size = 1;
    uint32_t color = 0xFFFFFFFF;
    std::wstring hitGfx;  // a particle system shown at the target; empty for none
    std::wstring fireGfx; // one shown at the source
    float hitScale = 1, fireScale = 1;
    audio::ISoundSource* sound = nullptr;
};

// Physical types.
enum EffectorPhysicalType : int32_t { EPT_Instant = 0, EPT_Beam = 1, EPT_Bullet = 2, EPT_Missile = 3, EPT_AreaOfEffect = 4 };

// Built by the Effectors file reader, read-only afterwards; owned by the effector registry.
class effector_def {
public:
    // One effect caused on the target.
    struct effector_effect {
        const effect_handler* effect = nullptr;
        std::array<std::unique_ptr<Formula>, 6> values; // null for values not given (they evaluate to 0)
        std::unique_ptr<Formula> duration;              // "0" without `lasting`
    };

    effector_def(int32_t defId, const std::wstring& defName);

    int32_t id;        // running number in load order from 0 (effect graphics name definitions by it)
    std::wstring name; // the registry's key
    std::vector<TargetWeigher> autoAttack;
    std::vector<TargetWeigher> canAttack;
    EffectorTrigger onFire, tick;
    EffectorProgress progress;
    bool isWeapon = false;
    int32_t physicalType = EPT_Instant;
    std::unique_ptr<effector_gfx> gfx;
    std::vector<const std::wstring*> valueNames; // interned; the index is the value's index in every instance
    std::vector<effector_effect> effects;
    // Null when not given: instances then use 1000, 150 and 0.
    std::unique_ptr<Formula> range, projectileSpeed, potentialDamage;

    // The index of a value name, or -1.
    int findValue(const std::wstring& valueName) const;
};
