// Computing a design's statistics, and the script members of `HullStats`.
#include "script_universe/internal/hull_stats.h"

#include <algorithm>
#include <memory>

#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_api.h"
#include "script_universe/internal/object_natives.h"

using namespace AngelScript;

namespace {

// Sums a design's slots into a new reference-counted HullStats and gives scripts access to the
// result. Costs are added first, then each slot feeds the hints and the running totals for space
// and bays. The two space sums are divided by the design's scale, and the bay total finally
// decides how many fighters' costs are added. Scripts read costs and hints by index, where one out
// of range raises an exception, or by name, where an unknown one gives 0.
constexpr int carrierFullComplement = 2;

// Adds each amount of one of an instance's lists to the entry of its name, `sign` times.
void addList(NamedRegistry<float>& into, const NamedRegistry<Formula>& names, const float* amounts, float sign)
{
    // An instance without this list adds nothing, not even entries of value 0.
    if (!amounts)
        return;
    // Names and amounts run in parallel, so the array must hold at least as many amounts as there
    // are names. Equal names from several slots add up in one entry.
    for (size_t i = 0; i < names.size(); ++i)
        into.getOrAdd(names[i].name).value += sign * amounts[i];
}

float hintNamed(const subSystem& instance, const std::wstring& name)
{
    const NamedRegistry<Formula>& hints = instance.type->hints;
    const float* amounts = instance.hintList();
    // A missing list ends the loop before its first step, so it gives 0 just as an unlisted name
    // does.
    for (size_t i = 0; amounts && i < hints.size(); ++i)
        if (hints[i].name == name)
            return amounts[i];
    return 0;
}

// Whether the slot's link designates an entry (v below -1: entry -2 - v) that negates the space of its links.
bool spaceNegated(const hull_list& design, const hull_list::slot& s)
{
    if (s.link >= -1)
        return false;
    // A link of -2 means entry 0 and -5 means entry 3. An entry past the end is treated as not
    // negating.
    const size_t other = size_t(-2 - s.link);
    return other < design.slots.size() && design.slots[other].instance->type->hasTag(L"NegatesSpace");
}

struct Totals {
    double taken = 0, total = 0, bays = 0;
};

void addSlot(HullStats& stats, Totals& totals, const hull_list& design, const hull_list::slot& s)
{
    const subSystem& instance = *s.instance;
    const SubSystemDef& definition = *instance.type;
    // Hull slots provide space and the others use it, except armor and negated slots, which count
    // on neither side. A hull of size 10, an engine of 4 and armor of 3 give total 10 and taken 4.
    if (definition.hasTag(L"Hull"))
        totals.total += instance.get_size();
    else if (!definition.hasTag(L"Armor") && !spaceNegated(design, s))
        totals.taken += instance.get_size();
    // Only tagged slots count towards the fighters' room, though the same hint from an untagged
    // slot still reaches the hints below.
    if (definition.hasTag(L"ShipBay"))
        totals.bays += hintNamed(instance, L"ShipBay");
    stats.hints.getOrAdd(L"HP").value += instance.get_maxHP();
    stats.hints.getOrAdd(L"Mass").value += instance.get_mass();
    // Consumption and requirements are subtracted in the same list that hints are added to, so an
    // entry is a net figure: a hint of 8 and a consumption of 5 under one name leave 3.
    addList(stats.hints, definition.consumption, instance.consumptionList(), -1);
    addList(stats.hints, definition.requirements, instance.requirementList(), -1);
    addList(stats.hints, definition.hints, instance.hintList(), 1);
}

void addCosts(NamedRegistry<float>& costs, const hull_list& design, float times)
{
    for (const hull_list::slot& s : design.slots)
        addList(costs, s.instance->type->costs, s.instance->costList(), times);
}

// A full-complement carrier's costs include the fighters its bays hold.
void addFighters(HullStats& stats, const hull_list& design, double bays)
{
    // The mode is tested as a bit mask: 2 and 3 pass, 1 does not.
    if (!(design.settings.carrierMode & carrierFullComplement) || !design.defaultFighter)
        return;
    const hull_list* fighter = design.defaultFighter->getLatestRevision();
    // Bays of 10 and a fighter scale of 4 give 2.5, which the conversion below cuts to 2 whole
    // fighters. The clamp keeps the value within what uint16_t can hold.
    const double count = std::clamp(bays / double(fighter->scale()), 0.0, 65535.0);
    const auto fighters = uint16_t(count);
    // With no fighters, adding costs zero times would still create entries for the fighter's cost
    // names and raise the count scripts see.
    if (fighters > 0)
        addCosts(stats.costs, *fighter, float(fighters));
}

// The two spaces read and write as properties (the object is not of standard layout, so no offsets).
float spaceTaken(const HullStats* s) { return s->spaceTaken; }
// Changes only this result object; the design it was computed from stays as it is.
void setSpaceTaken(HullStats* s, float value) { s->spaceTaken = value; }
float spaceTotal(const HullStats* s) { return s->spaceTotal; }
void setSpaceTotal(HullStats* s, float value) { s->spaceTotal = value; }
unsigned costCount(const HullStats* stats) { return unsigned(stats->costs.size()); }
unsigned hintCount(const HullStats* stats) { return unsigned(stats->hints.size()); }

ScriptString* nameAt(const NamedRegistry<float>& list, unsigned index)
{
    // A negative index from a script arrives as a large unsigned number and fails this same test.
    // Costs and hints share the check and its message.
    if (index >= list.size()) {
        setScriptException("Out of bounds index when getting hull cost name");
        return nullptr;
    }
    return guardNative<ScriptString*>(nullptr, [&] { return newScriptString(list[index].name); });
}
float valueAt(const NamedRegistry<float>& list, unsigned index)
{
    if (index >= list.size()) {
        setScriptException("Out of bounds index when getting hull cost");
        return 0;
    }
    return list[index].value;
}
float valueNamed(NamedRegistry<float>& list, const ScriptString& name)
{
    return guardNative(0.f, [&] {
        // Uses find rather than getOrAdd, so asking for an unknown name does not add an entry. The
        // sign is tested before the conversion to size_t.
        const int at = list.find(name.wide());
        return at < 0 ? 0.f : list[size_t(at)].value;
    });
}

ScriptString* costName(HullStats* s, unsigned i) { return nameAt(s->costs, i); }
float costAt(HullStats* s, unsigned i) { return valueAt(s->costs, i); }
float costNamed(HullStats* s, const ScriptString& name) { return valueNamed(s->costs, name); }
ScriptString* hintName(HullStats* s, unsigned i) { return nameAt(s->hints, i); }
float hintAt(HullStats* s, unsigned i) { return valueAt(s->hints, i); }
// Reads the sum over the whole design, whereas hintNamed reads a single slot's amount.
float hintNamedValue(HullStats* s, const ScriptString& name) { return valueNamed(s->hints, name); }

} // namespace

