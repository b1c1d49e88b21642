// The server engine's `Effect`, an effect definition with its values that scripts hand to objects and systems, and
// the timed effects scripts give objects.
#include "script_universe/internal/object_api.h"

#include <new>

#include "design/effects/effect.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "universe/effect_event.h"
#include "universe/effect_link.h"
#include "universe/pending_hits.h"

using namespace AngelScript;

namespace {

// An unknown name leaves the effect without a definition; every value starts at 0.
void constructEffect(const ScriptString& name, void* memory)
{
    auto* effect = new (memory) EffectValue();
    effect->effect = guardNative<const effect_handler*>(nullptr, [&] {
        return effectLink->findEffectByName(name.wide());
    });
}

// An undeclared name, or an effect without a definition, changes nothing.
void setEffectValue(EffectValue& effect, const ScriptString& name, float value)
{
    if (!effect.effect)
        return;
    const int index = guardNative(-1, [&] { return findEffectValueIndex(effect.effect, lookupName(name)); });
    if (index >= 0 && index < int(effect.values.size()))
        effect.values[size_t(index)] = value;
}

// A script on a processing thread (a ship's hook, an AI) may name an object that another thread ticks: the effect
// then waits for that object's next tick. A record the script read as a copy (another thread's) names the record it
// was taken from.
void addTimedEffect(generic_object* object, const EffectValue& effect, float duration, float delay,
                    generic_object* source, SysRef* sourceSub, SysRef* targetSub, int flag)
{
    guardNative([&] {
        addTimedEffectFromScript(*object, effect, duration, delay, source, liveRecord(sourceSub),
                                 liveRecord(targetSub), TimedEffectFlag(flag));
    });
}

} // namespace

void registerEffectType(const UniverseRegistrar& r)
{
    if (!r.server)
        return;
    r.engine->RegisterObjectType("Effect", sizeof(EffectValue),
                                 asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<EffectValue>());
    r.engine->RegisterObjectBehaviour("Effect", asBEHAVE_CONSTRUCT, "void f(const string&)",
                                      asFUNCTION(constructEffect), asCALL_CDECL_OBJLAST);
    r.methods("Effect", {serverOnly("void set(const string&, float)", asFUNCTION(setEffectValue))});
}

void registerObjectTimedEffects(const UniverseRegistrar& r)
{
    const char* decl = "void addTimedEffect(const Effect&, float, float, Object@+, SysRef@, SysRef@, TimedEffectFlag)";
    r.methods("Object", {serverOnly(decl, asFUNCTION(addTimedEffect))});
}
