// subSystem for scripts: the standard values, the four amount lists and the named variables (one set of natives,
// told apart by a table row), and firing a triggerable effector.
#include <angelscript.h>

#include <cstddef>
#include <string>

#include "design/effector.h"
#include "design/internal/subsystem_script.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/effect_event.h"
#include "universe/sys_ref.h"

using namespace AngelScript;

namespace {

// One list as scripts see it: its names come from the definition, its amounts from the instance's block.
struct ValueList {
    // The texts of the two script exceptions: the first when the instance has no amounts yet, the
    // second for an index past the end.
    const char* notInitialized;
    const char* outOfRange;
    // Returns the start of the list inside the instance's block, or null while the lists are not
    // placed. The functions below it ask the definition alone, so they work without an instance.
    const float* (subSystem::*amounts)() const;
    size_t (*count)(const SubSystemDef&);
    const std::wstring& (*nameAt)(const SubSystemDef&, size_t);
    // The place of a name in the list, or -1.
    int (*find)(const SubSystemDef&, const std::wstring&);
};

// The amount lists are sorted at load and only read afterwards, so a lookup never sorts here.
template <NamedRegistry<Formula> SubSystemDef::*names>
struct SortedList {
    static size_t count(const SubSystemDef& def) { return (def.*names).size(); }
    static const std::wstring& nameAt(const SubSystemDef& def, size_t i) { return (def.*names)[i].name; }
    static int find(const SubSystemDef& def, const std::wstring& name)
    {
        // find is not a const member, hence the cast. The definition is shared by its instances,
        // so this relies on the list being in order before the first script lookup.
        auto& list = const_cast<NamedRegistry<Formula>&>(def.*names);
        return list.empty() ? -1 : list.find(name);
    }
};

// The variables are the definition's own values. They are kept as pointers and looked up with
// valueIndex, so they need their own three functions instead of SortedList.
size_t variableCount(const SubSystemDef& def) { return def.values.size(); }
const std::wstring& variableName(const SubSystemDef& def, size_t i) { return def.values[i]->name; }
int findVariable(const SubSystemDef& def, const std::wstring& name) { return def.valueIndex(name); }

// Each id is the index of its row in valueLists and the template argument of the natives below. A
// new list needs its id and its row at the same place, or scripts would read one list under the
// name of another.
enum ListId { costsId, consumeId, requireId, hintsId, variablesId };

const ValueList valueLists[] = {
    {"SubSystem Cost list not yet initialized", "SubSystem Cost out of range", &subSystem::costList,
     SortedList<&SubSystemDef::costs>::count, SortedList<&SubSystemDef::costs>::nameAt,
     SortedList<&SubSystemDef::costs>::find},
    {"SubSystem Consume list not yet initialized", "SubSystem Consume out of range", &subSystem::consumptionList,
     SortedList<&SubSystemDef::consumption>::count, SortedList<&SubSystemDef::consumption>::nameAt,
     SortedList<&SubSystemDef::consumption>::find},
    {"SubSystem Require list not yet initialized", "SubSystem Require out of range", &subSystem::requirementList,
     SortedList<&SubSystemDef::requirements>::count, SortedList<&SubSystemDef::requirements>::nameAt,
     SortedList<&SubSystemDef::requirements>::find},
    {"SubSystem Hint list not yet initialized", "SubSystem Hint out of range", &subSystem::hintList,
     SortedList<&SubSystemDef::hints>::count, SortedList<&SubSystemDef::hints>::nameAt,
     SortedList<&SubSystemDef::hints>::find},
    {"SubSystem Variable list not yet initialized", "SubSystem Variable out of range", &subSystem::variableList,
     variableCount, variableName, findVariable},
};

// The list's amounts, or null with the "not yet initialized" exception.
template <int L>
const float* amountsOf(const subSystem* sys)
{
    // The row holds a pointer to a member function, so the call goes through the instance and each
    // row reaches its own list.
    const float* amounts = (sys->*valueLists[L].amounts)();
    if (!amounts)
        setScriptException(valueLists[L].notInitialized);
    return amounts;
}

// The slot of the list's entry in the instance's block, or -1 with the exception (an index past the end) or
// without (an unknown name).
template <int L>
ptrdiff_t slotAt(const subSystem* sys, unsigned index)
{
    const float* amounts = amountsOf<L>(sys);
    if (!amounts)
        return -1;
    // The index is unsigned, so this one test covers the whole range. It must come before the slot
    // is computed, since the result is used on the block unchecked.
    if (index >= valueLists[L].count(*sys->type)) {
        setScriptException(valueLists[L].outOfRange);
        return -1;
    }
    // The distance from the start of the block to the start of the list, counted in floats, plus
    // the index. If the costs began at slot 12, cost 2 would be slot 14. Callers get a slot rather
    // than a pointer, so reading and writing share this code.
    return (amounts - sys->values.data()) + ptrdiff_t(index);
}

template <int L>
ptrdiff_t slotNamed(const subSystem* sys, const ScriptString& name)
{
    const float* amounts = amountsOf<L>(sys);
    if (!amounts)
        return -1;
    // The place comes from the definition and the base from the instance, so both must list the
    // entries in the same order. An unknown name ends as -1 without an exception, unlike a bad
    // index.
    const int at = valueLists[L].find(*sys->type, name.wide());
    return at < 0 ? -1 : (amounts - sys->values.data()) + at;
}

template <int L>
bool hasEntry(const subSystem* sys, const ScriptString& name)
{
    // Asks the definition only, so it answers even before the instance's amounts are placed and
    // raises no exception.
    return valueLists[L].find(*sys->type, name.wide()) >= 0;
}

template <int L>
unsigned entryCount(const subSystem* sys)
{
    // Lists that are not placed yet count as empty here, without the exception. A script loop that
    // runs up to the count then does nothing.
    return (sys->*valueLists[L].amounts)() ? unsigned(valueLists[L].count(*sys->type)) : 0;
}

template <int L>
float entryAt(const subSystem* sys, unsigned index)
{
    const ptrdiff_t slot = slotAt<L>(sys, index);
    // The 0 is only a filler for the native's return, since slotAt has already set the script
    // exception.
    return slot < 0 ? 0.f : sys->values[size_t(slot)];
}

template <int L>
float entryNamed(const subSystem* sys, const ScriptString& name)
{
    // An unknown name reads as 0 with no exception, so a script that must tell a missing entry
    // from a real 0 has to ask the "has" method first.
    const ptrdiff_t slot = slotNamed<L>(sys, name);
    return slot < 0 ? 0.f : sys->values[size_t(slot)];
}

template <int L>
ScriptString* entryName(const subSystem* sys, unsigned index)
{
    // The slot itself is not needed. The call serves for its two checks and their exceptions, as
    // nameAt does not test the index.
    if (slotAt<L>(sys, index) < 0)
        return nullptr;
    // The new string goes to the script as a handle, "string@", and the script then holds that
    // reference.
    return guardNative<ScriptString*>(nullptr,
                                      [&] { return new ScriptString(valueLists[L].nameAt(*sys->type, index)); });
}

// Changes the amount in this instance's block only. The definition and its other instances keep
// theirs.
template <int L>
void setAt(subSystem* sys, unsigned index, float value)
{
    const ptrdiff_t slot = slotAt<L>(sys, index);
    if (slot >= 0)
        sys->values[size_t(slot)] = value;
}

template <int L>
void setNamed(subSystem* sys, const ScriptString& name, float value)
{
    // A write to an unknown name is dropped without an exception, just as reading one gives 0.
    const ptrdiff_t slot = slotNamed<L>(sys, name);
    if (slot >= 0)
        sys->values[size_t(slot)] = value;
}

// The seven declarations of one list, under its member word ("Cost", "Consume", ...).
template <int L>
void registerList(asIScriptEngine* engine, bool server, const std::string& word)
{
    // The declarations are built in named strings because the tables below keep only their c_str()
    // pointers, which must live until the registration call returns. For "Cost" they give hasCost,
    // getCost by name and by index, getCostCount and getCostName.
    const std::string has = "bool has" + word + "(const string &) const";
    const std::string named = "float get" + word + "(const string &) const";
    const std::string at = "float get" + word + "(uint) const";
    const std::string count = "uint get" + word + "Count() const";
    const std::string name = "string@ get" + word + "Name(uint) const";
    registerScriptMethods(engine, "subSystem",
                          {
                              {has.c_str(), asFUNCTION(hasEntry<L>)},
                              {named.c_str(), asFUNCTION(entryNamed<L>)},
                              {at.c_str(), asFUNCTION(entryAt<L>)},
                              {count.c_str(), asFUNCTION(entryCount<L>)},
                              {name.c_str(), asFUNCTION(entryName<L>)},
                          });
    // Without the server flag the setters are not declared at all, so a client script that calls
    // one fails to compile instead of failing when it runs.
    if (!server)
        return;
    const std::string setIndex = "void set" + word + "(uint, float)";
    const std::string setName = "void set" + word + "(const string &, float)";
    registerScriptMethods(engine, "subSystem",
                          {
                              {setIndex.c_str(), asFUNCTION(setAt<L>)},
                              {setName.c_str(), asFUNCTION(setNamed<L>)},
                          });
}

// Plain functions around the members, with the instance as first argument, because asFUNCTION
// takes free functions. All nine are registered whatever the server flag is.
const SubSystemDef* typeOf(const subSystem* sys) { return sys->type; }
float maxHP(const subSystem* sys) { return sys->get_maxHP(); }
float sizeOf(const subSystem* sys) { return sys->get_size(); }
float levelOf(const subSystem* sys) { return sys->get_level(); }
float massOf(const subSystem* sys) { return sys->get_mass(); }
void setMaxHP(subSystem* sys, float v) { sys->set_maxHP(v); }
void setSize(subSystem* sys, float v) { sys->set_size(v); }
void setLevel(subSystem* sys, float v) { sys->set_level(v); }
void setMass(subSystem* sys, float v) { sys->set_mass(v); }

// Fires the instance's triggerable effector of that trigger name at `to`, the two floats serving as the state of
// this firing. The calling thread must hold `from`'s lock, as for any effector firing.
void trigger(subSystem* sys, const ScriptString& name, generic_object* from, generic_object* to, float a, float b)
{
    if (!from)
        return;
    // The cast is there for the same reason as in SortedList: find is not const.
    auto& names = const_cast<PtrNamedRegistry<effector_forms>&>(sys->type->triggerables);
    // The place found in the definition's list is used for the instance's own list, which
    // loadProvisions fills in the same order. An unknown name, or an instance with fewer
    // triggerables, ends the call quietly.
    const int at = names.empty() ? -1 : names.find(name.wide());
    if (at < 0 || size_t(at) >= sys->triggerables.size())
        return;
    guardNative([&] {
        // The event and the state are built for this call alone, so nothing an effector leaves in
        // the state reaches the next firing.
        EffectEvent event(from, 0.f, to);
        EffectorState state{a, b};
        triggerEffector(event, sys->triggerables[size_t(at)], state);
    });
}

void registerStandardValues(asIScriptEngine* engine)
{
    // Scripts reach scale directly at its byte offset, with no function between, so it can be
    // written as well as read.
    registerScriptProperties(engine, "subSystem", {{"float scale", asOFFSET(subSystem, scale)}});
    registerScriptMethods(engine, "subSystem",
                          {
                              {"const subSystemDef@ get_type() const", asFUNCTION(typeOf)},
                              {"float get_maxHP() const", asFUNCTION(maxHP)},
                              {"float get_size() const", asFUNCTION(sizeOf)},
                              {"float get_level() const", asFUNCTION(levelOf)},
                              {"float get_mass() const", asFUNCTION(massOf)},
                              {"void set_maxHP(float)", asFUNCTION(setMaxHP)},
                              {"void set_size(float)", asFUNCTION(setSize)},
                              {"void set_level(float)", asFUNCTION(setLevel)},
                              {"void set_mass(float)", asFUNCTION(setMass)},
                          });
}

} // namespace

// The type "subSystem" must already be registered with the engine, as this only adds members to
// it.
void registerSubSystemMembers(asIScriptEngine* engine, bool server)
{
    registerStandardValues(engine);
    // The declaration of trigger names Object, so it can be registered only after that type. The
    // "@+" leaves the reference counting of both handles to the engine, which is why trigger()
    // releases neither.
    if (server && engine->GetTypeInfoByName("Object"))
        registerScriptMethods(engine, "subSystem",
                              {{"void trigger(const string &, Object@+, Object@+, float, float)",
                                asFUNCTION(trigger)}});
    registerList<variablesId>(engine, server, "Variable");
    registerList<costsId>(engine, server, "Cost");
    registerList<consumeId>(engine, server, "Consume");
    registerList<requireId>(engine, server, "Require");
    registerList<hintsId>(engine, server, "Hint");
}
