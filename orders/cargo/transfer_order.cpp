// The transfer order: reaching the partner, the amount by mode, the exchange, and its records.
#include "orders/cargo/transfer_order.h"

#include <algorithm>

#include "empire/resources.h"
#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/mobile_mover.h"
#include "universe/object_lock_guard.h"
#include "universe/object_state.h"

namespace {
// How near the unit comes to exchange, and within what it counts as there while still far.
constexpr float exchangeRange = 3;
constexpr float exchangeCloseRange = 32;
// Below this a keep is no keep, and a full transfer leaves at most this much behind.
constexpr float smallestKeep = 0.01f;
constexpr float leftOver = 0.001f;

// A unit without a mover is never in orbit.
bool orbitsTarget(const generic_object* unit, const generic_object* target)
{
    const MobileMover* mover = mobileMoverOf(unit);
    return mover && mover->getOrbitTarget() == target;
}
} // namespace

// A bound order remembers the target's parent as it is now. With a null target, as in loading, the
// binding waits for setTarget.
transfer_order::transfer_order(unsigned char transferMode, generic_object* object, float wanted,
                               const std::wstring& resourceName, bool follow, float kept)
    : mode(transferMode), amount(wanted), remaining(wanted), keep(kept), followAnywhere(follow),
      descriptor(getResourceDescriptor(resourceName)), resource(resourceName)
{
    target.set(object);
    if (!follow && object)
        containerAtIssue.set(object->getParent());
}

std::unique_ptr<Order> transfer_order::clone() const
{
    return std::make_unique<transfer_order>(mode, target.get(), amount, resource, true);
}

// Serves both exchange paths, so each mode means the same on either. The direction bit is masked
// off, since it does not affect the amount. TM_All_Amount also updates the running remainder, so
// call this once per exchange.
bool transfer_order::amountFor(float available, float room, float& x, bool& goesOn)
{
    goesOn = false;
    switch (mode & ~TM_From) {
    case TM_Amount: x = std::min({amount, available, room}); return true;
    case TM_All_Amount:
        // With 100 wanted, 40 available and ample room, 40 moves now and 60 remains for later
        // steps.
        x = std::min({remaining, available, room});
        remaining -= x;
        goesOn = remaining > 0;
        // The count is refilled when the order completes, so running it again starts from the full
        // amount.
        if (!goesOn)
            remaining = amount;
        return true;
    // Here the amount is a share: 0.5 of 80 available moves 40, if there is room.
    case TM_Percent: x = std::min(amount * available, room); return true;
    case TM_All_Full:
        x = std::min(available, room);
        // With 100 available and room for 30, 70 stays behind and the order goes on. The small
        // tolerance keeps rounding remnants from holding it open.
        goesOn = available - x > leftOver;
        return true;
    // An unknown mode moves nothing, and the callers end the order.
    default: return false;
    }
}

