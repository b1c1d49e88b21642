// The members of `HullLayout` that the universe interface adds to the design library's own: the remaining
// settings, the default orders, the revision setters (the owning empire's commands, message 135) and `getStats`.
// A script's handle keeps nothing alive.
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "foundation/rwlock.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/hull_stats.h"
#include "script_universe/internal/object_api.h"
#include "script_universe/internal/object_natives.h"

using namespace AngelScript;

namespace {

// Lets scripts read a design's settings, orders and statistics, and change a few of its values.
// Getters copy fields out of the design, while the default fighter and the statistics take a
// further step through the latest revision or a fresh computation. The metadata setter writes the
// design at once. The obsolete flag, update threshold and default fighter instead become commands
// of the owning empire that identify the design by name.
ScriptString* getName(const hull_list* design)
{
    return guardNative<ScriptString*>(nullptr, [&] {
        // The name is copied into the script string while the owner's design lock is held; false
        // asks for reading, where the host's design update passes true.
        RWLockGuard hold(design->owner->memberLock(lockDesigns), false);
        return newScriptString(design->name);
    });
}

// A target range of the settings (scale or damage): its bounds, its switch and its flag.
struct TargetRange {
    // Pointers to members let one pair of templates serve both scale and damage. The range is a
    // template argument because each registered function needs its own address and has no spare
    // parameter to carry it.
    float DesignSettings::*low;
    float DesignSettings::*high;
    bool DesignSettings::*enabled;
    bool DesignSettings::*flag;
};
constexpr TargetRange scaleRange{&DesignSettings::targetScaleMin, &DesignSettings::targetScaleMax,
                                 &DesignSettings::targetScaleEnabled, &DesignSettings::targetScaleExclusive};
constexpr TargetRange damageRange{&DesignSettings::targetDamageMin, &DesignSettings::targetDamageMax,
                                  &DesignSettings::targetDamageEnabled, &DesignSettings::targetDamageExclusive};

template <const TargetRange& range>
bool getRange(const hull_list* d, float& low, float& high)
{
    // The bounds are filled in even when the range is switched off, so a script must test the
    // returned switch before using them.
    low = d->settings.*range.low, high = d->settings.*range.high;
    return d->settings.*range.enabled;
}
template <const TargetRange& range>
bool getRangeFlag(const hull_list* d, float& low, float& high, bool& flag)
{
    flag = d->settings.*range.flag;
    return getRange<range>(d, low, high);
}
void getDepositTargets(const hull_list* d, bool& mobile, bool& planets)
{
    mobile = d->settings.depositMobile, planets = d->settings.depositPlanets;
}
void getDepositTargetsAll(const hull_list* d, bool& mobile, bool& planets, bool& stations)
{
    // Filling the first two through the shorter form keeps both script overloads in agreement. The
    // C++ names differ because asFUNCTION could not choose between overloads of one name.
    getDepositTargets(d, mobile, planets);
    stations = d->settings.depositStations;
}
void getDockTargets(const hull_list* d, bool& mobile, bool& planets, bool& immobile)
{
    mobile = d->settings.dockMobile, planets = d->settings.dockPlanets, immobile = d->settings.dockImmobile;
}
int dockMode(const hull_list* d) { return d->settings.dockMode; }
int carrierMode(const hull_list* d) { return d->settings.carrierMode; }
bool allowFetch(const hull_list* d) { return d->settings.allowFetch; }
bool allowDeposit(const hull_list* d) { return d->settings.allowDeposit; }
bool allowSupply(const hull_list* d) { return d->settings.allowSupply; }
bool multiTarget(const hull_list* d) { return d->settings.multiTarget; }
int metadataOf(const hull_list* d) { return d->metaData; }
void setMetadata(hull_list* d, int value) { d->metaData = value; }
const empire* ownerOf(const hull_list* d) { return d->owner; }

unsigned orderCount(const hull_list* d) { return unsigned(d->orders.size()); }
const DesignOrder* orderAt(const hull_list* d, unsigned index)
{
    // With 3 orders, index 2 gives the last and 3 gives null, without a script exception. The
    // result points into the design's own list, so it must not be kept once that list changes or
    // the design goes.
    return index < d->orders.size() ? &d->orders[index] : nullptr;
}

// The owner test matters when there is no active empire: without it, a design of no empire would
// compare null with null and pass.
bool isActiveEmpires(const hull_list* d) { return d->owner && d->owner == getActiveEmpire(); }

// The revision settings are the owning empire's player's command: they act here, or on a network client are
// shown here and sent to the host (message 135). A design of no empire is in no empire's table to change.
void submitSettings(const hull_list* d, float threshold, bool obsolete)
{
    // Threshold and flag travel together and the receiver sets both, so each setter must fill in
    // the other value from the design as it stands.
    if (d->owner)
        guardNative([&] { submit(DesignSettingsCommand(*d->owner, {d->name, threshold, obsolete})); });
}

// Clearing the flag also cuts the design from its successor.
void setObsolete(hull_list* d, bool on) { submitSettings(d, d->updateThreshold, on); }
void setThreshold(hull_list* d, float value)
{
    // On a design with threshold 0.5 that is obsolete, setting 0.75 submits 0.75 and true, leaving
    // the flag alone. For a design outside the active empire the call does nothing.
    if (isActiveEmpires(d))
        submitSettings(d, value, d->obsolete);
}
// A 0 can be a real threshold or mean that the design is not the active empire's; the script
// cannot tell which.
float thresholdOf(const hull_list* d) { return isActiveEmpires(d) ? d->updateThreshold : 0.f; }

const hull_list* fighterOf(const hull_list* d)
{
    // Answers with the newest revision of the stored fighter, so a script may read back a
    // different design from the one it set.
    return d->defaultFighter ? d->defaultFighter->getLatestRevision() : nullptr;
}
// Null clears the fighter; a fighter must be a design of the same empire.
void setFighter(hull_list* d, const hull_list* fighter)
{
    if (d->owner)
        guardNative([&] {
            // Null turns into the empty name, which the host's fighterUpdate takes as removal.
            // Other names are looked up there among the sender's own designs.
            submit(DefaultFighterCommand(*d->owner, d->name, fighter ? fighter->name : std::wstring()));
        });
}

HullStats* getStats(const hull_list* d)
{
    // Each call computes a new object and hands its one reference to the script; later changes to
    // the design do not reach it.
    return guardNative<HullStats*>(nullptr, [&] { return computeHullStats(*d); });
}

} // namespace

