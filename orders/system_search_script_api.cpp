// The best-system search in the server engine: `SysSearchSettings`, `SysStats` and the interface
// `SysSearchCallback`.
#include <angelscript.h>

#include <new>

#include "orders/internal/system_search_bindings.h"
#include "orders/internal/sys_search_settings.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"

using namespace AngelScript;

namespace {

// Exposes the best-system search to server scripts through free functions that forward to
// SysSearchSettings and read a system's StatsTable. A script fills in a settings object, names a
// callback or passes an object that has one, calls findBestSystem, polls searchFinished and then
// takes getBestSystem. The callback is handed a SysStats, from which it reads one empire's
// figures. registerSystemSearchBindings registers both types before the SysSearchCallback
// interface, whose method names them.
void construct(void* at) { new (at) SysSearchSettings(); }
// The engine owns the memory of a value type, so the destructor is run without a delete.
void destruct(SysSearchSettings* settings) { settings->~SysSearchSettings(); }
// The reference points into the settings' own state, which is why a script can write settings[2] =
// 5 as well as read the slot.
float& valueAt(SysSearchSettings* settings, unsigned index) { return settings->value(index); }
void assign(SysSearchSettings* settings, const SysSearchSettings& other) { *settings = other; }
void setCallbackName(SysSearchSettings* settings, const ScriptString& name) { settings->setCallbackFunction(name); }
void setCallbackObject(SysSearchSettings* settings, asIScriptObject* object) { settings->setCallbackObject(object); }
// Without a given value the empire is stored with 0, which the two-argument getEmpire then
// reports.
void addEmpire(SysSearchSettings* settings, const empire* e) { settings->addEmpire(e, 0); }
void addEmpireValue(SysSearchSettings* settings, const empire* e, unsigned value) { settings->addEmpire(e, value); }
empire* getEmpire(const SysSearchSettings* settings, unsigned index) { return settings->getEmpire(index, nullptr); }
empire* getEmpireValue(const SysSearchSettings* settings, unsigned index, unsigned& value)
{
    return settings->getEmpire(index, &value);
}
unsigned empireCount(const SysSearchSettings* settings) { return settings->empireCount(); }
void setSearchPos(SysSearchSettings* settings, const irr::core::vector3df& at) { settings->setSearchPos(at); }
void resetSearchPos(SysSearchSettings* settings) { settings->resetSearchPos(); }
// The handle argument comes with a reference of its own, which the settings do not keep.
void setAvoidSystem(SysSearchSettings* settings, solarSystem* system)
{
    // The search skips a system by comparing addresses, so a null here matches none and lifts the
    // exclusion.
    settings->setAvoidSystem(system);
    if (system)
        releaseObject(system);
}
void findBestSystem(SysSearchSettings* settings)
{
    // Guarded because this call allocates the request and, in single-threaded mode, runs the whole
    // search with its script callbacks before it returns.
    guardNative([&] { settings->findBestSystem(); });
}
// The settings have already added a reference for the caller, and the script's handle takes it
// over; adding another here would leak the system.
solarSystem* getBestSystem(const SysSearchSettings* settings) { return settings->getBestSystem(); }
bool searchFinished(const SysSearchSettings* settings) { return settings->searchFinished(); }
void clearValues(SysSearchSettings* settings) { settings->clearValues(); }
void clearEmpires(SysSearchSettings* settings) { settings->clearEmpires(); }

void registerSettings(asIScriptEngine* engine)
{
    // The engine reserves sizeof bytes for each script variable, and the traits tell it how the
    // C++ class is built and copied, so both are taken from the class itself.
    engine->RegisterObjectType("SysSearchSettings", sizeof(SysSearchSettings),
                               asOBJ_VALUE | asGetTypeTraits<SysSearchSettings>());
    // With OBJLAST the engine passes the object's address as the last argument, here the sole one:
    // raw memory for construct, a live object for destruct.
    registerScriptBehaviours(engine, "SysSearchSettings",
                             {
                                 {asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(construct), asCALL_CDECL_OBJLAST},
                                 {asBEHAVE_DESTRUCT, "void f()", asFUNCTION(destruct), asCALL_CDECL_OBJLAST},
                             });
    // Script overloads such as the two addEmpire forms map to C++ functions with different names,
    // since asFUNCTION takes a bare name and cannot choose between overloads.
    registerScriptMethods(engine, "SysSearchSettings",
                          {
                              {"float& opIndex(uint)", asFUNCTION(valueAt)},
                              {"void opAssign(const SysSearchSettings &in)", asFUNCTION(assign)},
                              {"void setCallback(const string &in)", asFUNCTION(setCallbackName)},
                              {"void addEmpire(const Empire@)", asFUNCTION(addEmpire)},
                              {"Empire@ getEmpire(uint) const", asFUNCTION(getEmpire)},
                              {"void addEmpire(const Empire@,uint)", asFUNCTION(addEmpireValue)},
                              {"Empire@ getEmpire(uint,uint &out) const", asFUNCTION(getEmpireValue)},
                              {"uint get_empireCount() const", asFUNCTION(empireCount)},
                              {"void setSearchPos(const vector &in)", asFUNCTION(setSearchPos)},
                              {"void resetSearchPos()", asFUNCTION(resetSearchPos)},
                              {"void setAvoidSystem(System@)", asFUNCTION(setAvoidSystem)},
                              {"void findBestSystem()", asFUNCTION(findBestSystem)},
                              {"System@ getBestSystem()", asFUNCTION(getBestSystem)},
                              {"bool get_searchFinished()", asFUNCTION(searchFinished)},
                              {"void clearValues()", asFUNCTION(clearValues)},
                              {"void clearEmpires()", asFUNCTION(clearEmpires)},
                          });
}

// Every statistic is read from the empire's entry, which is made (empty) when the system has none.
Stats* entryOf(const StatsTable* table, const empire* e)
{
    // The const is cast away because get() may insert an entry, so even a read through a const
    // SysStats can change the table.
    return e ? &const_cast<StatsTable*>(table)->get(const_cast<empire*>(e)) : nullptr;
}
// The name handle comes with a reference of its own.
float getStat(const StatsTable* table, const empire* e, const ScriptString* name)
{
    Stats* entry = entryOf(table, e);
    const float value = entry && name ? entry->peek(name->wide()) : 0.f;
    // The release waits until peek has read the text, and it also happens when the empire is null,
    // or the string would leak.
    if (name)
        name->release();
    return value;
}
// One counted field of the empire's entry; 0 for a null empire.
template <class Field, Field Stats::*field>
Field entryField(const StatsTable* table, const empire* e)
{
    // Each field used below makes its own instance of the template, which gives the engine a
    // separate plain function for each getter.
    const Stats* entry = entryOf(table, e);
    return entry ? entry->*field : Field(0);
}

void registerStats(asIScriptEngine* engine)
{
    engine->RegisterObjectType("SysStats", 0, asOBJ_REF | asOBJ_NOCOUNT);
    // The template getters need the second pair of parentheses: without it the comma between the
    // template arguments would split the macro's argument in two.
    registerScriptMethods(engine, "SysStats",
                          {
                              {"float getStat(const Empire@,const string@) const", asFUNCTION(getStat)},
                              {"int getPresence(const Empire@) const",
                               asFUNCTION((entryField<int, &Stats::presenceCount>))},
                              {"int getPlanets(const Empire@) const", asFUNCTION((entryField<int, &Stats::planetCount>))},
                              {"float getStrength(const Empire@) const",
                               asFUNCTION((entryField<float, &Stats::militaryStrength>))},
                              {"float getCivStrength(const Empire@) const",
                               asFUNCTION((entryField<float, &Stats::civilStrength>))},
                          });
}

} // namespace

void registerSystemSearchBindings(asIScriptEngine* engine, bool server)
{
    // The declarations name systems, empires and vectors: without them there is nothing to bind.
    if (!engine || !server)
        return;
    // All needed types are checked before the first registration, so an engine that lacks one is
    // left untouched instead of half bound.
    for (const char* needed : {"System", "Empire", "vector"})
        if (!engine->GetTypeInfoByName(needed))
            return;
    registerSettings(engine);
    registerStats(engine);
    engine->RegisterInterface("SysSearchCallback");
    // The same declaration text is what setCallbackObject looks up through callMethod; if one is
    // changed without the other, objects that implement the interface are refused.
    engine->RegisterInterfaceMethod("SysSearchCallback", "float call(System@, SysSearchSettings&, const SysStats&)");
    // Added apart from the other methods because its declaration names SysSearchCallback, which
    // does not exist yet when registerSettings runs.
    registerScriptMethods(engine, "SysSearchSettings",
                          {{"void setCallback(SysSearchCallback&)", asFUNCTION(setCallbackObject)}});
}
