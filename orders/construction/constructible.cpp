// The construction item base: paying costs from an object's states, progress, the cost list record and loading.
#include "orders/construction/constructible.h"

#include <algorithm>

#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/resources.h"
#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "orders/construction/ship_constructible.h"
#include "orders/construction/structure_constructible.h"
#include "script/rule_settings.h"
#include "script/script_state.h"
#include "universe/generic_object.h"

namespace {
constexpr uint8_t itemNothing = 0;
constexpr uint8_t itemStructure = 1;
constexpr uint8_t itemShip = 4;
// The smallest record of one cost: a one-byte common-string index and two floats.
constexpr uint64_t leastCostBytes = 1 + 4 + 4;

bool settled(const ItemCost& cost) { return double(cost.value) - double(cost.paid) <= 0; }

// The share of every unsettled cost that this step may pay: at most three times the rate, no more than the
// scarcest resource allows, at least a twentieth of the rate. Zero when some resource is missing entirely.
double stepShare(generic_object* object, const std::vector<ItemCost>& costs, float rate, bool& anyUnsettled)
{
    double share = 3.0 * double(rate);
    anyUnsettled = false;
    for (const ItemCost& cost : costs) {
        if (settled(cost))
            continue;
        anyUnsettled = true;
        const State* state = object->findState(cost.resource);
        share = state ? std::min(share, double(state->getAvailable()) / double(cost.value)) : 0.0;
    }
    return std::max(share, 0.05 * double(rate));
}
} // namespace

int shipLimit() { return scriptState.ruleSettings.shipLimit; }

void constructible::addCost(const std::wstring& resource, float amount)
{
    for (ItemCost& cost : costs) {
        if (cost.resource == resource) {
            cost.value = float(double(cost.value) + double(amount));
            return;
        }
    }
    internCommonString(resource); // a saved item names its resources by common string
    costs.push_back({resource, amount, 0.f});
}

void constructible::addCostsOf(const subSystem& instance, float times)
{
    const float* amounts = instance.costList();
    if (!amounts)
        return;
    const NamedRegistry<Formula>& names = instance.type->costs;
    const size_t n = std::min(names.size(), instance.consumptionAt - instance.costsAt);
    for (size_t i = 0; i < n; ++i)
        addCost(names[i].name, float(double(amounts[i]) * double(times)));
}

bool constructible::pay(generic_object* object, float rate)
{
    if (costs.empty())
        return true;
    if (object->getStates().empty())
        return false;
    bool anyUnsettled = false;
    double share = stepShare(object, costs, rate, anyUnsettled);
    if (!anyUnsettled)
        return true;
    bool finished = true;
    for (ItemCost& cost : costs) {
        if (settled(cost))
            continue;
        State* state = object->findState(cost.resource);
        if (!state) {
            share = 0; // what is listed after a missing resource waits for it
            finished = false;
            continue;
        }
        const float available = state->getAvailable();
        if (double(available) <= std::min(0.00001, double(cost.value) * 0.00001)) {
            finished = false;
            continue;
        }
        const float remaining = float(double(cost.value) - double(cost.paid));
        const float take = float(std::min(double(cost.value) * share, double(available)));
        if (take >= remaining) {
            cost.paid = cost.value;
            removeStateAmount(*object, *state, remaining);
        } else {
            cost.paid = float(double(cost.paid) + double(take));
            removeStateAmount(*object, *state, take);
            finished = false;
        }
    }
    return finished;
}

float constructible::progress() const
{
    if (costs.empty())
        return 1.f;
    double least = 1.0, sum = 0;
    for (const ItemCost& cost : costs) {
        double share = cost.value > 0 ? double(cost.paid) / double(cost.value) : 1.0;
        share = std::clamp(share, 0.0, 1.0);
        least = std::min(least, share);
        sum += share;
    }
    return float((least + sum / double(costs.size())) / 2.0);
}

void constructible::save(SaveFileWriter& out) const { writeSaveByte(itemNothing, out); }

void constructible::saveCosts(SaveFileWriter& out) const
{
    out.write(uint16_t(costs.size()));
    for (const ItemCost& cost : costs) {
        writeCommonStringRef(cost.resource, out);
        out.write(cost.value);
        out.write(cost.paid);
    }
}

void constructible::loadCosts(SaveFileReader& in)
{
    const unsigned count = in.read<uint16_t>();
    in.requireBytes(uint64_t(count) * leastCostBytes);
    costs.clear();
    costs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ItemCost cost;
        cost.resource = *readCommonStringRef(in);
        cost.value = in.read<float>();
        cost.paid = in.read<float>();
        costs.push_back(std::move(cost));
    }
}

constructible* constructible::load(SaveFileReader& in)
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