void registerHullLayoutMembers(const UniverseRegistrar& r)
{
    // asFUNCTION drops the C++ types, so the compiler does not compare a declaration with its
    // function. When changing either, match the parameters after the design pointer, and the
    // result, by hand.
    r.methods("HullLayout",
              {onBoth("string@ getName() const", asFUNCTION(getName)),
               onBoth("bool getTargetScales(float &out,float &out) const", asFUNCTION(getRange<scaleRange>)),
               onBoth("bool getTargetScales(float &out,float &out,bool &out) const", asFUNCTION(getRangeFlag<scaleRange>)),
               onBoth("bool getTargetDamage(float &out,float &out) const", asFUNCTION(getRange<damageRange>)),
               onBoth("bool getTargetDamage(float &out,float &out, bool&out) const", asFUNCTION(getRangeFlag<damageRange>)),
               onBoth("void getDepositTargets(bool &out,bool &out) const", asFUNCTION(getDepositTargets)),
               onBoth("void getDepositTargets(bool &out,bool &out, bool &out) const", asFUNCTION(getDepositTargetsAll)),
               onBoth("void getDockTargets(bool &out,bool &out, bool &out) const", asFUNCTION(getDockTargets)),
               onBoth("DockingMode get_dockMode() const", asFUNCTION(dockMode)),
               onBoth("CarrierMode get_carrierMode() const", asFUNCTION(carrierMode)),
               onBoth("bool get_allowFetch() const", asFUNCTION(allowFetch)),
               onBoth("bool get_allowDeposit() const", asFUNCTION(allowDeposit)),
               onBoth("bool get_allowSupply() const", asFUNCTION(allowSupply)),
               onBoth("bool get_multiTarget() const", asFUNCTION(multiTarget)),
               onBoth("int get_metadata() const", asFUNCTION(metadataOf)),
               onBoth("void set_metadata(int)", asFUNCTION(setMetadata)),
               onBoth("const Empire@ get_owner() const", asFUNCTION(ownerOf)),
               onBoth("void set_obsolete(bool)", asFUNCTION(setObsolete)),
               onBoth("void set_updateThreshold(float) const", asFUNCTION(setThreshold)),
               onBoth("float get_updateThreshold() const", asFUNCTION(thresholdOf)),
               onBoth("const HullLayout@ get_defaultFighter() const", asFUNCTION(fighterOf)),
               onBoth("void set_defaultFighter(const HullLayout@) const", asFUNCTION(setFighter)),
               onBoth("uint getOrderCount() const", asFUNCTION(orderCount)),
               onBoth("const OrderDescriptor@ getOrder(uint) const", asFUNCTION(orderAt)),
               onBoth("HullStats@ getStats() const", asFUNCTION(getStats))});
}
