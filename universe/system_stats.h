// Per-empire statistics that systems and the galaxy keep about their contents.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/named_registry.h"

class empire;

// One empire's entry in a stats table (script type `SystemStats`). The counts and strengths mirror the named
// values "prs", "planets", "str" and "civstr"; "visited" and "str_enemy" live only as named values.
struct Stats {
    explicit Stats(empire* e) : emp(e) {}

    empire* emp;
    float militaryStrength = 0;
    float civilStrength = 0;
    int presenceCount = 0;
    int planetCount = 0;
    // How many objects of a loaded game were matched to the saved presence count (not saved).
    int loadedClaims = 0;
    NamedRegistry<float> values;

    // The named value, created as 0 when missing. Names are interned in the common-string table, as the save
    // record refers to them through it.
    float& value(const std::wstring& name);
    // The named value, or 0 when missing (nothing is added).
    float peek(const std::wstring& name)
    {
        const int at = values.find(name);
        return at >= 0 ? values[size_t(at)].value : 0.f;
    }
};

// The entries of one system or of the galaxy, one per empire, found by bisection after a lazy sort. Entries stay
// where they are in memory while the table grows or sorts, so a caller may keep an entry across lookups.
// Guarded by the owner's system lock.
class StatsTable {
public:
    // The empire's entry, appended with zeros when missing (`getSystemStats`).
    Stats& get(empire* e);
    // The entry, or null.
    Stats* find(const empire* e);

    size_t size() const { return entries.size(); }
    Stats& at(size_t i) { return *entries[i]; }
    const Stats& at(size_t i) const { return *entries[i]; }

private:
    void sortNow();

    std::vector<std::unique_ptr<Stats>> entries;
    bool sorted = true;
};

inline Stats& getSystemStats(StatsTable& table, empire* e) { return table.get(e); }

// Logs each entry: "Stats for <empire>:" and one line per named value.
void printSystemStats(StatsTable& table);

// The bookkeeping of arrivals, departures and owner changes: each moves a counted amount and its named value
// together. `sign` is +1 or -1.
void addPresence(StatsTable& table, empire* e, int sign);
void addPlanet(StatsTable& table, empire* e, int sign);
// A ship's strength: "str" and the military strength for military designs, else "civstr" and the civil strength.
void addStrength(StatsTable& table, empire* e, float strength, bool military);
