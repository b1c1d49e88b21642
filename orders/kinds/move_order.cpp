// The move order and its records.
#include "orders/kinds/move_order.h"

#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/mobile_mover.h"

// Flies a unit to a fixed point and ends when it is near enough or lacks the thrust to get there.
// Each step tests the distance afresh, so the order keeps no progress of its own. Only point and
// slack are copied or recorded; the constructor works out the squared slack again for clones and
// for both readers.
move_order::move_order(const irr::core::vector3df& at, float arrivalSlack)
    : point(at), slack(arrivalSlack), slackSquared(arrivalSlack * arrivalSlack)
{
}

int move_order::execute(generic_object* unit)
{
    MobileMover* mover = mobileMoverOf(unit);
    if (!mover || mover->getThrust() < 0.0001f) {
        stopUnit(unit);
        return orderDone;
    }
    // The two squares added, not the square of the sum: radius 10 and slack 5 arrive within sqrt(125).
    if (unit->getPosition().getDistanceFromSQ(point) > unit->radius * unit->radius + slackSquared) {
        // Set again at each step, so a destination changed in between is put back.
        mover->setDestination(point);
        return orderIdle;
    }
    // Replaces the old destination, which the unit would otherwise keep flying to after arriving
    // within the slack.
    stopUnit(unit);
    return orderDone;
}

std::unique_ptr<Order> move_order::clone() const { return std::make_unique<move_order>(point, slack); }

void move_order::describe(std::wstring& out) const { out = kindText(OrdT_Move); }

void move_order::write(BitStream& out) const
{
    Order::write(out);
    out.WriteVector(point);
    out.Write(slack);
}

void move_order::save(SaveFileWriter& out) const
{
    Order::save(out);
    writeVector(point, out);
    out.write(slack);
}

namespace {
std::unique_ptr<Order> readMove(BitStream& in, generic_object*)
{
    irr::core::vector3df point;
    float slack = 0;
    // A record cut short yields no order rather than one with a half-read point.
    if (!in.ReadVector(point) || !in.Read(slack))
        return nullptr;
    return std::make_unique<move_order>(point, slack);
}

void loadMove(SaveFileReader& in, UnitAI& queue)
{
    const irr::core::vector3df point = readVector(in);
    const float slack = in.read<float>();
    queue.appendOrder(std::make_unique<move_order>(point, slack));
}
} // namespace

const OrderKindRecords move_order::records{readMove, loadMove};
