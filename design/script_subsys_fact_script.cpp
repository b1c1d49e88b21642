// SubSystemFactory for scripts, on both engines.
#include <angelscript.h>

#include <cstddef>
#include <iterator>

#include "design/internal/script_subsys_fact.h"
#include "design/subsystem.h"
#include "script/registration.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// Exposes the preview factory to scripts as a reference-counted type, through thin free functions
// and the class's own methods. A script sets the scale properties and, where the engine knows
// planets, a planet, then generates, then compares with a second factory and walks the deltas by
// index. The type is declared on both engines first and gets its members in a later call, because
// their signatures name other script types. A new object starts with a count of one, which is the
// reference the script receives, so nothing is added here.
ScriptSubSysFact* makeFactory()
{
    return guardNative<ScriptSubSysFact*>(nullptr, [] { return new ScriptSubSysFact(); });
}

// The planet comes as a borrowed handle (@+): the record takes its own reference.
void prepareFactory(generic_object* planet, ScriptSubSysFact* factory) { factory->prepare(planet); }

bool generate(const SubSystemDef* active, const SubSystemDef* linked, ScriptSubSysFact* factory)
{
    return guardNative(false, [&] { return factory->generateSubSystems(active, linked); });
}

// The factory keeps ownership: the pointer is good only until the next generate or clear on the
// same factory, and is null when nothing was built.
subSystem* activeOf(const ScriptSubSysFact* factory) { return factory->active.get(); }
subSystem* linkedOf(const ScriptSubSysFact* factory) { return factory->linked.get(); }
void compareWith(const ScriptSubSysFact& other, bool withLinked, ScriptSubSysFact* factory)
{
    guardNative([&] { factory->compare(other, withLinked); });
}
unsigned deltaCount(const ScriptSubSysFact* factory) { return unsigned(factory->hintDeltas.size()); }

ScriptString* deltaName(unsigned index, const ScriptSubSysFact* factory)
{
    // Tested before std::next, which must not walk past the end. With three deltas, 0 to 2 pass; a
    // negative script number arrives as a huge unsigned one and is refused.
    if (index >= factory->hintDeltas.size()) {
        setScriptException("Out-of-bounds index when getting HintName");
        return nullptr;
    }
    return guardNative<ScriptString*>(nullptr, [&] {
        // The index counts through the map in name order, so it matches the one deltaValue uses,
        // but only until the next compare refills the map.
        return new ScriptString(std::next(factory->hintDeltas.begin(), std::ptrdiff_t(index))->first);
    });
}

float deltaValue(unsigned index, const ScriptSubSysFact* factory)
{
    if (index >= factory->hintDeltas.size()) {
        setScriptException("Out-of-bounds index when getting HintValue");
        return 0;
    }
    return std::next(factory->hintDeltas.begin(), std::ptrdiff_t(index))->second;
}

void registerOn(asIScriptEngine* engine)
{
    const char* type = "SubSystemFactory";
    engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, "SubSystemFactory@ f()", asFUNCTION(makeFactory),
                                    asCALL_CDECL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(ScriptSubSysFact, addRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(ScriptSubSysFact, release),
                                    asCALL_THISCALL);
    // The signature names Planet, and AngelScript refuses a declaration with an unknown type. On
    // an engine without it, scripts simply have no prepare.
    if (engine->GetTypeInfoByName("Planet"))
        registerScriptMethods(engine, type,
                              {{"void prepare(Planet@+)", asFUNCTION(prepareFactory), asCALL_CDECL_OBJLAST}});
    // With asCALL_CDECL_OBJLAST the object arrives as the last C++ parameter, which is why the
    // free functions above take the factory at the end. The declaration strings must match those
    // parameters in order and type, since the engine cannot check them against the function.
    registerScriptMethods(
        engine, type,
        {
            {"void clearSubSystems()", asMETHOD(ScriptSubSysFact, clearSubSystems), asCALL_THISCALL},
            {"bool generateSubSystems(const subSystemDef@, const subSystemDef@)", asFUNCTION(generate),
             asCALL_CDECL_OBJLAST},
            {"subSystem@ get_active() const", asFUNCTION(activeOf), asCALL_CDECL_OBJLAST},
            {"subSystem@ get_linked() const", asFUNCTION(linkedOf), asCALL_CDECL_OBJLAST},
            {"void compare(const SubSystemFactory &in, bool)", asFUNCTION(compareWith), asCALL_CDECL_OBJLAST},
            {"uint get_hintDeltaCount() const", asFUNCTION(deltaCount), asCALL_CDECL_OBJLAST},
            {"string@ getHintDeltaName(uint) const", asFUNCTION(deltaName), asCALL_CDECL_OBJLAST},
            {"float getHintDelta(uint) const", asFUNCTION(deltaValue), asCALL_CDECL_OBJLAST},
        });
    // Scripts read and write these fields directly, with no check on the number. A change takes
    // effect at the next generateSubSystems; builds already made keep their old scale.
    registerScriptProperties(engine, type,
                             {
                                 {"float objectScale", asOFFSET(ScriptSubSysFact, objectScale)},
                                 {"float objectSizeFactor", asOFFSET(ScriptSubSysFact, objectSizeFactor)},
                                 {"float activeScale", asOFFSET(ScriptSubSysFact, activeScale)},
                                 {"float linkedScale", asOFFSET(ScriptSubSysFact, linkedScale)},
                             });
}

} // namespace

void declareSubSystemFactory()
{
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
        if (engine && !engine->GetTypeInfoByName("SubSystemFactory"))
            engine->RegisterObjectType("SubSystemFactory", 0, asOBJ_REF);
}

// Needs declareSubSystemFactory to have run, and subSystemDef, subSystem and string to be known.
// Unlike the declaration it has no test for a repeated call, so run it once per engine set-up.
void registerSubSystemFactory()
{
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
        if (engine)
            registerOn(engine);
}
