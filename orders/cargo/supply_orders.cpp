// Fetch and supply: topping a unit up from a source, and handing out to ships that run low, with their searches
// and records.
#include "design/design_settings.h"
#include "empire/resources.h"
#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/cargo/internal/stock_orders.h"
#include "orders/cargo/transfer_order.h"
#include "orders/fleet_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"

namespace {
constexpr unsigned fetchInterval = 500;
constexpr unsigned supplyInterval = 1000;
// Moving faster than this counts as busy: no fetching on the way.
constexpr float restingSpeed = 0.001f;

// Clamped to 1, so that objects at the same spot do not cause a division by zero.
double distanceSquared(const generic_object& a, const generic_object& b)
{
    return std::max(1.0, double(a.getPosition().getDistanceFromSQ(b.getPosition())));
}

bool weaponsBusy(const generic_object& unit)
{
    return unit.getKind() == kindHulled && static_cast<const objHulled&>(unit).getTargetCount() > 0;
}

// findSource returns this by value; a null object means that no source qualified.
struct Source {
    generic_object* object = nullptr;
    float extra = 0; // what the source keeps
};

// The best source for `room` of the resource: most available for the distance, weighted by how full it is.
Source findSource(generic_object& unit, const std::wstring& resource, const cargoData* descriptor, float threshold,
                  float room)
{
    const bool moves = canMove(unit);
    Source best;
    double bestScore = 0;
    offerCandidates(unit, [&](generic_object* x) {
        if (x == &unit || !x->isValid() || x->getOwner() != unit.getOwner())
            return;
        const DesignSettings* settings = unitDesignSettings(x);
        // Ships and stations must allow fetching in their design. Other kinds, planets among them,
        // need no settings.
        if (x->getKind() == kindHulled && (!settings || !settings->allowFetch))
            return;
        const State* q = x->findState(resource);
        if (!q || (q->max <= 0 && q->inCargo <= 0))
            return;
        const float c = q->getAvailable();
        const float whole = q->inCargo + q->max;
        // Whether a resource is essential depends on the holder: planets go by planetsRequire,
        // everything else by isEssential.
        const bool essential = x->getKind() == kindPlanet ? descriptor && descriptor->planetsRequire
                                                          : descriptor && descriptor->isEssential;
        // Only essential resources are protected. With 40 available of 100, a room of 20 and a
        // threshold of 0.25, the source would fall to 0.2 and is refused; a resource that is not
        // essential may be drained.
        if ((essential && threshold > (c - room) / whole) || outOfStandingReach(unit, *x, moves))
            return;
        // The amount over squared distance, times the fullness: 50 of 100 at distance 5 gives 50 /
        // 25 * 0.5 = 1.
        const double score = c / distanceSquared(unit, *x) * (c / whole);
        if (score > bestScore) {
            bestScore = score;
            // The reserve goes by the state's maximum alone, without cargo: a threshold of 0.25
            // and a maximum of 200 keep back 50.
            best = {x, essential ? threshold * q->max : 0.f};
        }
    });
    return best;
}

// How much the unit should fetch and how full it is, by the rules for cargo and non-cargo resources.
bool fetchNeed(const generic_object& unit, const State* s, const cargoData* descriptor, float threshold, float& d,
               float& c)
{
    const bool cargo = descriptor && descriptor->canBeCargo;
    const float freeCargo = unit.cargoCapacity - unit.cargoUsed;
    // One resource may claim at most the threshold share of the hold, so that it does not crowd
    // out the rest. With a hold of 200, 180 used and a threshold of 0.25, this is min(20, 50) =
    // 20.
    const float cargoPart = std::min(freeCargo, threshold * unit.cargoCapacity);
    // No storage of its own, so only the hold can take the resource. Without a hold, or for a
    // resource that cannot be cargo, false makes the caller end the order.
    if (!s || s->max == 0) {
        if (unit.cargoCapacity <= 0 || !cargo)
            return false;
        d = cargoPart;
        c = s && unit.cargoCapacity > 0 ? s->inCargo / unit.cargoCapacity : 0;
        return true;
    }
    // With max 100, val 40, 10 in cargo and the hold from above, a cargo resource gives d = 20 +
    // 60 = 80 and c = 50 / 150 = 0.33. A resource that cannot be cargo gives 60 and 0.4.
    d = cargo ? cargoPart + (s->max - s->val) : s->max - s->val;
    c = cargo ? (s->inCargo + s->val) / (s->max + threshold * unit.cargoCapacity) : s->val / s->max;
    return true;
}
} // namespace

