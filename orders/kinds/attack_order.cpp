// The attack order: staying hostile, launching craft, closing in and circling, and its records.
#include "orders/kinds/attack_order.h"

#include "design/design_settings.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/design_link.h"
#include "universe/docking.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"

namespace {
// Bits of the saved flag byte: a forced attack that follows anywhere saves 3, a forced one bound
// to a container 1, an unforced bound one 0.
constexpr uint8_t savedForce = 1, savedFollow = 2;
constexpr int armedRole = 5;

bool isShip(const generic_object* object) { return object && object->getKind() == 3; }
} // namespace

// A null containerAtIssue means the target is followed anywhere. The owner is remembered so that a
// target that changes hands ends the attack.
attack_order::attack_order(bool force, generic_object* aim, bool followAnywhere)
    : containerAtIssue(followAnywhere || !aim ? nullptr : aim->getParent()),
      ownerAtIssue(aim ? aim->getOwner() : nullptr), flags(force ? flagForce : 0)
{
    target.set(aim);
}

bool attack_order::stillHostile(const generic_object* unit) const
{
    const generic_object* aim = target.get();
    if (!isLive(aim) || aim->getOwner() != ownerAtIssue)
        return false;
    if (containerAtIssue && aim->getParent() != containerAtIssue)
        return false;
    const empire* theirs = aim->getOwner();
    const empire* ours = unit->getOwner();
    // A target without a valid owner, or a forced attack, needs no enmity between the empires.
    if (!theirs || !theirs->isValid() || (flags & flagForce))
        return true;
    // Each empire's mask is tested against our enemy bits: enemyMask 6 and mask 4 give 4, hostile;
    // mask 1 gives 0, and the attack ends.
    return ours && (ours->enemyMask.load() & theirs->mask) != 0;
}

// Docked craft of armed designs fly out against the target, each with its way back behind the attack.
void attack_order::launchCraft(generic_object* unit)
{
    generic_object* aim = target.get();
    undockAllObjects(unit, [&](generic_object* craft) {
        if (isShip(craft)) {
            const hull_list* design = unitDesign(craft);
            const DesignSettings* settings = designSettings(design);
            if (!design || static_cast<const objHulled*>(craft)->getHull()->roleCode < armedRole ||
                (settings && settings->dockMode == DM_Contested))
                return false;
        }
        ObjectAI* ai = craft->getAI();
        if (!ai)
            return false;
        // Forced, so the craft's attack does not depend on the enemy mask, and bound to the
        // container the target is in now.
        ai->insertBeforeAutomation(std::make_unique<attack_order>(true, aim, false));
        ai->appendOrder(std::make_unique<dock_order>(unit, craft));
        return true;
    });
    // Set even when no craft left, so one order launches once. Neither clone nor the records carry
    // the flag, so a copied or loaded order launches again.
    flags |= flagLaunched;
}

int attack_order::engageAsShip(generic_object* unit)
{
    auto* ship = static_cast<objHulled*>(unit);
    const float range = greatestWeaponRange(unit);
    if (range <= 0) {
        brakeToStop(unit);
        return orderDone;
    }
    const DesignSettings* settings = unitDesignSettings(unit);
    // Missing settings give -1, so the test below treats them like a negative setting: with a
    // range of 100 the ship engages at 60. A setting of 0 stays 0 and never circles.
    float engage = settings ? settings->engagementRange : -1.f;
    if (engage < 0)
        engage = 0.6f * range;
    generic_object* aim = target.get();
    // While the approach is unfinished the order stays, unless the ship has no thrust to complete
    // it.
    if (!approachObject(aim, unit, engage, range)) {
        const MobileMover* mover = mobileMoverOf(unit);
        return !mover || mover->getThrust() <= 0 ? orderDone : orderIdle;
    }
    ship->setTarget(aim, (flags & flagForce) != 0);
    ObjectAI* ai = unit->getAI();
    if (!(engage > 0.001f && engage <= 200) || !ai || !ai->orbits())
        return orderIdle;
    // An engagement range of 60 passes 54 and 27; for a ship of radius 20 the second value is 40,
    // twice its radius.
    circleTarget(unit, *ai, aim, 0.9f * engage, std::max(0.45f * engage, 2 * unit->radius));
    return orderDeferred;
}

// A planet fires each working armed structure whose first effector reaches the target. The smallest reach among
// them is what a planet that can move closes to.
int attack_order::fireAsPlanet(generic_object* unit)
{
    auto& planet = static_cast<objHabitation&>(*unit);
    generic_object* aim = target.get();
    // The gap runs from surface to surface: centres 100 apart with radii 10 and 5 leave 85.
    const float gap = distanceBetween(unit, aim) - unit->radius - aim->radius;
    DesignLink& design = *designLink;
    float smallest = 0;
    bool armed = false, fired = false;
    for (size_t i = 0; i < planet.getStructureTotal(); ++i) {
        SysRef* ref = planet.getStructureRef(i);
        // The effector count must be checked first, since effector 0 is asked for its range below.
        if (!ref->isActive() || planet.getStructure(i).facts.effectorCount == 0)
            continue;
        armed = true;
        const float range = design.effectorRange(ref->system, 0);
        if (range > 0 && (smallest <= 0 || range < smallest))
            smallest = range;
        if (gap <= range) {
            design.fireEffectors(unit, aim, ref->system, *ref);
            fired = true;
        }
    }
    if (!armed)
        return orderDone; // nothing to fight with
    // With a gap of 85 and structures reaching 80 and 50, none fires and the planet closes in by
    // the 50. At a gap of 60 the first fires, so the planet does not chase.
    return fired ? orderIdle : chaseAsPlanet(unit, smallest);
}

