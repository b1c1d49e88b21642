// The tool order: holding a colonisation claim, closing in, handing the target to the tool and its records.
#include "orders/kinds/use_tool_order.h"

#include <algorithm>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "design/design_settings.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"

namespace {
// Keeps a ship's tool on one target and carries that order through copies, network records and
// save files. Each step checks that the target still has the owner and, unless it may be followed
// anywhere, the container noted at issue, then that the tool has range and use for it, then closes
// in and hands the target over. The colonisation claim is taken in the constructor and released in
// the destructor. Loading queues the order before its target is resolved; the fix functions then
// set the target and what it is compared with.
constexpr uint8_t savedFollow = 1, savedClaimant = 2, savedForce = 4;
constexpr int32_t firstVersionWithClaimantID = 13;
} // namespace

const std::wstring& colonizerToolName()
{
    static const std::wstring name = L"Colonizer";
    return name;
}

use_tool_order::use_tool_order(const std::wstring& toolName, generic_object* unit, generic_object* aim, bool forced,
                               bool followAnywhere)
    : tool(*internCommonString(toolName)), containerAtIssue(followAnywhere || !aim ? nullptr : aim->getParent()),
      ownerAtIssue(aim ? aim->getOwner() : nullptr), force(forced)
{
    target.set(aim);
    // The claim needs a unit. clone and loadUseTool pass none, so neither claims the planet a
    // second time, and a copy without a claimant releases nothing when it ends.
    if (unit && aim && aim->getKind() == kindPlanet && tool == colonizerToolName() && unit->getOwner()) {
        claimant = unit->getOwner();
        claimant->claimColonizeTarget(aim);
    }
}

use_tool_order::~use_tool_order()
{
    if (claimant && target.get())
        claimant->releaseColonizeTarget(target.get());
}

bool use_tool_order::targetHolds() const
{
    const generic_object* aim = target.get();
    // Owners are compared even when there was none at issue: an unowned planet that an empire has
    // settled since fails here. A null container means the target may be followed anywhere.
    return isLive(aim) && aim->getOwner() == ownerAtIssue && (!containerAtIssue || aim->getParent() == containerAtIssue);
}

void use_tool_order::finish(generic_object* unit)
{
    static_cast<objHulled*>(unit)->clearToolTarget(target.get(), tool);
    leaveErrand(unit, containerAtIssue);
}

int use_tool_order::execute(generic_object* unit)
{
    if (unit->getKind() != kindHulled)
        return orderDone;
    auto* ship = static_cast<objHulled*>(unit);
    if (!targetHolds()) {
        finish(unit);
        return orderDone;
    }
    generic_object* aim = target.get();
    const float range = ship->getMaxRange(tool);
    if (range <= 0)
        return orderDone;
    // The rating counts only while ship and target share a parent, so a ship on its way between
    // containers is not stopped by it. Force skips the rating but not the need for a mover.
    if ((!force && unit->getParent() == aim->getParent() && ship->getToolWeight(aim, tool, false) <= 0) ||
        !mobileMoverOf(unit)) {
        finish(unit);
        return orderDone;
    }
    if (!approachObject(aim, unit, range / 2, range))
        return orderIdle;
    ship->setToolTarget(aim, true, tool);
    ObjectAI* ai = unit->getAI();
    const DesignSettings* settings = unitDesignSettings(unit);
    if (!ai || !settings || !settings->orbits)
        return orderIdle;
    // With radii of 10 and 2 and a range of 50, w is 62, so circleTarget gets 55.8 and the larger
    // of 27.9 and 4. Above 200 no circling starts, though the tool has its target already.
    const float w = aim->radius + unit->radius + range;
    if (w > 200)
        return orderIdle;
    circleTarget(unit, *ai, aim, 0.9f * w, std::max(0.45f * w, 2 * unit->radius));
    return orderDeferred;
}

