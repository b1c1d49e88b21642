// Ships of the empires' own designs for the benchmarks that need a populated galaxy.
#pragma once
#include <vector>

#include "design/empire_designs.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "universe/galaxy.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/universe_state.h"

// Ships of each valid empire's designs in turn, a system at a time; the number made.
inline int addDesignedShips(int count)
{
    std::vector<const hull_list*> designs;
    std::vector<empire*> owners;
    for (int i = 0; i < getEmpireCount(); ++i)
        if (empire* e = getEmpire(i); e->isValid())
            for (int d = 0; const hull_list* design = designAt(e, d); ++d)
                designs.push_back(design), owners.push_back(e);
    int made = 0;
    for (int i = 0; i < count && !designs.empty(); ++i) {
        Hull_Desc desc;
        desc.hull = designs[size_t(i) % designs.size()];
        desc.Owner = owners[size_t(i) % designs.size()];
        desc.Position = irr::core::vector3df(float(i % 97) * 12.f + 300.f, 0.f, float(i % 89) * 12.f);
        made += makeShipCore(desc, universeState.currentGalaxy->getSystem(unsigned(i) % universeState.currentGalaxy->getSystemCount())) != nullptr;
    }
    return made;
}
