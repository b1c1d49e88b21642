// Looking for work for a tool, and the work order's records.
#include "orders/kinds/internal/work_order.h"

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/object_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/hulled.h"

namespace {
// Finds the best object near a ship for one tool and puts a tool order for it in front of the work
// order. A clock spaces the searches. ToolSearch is handed to visitNeighbours, judges objects in
// accept and leaves the winner in best. The interval is saved to file but is not in the network
// record, so an order read from there gets the default of 1000 ms.
constexpr unsigned defaultInterval = 1000;
constexpr size_t longestWiredTool = 255;

// Unowned objects, those of an invalid empire, the unit's own and its allies' qualify; a unit
// without an owner gets only the first two.
bool mayWorkOn(const generic_object* unit, const generic_object* object)
{
    const empire* owner = object->getOwner();
    if (!owner || !owner->isValid() || owner == unit->getOwner())
        return true;
    return unit->getOwner() && unit->getOwner()->isAllied(owner);
}

generic_object* systemAbove(generic_object* unit)
{
    for (generic_object* up = unit->getParent(); up; up = up->getParent())
        if (up->getKind() == kindSystem || up->getKind() == kindGalaxy)
            return up;
    return nullptr;
}
} // namespace

ToolSearch::ToolSearch(objHulled& searcher, const std::wstring& toolName)
    : unit(searcher), tool(toolName), canMove(mobileMoverOf(&searcher) != nullptr),
      reach(searcher.getMaxRange(toolName) + searcher.radius)
{
}

bool ToolSearch::accept(generic_object* object)
{
    if (object == &unit || !isLive(object) || !mayWorkOn(&unit, object))
        return false;
    // A unit that cannot move is limited to what its tool reaches: range 50 and radius 5 against
    // an object of radius 10 allow a distance of 65, compared squared.
    const float distanceSQ = (object->getPosition() - unit.getPosition()).getLengthSQ();
    if (!canMove && distanceSQ > (object->radius + reach) * (object->radius + reach))
        return false;
    const double rating = unit.getToolWeight(object, tool, false); // a tool without weighing rates 1
    if (!(rating > bestScore))
        return false;
    // Distance weighs by its square: a rating of 4 at distance 10 scores 0.04, a rating of 1 at
    // distance 2 scores 0.25. The floor keeps a shared position from dividing by zero.
    const double score = rating / std::max(distanceSQ, 1e-6f);
    if (score > bestScore) {
        best = object;
        bestScore = score;
    }
    return false;
}

work_order::work_order(unsigned every, const std::wstring& toolName)
    : interval(every), nextCheck(orderClockNow() + every), tool(*internCommonString(toolName))
{
}

int work_order::execute(generic_object* unit)
{
    if (unit->getKind() != kindHulled)
        return orderDone;
    const unsigned now = orderClockNow();
    // Between checks, a unit that has changed container since the last one holds the queue with
    // orderWorking; otherwise the order is idle.
    if (now < nextCheck)
        return unit->getParent() != lastContainer ? orderWorking : orderIdle;
    // Set before the early returns below, so a fruitless check also waits a whole interval.
    nextCheck = now + interval;
    lastContainer = unit->getParent();
    generic_object* system = systemAbove(unit);
    if (!system || system->getKind() == kindGalaxy)
        return orderIdle;
    auto& ship = static_cast<objHulled&>(*unit);
    if (ship.getMaxRange(tool) <= 0)
        return orderDone; // the design has no subsystem with the tool
    ObjectAI* ai = unit->getAI();
    if (ai && (ai->stance != AIS_Engage || leavesDefenceToFleet(*ai)))
        return orderIdle;
    ToolSearch search(ship, tool);
    unit->visitNeighbours(search, 2);
    if (!search.best || !ai)
        return orderIdle;
    if (!ai->hasOrderAfter(this, false) && unit->getParent())
        ai->appendOrder(std::make_unique<goto_order>(unit->getParent(), 0.95f * unit->getParent()->radius, true));
    // Neither forced nor following anywhere, so the tool order ends when the target is useless,
    // changes owner or leaves its container. Passing the unit lets a colonising tool take its
    // claim.
    ai->insertOrderBefore(std::make_unique<use_tool_order>(tool, unit, search.best, false, false), this);
    return orderDeferred;
}

void work_order::describe(std::wstring& out) const { out = kindText(OrdT_Work) + L" " + tool; }

void work_order::write(BitStream& out) const
{
    // Tested before the kind is written, so that too long a name leaves no partial record.
    if (tool.size() > longestWiredTool)
        return;
    Order::write(out);
    writeWideString(out, tool);
}

void work_order::save(SaveFileWriter& out) const
{
    Order::save(out);
    writeCommonStringRef(tool, out);
    out.write(uint32_t(interval));
}

namespace {
std::unique_ptr<Order> readWork(BitStream& in, generic_object*)
{
    std::wstring tool;
    if (!readWideString(in, tool) || tool.empty())
        return nullptr;
    return std::make_unique<work_order>(defaultInterval, tool);
}

void loadWork(SaveFileReader& in, UnitAI& queue)
{
    const std::wstring* tool = readCommonStringRef(in);
    const uint32_t interval = in.read<uint32_t>();
    // The time of the next check is not saved; the constructor starts a full interval from the
    // load.
    queue.appendOrder(std::make_unique<work_order>(interval, tool ? *tool : std::wstring()));
}
} // namespace

const OrderKindRecords work_order::records{readWork, loadWork};
