// The scoped views of one system: its objects, its per-empire statistics and its tags, each holding the system's
// lock from `prepare` until the script's variable goes out of scope.
#include "script_universe/internal/scoped_helpers.h"

#include <iterator>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"

namespace {

// Whether a view without the see-all flag shows the system (a null active empire sees nothing).
bool shows(bool seeAll, const solarSystem* system) { return seeAll || isVisibleToActiveEmpire(system); }

// Moves a view to another system: the old one's lock goes first, then the new one's is taken as a priority waiter
// (the ticking thread lets a script's view in after its current object). True when a system is now shown.
bool showSystem(ViewLockHolder* view, solarSystem*& system, solarSystem* shown)
{
    giveViewLock(system, view);
    system = shown;
    takeViewLock(system, true, view);
    return system != nullptr;
}

} // namespace

// The handle is the native's: it goes before returning, also when the same system is shown again.
void SysObjList::prepare(solarSystem* shown)
{
    ScriptHandle given(shown);
    if (shown == system)
        return;
    childCount = 0;
    if (showSystem(this, system, shown))
        relocked();
}

void SysObjList::relocked() { childCount = shows(seeAll, system) ? unsigned(system->getChildren().size()) : 0; }

generic_object* SysObjList::getChild(unsigned index) const
{
    if (!system) {
        setScriptException("SysObjList needs prepared before being used");
        return nullptr;
    }
    if (index >= childCount) {
        setScriptException("Out-of-bounds index when getting system child");
        return nullptr;
    }
    generic_object* child = system->getChildren()[index];
    child->addRef();
    return child;
}

void SysObjList::release()
{
    giveViewLock(system, this);
    delete this;
}

void SystemStatsView::prepare(solarSystem* shown)
{
    ScriptHandle given(shown);
    if (shown == system)
        return;
    table = nullptr;
    visible = false;
    if (showSystem(this, system, shown)) {
        table = system->getStats();
        relocked();
    }
}

void SystemStatsView::relocked() { visible = isVisibleToActiveEmpire(system); }

float SystemStatsView::getStat(const empire* who, const ScriptString* name)
{
    if (!system) {
        setScriptException("SysPresenceList needs prepared before being used");
        return 0;
    }
    if (!visible && !seeAll) {
        setScriptException("Cannot access stats for unexplored system");
        return 0;
    }
    if (!name) {
        setScriptException("Null string@ when specifying stat");
        return 0;
    }
    if (!table)
        return 0;
    // A null empire reads the special empire that owns space; a missing figure is made at 0.
    empire* entryOwner = who ? const_cast<empire*>(who) : getEmpireByID(specialEmpireID);
    return guardNative(0.f, [&] { return getSystemStats(*table, entryOwner).value(lookupName(*name)); });
}

void SystemStatsView::release()
{
    giveViewLock(system, this);
    delete this;
}

void SystemTags::prepare(solarSystem* shown)
{
    ScriptHandle given(shown);
    giveViewLock(system, this);
    system = shown;
    position = 0;
    takeViewLock(system, false, this);
}

ScriptString* SystemTags::getTag() const
{
    if (!system) {
        setScriptException("Attempted to access invalid system tag list");
        return nullptr;
    }
    const auto& tags = system->getTags();
    if (position >= tags.size()) {
        setScriptException("Attempted to access invalid tag in system tag list");
        return nullptr;
    }
    return guardNative<ScriptString*>(nullptr, [&] { return newScriptString(*std::next(tags.begin(), position)); });
}

unsigned SystemTags::getCount() const { return system ? unsigned(system->getTags().size()) : 0; }

bool SystemTags::next()
{
    if (!system || position >= system->getTags().size())
        return false;
    return ++position < system->getTags().size();
}

void SystemTags::release()
{
    giveViewLock(system, this);
    delete this;
}
