// Deposit and collect: when they act, the searches that pick their partner, and their records.
#include "orders/cargo/internal/stock_orders.h"

#include "design/design_settings.h"
#include "design/hull_list.h"
#include "empire/resources.h"
#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/cargo/transfer_order.h"
#include "orders/fleet_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"

namespace {
// How often each order looks at the unit's stock, in game milliseconds.
constexpr unsigned checkInterval = 1000;
// A collector stops gathering at this share of what it can hold.
constexpr float collectedEnough = 0.95f;
// How many of the system's children one collect step looks at.
constexpr unsigned collectScanStep = 10;
// Whether the design lets the object take deposits: planets and stations by default, never mobile ships.
bool takesDeposits(const generic_object& unit, const generic_object& x)
{
    // The giver's design chooses which classes of receiver it wants; a giver without design
    // settings accepts all three.
    const DesignSettings* own = unitDesignSettings(&unit);
    const bool mobile = own ? own->depositMobile : true, planets = own ? own->depositPlanets : true,
               stations = own ? own->depositStations : true;
    if (x.getKind() == kindPlanet)
        return planets;
    if (x.getKind() != kindHulled)
        return true;
    // A ship or station has to agree as well: without settings, or with deposits disallowed, it is
    // refused before the giver's choice counts.
    const hull_list* design = unitDesign(&x);
    const DesignSettings* theirs = designSettings(design);
    if (!theirs || !theirs->allowDeposit)
        return false;
    const int role = design->roleCode;
    // Role codes 3 and 7 are judged by the station setting, every other role by the mobile one.
    return (role == 3 || role == 7) ? stations : mobile;
}

// The best object to unload into: the most room for the unit's stock, nearest first.
generic_object* depositTarget(generic_object& unit, const std::wstring& resource, float threshold, float available)
{
    const bool moves = canMove(unit);
    generic_object* best = nullptr;
    double bestScore = 0;
    offerCandidates(unit, [&](generic_object* x) {
        if (x == &unit || !x->isValid() || x->getOwner() != unit.getOwner() || !takesDeposits(unit, *x))
            return;
        // A candidate needs an existing state for the resource; free cargo space alone does not
        // qualify it.
        const State* state = x->findState(resource);
        if (!state)
            return;
        const float space = freeRoom(*x, *state);
        // The room is scaled down when the stock does not fit, and again when even the threshold
        // share of it does not. For 100 available, a room of 80 and a threshold of 0.9: 80 / 4 =
        // 20, then 80 < 90 gives 5, and a planet gets back to 20.
        float g = space;
        if (available > space)
            g /= 4;
        if (space < threshold * available)
            g /= 4;
        if (x->getKind() == kindPlanet)
            g *= 4;
        if (g <= threshold || outOfStandingReach(unit, *x, moves))
            return;
        const double d2 = std::max(1.0, double(unit.getPosition().getDistanceFromSQ(x->getPosition())));
        // Strictly greater, so the first of equal candidates stays and a repeated offer changes
        // nothing.
        if (g / d2 > bestScore) {
            bestScore = g / d2;
            best = x;
        }
    });
    return best;
}

// True only when the unit's own handler is a fleet and x belongs to it; two ordinary members of
// one fleet do not count.
bool isMemberOf(const generic_object& unit, const generic_object* x)
{
    const FleetAI* fleet = asFleet(unit.getAI());
    return fleet && x && x->getAI() && x->getAI()->fleet == fleet;
}

} // namespace

// The descriptor is looked up once and may be null for an unknown name, which its users test for.
// nextCheck starts at 0, so the first execute checks the stock at once.
stock_order::stock_order(const std::wstring& resourceName, float level, bool once)
    : resource(resourceName), descriptor(getResourceDescriptor(resourceName)), threshold(level), oneTrip(once)
{
}

std::wstring stock_order::describeAs(unsigned type) const
{
    return kindText(type) + L" " + (descriptor ? descriptor->displayName : resource);
}

// The wire order is threshold, name, flag, whereas the save order is threshold, flag, name. Each
// reader has to follow its own sequence.
void stock_order::write(BitStream& out) const
{
    Order::write(out);
    out.Write(threshold);
    writeWideString(out, resource);
    out.WriteBit(oneTrip);
}

