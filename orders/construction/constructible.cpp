// Construction items as this library makes them: costs from a design's subsystems, and the reading of a record.
#include "orders/construction/constructible.h"

#include <algorithm>

#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "orders/construction/ship_constructible.h"
#include "orders/construction/internal/structure_constructible.h"
#include "script/rule_settings.h"
#include "script/script_state.h"

namespace {
// The kind bytes of the records; 0 (and any other) loads as nothing.
constexpr uint8_t itemStructure = 1;
constexpr uint8_t itemShip = 4;
} // namespace

int shipLimit() { return scriptState.ruleSettings.shipLimit; }

void addCostsOf(constructible& item, const subSystem& instance, float times)
{
    const float* amounts = instance.costList();
    if (!amounts)
        return;
    const NamedRegistry<Formula>& names = instance.type->costs;
    const size_t n = std::min(names.size(), instance.consumptionAt - instance.costsAt);
    for (size_t i = 0; i < n; ++i)
        item.addCost(names[i].name, float(double(amounts[i]) * double(times)));
}

constructible* loadConstructible(SaveFileReader& in)
{
    switch (readSaveByte(in)) {
    case itemStructure:
        return StructureConstructible::loadItem(in);
    case itemShip:
        return ShipConstructible::loadItem(in);
    default:
        return nullptr;
    }
}
