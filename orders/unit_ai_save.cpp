// Handler records in save files: the unit AI's stance, defend range and queue.
#include "empire/empire.h"
#include "foundation/log.h"
#include "foundation/save_file.h"
#include "orders/internal/ai_records.h"
#include "orders/fleet_ai.h"
#include "orders/internal/order_records.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"

namespace {
// Files from these versions on carry the stance, then the defend range; up to the last one an unused byte follows
// the order count.
constexpr int32_t versionWithStance = 15;
constexpr int32_t versionWithDefendRange = 50;
constexpr int32_t lastVersionWithCountPadding = 44;
// Fleets are saved with their names from this version on.
constexpr int32_t versionWithFleetName = 16;
// The record's order count is one byte.
constexpr unsigned mostSavedOrders = 255;
} // namespace

void UnitAI::save(SaveFileWriter& out) const
{
    out.write(uint8_t(unitHandlerKind));
    out.write(uint8_t(stance));
    out.write(defendRange);
    // A docked unit's queue stays behind: it restarts with none.
    if (object->getContainer()) {
        out.write(uint8_t(0));
        return;
    }
    if (orders.size() > mostSavedOrders)
        logWarning("WARNING: Too many orders when saving '%ls'. Orders over 255 not saved.\n", object->name.c_str());
    const unsigned count = orders.size() > mostSavedOrders ? mostSavedOrders : unsigned(orders.size());
    out.write(uint8_t(count));
    auto at = orders.begin();
    for (unsigned i = 0; i < count; ++i, ++at)
        (*at)->save(out);
}

void UnitAI::load(SaveFileReader& in)
{
    if (in.version() >= versionWithStance)
        stance = AIStance(in.read<uint8_t>());
    if (in.version() >= versionWithDefendRange)
        defendRange = in.read<float>();
    const unsigned count = in.read<uint8_t>();
    if (in.version() <= lastVersionWithCountPadding)
        in.read<uint8_t>();
    for (unsigned i = 0; i < count; ++i)
        loadOrder(in, *this);
}

namespace {
// The fleet becomes the commander's handler; the commander leads, so it is marked important.
ObjectAI* installLoadedFleet(SaveFileReader& in, generic_object* object)
{
    FleetAI* fleet = FleetAI::load(in, object);
    object->setObjectAI(fleet);
    object->setFlag(objImportant, true);
    // The owner's list is not saved: each fleet enters it again, under its saved name when the file has one.
    if (empire* owner = object->getOwner()) {
        if (in.version() >= versionWithFleetName)
            owner->listLoadedFleet(fleet, fleet->getName());
        else
            owner->addFleet(fleet);
    }
    fleet->drop();
    return fleet;
}
} // namespace

ObjectAI* loadObjectAI(SaveFileReader& in, generic_object* object)
{
    switch (in.read<uint8_t>()) {
    case noHandlerKind: return nullptr;
    case unitHandlerKind: break;
    case fleetHandlerKind: return installLoadedFleet(in, object);
    default: throw SaveFileError(5, "Invalid AI Handler Type");
    }
    UnitAI* ai = new UnitAI(object);
    ai->grab(); // fix-up steps may hold it too: it goes with the last holder, however the load ends
    try {
        ai->load(in);
    } catch (...) {
        ai->drop();
        throw;
    }
    object->setObjectAI(ai);
    ai->drop();
    return ai;
}