void stock_order::save(SaveFileWriter& out) const
{
    Order::save(out);
    out.write(threshold);
    out.write(uint8_t(oneTrip));
    writeCommonStringRef(resource, out);
}

namespace {
// Mirrors save field by field. The reads are separate statements because the order in which
// function arguments are evaluated is not fixed. A null string reference becomes an empty resource
// name.
template <class Kind>
void loadStock(SaveFileReader& in, UnitAI& queue)
{
    const float threshold = in.read<float>();
    const bool oneTrip = in.read<uint8_t>() != 0;
    const std::wstring* resource = readCommonStringRef(in);
    queue.appendOrder(std::make_unique<Kind>(resource ? *resource : std::wstring(), threshold, oneTrip));
}
} // namespace

int deposit_order::execute(generic_object* unit)
{
    const unsigned now = orderClockNow();
    // Between checks a one-trip order reports that it is working, while a passive one reports
    // idle.
    if (now < nextCheck)
        return idleResult();
    nextCheck = now + checkInterval;
    const generic_object* system = enclosingSystemOf(*unit);
    if (!system || system->getKind() == kindGalaxy)
        return orderIdle;
    State& stock = unit->getOrCreateState(resource);
    // The whole hold plus the resource's own storage. Zero means the unit can never store anything
    // here, so the order ends, which also protects the division below.
    const float total = unit->cargoCapacity + stock.max;
    if (total <= 0)
        return orderDone;
    // Cargo of every kind counts towards the fill. With a hold of 100 half used and a full state
    // of 100, the share is 150 / 200 = 0.75: a threshold of 0.8 holds the unload back, 0.7 lets it
    // go on.
    if (threshold > (unit->cargoUsed + stock.val) / total)
        return oneTrip ? orderDone : orderIdle;
    generic_object* target = depositTarget(*unit, resource, threshold, stock.getAvailable());
    if (!target)
        return idleResult();
    if (isMemberOf(*unit, target)) {
        // A fleet's own depot comes to the unit.
        giveReturnOrder(*target, nullptr);
        // The roles are swapped: the depot gets the order, and TM_From makes it take the stock
        // from the unit instead of the unit delivering it.
        target->getAI()->setOrder(
            std::make_unique<transfer_order>(TM_From | TM_Percent, unit, 1.f, resource, true), false);
        return orderDeferred;
    }
    giveReturnOrder(*unit, this);
    // The transfer goes in front of this order, so it is carried out first and this order can
    // check the stock again afterwards.
    unit->getAI()->insertOrderBefore(std::make_unique<transfer_order>(TM_Percent, target, 1.f, resource, true),
                                     this);
    return orderDeferred;
}

std::unique_ptr<Order> deposit_order::clone() const
{
    // The check time is not copied, so a clone looks at the stock on its first execute.
    return std::make_unique<deposit_order>(resource, threshold, oneTrip);
}

void deposit_order::describe(std::wstring& out) const { out = describeAs(getType()); }

namespace {
// Files up to this version may hold an older layout of deposits: the threshold and a resource alone, which was a
// supply order in all but name.
constexpr int32_t lastOldDepositVersion = 41;
const std::wstring oldSupplyResource = L"Ammo";

// After the threshold: the one-trip byte and the resource, or null when they do not read as such (an index outside
// the string table, the end of the file, or the resource that only the old supply layout used).
const std::wstring* tryDepositTail(SaveFileReader& in, bool& oneTrip)
{
    try {
        oneTrip = in.read<uint8_t>() != 0;
        const std::wstring* resource = readCommonStringRef(in);
        // Null tells loadDeposit to read the record again as the old layout, so a reference that
        // names no resource ends up there too.
        return resource && *resource == oldSupplyResource ? nullptr : resource;
    } catch (const SaveFileError& error) {
        // Only the codes that misread data can cause are swallowed; other errors go on to the
        // caller.
        if (error.code != 4 && error.code != 5)
            throw;
        return nullptr;
    }
}

void loadDeposit(SaveFileReader& in, UnitAI& queue)
{
    if (in.version() > lastOldDepositVersion)
        return loadStock<deposit_order>(in, queue);
    const float threshold = in.read<float>();
    // Remembered because tryDepositTail may consume bytes before it gives up.
    const uint64_t afterThreshold = in.position();
    bool oneTrip = false;
    if (const std::wstring* resource = tryDepositTail(in, oneTrip)) {
        queue.appendOrder(std::make_unique<deposit_order>(*resource, threshold, oneTrip));
        return;
    }
    // seek takes an offset from the current position. If the tail began at 104 and the attempt
    // stopped at 109, this goes back by 5; the signed casts keep the difference from wrapping.
    if (!in.seek(int64_t(afterThreshold) - int64_t(in.position())))
        throwUnexpectedEOF();
    const std::wstring* resource = readCommonStringRef(in);
    // The old layout has no one-trip byte, and its record becomes a supply order instead of a
    // deposit.
    queue.appendOrder(std::make_unique<supply_order>(resource ? *resource : std::wstring(), threshold));
}
} // namespace