int transfer_order::execute(generic_object* unit)
{
    generic_object* partner = target.get();
    generic_object* bound = containerAtIssue.get();
    // A bound order needs both the unit and the partner still in the container it was issued in;
    // an unbound one only needs the partner to be somewhere.
    const bool reachable = isLive(partner) && partner->getParent() &&
        (!bound || (partner->getParent() == bound && unit->getParent() == bound));
    // Goods change hands only within one empire and its allies: another's planet is neither drained nor filled.
    if (!reachable || amount <= 0 || !mayTrade(*unit, *partner)) {
        brakeToStop(unit);
        return orderDone;
    }
    // The code below touches both objects without a lock, so it is only for a partner this thread
    // ticks.
    if (!partner->tickedByThisThread())
        return exchangeAcross(*unit, *partner);
    const bool taking = mode & TM_From;
    generic_object& source = taking ? *partner : *unit;
    generic_object& destination = taking ? *unit : *partner;
    State* from = source.findState(resource);
    const float available = from ? from->getAvailable() : 0;
    // A source holding less than it must keep has nothing to give: a keep of 50 with 30 available
    // ends the order. A source in another container is not judged yet, as its stock may change
    // before the unit arrives.
    if (keep >= smallestKeep && source.getParent() == unit->getParent() && keep > available) {
        brakeToStop(unit);
        return orderDone;
    }
    // Being in orbit counts as having arrived. Otherwise this runs each step until the approach
    // succeeds, and a unit that cannot move gives up.
    if (!orbitsTarget(unit, partner) && !approachObject(partner, unit, exchangeRange, exchangeCloseRange))
        return canMove(*unit) ? orderIdle : orderDone;
    if (available <= 0) {
        // TM_All_Amount waits for the source to be restocked; the other modes end on an empty
        // source.
        if ((mode & ~TM_From) == TM_All_Amount)
            return orderIdle;
        brakeToStop(unit);
        return orderDone;
    }
    State& to = destination.getOrCreateState(resource);
    float x = 0;
    bool goesOn = false;
    if (!amountFor(available, freeRoom(destination, to), x, goesOn)) {
        brakeToStop(unit);
        return orderDone;
    }
    // Of 100 available with a keep of 30, a wanted 90 is cut to 70. The result can be negative
    // when a tiny keep exceeds the stock, hence the check for x above zero.
    if (keep > available - x)
        x = available - keep;
    if (x > 0) {
        removeStateAmount(source, *from, x);
        addStateAmount(to, destination, x);
    }
    if (goesOn)
        return orderIdle;
    brakeToStop(unit);
    return orderDone;
}

// The partner's states are read and changed only under its lock, once the unit is there; the unit's own side of the
// exchange is made after that lock is given back (while a processing thread holds another system's lock, its own
// system is given up: another thread may change the unit meanwhile). The same amounts as an exchange on one thread.
int transfer_order::exchangeAcross(generic_object& unit, generic_object& partner)
{
    if (!orbitsTarget(&unit, &partner) && !approachObject(&partner, &unit, exchangeRange, exchangeCloseRange))
        return canMove(unit) ? orderIdle : orderDone;
    const bool taking = mode & TM_From;
    State* own = unit.findState(resource);
    float available = taking || !own ? 0.f : own->getAvailable();
    // Without a state of its own the unit's room is worked out from the descriptor, so no state
    // has to be created before it is known that goods will move.
    const float ownRoom = own ? freeRoom(unit, *own) : freeCargoFor(unit, descriptor);
    float x = 0;
    bool goesOn = false;
    bool settled = false, proceeds = false;
    {
        ObjectLockGuard hold(partner);
        // The partner may have been removed while this thread waited for the lock.
        if (!partner.isValid())
            return orderDone;
        State* theirs = partner.findState(resource);
        // When taking, the stock is only known now; when giving, it was read from the unit before
        // the lock.
        if (taking)
            available = theirs ? theirs->getAvailable() : 0;
        // As in execute, a keep counts only where source and unit share a container. A giving unit
        // is its own source, so it always qualifies.
        const bool keeps = keep >= smallestKeep && (!taking || partner.getParent() == unit.getParent());
        proceeds = available > 0 && !(keeps && keep > available);
        if (proceeds) {
            // The partner gets a new state only once there are goods to give it. When taking, a
            // positive stock already proves that the state exists.
            if (!taking)
                theirs = &partner.getOrCreateState(resource);
            const float room = taking ? ownRoom : freeRoom(partner, *theirs);
            settled = amountFor(available, room, x, goesOn);
            if (keep > available - x)
                x = available - keep;
            if (settled && x > 0) {
                if (taking)
                    removeStateAmount(partner, *theirs, x);
                else
                    addStateAmount(*theirs, partner, x);
            }
        }
    }
    // Creating the state changes the unit, so it waits until the lock is released.
    if (proceeds && taking && !own)
        own = &unit.getOrCreateState(resource);
    if (settled && x > 0) {
        // Mirrors the partner's side with the same x, so the total is preserved. When giving, own
        // cannot be null, since x above zero needs stock from it.
        if (taking)
            addStateAmount(*own, unit, x);
        else
            removeStateAmount(unit, *own, x);
    }
    if (settled && goesOn)
        return orderIdle;
    // The same waiting rule as in execute: an empty source does not end TM_All_Amount.
    if (available <= 0 && (mode & ~TM_From) == TM_All_Amount)
        return orderIdle;
    brakeToStop(&unit);
    return orderDone;
}

