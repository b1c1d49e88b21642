// The guard order and its records.
#include "orders/kinds/guard_order.h"

#include <algorithm>

#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"

// Keeps a hulled unit within weapon range of the object it guards. Construction records the unit's
// stance and switches it to holding position, and destruction puts the recorded stance back. When
// the object gets too far away, execute hands the approach to a goto_order and resumes guarding
// afterwards. Copying and loading use the private constructor, which leaves the stance alone.
guard_order::guard_order(generic_object* object, generic_object* guardingUnit)
{
    guarded.set(object);
    guarding.set(guardingUnit);
    if (ObjectAI* ai = guardingUnit ? guardingUnit->getAI() : nullptr) {
        savedStance = static_cast<unsigned char>(ai->stance);
        ai->stance = AIS_HoldPosition;
    }
}

guard_order::~guard_order()
{
    generic_object* unit = guarding.get();
    // The unit may have gone or lost its handler before the order does, so each is tested before
    // the stance is written.
    if (unit && unit->isValid() && unit->getAI())
        unit->getAI()->stance = AIStance(savedStance);
}

int guard_order::execute(generic_object* unit)
{
    generic_object* object = guarded.get();
    if (unit->getKind() != kindHulled || !isLive(object) || !isLive(guarding.get()) || unit == object)
        return orderDone;
    const float d = distanceBetween(unit, object);
    // The greatest weapon range is the leash: within it the unit stays where it is.
    const float leash = greatestWeaponRange(unit);
    if (d <= leash)
        return orderIdle;
    // The approach stops well inside the leash, so that small movements do not start another one
    // at once. Radii 5 and 2 give 14; with range 100 the distance passed on is max(14, 50) = 50.
    const float close = 2 * (object->radius + unit->radius);
    if (ObjectAI* ai = unit->getAI())
        ai->setOrder(std::make_unique<goto_order>(object, std::max(close, leash / 2), true), false);
    return orderDeferred;
}

std::unique_ptr<Order> guard_order::clone() const
{
    // The public constructor would record the holding stance already in force as the one to
    // restore; the original stance is copied instead.
    auto copy = std::unique_ptr<guard_order>(new guard_order());
    copy->guarded.set(guarded.get());
    copy->guarding.set(guarding.get());
    copy->savedStance = savedStance;
    return copy;
}

// Here the public constructor is right: another unit takes over the guarding, and its own stance
// must be recorded and switched.
std::unique_ptr<Order> guard_order::cloneFor(generic_object* unit) const
{
    return std::make_unique<guard_order>(guarded.get(), unit);
}

void guard_order::describe(std::wstring& out) const { out = describeWithName(kindText(OrdT_Guard), guarded.get()); }

// The guarding unit is not sent; readGuard is given it by its caller.
void guard_order::write(BitStream& out) const
{
    Order::write(out);
    writeCompactUint(out, uidOf(guarded.get()));
}

void guard_order::save(SaveFileWriter& out) const
{
    // Both objects must be live, because the loader reads both uids and the stance whenever the
    // record exists.
    if (!saveKindWhile(out, isLive(guarded.get()) && isLive(guarding.get())))
        return;
    writeCompactInt(guarded.get()->getUID(), out);
    writeCompactInt(guarding.get()->getUID(), out);
    out.write(savedStance);
}

namespace {
std::unique_ptr<Order> readGuard(BitStream& in, generic_object* unit)
{
    const ReadObjectRef object(in);
    return object.get() ? std::make_unique<guard_order>(object.get(), unit) : nullptr;
}
} // namespace

void loadGuard(SaveFileReader& in, UnitAI& queue)
{
    uint32_t guardedUID = 0, guardingUID = 0;
    readCompactInt(guardedUID, in);
    readCompactInt(guardingUID, in);
    auto order = std::unique_ptr<guard_order>(new guard_order());
    // The stance comes from the file and not from the unit, which was already holding position
    // when the game was saved.
    order->savedStance = in.read<uint8_t>();
    guard_order& placed = *order;
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, guardedUID, guard_order::setGuarded);
    // Resolving the first target can take the order out of the queue and destroy it, so `placed`
    // may be used again only if the queue still has it.
    if (queue.hasOrder(&placed))
        resolveSavedTarget(queue, placed, guardingUID, guard_order::setGuarding);
}

void guard_order::setGuarded(Order& order, generic_object* object)
{
    static_cast<guard_order&>(order).guarded.set(object);
}

void guard_order::setGuarding(Order& order, generic_object* unit)
{
    static_cast<guard_order&>(order).guarding.set(unit);
}

const OrderKindRecords guard_order::records{readGuard, loadGuard};
