// The planet-type table and the condition registry, their lookups and the random draw of a type.
#include "universe/planet_types.h"

#include <atomic>
#include <memory>

#include "foundation/common_strings.h"
#include "foundation/log.h"
#include "foundation/named_registry.h"
#include "foundation/random.h"
#include "universe/internal/planet_type_tables.h"

namespace {

// The two registries hold plain pointers for lookup; the stores beside them own the objects.
PlanetTypeTables tables;

// Each fallback of the draw is logged once per load, not once per planet.
std::atomic<bool> reportedEmpty{false}, reportedAllConstructed{false};

// A bounded number of redraws keeps the draw fast when most types are constructed; the scan after it makes the
// result certain.
constexpr int drawTries = 32;

// Looks the text up first, so that asking about an unknown tag does not add it to the common
// strings. Only a text already there is interned, to get the pointer that the set is compared by.
bool hasInterned(const std::set<const std::wstring*>& tags, const std::wstring& tag)
{
    const int32_t at = findCommonString(tag);
    return at >= 0 && tags.count(internCommonString(tag)) != 0;
}

// Null when the table is empty or holds constructed types only; otherwise the first match in table
// order.
const PlanetPhysicalType* firstNotConstructed()
{
    for (const auto& entry : tables.types)
        if (!entry.value->constructed)
            return entry.value;
    return nullptr;
}

} // namespace

PlanetTypeTables& planetTypeTables() { return tables; }

void resetPlanetTypeReports()
{
    reportedEmpty.store(false);
    reportedAllConstructed.store(false);
}

bool planetCondition::hasTag(const std::wstring& tag) const { return hasInterned(tags, tag); }
bool PlanetPhysicalType::hasTag(const std::wstring& tag) const { return hasInterned(tags, tag); }

// Each registry is emptied before the store that owns its objects, and types go before the
// conditions their lists point to. Pointers handed out earlier are invalid afterwards.
void unloadPlanetTypes()
{
    tables.types.clear();
    tables.typeStore.clear();
    tables.conditions.clear();
    tables.conditionStore.clear();
    tables.atmospheres.clear();
    resetPlanetTypeReports();
}

int findPlanetPhysicalType(const std::wstring& name)
{
    if (tables.types.empty())
        return -1;
    return tables.types.find(name);
}

unsigned getPlanetTypeCount() { return unsigned(tables.types.size()); }

const PlanetPhysicalType* getPlanetType(unsigned index)
{
    return index < tables.types.size() ? tables.types[index].value : nullptr;
}

const PlanetPhysicalType* findPlanetTypeByName(const std::wstring& name)
{
    const int at = findPlanetPhysicalType(name);
    return at < 0 ? nullptr : tables.types[size_t(at)].value;
}

// Built on the first call and kept outside the tables, so unloading leaves it valid. It has no
// tags and empty condition lists, so it admits only untagged conditions.
const PlanetPhysicalType* placeholderPlanetType()
{
    static const PlanetPhysicalType placeholder = [] {
        PlanetPhysicalType type;
        type.name = internCommonString(L"Unknown");
        return type;
    }();
    return &placeholder;
}

const PlanetPhysicalType* drawPlanetType(bool excludeConstructed)
{
    const size_t count = tables.types.size();
    if (count == 0) {
        // The exchange returns the old value, so only one of several threads drawing at once
        // writes the message.
        if (!reportedEmpty.exchange(true))
            logError("No planet types are loaded: planets take the placeholder type\n");
        return placeholderPlanetType();
    }
    // If nine types in ten are constructed, all 32 draws miss about 3 times in 100, and the scan
    // below then decides. Without the exclusion the first draw returns at once.
    for (int i = 0; i < drawTries; ++i) {
        const PlanetPhysicalType* type = tables.types[mtRandomMax(uint32_t(count - 1))].value;
        if (!excludeConstructed || !type->constructed)
            return type;
    }
    if (const PlanetPhysicalType* type = firstNotConstructed())
        return type;
    if (!reportedAllConstructed.exchange(true))
        logError("Every planet type is constructed: a constructed type is used\n");
    // Reached only when the exclusion was asked for and no type meets it; the table is not empty
    // here, so entry 0 exists.
    return tables.types[0].value;
}

unsigned getPlanetConditionCount() { return unsigned(tables.conditions.size()); }

const planetCondition* getPlanetCondition(unsigned index)
{
    return index < tables.conditions.size() ? tables.conditions[index].value : nullptr;
}

const planetCondition* findPlanetCondition(const std::wstring& id)
{
    if (tables.conditions.empty())
        return nullptr;
    return findNamedPtr(id, tables.conditions);
}

// Refers to the live list, not a copy: unloading empties it under any caller that kept the
// reference.
const std::vector<std::wstring>& getAtmosphereMaterials() { return tables.atmospheres; }
