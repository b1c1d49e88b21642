// The supply-resource order: what to bring, the errand's orders, and its records.
#include "orders/cargo/internal/supply_resource_order.h"

#include <array>

#include "empire/resources.h"
#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/cargo/internal/stock_orders.h"
#include "orders/cargo/transfer_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/constructible.h"
#include "universe/object_lock_guard.h"
#include "universe/object_names.h"
#include "universe/object_state.h"

namespace {
// The trip home ends this share of the home system's radius from its centre.
constexpr float homeReach = 0.9f;
// A deposit after a supply run unloads above this share.
constexpr float leftoverThreshold = 0.1f;

// A unit can carry a resource if it already has a state of that name, or if the resource may
// travel as cargo and the unit has any cargo capacity. A null descriptor leaves only the first
// way.
bool canCarry(const generic_object& unit, const std::wstring& name, const cargoData* descriptor)
{
    return const_cast<generic_object&>(unit).findState(name) ||
        (descriptor && descriptor->canBeCargo && unit.cargoCapacity > 0);
}
} // namespace

// An empty name makes this an order that follows the client's build queue. Home stays unset here
// and is taken from where the unit stands when the order first runs.
supply_resource_order::supply_resource_order(generic_object* target, bool once, const std::wstring& name)
    : resource(name), oneShot(once)
{
    client.set(target);
}

std::unique_ptr<Order> supply_resource_order::clone() const
{
    return std::make_unique<supply_resource_order>(client.get(), oneShot, resource);
}

int supply_resource_order::execute(generic_object* unit)
{
    generic_object* target = client.get();
    // The client may have died or changed hands since the last step, so both are checked on each
    // run.
    if (!isLive(target) || target->getOwner() != unit->getOwner())
        return orderDone;
    // The first run fixes home and goes straight on to serve. In later runs a unit outside that
    // system ends a one-shot order, while a repeating one stays in place and queues nothing.
    if (!home.get()) {
        home.set(enclosingSystemOf(*unit));
    } else if (enclosingSystemOf(*unit) != home.get()) {
        return oneShot ? orderDone : orderWorking;
    }
    // Everything below works by inserting orders into the unit's AI, so without one there is
    // nothing to do.
    if (!unit->getAI())
        return orderDone;
    return resource.empty() ? serveQueue(*unit) : serveResource(*unit);
}

// Puts the errand ahead of this order: each insertion lands directly before it, so the collecting
// runs first and the hand-over second. On false nothing has been inserted, and the caller may try
// another resource.
bool supply_resource_order::fetchFor(generic_object& unit, const std::wstring& name, unsigned char handOver)
{
    const cargoData* descriptor = getResourceDescriptor(name);
    if (!descriptor->canTransfer || !canCarry(unit, name, descriptor))
        return false;
    ObjectAI& ai = *unit.getAI();
    ai.insertOrderBefore(std::make_unique<collect_order>(name, 0.f, true), this);
    // The amount 1 means the whole load under TM_Percent, which makes a single exchange.
    // TM_All_Full ignores the figure and goes on until the unit is practically empty.
    ai.insertOrderBefore(std::make_unique<transfer_order>(handOver, client.get(), 1.f, name, true), this);
    return true;
}

int supply_resource_order::serveResource(generic_object& unit)
{
    // The resource never changes, so a unit that cannot carry it has no further use for the order.
    if (!fetchFor(unit, resource, TM_All_Full))
        return orderDone;
    if (oneShot)
        return orderIdle;
    generic_object* system = home.get();
    // Inserted after the collect and transfer orders, so the unit goes home only once it has
    // delivered.
    if (system)
        unit.getAI()->insertOrderBefore(std::make_unique<goto_order>(system, homeReach * system->radius, true), this);
    return orderDeferred;
}

int supply_resource_order::serveQueue(generic_object& unit)
{
    // Another thread may be changing a client that this one does not tick, so its queue must then
    // be read under a lock.
    if (!client.get()->tickedByThisThread())
        return serveQueueAcross(unit, *client.get());
    const auto& queue = client.get()->getBuildQueue();
    if (queue.empty())
        return orderIdle;
    constructible* first = queue.front();
    const size_t count = first->costs.size();
    for (size_t i = 0; i < count; ++i) {
        const ItemCost cost = first->costs[i]; // a copy: fetching may pay into the item
        // With a value of 100 and 40 paid, 60 is lacking and a fetch is queued; paid-up costs and
        // those the unit cannot carry are passed over.
        if (cost.value - cost.paid <= 0 || !fetchFor(unit, cost.resource, TM_Percent))
            continue;
        // A repeating order handles one resource per round and looks at the queue afresh next
        // time. A one-shot order queues a fetch for every lacking cost it can serve.
        if (!oneShot)
            return goHomeAndDeposit(unit, cost.resource);
    }
    return orderIdle;
}