// The network does not carry deposits to the host.
const OrderKindRecords deposit_order::records{nullptr, loadDeposit};

generic_object* collect_order::bestSource(generic_object& unit, const generic_object& system, float room)
{
    const auto& children = system.getChildren();
    generic_object* best = nullptr;
    double bestScore = 0;
    // One call looks at a window of 10 children and the next call continues behind it, which
    // spreads a large system over several checks. The size test also covers a list that has shrunk
    // since.
    for (unsigned n = 0; n < collectScanStep && scanPosition + n < children.size(); ++n) {
        generic_object* x = children[scanPosition + n];
        if (x == &unit || !x->isValid() || x->getOwner() != unit.getOwner())
            continue;
        const State* state = x->findState(resource);
        // Without storage or cargo the total below would be 0 and the shares undefined.
        if (!state || (state->max <= 0 && state->inCargo <= 0))
            continue;
        const float v = state->getAvailable();
        const float whole = state->inCargo + state->max;
        const float w = v / whole;
        // A source must stay above the threshold after giving the full room. With 80 available of
        // 100 and a threshold of 0.6, a room of 30 leaves 0.5 and is refused, while a room of 10
        // leaves 0.7 and passes.
        if ((threshold > 0 && threshold > (v - room) / whole) || w <= threshold)
            continue;
        const double d = std::max(1.0f, unit.getPosition().getDistanceFrom(x->getPosition()));
        // Fullness times amount over plain distance, not its square: 0.8 * 80 / 16 = 4.
        if (w * v / d > bestScore) {
            bestScore = w * v / d;
            best = x;
        }
    }
    // Moves on whether or not a source was found. With 23 children the windows start at 0, 10 and
    // 20, then at 0 again.
    scanPosition += collectScanStep;
    if (scanPosition >= children.size())
        scanPosition = 0;
    return best;
}

int collect_order::execute(generic_object* unit)
{
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return idleResult();
    nextCheck = now + checkInterval;
    const generic_object* system = enclosingSystemOf(*unit);
    // Only a real system will do, because the scan goes through its children; in deep space the
    // order idles.
    if (!system || system->getKind() != kindSystem)
        return orderIdle;
    State& stock = unit->getOrCreateState(resource);
    if ((stock.val + unit->cargoUsed) / (stock.max + unit->cargoCapacity) >= collectedEnough)
        return oneTrip ? orderDone : orderIdle;
    generic_object* source = bestSource(*unit, *system, freeRoom(*unit, stock));
    if (!source)
        return idleResult();
    // Asks for all the free room at once. Unlike a deposit, a collector gets no return move.
    unit->getAI()->setOrder(
        std::make_unique<transfer_order>(TM_From | TM_Amount, source, freeRoom(*unit, stock), resource, true), false);
    return orderDeferred;
}

std::unique_ptr<Order> collect_order::clone() const
{
    return std::make_unique<collect_order>(resource, threshold, oneTrip);
}

void collect_order::describe(std::wstring& out) const { out = describeAs(getType()); }

// The null entry means there is no network reader, so collect orders are restored from saves
// alone.
const OrderKindRecords collect_order::records{nullptr, loadStock<collect_order>};
