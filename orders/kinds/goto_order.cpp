// The goto order and its records.
#include "orders/kinds/goto_order.h"

#include "foundation/bit_stream.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/mobile_mover.h"

namespace {
// Files before this version carry nothing after a goto record's kind byte.
constexpr int32_t versionWithGotoRecord = 22;
} // namespace

// Steers a unit to an object and ends on arrival, on losing the target or for lack of thrust. A
// target's container is remembered only when the order is not to follow anywhere, and leaving it
// then ends the chase. The order travels with its target's uid and distance; saved games also keep
// whether a container was at issue. Loading queues the order first and fills in its target through
// one of the fix functions.
goto_order::goto_order(generic_object* aim, float reach, bool followAnywhere)
    : containerAtIssue(followAnywhere || !aim ? nullptr : aim->getParent()),
      distance(reach < 0 && aim ? aim->radius : reach)
{
    target.set(aim);
}

int goto_order::execute(generic_object* unit)
{
    generic_object* aim = target.get();
    MobileMover* mover = mobileMoverOf(unit);
    if (!isLive(aim) || !mover || mover->getThrust() < 0.0001f) {
        stopUnit(unit);
        return orderDone;
    }
    // Measured between centres: unit radius 2, distance 10 and a target reach radius of 5 give 17.
    const float reach = unit->radius + distance + reachRadius(aim);
    if (distanceBetween(unit, aim) > reach) {
        // Tested only while still out of reach, so a unit that is already close enough finishes
        // normally even if the target has changed container.
        if (containerAtIssue && aim->getParent() != containerAtIssue) {
            stopUnit(unit);
            return orderDone;
        }
        mover->setTarget(aim);
        return orderIdle;
    }
    coastToHalt(unit, *mover);
    return orderDone;
}

std::unique_ptr<Order> goto_order::clone() const
{
    generic_object* aim = target.get();
    // The constructor is told to follow anywhere so that it sets no container; the next lines set
    // one only if this order had one. It is the target's present container, not the one first
    // remembered.
    auto copy = std::make_unique<goto_order>(aim, distance, true);
    if (containerAtIssue && aim)
        copy->containerAtIssue = aim->getParent();
    return copy;
}

void goto_order::describe(std::wstring& out) const { out = describeWithName(kindText(OrdT_Goto), target.get()); }

// The container is not sent, so readGoto builds an order that follows anywhere.
void goto_order::write(BitStream& out) const
{
    Order::write(out);
    writeCompactUint(out, uidOf(target.get()));
    out.Write(distance);
}

void goto_order::save(SaveFileWriter& out) const
{
    if (!saveKindWhile(out, isLive(target.get())))
        return;
    out.write(uint32_t(target.get()->getUID()));
    // Only the fact that a container matters is saved; fixTargetInContainer takes the container
    // from the target's parent on loading.
    out.write(uint8_t(containerAtIssue ? 1 : 0));
    out.write(distance);
}

void goto_order::fixTarget(Order& order, generic_object* aim) { static_cast<goto_order&>(order).target.set(aim); }

void goto_order::fixTargetInContainer(Order& order, generic_object* aim)
{
    auto& go = static_cast<goto_order&>(order);
    go.target.set(aim);
    go.containerAtIssue = aim->getParent();
}

namespace {
std::unique_ptr<Order> readGoto(BitStream& in, generic_object*)
{
    const ReadObjectRef aim(in);
    float distance = 0;
    if (!in.Read(distance) || !aim.get())
        return nullptr;
    return std::make_unique<goto_order>(aim.get(), distance, true);
}
} // namespace

void loadGoto(SaveFileReader& in, UnitAI& queue)
{
    // Must return before reading anything: older files have no fields here, and reading would
    // consume the record that follows.
    if (in.version() < versionWithGotoRecord)
        return;
    const uint32_t uid = in.read<uint32_t>();
    const bool inContainer = in.read<uint8_t>() != 0;
    // The constructor is private, so make_unique cannot call it. The distance is taken as saved,
    // without the replacement of negative values.
    auto order = std::unique_ptr<goto_order>(new goto_order(in.read<float>()));
    goto_order& placed = *order;
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, uid, inContainer ? goto_order::fixTargetInContainer : goto_order::fixTarget);
}

const OrderKindRecords goto_order::records{readGoto, loadGoto};