std::unique_ptr<Order> use_tool_order::clone() const
{
    // Passing true leaves the container null until the recorded values are copied below, which
    // hold the copy to the state at issue and not to the target's present one.
    auto copy = std::make_unique<use_tool_order>(tool, nullptr, target.get(), force, true);
    copy->containerAtIssue = containerAtIssue;
    copy->ownerAtIssue = ownerAtIssue;
    return copy;
}

void use_tool_order::describe(std::wstring& out) const
{
    out.clear();
    if (!target.get())
        return;
    out = kindText(OrdT_Use_Tool) + L" " + tool + L" " + describeWithName(orderText(OrderText::On), target.get());
}

void use_tool_order::write(BitStream& out) const
{
    Order::write(out);
    // readUseTool takes the fields in this same order: tool, UID, force, follow.
    writeWideString(out, tool);
    writeCompactUint(out, uidOf(target.get()));
    out.WriteBit(force);
    out.WriteBit(containerAtIssue == nullptr);
}

void use_tool_order::save(SaveFileWriter& out) const
{
    if (!saveKindWhile(out, isLive(target.get())))
        return;
    writeCompactInt(target.get()->getUID(), out);
    const bool claimed = claimant && claimant->isValid();
    // A forced order that follows anywhere and has no claim saves 1 + 4 = 5. The claimant's ID
    // byte comes next only when the claimant bit is set, which tells the loader whether to read
    // it.
    out.write(uint8_t((containerAtIssue ? 0 : savedFollow) | (claimed ? savedClaimant : 0) | (force ? savedForce : 0)));
    if (claimed)
        out.write(uint8_t(claimant->ID));
    writeCommonStringRef(tool, out);
}

void use_tool_order::fixTarget(Order& order, generic_object* object)
{
    auto& use = static_cast<use_tool_order&>(order);
    use.target.set(object);
    // The owner at issue is not saved, so the one the object has when its UID is resolved becomes
    // the owner to compare with.
    use.ownerAtIssue = object->getOwner();
}

void use_tool_order::fixTargetInContainer(Order& order, generic_object* object)
{
    fixTarget(order, object);
    static_cast<use_tool_order&>(order).containerAtIssue = object->getParent();
}

namespace {
// The receiving unit makes the claim, as if its own side had given the order.
std::unique_ptr<Order> readUseTool(BitStream& in, generic_object* unit)
{
    std::wstring tool;
    if (!readWideString(in, tool) || tool.empty())
        return nullptr;
    const ReadObjectRef aim(in);
    if (!isLive(aim.get()) || in.GetNumberOfUnreadBits() < 2)
        return nullptr;
    const bool force = in.ReadBit();
    const bool follow = in.ReadBit();
    return std::make_unique<use_tool_order>(tool, unit, aim.get(), force, follow);
}

// Files from before empires had saved IDs name an object whose owner held the claim.
empire* readClaimant(SaveFileReader& in)
{
    if (in.version() < firstVersionWithClaimantID) {
        uint32_t uid = 0;
        readCompactInt(uid, in);
        generic_object* holder = findObjectByID(uid);
        return holder ? holder->getOwner() : nullptr;
    }
    empire* found = getEmpireByID(in.read<uint8_t>());
    return found && found->isValid() ? found : nullptr;
}
} // namespace

void loadUseTool(SaveFileReader& in, UnitAI& queue)
{
    uint32_t uid = 0;
    readCompactInt(uid, in);
    const uint8_t saved = in.read<uint8_t>();
    empire* claimant = (saved & savedClaimant) ? readClaimant(in) : nullptr;
    const std::wstring* tool = readCommonStringRef(in);
    auto order = std::make_unique<use_tool_order>(tool ? *tool : std::wstring(), nullptr, nullptr,
                                                  (saved & savedForce) != 0, true);
    order->claimant = claimant; // the empire's saved sets hold the claim already
    use_tool_order& placed = *order;
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, uid,
                       (saved & savedFollow) ? use_tool_order::fixTarget : use_tool_order::fixTargetInContainer);
}

const OrderKindRecords use_tool_order::records{readUseTool, loadUseTool};
