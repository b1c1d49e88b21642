// The respond order: the trip, the early drop of a call that has gone away, the commitment and the records.
#include "orders/kinds/internal/respond_order.h"

#include "empire/empire.h"
#include "foundation/save_file.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/solar_system.h"

namespace {
// Sends a unit to a threatened system, and takes its strength back out of the owner's defence need
// when the order is destroyed. The first step notes the unit, its home system and its strength;
// each step then ends the trip, drops the call or flies on. A loaded order brings its strength
// along and gets its two systems by UID once it is in the queue.
solarSystem* asSystem(generic_object* object)
{
    return object && object->getKind() == kindSystem ? static_cast<solarSystem*>(object) : nullptr;
}
} // namespace

respond_order::respond_order(solarSystem* system) : target(system) {}

respond_order::~respond_order()
{
    // The unit is set by the first step, so an order or clone that never ran takes nothing back.
    empire* owner = unit.get() ? unit.get()->getOwner() : nullptr;
    if (owner && target)
        owner->addDefenseResponse(target, -committed);
}

generic_object* respond_order::getTargetObject() const { return target; }

void respond_order::start(generic_object* responder)
{
    unit.set(responder);
    // A loaded order keeps the recorded strength; measuring again could make the amount taken back
    // differ from it.
    if (started)
        return;
    started = true;
    home = asSystem(enclosingSystemOf(*responder));
    committed = respondingStrength(responder);
}

// Past the middle of the trip the unit goes on regardless; before it, a call without a visible threat is dropped.
bool respond_order::callDropped(const generic_object* responder) const
{
    const empire* owner = responder->getOwner();
    if (owner && target->hasEnemyMilitaryOf(owner) && target->isSystemVisibleTo(owner))
        return false;
    const irr::core::vector3df at = target->getPosition();
    const float tripSQ = home ? float(home->getPosition().getDistanceFromSQ(at)) : 0.f;
    // Squares are compared, so half the trip becomes a quarter. On a trip of 100 the limit is
    // 2500: at 60 from the target (3600) the call is dropped, at 40 (1600) the unit goes on.
    // Without a home the limit is 0, and the call is dropped at any distance.
    return 0.25f * tripSQ < float(responder->getPosition().getDistanceFromSQ(at));
}

int respond_order::execute(generic_object* responder)
{
    if (!target)
        return orderDone;
    if (!unit.get())
        start(responder);
    if (responder->getParent() == target || callDropped(responder)) {
        brakeToStop(responder);
        return orderDone;
    }
    // The close range is normally below the range, so this ends only within 0.9 of the system's
    // radius plus the unit's own radius.
    return approachObject(target, responder, 0.9f * target->radius, 0.1f) ? orderDone : orderIdle;
}

void respond_order::describe(std::wstring& out) const { out = describeWithName(kindText(OrdT_Respond), target); }

void respond_order::save(SaveFileWriter& out) const
{
    if (!saveKindWhile(out, isLive(target)))
        return;
    out.write(committed);
    out.write(uint32_t(target->getUID()));
    out.write(uint32_t(uidOf(home)));
}

void respond_order::fixTarget(Order& order, generic_object* object)
{
    static_cast<respond_order&>(order).target = asSystem(object);
}

void respond_order::fixHome(Order& order, generic_object* object)
{
    static_cast<respond_order&>(order).home = asSystem(object);
}

void loadRespond(SaveFileReader& in, UnitAI& queue)
{
    const float committed = in.read<float>();
    const uint32_t targetUID = in.read<uint32_t>();
    const uint32_t homeUID = in.read<uint32_t>();
    auto order = std::make_unique<respond_order>(nullptr);
    order->committed = committed;
    order->started = true;
    // Taken before the move, which leaves the local pointer empty.
    respond_order& placed = *order;
    queue.appendOrder(std::move(order));
    if (homeUID)
        resolveSavedTarget(queue, placed, homeUID, respond_order::fixHome);
    // Resolving the home may have removed the order from the queue, which owns it; the reference
    // would then dangle.
    if (queue.hasOrder(&placed))
        resolveSavedTarget(queue, placed, targetUID, respond_order::fixTarget);
}

const OrderKindRecords respond_order::records{nullptr, loadRespond};
