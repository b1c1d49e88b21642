// The design scripts' active layout: one working layout per script engine (an AI's design script on the server
// engine and the design window on the client engine never mix their entries), filled through global functions
// and finished under a name for the active empire.
#include <angelscript.h>

#include "design/internal/active_hull.h"
#include "design/internal/design_command.h"
#include "design/internal/design_script_registrars.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script/utility_text.h"

using namespace AngelScript;
using irr::core::vector2df;

namespace {

// Lets a design script put a layout together call by call and turn it into a design of the active
// empire. The setters write into whichever of three static layouts active() picks, and
// finalizeActiveHull builds from that same one. Finishing does not empty it, so a script that
// starts another design must call clearActiveHull first or the old entries and orders carry over.
// The pos2df type and the enumerations must be registered before the functions, whose declarations
// name them.
hullDraft serverLayout, clientLayout, nativeLayout;

// The layout of the engine whose script is calling (native callers share a third one).
hullDraft& active()
{
    // AngelScript gives the context running on this thread, or null when no script is running. Any
    // engine other than the client's gets the server layout.
    asIScriptContext* context = asGetActiveContext();
    if (!context)
        return nativeLayout;
    return context->GetEngine() == scriptState.clientEngine ? clientLayout : serverLayout;
}

void clearActiveHull() { active().reset(); }

void addSystem(const SubSystemDef* definition, float scale, const vector2df& position, int link)
{
    if (!definition) {
        // Raising a script exception does not unwind native code, so the return below is what
        // keeps the null out of the entries.
        setScriptException("Added null subSystemDef@ to layout");
        return;
    }
    // Only a subsystem that alters what it is linked to may link.
    active().entries.push_back({definition, scale, position, definition->alterHooks.empty() ? -1 : link});
}

void addSystemUnlinked(const SubSystemDef* definition, float scale, const vector2df& position)
{
    addSystem(definition, scale, position, -1);
}

void setScale(float scale)
{
    // Zero and negative scales are refused and the earlier one stays: 2 followed by 0 leaves 2.
    if (scale <= 0) {
        setScriptException("Attempted to set a hull scale <= 0");
        return;
    }
    active().scale = scale;
}

void setMetaData(int value) { active().metaData = value; }
void setTargetScaleBy(float low, float high, bool exclusive)
{
    // Giving a range also switches the preference on, so there is no separate call for that. The
    // two-value form comes through here with exclusive false, which undoes a true set earlier.
    // Target damage works the same way.
    DesignSettings& s = active().settings;
    s.targetScaleMin = low, s.targetScaleMax = high, s.targetScaleEnabled = true, s.targetScaleExclusive = exclusive;
}
void setTargetScale(float low, float high) { setTargetScaleBy(low, high, false); }
void setTargetDamageBy(float low, float high, bool exclusive)
{
    DesignSettings& s = active().settings;
    s.targetDamageMin = low, s.targetDamageMax = high, s.targetDamageEnabled = true;
    s.targetDamageExclusive = exclusive;
}
void setTargetDamage(float low, float high) { setTargetDamageBy(low, high, false); }
void setOrbits(bool on) { active().settings.orbits = on; }
void setAppendOrders(bool on) { active().appendOrders = on; }
void setAllowTargets(bool ships, bool planets)
{
    active().settings.allowShipTargets = ships, active().settings.allowPlanetTargets = planets;
}
void setDepositTargets(bool mobile, bool planets)
{
    active().settings.depositMobile = mobile, active().settings.depositPlanets = planets;
}
void setDepositTargetsAll(bool mobile, bool planets, bool stations)
{
    // The two-value form leaves the stations flag alone: after (true, false, true), a two-value
    // call with (false, true) still has stations on.
    setDepositTargets(mobile, planets);
    active().settings.depositStations = stations;
}
void setDockTargets(bool mobile, bool planets, bool immobile)
{
    DesignSettings& s = active().settings;
    s.dockMobile = mobile, s.dockPlanets = planets, s.dockImmobile = immobile;
}
void setAllowFetch(bool on) { active().settings.allowFetch = on; }
void setAllowDeposit(bool on) { active().settings.allowDeposit = on; }
void setAllowSupply(bool on) { active().settings.allowSupply = on; }
void setEngagementRange(float range) { active().settings.engagementRange = range; }
void setDefendRange(float range) { active().settings.defendRange = range; }
void setStance(int stance) { active().settings.defaultStance = stance; }
void setMultiTarget(bool on) { active().settings.multiTarget = on; }
// The script's enumeration arrives as an int and is stored as a byte. The values registered below
// fit (0 to 2 here, 0, 2 and 4 for the carrier mode), and added ones must stay within 0 to 255.
void setDockMode(int mode) { active().settings.dockMode = uint8_t(mode); }
void setCarrierMode(int mode) { active().settings.carrierMode = uint8_t(mode); }
void clearOrders() { active().orders.clear(); }
// A copy: the script may free its descriptor at once.
void addOrder(const DesignOrder* order)
{
    // A null descriptor is passed over in silence, while a null definition in addSystem raises a
    // script exception.
    if (order)
        guardNative([&] { active().orders.push_back(*order); });
}

bool finalizeActiveHull(const ScriptString& text)
{
    return guardNative(false, [&] {
        // Emptiness is tested on the result of hullNameText, so a text that it reduces to nothing
        // is refused as well.
        const std::wstring name = hullNameText(text.wide());
        if (name.empty()) {
            setScriptException("Null string@ finalizing hull");
            return false;
        }
        // Without an active empire the script gets a plain false and no exception, unlike the
        // empty name above.
        empire* owner = getActiveEmpire();
        if (!owner)
            return false;
        // Held across both, so that no other thread replaces the new design before it is shared: the designer's
        // save on a client reaches the host here, and a host's design the player of its owner.
        RWLockGuard hold(owner->memberLock(lockDesigns), true);
        // finalizeLayout takes the same lock for writing again, so the lock has to admit the
        // thread that already holds it. A refused layout comes back as null: the reason goes to
        // the log, nothing is shared and the script sees only false.
        const hull_list* made = finalizeLayout(active(), name, *owner);
        if (made)
            shareDesign(*made);
        return made != nullptr;
    });
}

void enumeration(asIScriptEngine* engine, const char* type, std::initializer_list<std::pair<const char*, int>> values)
{
    // An enumeration that exists already is left whole: its values are neither checked nor added
    // to.
    if (engine->GetTypeInfoByName(type))
        return;
    engine->RegisterEnum(type);
    for (const auto& [name, value] : values)
        engine->RegisterEnumValue(type, name, value);
}

// The engine supplies the raw memory and, under asCALL_CDECL_OBJLAST, passes it as the last
// argument, so both constructors build in place and allocate nothing.
void newPos(vector2df* memory) { new (memory) vector2df(0, 0); }
void newPosAt(float x, float y, vector2df* memory) { new (memory) vector2df(x, y); }

void registerPos2df(asIScriptEngine* engine)
{
    if (engine->GetTypeInfoByName("pos2df"))
        return;
    // As plain data the type needs no copy or destructor behaviour. The all-floats flag tells the
    // engine how native calls pass such a class by value on platforms where that depends on its
    // members.
    engine->RegisterObjectType("pos2df", sizeof(vector2df),
                               asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<vector2df>() | asOBJ_APP_CLASS_ALLFLOATS);
    engine->RegisterObjectBehaviour("pos2df", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(newPos),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("pos2df", asBEHAVE_CONSTRUCT, "void f(float, float)", asFUNCTION(newPosAt),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectProperty("pos2df", "float x", asOFFSET(vector2df, X));
    engine->RegisterObjectProperty("pos2df", "float y", asOFFSET(vector2df, Y));
}

struct Global {
    const char* declaration;
    asSFuncPtr native;
};

// Script overloads lead to C++ functions with different names because asFUNCTION takes a plain
// function name and could not choose between overloads. Each native parameter list must match its
// declaration, with enumerations arriving as int. The types subSystemDef and string are not
// registered here and must exist before these rows are used.
const Global activeHullFunctions[] = {
    {"void clearActiveHull()", asFUNCTION(clearActiveHull)},
    {"void addSysToActiveHull(const subSystemDef@, float, const pos2df &in)", asFUNCTION(addSystemUnlinked)},
    {"void addSysToActiveHull(const subSystemDef@, float, const pos2df &in, int)", asFUNCTION(addSystem)},
    {"void setActiveHullScale(float)", asFUNCTION(setScale)},
    {"void setActiveHullMetaData(int)", asFUNCTION(setMetaData)},
    {"void setActiveHullTargetScale(float,float)", asFUNCTION(setTargetScale)},
    {"void setActiveHullTargetDamage(float,float)", asFUNCTION(setTargetDamage)},
    {"void setActiveHullTargetScale(float,float,bool)", asFUNCTION(setTargetScaleBy)},
    {"void setActiveHullTargetDamage(float,float,bool)", asFUNCTION(setTargetDamageBy)},
    {"void setActiveHullOrbitTargets(bool)", asFUNCTION(setOrbits)},
    {"void setActiveHullAppendOrders(bool)", asFUNCTION(setAppendOrders)},
    {"void setActiveHullAllowTargets(bool, bool)", asFUNCTION(setAllowTargets)},
    {"void setActiveHullDepositTargets(bool, bool)", asFUNCTION(setDepositTargets)},
    {"void setActiveHullDepositTargets(bool, bool, bool)", asFUNCTION(setDepositTargetsAll)},
    {"void setActiveHullDockTargets(bool, bool, bool)", asFUNCTION(setDockTargets)},
    {"void setActiveHullAllowFetch(bool)", asFUNCTION(setAllowFetch)},
    {"void setActiveHullAllowDeposit(bool)", asFUNCTION(setAllowDeposit)},
    {"void setActiveHullAllowSupply(bool)", asFUNCTION(setAllowSupply)},
    {"void setActiveHullEngagementRange(float)", asFUNCTION(setEngagementRange)},
    {"void setActiveHullDefendRange(float)", asFUNCTION(setDefendRange)},
    {"void setActiveHullDefaultStance(AIStance)", asFUNCTION(setStance)},
    {"void setActiveHullMultiTarget(bool)", asFUNCTION(setMultiTarget)},
    {"bool finalizeActiveHull(const string &)", asFUNCTION(finalizeActiveHull)},
    {"void setActiveHullDockMode(DockingMode)", asFUNCTION(setDockMode)},
    {"void setActiveHullCarrierMode(CarrierMode)", asFUNCTION(setCarrierMode)},
    {"void activeHullClearOrders()", asFUNCTION(clearOrders)},
    {"void activeHullAddOrder(OrderDescriptor@)", asFUNCTION(addOrder)},
};

} // namespace

void registerActiveHullTypes(asIScriptEngine* engine, bool) { registerPos2df(engine); }

// The universe interface registers the enumerations with the object types; without it they come here.
void registerActiveHullFunctions(asIScriptEngine* engine, bool)
{
    enumeration(engine, "AIStance",
                {{"AIS_Engage", 0}, {"AIS_HoldPosition", 1}, {"AIS_HoldFire", 2}, {"AIS_Defend", 3}});
    enumeration(engine, "DockingMode", {{"DM_Never", 0}, {"DM_Contested", 1}, {"DM_Clear", 2}});
    enumeration(engine, "CarrierMode", {{"CM_None", 0}, {"CM_FullComplement", 2}, {"CM_Replenish", 4}});
    // The universe interface registers the descriptors with their members; without it the type is declared here.
    if (!engine->GetTypeInfoByName("OrderDescriptor"))
        engine->RegisterObjectType("OrderDescriptor", 0, asOBJ_REF | asOBJ_NOCOUNT);
    // A declaration the engine knows already is skipped, so a function registered earlier wins and
    // a second pass adds nothing.
    for (const Global& function : activeHullFunctions)
        if (!engine->GetGlobalFunctionByDecl(function.declaration))
            engine->RegisterGlobalFunction(function.declaration, function.native, asCALL_CDECL);
}

void resetActiveHulls()
{
    // Renews all three layouts whoever calls, where clearActiveHull resets only the caller's own.
    serverLayout = clientLayout = nativeLayout = hullDraft();
}