int attack_order::chaseAsPlanet(generic_object* unit, float smallestRange)
{
    const MobileMover* mover = mobileMoverOf(unit);
    ObjectAI* ai = unit->getAI();
    if (!mover || mover->getThrust() <= 0.0001f || !ai)
        return orderDone;
    // Stopping at nine tenths of the smallest reach (45 for 50) leaves a margin inside it. The
    // goto may leave the container only if this attack may.
    ai->setOrder(std::make_unique<goto_order>(target.get(), 0.9f * smallestRange, containerAtIssue == nullptr), false);
    return orderDeferred;
}

int attack_order::targetLost(generic_object* unit)
{
    if (isShip(unit))
        static_cast<objHulled*>(unit)->clearTarget(target.get());
    leaveErrand(unit, containerAtIssue);
    return orderDone;
}

int attack_order::execute(generic_object* unit)
{
    // This must come first: the steps below use the target without checking it again.
    if (!stillHostile(unit))
        return targetLost(unit);
    // Craft wait aboard until the unit shares the target's container.
    if (!(flags & flagLaunched) && unit->getParent() == target.get()->getParent())
        launchCraft(unit);
    if (isShip(unit))
        return engageAsShip(unit);
    if (unit->getKind() == kindPlanet)
        return fireAsPlanet(unit);
    return orderDone;
}

std::unique_ptr<Order> attack_order::clone() const
{
    // Passing true leaves the copy without a container; a bound order then takes the target's
    // present one, not the one from its own issue. The owner is also read afresh.
    auto copy = std::make_unique<attack_order>((flags & flagForce) != 0, target.get(), true);
    if (containerAtIssue && target.get())
        copy->containerAtIssue = target.get()->getParent();
    return copy;
}

void attack_order::describe(std::wstring& out) const { out = describeWithName(kindText(OrdT_Attack), target.get()); }

void attack_order::write(BitStream& out) const
{
    // readAttack reads these fields in the same order: a 32-bit UID, the force bit, then the
    // follow bit.
    Order::write(out);
    out.Write(uint32_t(uidOf(target.get())));
    out.WriteBit((flags & flagForce) != 0);
    out.WriteBit(containerAtIssue == nullptr);
}

void attack_order::save(SaveFileWriter& out) const
{
    if (!saveKindWhile(out, isLive(target.get())))
        return;
    writeCompactInt(target.get()->getUID(), out);
    writeSaveByte(uint8_t(((flags & flagForce) ? savedForce : 0) | (containerAtIssue ? 0 : savedFollow)), out);
}

void attack_order::fixTarget(Order& order, generic_object* object)
{
    auto& attack = static_cast<attack_order&>(order);
    attack.target.set(object);
    // A loaded order is built without a target, so its owner is still null; left so, stillHostile
    // would reject any owned target.
    attack.ownerAtIssue = object->getOwner();
}

void attack_order::fixTargetInContainer(Order& order, generic_object* object)
{
    fixTarget(order, object);
    // The record tells only that the attack was bound, not to which container, so the target's
    // parent at load time is taken.
    static_cast<attack_order&>(order).containerAtIssue = object->getParent();
}

namespace {
std::unique_ptr<Order> readAttack(BitStream& in, generic_object*)
{
    uint32_t uid = 0;
    // Both flag bits must be present before either is read, so a short record yields null.
    if (!in.Read(uid) || in.GetNumberOfUnreadBits() < 2)
        return nullptr;
    const bool force = in.ReadBit();
    const bool follow = in.ReadBit();
    generic_object* aim = findObjectByID(uid);
    if (!isLive(aim))
        return nullptr;
    return std::make_unique<attack_order>(force, aim, follow);
}
} // namespace

void loadAttack(SaveFileReader& in, UnitAI& queue)
{
    uint32_t uid = 0;
    readCompactInt(uid, in);
    const uint8_t saved = readSaveByte(in);
    auto order = std::make_unique<attack_order>((saved & savedForce) != 0, nullptr, true);
    attack_order& placed = *order;
    // The order is queued before its target is resolved, because an unresolvable target removes it
    // from the queue. The reference stays good after the move, as the queue holds the same object.
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, uid,
                       (saved & savedFollow) ? attack_order::fixTarget : attack_order::fixTargetInContainer);
}

const OrderKindRecords attack_order::records{readAttack, loadAttack};
