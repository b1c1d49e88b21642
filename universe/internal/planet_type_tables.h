// The storage behind the planet-type lookups, shared by the table's own files and its loader.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/named_registry.h"
#include "universe/planet_types.h"

struct PlanetTypeTables {
    std::vector<std::unique_ptr<PlanetPhysicalType>> typeStore;
    NamedRegistry<PlanetPhysicalType*> types; // by name; sorted when a load ends
    std::vector<std::unique_ptr<planetCondition>> conditionStore;
    PtrNamedRegistry<planetCondition> conditions; // by id; sorted when a load ends
    std::vector<std::wstring> atmospheres;
};

PlanetTypeTables& planetTypeTables();
// The draw's fallbacks are logged again after the next load.
void resetPlanetTypeReports();
