// The client engine's temporary hull: a working layout that design screens fill and finalise into a design that
// belongs to no empire's table, to read its validity, space, costs and hints. One per process, used by the client
// engine's scripts on one thread at a time; it ends with the client engine.
#include <angelscript.h>

#include <optional>

#include "design/hull_draft.h"
#include "design/hull_errors.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "empire/empire_registry.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_api.h"
#include "script_universe/internal/object_natives.h"

using namespace AngelScript;
using irr::core::vector2df;

namespace {

// The working layout starts in its reset state, as it is between uses: a first design of a run gets the same
// settings as every later one.
struct TempHullState {
    // Entries gather here over separate script calls until finalizeTempHull or freeTempHull resets
    // the layout, so a half-filled one outlives the call that began it.
    hullDraft working;
    hull_list* hull = nullptr; // one reference, or none
    std::optional<std::wstring> error;
    // Set when a design fails for want of space, each divided by the hull size, so they are shares
    // of that size and not absolute amounts.
    float used = 0, total = 0;

    // Clearing the pointer after the drop makes a second call harmless and turns the setters below
    // into no-ops.
    void releaseHull()
    {
        if (hull)
            hull->drop();
        hull = nullptr;
    }
};

TempHullState state;

// The engine user-data slot whose cleanup releases the temporary hull when the client engine shuts down (the
// session's end), before the designs' definitions go.
constexpr asPWORD tempHullDataSlot = 0x7E3B0051;

// The state holds a plain pointer, so the reference has to be dropped before the fresh state
// overwrites it; otherwise nothing could release that hull any more.
void endOfClientEngine(asIScriptEngine*)
{
    state.releaseHull();
    state = TempHullState();
}

void addSubSys(const SubSystemDef* definition, float scale, const vector2df& position, int link)
{
    // A null handle from a script raises a script exception and leaves the layout as it was.
    if (!definition) {
        setScriptException("Null subSystemDef@ when adding system to temp HullLayout");
        return;
    }
    guardNative([&] {
        // The link is kept only for a definition that has alter hooks: link 3 stays 3 there and
        // becomes -1 for a definition without hooks. Growing the list can throw, so it happens
        // inside the guard.
        state.working.entries.push_back({definition, scale, position, definition->alterHooks.empty() ? -1 : link});
    });
}
// Has its own name because asFUNCTION cannot choose between overloads of one C++ function.
void addSubSysUnlinked(const SubSystemDef* definition, float scale, const vector2df& position)
{
    addSubSys(definition, scale, position, -1);
}

// Expects the previous hull to be released already. The pointer is assigned only once the
// constructor has finished, so a refused design leaves it null and the reason in the error text.
void buildTempHull(float size)
{
    try {
        state.hull = new hull_list(state.working, getActiveEmpire(), false);
        state.error.reset();
    } catch (const hullSpaceError& e) {
        state.error = e.text;
        // For example, 250 used of 200 available at size 200 gives 1.25 and 1.0.
        state.used = e.used / size;
        state.total = e.available / size;
    } catch (const hullCreationError& e) {
        state.error = e.text;
        // This failure brings no space figures, so those of an earlier one must not remain beside
        // its text.
        state.used = state.total = 0;
    }
}

// Turns the working layout into the temporary hull and returns it, or null when the design was
// refused; getTempHullError then has the reason. The hull of the previous call is released first,
// so only one is held at a time.
const hull_list* finalizeTempHull(float size)
{
    guardNative([&] {
        // The scale is part of the layout handed to the constructor, so it has to be set before
        // the build.
        state.working.scale = size;
        state.releaseHull();
        buildTempHull(size);
    });
    // Done after a refused design as well, so that its entries do not turn up in the next one.
    state.working.reset();
    return state.hull;
}

void getTempHullSpace(float& used, float& total) { used = state.used, total = state.total; }
ScriptString* getTempHullError()
{
    // Null means that no error is stored, which keeps that case apart from an error with an empty
    // text.
    if (!state.error)
        return nullptr;
    return guardNative<ScriptString*>(nullptr, [] { return newScriptString(*state.error); });
}
void freeTempHull()
{
    if (state.hull) {
        state.releaseHull();
        state.used = state.total = 0;
    }
    // Runs even without a hull, since entries may have been added and never finalised.
    state.working.reset();
}

// The setters change the temporary hull itself; without one they do nothing.
DesignSettings* tempSettings() { return state.hull ? &state.hull->settings : nullptr; }

void setName(const ScriptString& name)
{
    // Converting and storing the text can allocate, hence the guard.
    if (state.hull)
        guardNative([&] { state.hull->name = name.wide(); });
}
void setTargetScaleBy(float low, float high, bool flag)
{
    // Giving a range also enables it, and no setter here disables it again. The bounds are stored
    // as given, without ordering them.
    if (DesignSettings* s = tempSettings())
        s->targetScaleMin = low, s->targetScaleMax = high, s->targetScaleEnabled = true, s->targetScaleExclusive = flag;
}
void setTargetScale(float low, float high) { setTargetScaleBy(low, high, false); }
void setTargetDamageBy(float low, float high, bool flag)
{
    if (DesignSettings* s = tempSettings())
        s->targetDamageMin = low, s->targetDamageMax = high, s->targetDamageEnabled = true,
        s->targetDamageExclusive = flag;
}
void setTargetDamage(float low, float high) { setTargetDamageBy(low, high, false); }
void setAllowTargets(bool ships, bool planets)
{
    if (DesignSettings* s = tempSettings())
        s->allowShipTargets = ships, s->allowPlanetTargets = planets;
}
void setDepositTargets(bool mobile, bool planets)
{
    // The station setting keeps its value here; only the three-argument form below changes it.
    if (DesignSettings* s = tempSettings())
        s->depositMobile = mobile, s->depositPlanets = planets;
}
void setDepositTargetsAll(bool mobile, bool planets, bool stations)
{
    if (DesignSettings* s = tempSettings())
        s->depositMobile = mobile, s->depositPlanets = planets, s->depositStations = stations;
}
void setDockTargets(bool mobile, bool planets, bool immobile)
{
    if (DesignSettings* s = tempSettings())
        s->dockMobile = mobile, s->dockPlanets = planets, s->dockImmobile = immobile;
}

// One setting of the temporary hull by its member.
template <class Field, Field DesignSettings::*member, class Value>
void setField(Value value)
{
    // Value is the type the script passes and Field the one the settings store. Script enums
    // arrive as int, so a carrier mode of 4 is narrowed to a uint8_t of 4, while 256 would wrap to
    // 0.
    if (DesignSettings* s = tempSettings())
        s->*member = Field(value);
}

void clearOrders()
{
    if (state.hull)
        state.hull->orders.clear();
}
void addOrder(const DesignOrder* order)
{
    // Stores a copy of the order. A null handle is ignored without an exception, unlike a null
    // definition in addSubSys.
    if (state.hull && order)
        guardNative([&] { state.hull->orders.push_back(*order); });
}
// Zero stands both for a hull without orders and for no hull.
unsigned orderCount() { return state.hull ? unsigned(state.hull->orders.size()) : 0; }

// The inner parentheses keep the preprocessor from splitting the template arguments at their
// commas into several macro arguments.
#define TEMP_FIELD(type, member, value) asFUNCTION((setField<type, &DesignSettings::member, value>))

} // namespace