void transfer_order::describe(std::wstring& out) const
{
    generic_object* partner = target.get();
    if (!partner) {
        out.clear();
        return;
    }
    const bool taking = mode & TM_From;
    // Falls back to the resource's internal name when there is no descriptor or it has no display
    // name.
    const std::wstring& what = descriptor && !descriptor->displayName.empty() ? descriptor->displayName : resource;
    out = (taking ? orderText(OrderText::Take) : kindText(OrdT_Transfer)) + L" " + what + L" " +
        describeWithName(orderText(taking ? OrderText::From : OrderText::To), partner);
}

void transfer_order::write(BitStream& out) const
{
    if (!target.get()) {
        // Without a target only the unspecified kind is written, with no fields after it.
        out.Write(uint8_t(OrdT_Unspecified));
        return;
    }
    Order::write(out);
    // The fields must stay in the order readTransfer expects. The remaining amount is not sent, so
    // a received order starts with all of it to move.
    writeWideString(out, resource);
    writeCompactUint(out, uidOf(target.get()));
    out.Write(mode);
    out.Write(amount);
    out.Write(keep);
    out.WriteBit(followAnywhere);
}

void transfer_order::save(SaveFileWriter& out) const
{
    if (!saveKindWhile(out, isLive(target.get())))
        return;
    // The order must match loadTransfer. The remainder is saved, so a partly finished transfer
    // resumes where it stood; the container is not, and setTarget takes it from the target's
    // parent.
    writeCompactInt(target.get()->getUID(), out);
    out.write(uint8_t(followAnywhere));
    out.write(amount);
    out.write(remaining);
    out.write(keep);
    out.write(mode);
    writeCommonStringRef(resource, out);
}

namespace {
std::unique_ptr<Order> readTransfer(BitStream& in, generic_object*)
{
    std::wstring resource;
    if (!readWideString(in, resource) || resource.empty())
        return nullptr;
    const ReadObjectRef target(in);
    uint8_t mode = 0;
    float amount = 0, keep = 0;
    // The last test makes sure a bit is left for the follow flag, because ReadBit cannot report
    // that the data ran out.
    if (!target.get() || !in.Read(mode) || !in.Read(amount) || !in.Read(keep) || !in.GetNumberOfUnreadBits())
        return nullptr;
    const bool follow = in.ReadBit();
    return std::make_unique<transfer_order>(mode, target.get(), amount, resource, follow, keep);
}
} // namespace

void loadTransfer(SaveFileReader& in, UnitAI& queue)
{
    uint32_t uid = 0;
    readCompactInt(uid, in);
    const bool follow = in.read<uint8_t>() != 0;
    const float amount = in.read<float>();
    const float remaining = in.read<float>();
    const float keep = in.read<float>();
    const uint8_t mode = in.read<uint8_t>();
    const std::wstring* resource = readCommonStringRef(in);
    // Built without a target, which is known only by its UID until resolveSavedTarget supplies it
    // through setTarget.
    auto order = std::make_unique<transfer_order>(mode, nullptr, amount, resource ? *resource : std::wstring(),
                                                  follow, keep);
    // The constructor set this to the full amount, so the saved progress has to be put back.
    order->remaining = remaining;
    transfer_order& placed = *order;
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, uid, transfer_order::setTarget);
}

// Does the binding that the constructor could not do for a loaded order. The cast relies on this
// being passed only with transfer orders.
void transfer_order::setTarget(Order& order, generic_object* object)
{
    auto& transfer = static_cast<transfer_order&>(order);
    transfer.target.set(object);
    if (!transfer.followAnywhere && object)
        transfer.containerAtIssue.set(object->getParent());
}

const OrderKindRecords transfer_order::records{readTransfer, loadTransfer};