HullStats* computeHullStats(const hull_list& design)
{
    // The deleter drops a reference instead of deleting, so the object is also given up through
    // its count if a later step throws.
    auto stats = std::unique_ptr<HullStats, void (*)(HullStats*)>(new HullStats, [](HullStats* s) { s->release(); });
    addCosts(stats->costs, design, 1);
    Totals totals;
    for (const hull_list::slot& s : design.slots)
        addSlot(*stats, totals, design, s);
    const double size = design.scale();
    // Space is given per unit of scale: a total of 10 at scale 2 reads as 5. A scale of 0 gives 0
    // instead of dividing.
    stats->spaceTaken = size > 0 ? float(totals.taken / size) : 0.f;
    stats->spaceTotal = size > 0 ? float(totals.total / size) : 0.f;
    // Has to follow the slot loop, which gathers the bay total.
    addFighters(*stats, design, totals.bays);
    // This is the smart pointer's release: it passes the reference to the caller without running
    // the deleter.
    return stats.release();
}

void registerHullStatsType(const UniverseRegistrar& r)
{
    r.type("HullStats", asOBJ_REF);
    // The script engine keeps the object alive through these two behaviours, which call the same
    // counter that computeHullStats starts from.
    r.engine->RegisterObjectBehaviour("HullStats", asBEHAVE_ADDREF, "void f()", asMETHOD(HullStats, addRef),
                                      asCALL_THISCALL);
    r.engine->RegisterObjectBehaviour("HullStats", asBEHAVE_RELEASE, "void f()", asMETHOD(HullStats, release),
                                      asCALL_THISCALL);
    r.methods("HullStats", {onBoth("float get_spaceTaken() const", asFUNCTION(spaceTaken)),
                            onBoth("void set_spaceTaken(float)", asFUNCTION(setSpaceTaken)),
                            onBoth("float get_spaceTotal() const", asFUNCTION(spaceTotal)),
                            onBoth("void set_spaceTotal(float)", asFUNCTION(setSpaceTotal)),
                            onBoth("uint getCostCnt() const", asFUNCTION(costCount)),
                            onBoth("string@ getCostName(uint) const", asFUNCTION(costName)),
                            onBoth("float getCost(uint) const", asFUNCTION(costAt)),
                            onBoth("float getCost(const string &in) const", asFUNCTION(costNamed)),
                            onBoth("uint getHintCnt() const", asFUNCTION(hintCount)),
                            onBoth("string@ getHintName(uint) const", asFUNCTION(hintName)),
                            onBoth("float getHint(uint) const", asFUNCTION(hintAt)),
                            onBoth("float getHint(const string &in) const", asFUNCTION(hintNamedValue))});
}
