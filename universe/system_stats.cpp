// Per-empire statistics: lookup, printing and the arrival and departure bookkeeping.
#include "universe/system_stats.h"

#include <algorithm>

#include "foundation/common_strings.h"
#include "foundation/log.h"
#include "universe/empire_link.h"
#include "universe/object_owner.h"

namespace {
// The key is the empire's address, the same one the bisection in find compares, so the order means
// nothing beyond making that search work.
bool byEmpire(const std::unique_ptr<Stats>& a, const std::unique_ptr<Stats>& b) { return a->emp < b->emp; }
} // namespace

float& Stats::value(const std::wstring& name)
{
    const size_t before = values.size();
    // getOrAdd doesn't say whether it added the name, so the growth in size tells: only a name new
    // to this entry is interned.
    float& v = values.getOrAdd(name, 0.f).value;
    if (values.size() != before)
        internCommonString(name);
    return v;
}

void StatsTable::sortNow()
{
    std::sort(entries.begin(), entries.end(), byEmpire);
    sorted = true;
}

// Returns null when the empire has no entry. The lazy sort may move entries, so an index used with
// at() can mean another empire after a find or get.
Stats* StatsTable::find(const empire* e)
{
    if (!sorted)
        sortNow();
    auto it = std::lower_bound(entries.begin(), entries.end(), e,
                               [](const std::unique_ptr<Stats>& s, const empire* key) { return s->emp < key; });
    return it != entries.end() && (*it)->emp == e ? it->get() : nullptr;
}

Stats& StatsTable::get(empire* e)
{
    if (Stats* found = find(e))
        return *found;
    entries.push_back(std::make_unique<Stats>(e));
    // Only a table of one entry is known to be in order after an append; from the second on, the
    // next find sorts first.
    sorted = entries.size() < 2;
    return *entries.back();
}

void printSystemStats(StatsTable& table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        Stats& entry = table.at(i);
        const ObjectOwner* owner = empireLink->ownerOf(entry.emp);
        logPrint("Stats for %ls:\n", owner ? owner->ownerName() : L"");
        for (const auto& named : entry.values)
            logPrint(" %ls=%f\n", named.name.c_str(), double(named.value));
    }
}

void addPresence(StatsTable& table, empire* e, int sign)
{
    Stats& entry = table.get(e);
    // Nothing stops at zero: a departure on a new entry leaves both "prs" and presenceCount at -1.
    entry.value(L"prs") += float(sign);
    entry.presenceCount += sign;
}

void addPlanet(StatsTable& table, empire* e, int sign)
{
    Stats& entry = table.get(e);
    entry.value(L"planets") += float(sign);
    entry.planetCount += sign;
}

void addStrength(StatsTable& table, empire* e, float strength, bool military)
{
    // There is no sign parameter here, so taking strength away needs a negative value.
    Stats& entry = table.get(e);
    if (military) {
        entry.value(L"str") += strength;
        entry.militaryStrength += strength;
    } else {
        entry.value(L"civstr") += strength;
        entry.civilStrength += strength;
    }
}
