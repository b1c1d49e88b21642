// The script walker of an empire's owned objects, with its name filter.
#include <angelscript.h>

#include <iterator>
#include <string>
#include <string_view>

#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/empire_walker.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/generic_object.h"
#include "universe/object_names.h"
#include "universe/universe_state.h"

using namespace AngelScript;
using empscript::Behaviour;
using empscript::Method;

namespace {

wchar_t foldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; }

// The filter occurs somewhere in the name, ASCII letters of either case counting as equal.
bool nameMatches(std::wstring_view name, std::wstring_view filter)
{
    if (filter.size() > name.size())
        return false;
    for (size_t start = 0; start + filter.size() <= name.size(); ++start) {
        size_t i = 0;
        while (i < filter.size() && foldAscii(name[start + i]) == foldAscii(filter[i]))
            ++i;
        if (i == filter.size())
            return true;
    }
    return false;
}

// The objects in address order. The walk remembers the address of the current object, never looking at it once
// it may have gone: an object that leaves the empire on the walking thread moves the walk to the next address.
// Names are read under the object-name lock, held while the walker is bound.
class EmpireObjects : public EmpireWalker {
public:
    using Set = std::set<generic_object*>;

    void prepare(empire* e)
    {
        atEnd = true;
        if (!bind(e, lockObjects, &universeState.objectNamesLock))
            return;
        const Set& owned = e->ownedObjectsHeld();
        settle(owned.begin());
    }

    void setFilter(const ScriptString& text)
    {
        filter = text.wide();
        if (bound && !atEnd)
            settle(bound->ownedObjectsHeld().lower_bound(current));
    }

    generic_object* getObject()
    {
        if (!bound) {
            setScriptException("Attempted to access invalid object list");
            return nullptr;
        }
        const Set& owned = bound->ownedObjectsHeld();
        if (!atEnd && changedSinceSettled() && !owned.count(current))
            settle(owned.lower_bound(current)); // it left: the next one that passes is current now
        if (atEnd)
            return nullptr;
        current->addRef(); // the script's handle
        return current;
    }

    bool nextObject()
    {
        if (!bound || atEnd)
            return false;
        if (!changedSinceSettled()) {
            settle(std::next(position)); // the set is as it was: the kept position still points at current
            return !atEnd;
        }
        const Set& owned = bound->ownedObjectsHeld();
        auto at = owned.lower_bound(current);
        if (at != owned.end() && *at == current)
            ++at; // else it left, and the one after it is the next
        settle(at);
        return !atEnd;
    }

    unsigned getCount() const { return bound ? unsigned(bound->ownedObjectsHeld().size()) : 0; }

private:
    // Stops at `at` or the first object after it whose name passes the filter.
    void settle(Set::const_iterator at)
    {
        const Set& owned = bound->ownedObjectsHeld();
        while (at != owned.end() && !filter.empty() && !nameMatches((*at)->name, filter))
            ++at;
        atEnd = at == owned.end();
        current = atEnd ? nullptr : *at;
        position = at;
        settledAt = bound->ownedObjectsChangesHeld();
    }

    // The owned objects changed (an object joined or left on the walking thread) since the walk last settled.
    bool changedSinceSettled() const { return bound->ownedObjectsChangesHeld() != settledAt; }

    std::wstring filter;
    generic_object* current = nullptr; // compared by address only
    Set::const_iterator position;      // current's place, valid while the change count is settledAt
    uint64_t settledAt = 0;
    bool atEnd = true;
};

EmpireObjects* makeObjects()
{
    return guardNative<EmpireObjects*>(nullptr, [] { return new EmpireObjects(); });
}

void freeObjects(EmpireObjects* walker) { delete walker; }

void setFilter(EmpireObjects* walker, const ScriptString& text)
{
    guardNative([&] { walker->setFilter(text); });
}

} // namespace

// The walker hands out the universe interface's objects: without them there is nothing to walk.
void registerEmpireObjectsType(asIScriptEngine* engine)
{
    if (!empscript::hasType(engine, "Object"))
        return;
    engine->RegisterObjectType("EmpireObjects", 0, asOBJ_REF | asOBJ_SCOPED);
    empscript::behaviours(engine, "EmpireObjects",
                          {
                              Behaviour{asBEHAVE_FACTORY, "EmpireObjects@ f()", asFUNCTION(makeObjects), asCALL_CDECL},
                              Behaviour{asBEHAVE_RELEASE, "void f()", asFUNCTION(freeObjects)},
                          });
    empscript::methods(engine, "EmpireObjects",
                       {
                           Method{"void setFilter(const string &in)", asFUNCTION(setFilter)},
                           Method{"Object@ getObject()", asMETHOD(EmpireObjects, getObject), asCALL_THISCALL},
                           Method{"bool nextObject()", asMETHOD(EmpireObjects, nextObject), asCALL_THISCALL},
                           Method{"uint getCount()", asMETHOD(EmpireObjects, getCount), asCALL_THISCALL},
                           Method{"void prepare(Empire@)", asMETHOD(EmpireObjects, prepare), asCALL_THISCALL},
                       });
    registerFleetCommanders(engine);
}