// The client's queue is read under its lock, and what its first item lacks (its first few costs) is fetched for after
// that lock is given back: while a processing thread holds another system's lock its own system is given up, and
// the unit's orders must not change meanwhile.
int supply_resource_order::serveQueueAcross(generic_object& unit, generic_object& target)
{
    // Holds copies, because the client's items may change as soon as the lock is released. Lacking
    // costs beyond the eighth are left out of this round.
    std::array<ItemCost, 8> lacking;
    size_t count = 0;
    {
        ObjectLockGuard hold(target);
        const auto& queue = target.getBuildQueue();
        if (queue.empty())
            return orderIdle;
        const constructible* first = queue.front();
        const size_t costs = first->costs.size();
        for (size_t i = 0; i < costs && count < lacking.size(); ++i) {
            ItemCost cost = first->costs[i];
            if (cost.value - cost.paid > 0)
                lacking[count++] = std::move(cost);
        }
    }
    // The lock's scope has ended, so the unit's orders may be changed now. The choices match those
    // in serveQueue.
    for (size_t i = 0; i < count; ++i) {
        if (!fetchFor(unit, lacking[i].resource, TM_Percent))
            continue;
        if (!oneShot)
            return goHomeAndDeposit(unit, lacking[i].resource);
    }
    return orderIdle;
}

// Queues the trip home and then the unloading, both before this order. TM_Percent ends after one
// exchange, so goods can stay aboard: with 100 carried and room for 60, the deposit deals with the
// other 40.
int supply_resource_order::goHomeAndDeposit(generic_object& unit, const std::wstring& name)
{
    ObjectAI& ai = *unit.getAI();
    if (generic_object* system = home.get())
        ai.insertOrderBefore(std::make_unique<goto_order>(system, homeReach * system->radius, true), this);
    ai.insertOrderBefore(std::make_unique<deposit_order>(name, leftoverThreshold, true), this);
    return orderDeferred;
}

void supply_resource_order::describe(std::wstring& out) const
{
    out = describeWithName(kindText(supplyResourceOrderType), client.get());
}

// The field order must match readSupplyResource. Home is not sent, so a received order picks its
// own on its first run.
void supply_resource_order::write(BitStream& out) const
{
    Order::write(out);
    writeCompactUint(out, uidOf(client.get()));
    out.WriteBit(oneShot);
    out.WriteBit(!resource.empty());
    if (!resource.empty())
        writeWideString(out, resource);
}

void supply_resource_order::save(SaveFileWriter& out) const
{
    // One that never ran has no home yet: it is not saved.
    if (!saveKindWhile(out, isLive(client.get()) && home.get()))
        return;
    // The check above guarantees both objects, whose UIDs are read next. The field order must
    // match loadSupplyResource.
    out.write(uint8_t(oneShot));
    writeCompactInt(home.get()->getUID(), out);
    writeCompactInt(client.get()->getUID(), out);
    out.write(uint8_t(!resource.empty()));
    if (!resource.empty())
        writeCommonStringRef(resource, out);
}

namespace {
std::unique_ptr<Order> readSupplyResource(BitStream& in, generic_object*)
{
    const ReadObjectRef target(in);
    // The two bits are the one-shot flag and the name flag. They are counted first because ReadBit
    // returns the bit itself and cannot report a failure.
    if (!target.get() || in.GetNumberOfUnreadBits() < 2)
        return nullptr;
    const bool once = in.ReadBit();
    std::wstring name;
    // A cleared flag means no string follows, and the name stays empty, which selects the build
    // queue.
    if (in.ReadBit() && !readWideString(in, name))
        return nullptr;
    return std::make_unique<supply_resource_order>(target.get(), once, name);
}
} // namespace

void loadSupplyResource(SaveFileReader& in, UnitAI& queue)
{
    const bool once = in.read<uint8_t>() != 0;
    uint32_t homeUID = 0, clientUID = 0;
    readCompactInt(homeUID, in);
    readCompactInt(clientUID, in);
    std::wstring name;
    if (in.read<uint8_t>()) {
        const std::wstring* text = readCommonStringRef(in);
        name = text ? *text : std::wstring();
    }
    auto order = std::make_unique<supply_resource_order>(nullptr, once, name);
    // The reference is taken before the move empties the pointer; the queue owns the order from
    // then on.
    supply_resource_order& placed = *order;
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, clientUID, supply_resource_order::setClient);
    // Resolving the client can take the order out of the queue and leave the reference dangling,
    // so the queue is asked by address before home is resolved.
    if (queue.hasOrder(&placed))
        resolveSavedTarget(queue, placed, homeUID, supply_resource_order::setHome);
}

void supply_resource_order::setClient(Order& order, generic_object* object)
{
    static_cast<supply_resource_order&>(order).client.set(object);
}

void supply_resource_order::setHome(Order& order, generic_object* object)
{
    static_cast<supply_resource_order&>(order).home.set(object);
}

const OrderKindRecords supply_resource_order::records{readSupplyResource, loadSupplyResource};
