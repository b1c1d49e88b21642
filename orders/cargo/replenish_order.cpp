// The replenish order: when a carrier has room for a fighter, and which builder makes it.
#include "orders/cargo/internal/replenish_order.h"

#include "design/hull_list.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/construction/ship_constructible.h"
#include "orders/kinds/internal/bay_space.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/object_flags.h"

namespace {
constexpr unsigned checkInterval = 500;
// The design's carrier-mode bit for replacing lost fighters.
constexpr uint8_t carrierReplenish = 4;
} // namespace

replenish_order::replenish_order() : interval(checkInterval), nextCheck(orderClockNow() + checkInterval) {}

int replenish_order::execute(generic_object* carrier)
{
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return orderIdle;
    nextCheck = now + interval;
    const hull_list* design = carrier->getKind() == kindHulled ? unitDesign(carrier) : nullptr;
    if (!design || !(design->settings.carrierMode & carrierReplenish) || !design->defaultFighter)
        return orderDone;
    hull_list* fighter = design->defaultFighter->getLatestRevision();
    if (fighter->scale() > unreservedBaySpace(carrier))
        return orderIdle;
    const generic_object* system = enclosingSystemOf(*carrier);
    if (!system || system->getKind() == kindGalaxy)
        return orderIdle;
    generic_object* builder = bestShipyard(*carrier, [](const generic_object&, double) { return false; });
    if (!builder)
        return orderIdle;
    auto* item = new ShipConstructible(fighter, 1);
    item->setBuildFor(carrier);
    builder->addToQueue(item);
    return orderWorking;
}

void replenish_order::describe(std::wstring& out) const { out = kindText(OrdT_Replenish); }

namespace {
// The network does not carry replenish orders; the save record has no fields.
void loadReplenish(SaveFileReader&, UnitAI& queue) { queue.appendOrder(std::make_unique<replenish_order>()); }
} // namespace

const OrderKindRecords replenish_order::records{nullptr, loadReplenish};