int fetch_order::execute(generic_object* unit)
{
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return unit->getParent() != lastContainer ? orderWorking : orderIdle;
    nextCheck = now + fetchInterval;
    lastContainer = unit->getParent();
    const generic_object* system = enclosingSystemOf(*unit);
    if (!system || system->getKind() == kindGalaxy)
        return orderIdle;
    float d = 0, c = 0;
    if (!fetchNeed(*unit, unit->findState(resource), descriptor, threshold, d, c))
        return orderDone;
    // Less than one unit is not worth a trip.
    if (d < 1)
        return orderIdle;
    const bool busy = unit->velocity.getLength() > restingSpeed || weaponsBusy(*unit);
    // With a threshold of 0.25 the upper limit is 1 - 0.75 / 2 = 0.625. Up to 0.25 the unit
    // fetches even when busy, between the two only while it rests without targets, and above 0.625
    // not at all.
    if (c > threshold && (c > 1 - (1 - threshold) / 2 || busy))
        return orderIdle;
    const Source source = findSource(*unit, resource, descriptor, threshold, d);
    if (!source.object)
        return orderIdle;
    if (const FleetAI* fleet = asFleet(unit->getAI());
        fleet && source.object->getAI() && source.object->getAI()->fleet == fleet) {
        giveReturnOrder(*source.object, nullptr);
        // A source from the unit's own fleet brings the goods, so TM_From is absent here, whereas
        // the unit's own trip below sets it. Both pass on the reserve the source keeps.
        source.object->getAI()->setOrder(
            std::make_unique<transfer_order>(TM_Amount, unit, d, resource, false, source.extra), false);
        return orderDeferred;
    }
    giveReturnOrder(*unit, this);
    unit->getAI()->insertOrderBefore(
        std::make_unique<transfer_order>(TM_From | TM_Amount, source.object, d, resource, false, source.extra), this);
    return orderDeferred;
}

std::unique_ptr<Order> fetch_order::clone() const { return std::make_unique<fetch_order>(resource, threshold); }

void fetch_order::describe(std::wstring& out) const
{
    out = describeAs(getType()) + L" " + orderText(OrderText::WhenLow);
}

namespace {
// Fetch and supply records carry the threshold and the resource alone, after the kind.
void writeThresholdRecord(const Order& order, BitStream& out, float threshold, const std::wstring& resource)
{
    // The qualified call reaches the base version directly. An ordinary call would dispatch back
    // to the override that called this helper and recurse without end.
    order.Order::write(out);
    out.Write(threshold);
    writeWideString(out, resource);
}

void saveThresholdRecord(const Order& order, SaveFileWriter& out, float threshold, const std::wstring& resource)
{
    order.Order::save(out);
    out.write(threshold);
    writeCommonStringRef(resource, out);
}
} // namespace

// These four replace the stock_order versions, whose one-trip flag the fetch and supply readers do
// not expect.
void fetch_order::write(BitStream& out) const { writeThresholdRecord(*this, out, threshold, resource); }
void fetch_order::save(SaveFileWriter& out) const { saveThresholdRecord(*this, out, threshold, resource); }
void supply_order::write(BitStream& out) const { writeThresholdRecord(*this, out, threshold, resource); }
void supply_order::save(SaveFileWriter& out) const { saveThresholdRecord(*this, out, threshold, resource); }