void registerTempHullFunctions(const UniverseRegistrar& r)
{
    if (r.server)
        return;
    // The callback never reads this pointer, but the engine runs a slot's cleanup only when its
    // user data is not null.
    r.engine->SetUserData(&state, tempHullDataSlot);
    r.engine->SetEngineUserDataCleanupCallback(endOfClientEngine, tempHullDataSlot);
    // The engine calls these natives through the declared signature and cannot check the C++ one,
    // so both parameter lists must be changed together. Enum parameters are taken as int for that
    // reason.
    r.functions({
        clientOnly("void addSubSysToTempHull(const subSystemDef@,float,const pos2df &in)", asFUNCTION(addSubSysUnlinked)),
        clientOnly("void addSubSysToTempHull(const subSystemDef@,float,const pos2df &in, int)", asFUNCTION(addSubSys)),
        clientOnly("const HullLayout@ finalizeTempHull(float)", asFUNCTION(finalizeTempHull)),
        clientOnly("void getTempHullSpace(float&out, float&out)", asFUNCTION(getTempHullSpace)),
        clientOnly("string@ getTempHullError()", asFUNCTION(getTempHullError)),
        clientOnly("void freeTempHull()", asFUNCTION(freeTempHull)),
        clientOnly("void setTempHullName(const string&in)", asFUNCTION(setName)),
        clientOnly("void setTempHullTargetScale(float,float)", asFUNCTION(setTargetScale)),
        clientOnly("void setTempHullTargetScale(float,float,bool)", asFUNCTION(setTargetScaleBy)),
        clientOnly("void setTempHullTargetDamage(float,float)", asFUNCTION(setTargetDamage)),
        clientOnly("void setTempHullTargetDamage(float,float,bool)", asFUNCTION(setTargetDamageBy)),
        clientOnly("void setTempHullOrbitTargets(bool)", TEMP_FIELD(bool, orbits, bool)),
        clientOnly("void setTempHullAllowTargets(bool, bool)", asFUNCTION(setAllowTargets)),
        clientOnly("void setTempHullDepositTargets(bool, bool)", asFUNCTION(setDepositTargets)),
        clientOnly("void setTempHullDepositTargets(bool, bool, bool)", asFUNCTION(setDepositTargetsAll)),
        clientOnly("void setTempHullDockTargets(bool, bool, bool)", asFUNCTION(setDockTargets)),
        clientOnly("void setTempHullDockMode(DockingMode)", TEMP_FIELD(uint8_t, dockMode, int)),
        clientOnly("void setTempHullCarrierMode(CarrierMode)", TEMP_FIELD(uint8_t, carrierMode, int)),
        clientOnly("void setTempHullEngagementRange(float)", TEMP_FIELD(float, engagementRange, float)),
        clientOnly("void setTempHullDefendRange(float)", TEMP_FIELD(float, defendRange, float)),
        clientOnly("void setTempHullDefaultStance(AIStance)", TEMP_FIELD(int32_t, defaultStance, int)),
        clientOnly("void setTempHullMultiTarget(bool)", TEMP_FIELD(bool, multiTarget, bool)),
        clientOnly("void setTempHullAllowFetch(bool)", TEMP_FIELD(bool, allowFetch, bool)),
        clientOnly("void setTempHullAllowDeposit(bool)", TEMP_FIELD(bool, allowDeposit, bool)),
        clientOnly("void setTempHullAllowSupply(bool)", TEMP_FIELD(bool, allowSupply, bool)),
        clientOnly("void tempHullClearOrders()", asFUNCTION(clearOrders)),
        clientOnly("void tempHullAddOrder(OrderDescriptor@)", asFUNCTION(addOrder)),
        clientOnly("uint tempHullOrderCount()", asFUNCTION(orderCount)),
    });
}
