// The Empire methods over designs, build lists and unlocked subsystems, and the empSysData type.
#include <angelscript.h>

#include "empire/empire.h"
#include "empire/empire_design_link.h"
#include "empire/internal/client_rule.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Method;

namespace {

// The client rule with an exception: the interface asks only about the empire its user plays.
bool clientMayRead(const empire* e)
{
    if (isActiveEmpire(e))
        return true;
    // Raising the exception here lets callers simply return 0 or null; they must not read the
    // empire once this function has answered false.
    setScriptException("Attempted to access a non-client empire in client code.");
    return false;
}

unsigned subSysDataCount(const empire* e)
{
    return clientMayRead(e) ? unsigned(e->getSubSysLevels().size()) : 0;
}

// The entry itself, not a copy: the table keeps room for every definition, so entries never move to new memory.
const empire::curSysLevel* subSysData(const empire* e, unsigned index)
{
    // The client rule comes first, so a refused call takes no lock.
    if (!clientMayRead(e))
        return nullptr;
    // The lock covers only the lookup, while the returned pointer is used after its release; that
    // relies on entries keeping their addresses. An index at or past the size gives null without a
    // script exception, unlike `layoutAt`.
    RWLockGuard hold(e->memberLock(lockSubSysLevels), false);
    return index < e->subSysLevelsHeld().size() ? &e->subSysLevelsHeld()[index] : nullptr;
}

bool subSysUnlocked(const empire* e, const SubSystemDef* type)
{
    // A null definition counts as not unlocked and does not reach the link. There is no client
    // rule here, so a script may ask about any empire on either side.
    return type && empireDesigns->isUnlockedBy(type, e->mask);
}

unsigned layoutCount(const empire* e)
{
    // The link leaves locking to its caller, so lockDesigns is taken here for reading.
    RWLockGuard hold(e->memberLock(lockDesigns), false);
    return empireDesigns->layoutCount(*e);
}

unsigned layoutCountClient(const empire* e) { return clientMayRead(e) ? layoutCount(e) : 0; }

// Count and access lock separately, so an index below an earlier count can be out of range by now.
// The null from the link then becomes a script exception, and null is still returned.
const hull_list* layoutAt(const empire* e, unsigned index)
{
    RWLockGuard hold(e->memberLock(lockDesigns), false);
    const hull_list* design = empireDesigns->layoutAt(*e, index);
    if (!design)
        setScriptException("Accessed out-of-bounds ship layout");
    return design;
}

const hull_list* layoutAtClient(const empire* e, unsigned index)
{
    return clientMayRead(e) ? layoutAt(e, index) : nullptr;
}

// Another empire, or a threshold that is zero, negative or not a number, makes this a silent
// no-op. The design found is discarded; the call matters only for bringing it up to date.
void updateHullByName(empire* e, const ScriptString& name, float threshold)
{
    if (isActiveEmpire(e) && threshold > 0)
        guardNative([&] { e->getCurrentLayout(name.wide(), threshold); });
}

void updateHull(empire* e, hull_list* old, hull_list* revised)
{
    if (isActiveEmpire(e))
        guardNative([&] { e->reviseLayout(old, revised); });
}

// Unlike the two `updateHull` forms, this does not ask whether the empire is the active one.
void toggleObsolete(empire* e, const ScriptString& name)
{
    guardNative([&] { e->toggleObsolete(name.wide()); });
}

void updateSubSystems(empire* e)
{
    guardNative([&] { e->updateSubSystems(); });
}

hull_list* acquireForeignHull(empire* e, hull_list* design)
{
    // The first argument is what the script receives when the guarded call throws.
    return guardNative<hull_list*>(nullptr, [&] { return e->acquireForeignHull(design); });
}

bool hasForeignHull(const empire* e, const hull_list* design) { return e->hasForeignHull(design); }
bool hasForeignHullClient(const empire* e, const hull_list* design)
{
    // A question about another empire is answered with false and no exception, unlike the
    // functions that go through `clientMayRead`.
    return isActiveEmpire(e) && e->hasForeignHull(design);
}

ScriptString* buildListName(const empire* e, int index)
{
    // Negative indexes all map to the largest unsigned value: -1 and -7 both arrive as 4294967295,
    // where a plain cast would turn -7 into 4294967289.
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(e->getBuildListName(index < 0 ? ~0u : unsigned(index))); });
}

int buildListCount(const empire* e) { return int(e->getBuildListCount()); }

// Scripts read these fields straight from the table entry by byte offset, so each declared script
// type must keep matching the C++ field's type.
void registerEmpSysData(asIScriptEngine* engine)
{
    empscript::properties(engine, "empSysData",
                          {
                              {"const subSystemDef@ type", asOFFSET(empire::curSysLevel, type)},
                              {"float level", asOFFSET(empire::curSysLevel, level)},
                          });
}

} // namespace

void registerEmpireDesignMembers(asIScriptEngine* engine, bool server)
{
    // AngelScript rejects a declaration that names an unregistered type, so the design library's
    // types have to be registered before this runs.
    if (!engine || !empscript::hasType(engine, "subSystemDef"))
        return; // without the design library there are no definitions or designs to reach
    // Registered ahead of the methods because the declaration of `getSubSysData` names this type.
    registerEmpSysData(engine);
    empscript::methods(engine, "Empire",
                       {
                           Method{"bool subSysUnlocked(const subSystemDef@) const", asFUNCTION(subSysUnlocked)},
                           Method{"void updateHull(const string &in, float) const", asFUNCTION(updateHullByName)},
                           Method{"void updateHull(const HullLayout@, const HullLayout@) const",
                                  asFUNCTION(updateHull)},
                           Method{"void toggleObsolete(const string &in) const", asFUNCTION(toggleObsolete)},
                           Method{"string@ getBuildList(int) const", asFUNCTION(buildListName)},
                           Method{"int getBuildListCount() const", asFUNCTION(buildListCount)},
                       });
    // Both sides offer `getShipLayoutCnt`, `getShipLayout` and `hasForeignHull` under identical
    // declarations but bind different functions. The early return keeps the second set from being
    // registered on top of the first.
    if (server) {
        empscript::methods(engine, "Empire",
                           {
                               Method{"uint getShipLayoutCnt() const", asFUNCTION(layoutCount)},
                               Method{"const HullLayout@ getShipLayout(uint) const", asFUNCTION(layoutAt)},
                               Method{"void updateSubSystems()", asFUNCTION(updateSubSystems)},
                               Method{"HullLayout@ acquireForeignHull(const HullLayout@)",
                                      asFUNCTION(acquireForeignHull)},
                               Method{"bool hasForeignHull(const HullLayout@) const", asFUNCTION(hasForeignHull)},
                           });
        return;
    }
    // The client's versions answer only for the active empire; the server's versions above read
    // any empire.
    empscript::methods(engine, "Empire",
                       {
                           Method{"uint getSubSysDataCnt() const", asFUNCTION(subSysDataCount)},
                           Method{"const empSysData@ getSubSysData(uint) const", asFUNCTION(subSysData)},
                           Method{"uint getShipLayoutCnt() const", asFUNCTION(layoutCountClient)},
                           Method{"const HullLayout@ getShipLayout(uint) const", asFUNCTION(layoutAtClient)},
                           Method{"bool hasForeignHull(const HullLayout@) const", asFUNCTION(hasForeignHullClient)},
                       });
}