namespace {
// Reads in the order writeThresholdRecord writes. A short record or an empty resource name yields
// null instead of an order.
std::unique_ptr<Order> readFetch(BitStream& in, generic_object*)
{
    float threshold = 0;
    std::wstring resource;
    if (!in.Read(threshold) || !readWideString(in, resource) || resource.empty())
        return nullptr;
    return std::make_unique<fetch_order>(resource, threshold);
}

// Shared by both kinds because their save records are alike. Unlike readFetch it accepts a missing
// name and stores it as empty.
template <class Kind>
void loadThresholdAndResource(SaveFileReader& in, UnitAI& queue)
{
    const float threshold = in.read<float>();
    const std::wstring* resource = readCommonStringRef(in);
    queue.appendOrder(std::make_unique<Kind>(resource ? *resource : std::wstring(), threshold));
}

// The ship that most needs the resource for its distance: of the unit's fleet when it has one.
generic_object* findNeedy(generic_object& unit, const std::wstring& resource, const cargoData* descriptor,
                          float threshold)
{
    const bool moves = canMove(unit);
    // Here the unit counts as a fleet's member, not as the fleet itself. With a fleet, only its
    // members are served; without one, any ship of the owner that allows supplying.
    const FleetAI* fleet = unit.getAI() ? unit.getAI()->fleet : nullptr;
    const bool cargo = descriptor && descriptor->canBeCargo;
    generic_object* best = nullptr;
    double bestScore = 0;
    offerNeighbours(unit, [&](generic_object* x) {
        if (x == &unit || !x->isValid() || x->getKind() != kindHulled || x->getOwner() != unit.getOwner())
            return;
        const DesignSettings* settings = unitDesignSettings(x);
        if (!settings || !settings->allowSupply || (fleet && (!x->getAI() || x->getAI()->fleet != fleet)))
            return;
        const State* s = x->findState(resource);
        // A ship without a state still qualifies when the resource can travel in its hold; it then
        // counts as having none.
        if (!s && !(cargo && x->cargoCapacity > 0))
            return;
        const float have = s ? s->inCargo + s->val : 0;
        float cap = s ? s->max : 0;
        if (cargo)
            cap += std::min(x->cargoCapacity - x->cargoUsed, threshold * x->cargoCapacity);
        // With 20 aboard, a maximum of 100 and 50 of cargo share, the fill is 20 / 150 = 0.13,
        // which a threshold of 0.5 calls needy.
        if (cap <= 0 || have / cap >= threshold || outOfStandingReach(unit, *x, moves))
            return;
        double need = 1 - have / cap;
        if (x->velocity.getLength() > restingSpeed)
            need /= 4;
        const double score = need / distanceSquared(unit, *x);
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    });
    return best;
}
} // namespace

const OrderKindRecords fetch_order::records{readFetch, loadThresholdAndResource<fetch_order>};

int supply_order::execute(generic_object* unit)
{
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return orderIdle;
    nextCheck = now + supplyInterval;
    const generic_object* system = enclosingSystemOf(*unit);
    if (!system || system->getKind() == kindGalaxy)
        return orderIdle;
    State& stock = unit->getOrCreateState(resource);
    // With neither a hold nor storage for the resource the unit can never supply it, so the order
    // ends.
    if (unit->cargoCapacity + stock.max <= 0)
        return orderDone;
    generic_object* needy = findNeedy(*unit, resource, descriptor, threshold);
    if (!needy)
        return orderIdle;
    const State* theirs = needy->findState(resource);
    // Sized by the same cargo limit findNeedy applies: 80 missing from storage plus min(free hold,
    // threshold share) = 50 asks for 130.
    float room = theirs ? theirs->max - theirs->val : 0;
    if (descriptor && descriptor->canBeCargo)
        room += std::min(needy->cargoCapacity - needy->cargoUsed, threshold * needy->cargoCapacity);
    if (const FleetAI* fleet = asFleet(unit->getAI());
        fleet && needy->getAI() && needy->getAI()->fleet == fleet) {
        giveReturnOrder(*needy, nullptr);
        // When the unit's handler is the fleet that the needy ship belongs to, that ship comes and
        // takes the goods itself, hence TM_From.
        needy->getAI()->setOrder(std::make_unique<transfer_order>(TM_From | TM_Amount, unit, room, resource, true),
                                 false);
        return orderDeferred;
    }
    giveReturnOrder(*unit, this);
    unit->getAI()->insertOrderBefore(std::make_unique<transfer_order>(TM_Amount, needy, room, resource, true), this);
    return orderDeferred;
}

// As with the other stock orders, the copy starts with a check time of 0 and searches on its first
// execute.
std::unique_ptr<Order> supply_order::clone() const { return std::make_unique<supply_order>(resource, threshold); }

void supply_order::describe(std::wstring& out) const { out = describeAs(getType()); }

// Only fetch orders come back from the network.
const OrderKindRecords supply_order::records{nullptr, loadThresholdAndResource<supply_order>};
