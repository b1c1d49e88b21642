// A client applies the host's state of an object to its replica. The answer comes from the network: every count is
// checked against the bits left before anything is made, a part is read whole before it changes the replica, and
// the first part the answer cannot hold ends the reading (object_state.cpp gives the fields' meaning).
#include <cmath>
#include <cstring>
#include <vector>

#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/internal/object_check.h"
#include "orders/mimic_constructible.h"
#include "orders/order_summaries.h"
#include "universe/constructible.h"
#include "universe/design_link.h"
#include "universe/fake_mobile_mover.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/replicas.h"

namespace {

// The part of the flag word that the host decides on the replica; the low 16 bits are never sent
// and stay the client's own.
constexpr unsigned highFlagMask = 0xFFFF0000u;

// A lower bound, with bits as the least one entry can take: 10 entries of 40 bits need 400 unread
// bits. It keeps a false count from causing a large allocation. Entries holding text can be longer
// than the bound, so their reads are still checked one by one.
bool fits(const BitStream& in, size_t count, size_t bits) { return count * bits <= in.GetNumberOfUnreadBits(); }
// A flag bit that the answer really holds (a bit read past the end would read as 0).
bool readFlag(BitStream& in, bool& on)
{
    if (in.GetNumberOfUnreadBits() < 1)
        return false;
    on = in.ReadBit();
    return true;
}
bool isFinite(const irr::core::vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// writeSignedQuantFloat's reader, telling a short stream from a zero.
bool readSignedQuant(BitStream& in, float maximum, float& value)
{
    // One bit tells zero from non-zero, then come a sign bit and 16 bits of magnitude as a share
    // of maximum. With maximum 200, q 13107 is 0.2 of it: 40, or -40 when the sign bit is clear.
    bool nonZero = false, positive = false;
    uint16_t q = 0;
    if (!readFlag(in, nonZero))
        return false;
    if (!nonZero) {
        value = 0;
        return true;
    }
    if (!readFlag(in, positive) || !in.Read(q))
        return false;
    const auto magnitude = float(double(q) / 65535.0 * maximum);
    value = positive ? magnitude : -magnitude;
    return true;
}

// The high flag bits are the host's: set and cleared to match (a word below 0x10000 clears them all).
bool applyFlags(generic_object& object, BitStream& in)
{
    bool high = false;
    uint16_t bits = 0;
    if (!readFlag(in, high) || (high && !in.Read(bits)))
        return false;
    // Only the differences reach setFlag. With current 0x00030000 and bits 0x0005, wanted is
    // 0x00050000: 0x00020000 is cleared, 0x00040000 is set and 0x00010000 is left alone.
    const unsigned wanted = unsigned(bits) << 16;
    const unsigned current = object.getFlags() & highFlagMask;
    if (current & ~wanted)
        object.setFlag(current & ~wanted, false);
    if (wanted & ~current)
        object.setFlag(wanted & ~current, true);
    return true;
}

// States are matched by name and created when missing; one the host did not list keeps its values.
// The smallest entry is counted as 8 bits of name and 32 of scale, since a state with scale 0
// sends no values.
bool applyStates(generic_object& object, BitStream& in)
{
    uint8_t count = 0;
    if (!in.ReadBits(count, 8) || !fits(in, count, 8 + 32))
        return false;
    std::wstring name;
    for (unsigned i = 0; i < count; ++i) {
        name.clear();
        float scale = 0;
        float values[4] = {};
        if (!readWideString(in, name) || !in.Read(scale) || std::isnan(scale) || std::isinf(scale))
            return false;
        // The test mirrors writeStates, which sends the four values only for a scale above 0.
        // Without it a state of zeros would take its values from the bits of the next state's
        // name.
        for (float& value : values)
            if (scale > 0 && !readSignedQuant(in, scale, value))
                return false;
        // Skipped only after its scale and values are read, so the next state still starts at the
        // right bit.
        if (name.empty())
            continue;
        State& state = object.getOrCreateState(name);
        state.val = values[0];
        state.max = values[1];
        state.required = values[2];
        state.inCargo = values[3];
    }
    return true;
}

// One structure as it travels, in wire order. hitPoints holds the float's bits, not a whole number
// of points. Keeping the raw values apart lets the list be read to its end before any structure is
// made.
struct StructureValues {
    uint32_t definition, level, hitPoints, state;
};

// The replica's entries for the host's structures; a definition this client does not know is left out.
std::vector<objHabitation::structEntry> makeStructures(generic_object& planet, const std::vector<StructureValues>& list)
{
    DesignLink& design = *designLink;
    std::vector<objHabitation::structEntry> entries;
    entries.reserve(list.size());
    for (const StructureValues& values : list) {
        const SubSystemDef* definition = findSubSystemDefByID(values.definition);
        subSystem* instance = definition ? design.makeStructure(definition, &planet) : nullptr;
        // Leaving an entry out moves the later ones up a place, so positions here can differ from
        // the host's.
        if (!instance)
            continue;
        instance->set_level(float(values.level));
        objHabitation::structEntry& entry = entries.emplace_back();
        entry.instance = instance;
        // The facts come before makeEffectorStates below, which takes its size from their
        // effectorCount.
        entry.facts = design.subsystemFacts(instance);
        entry.ref.system = instance;
        float hitPoints;
        // Undoes the host's floatBits: the bytes are copied, not converted as a number. Bits that
        // spell an infinity or NaN become 0 hit points.
        std::memcpy(&hitPoints, &values.hitPoints, sizeof hitPoints);
        entry.ref.HP = std::isfinite(hitPoints) ? hitPoints : 0.f;
        const auto state = int32_t(values.state);
        // Any value other than disabled or destroyed counts as active, so an unknown number never
        // reaches the record.
        entry.ref.state = state == SS_Disabled || state == SS_Destroyed ? state : SS_Active;
        entry.ref.makeEffectorStates(entry.facts.effectorCount);
    }
    return entries;
}

// The whole list or nothing: a list longer than any planet holds, or one the answer cannot hold, ends the reading.
bool applyStructures(generic_object& object, BitStream& in)
{
    bool changed = false;
    uint32_t count = 0;
    if (!readFlag(in, changed) || (changed && !in.Read(count)))
        return false;
    if (!changed)
        return true;
    // Both limits are tested before the vector is made. Each structure is four 32-bit words, so a
    // count of 3 needs 384 unread bits.
    if (count > longestStructureList || !fits(in, count, 4 * 32))
        return false;
    std::vector<StructureValues> list(count);
    for (StructureValues& values : list) // they fit: no read below fails
        if (!in.Read(values.definition) || !in.Read(values.level) || !in.Read(values.hitPoints) ||
            !in.Read(values.state))
            return false;
    // Structures are made only once a replica is there to receive them. For any other object the
    // list has still been read, which leaves the stream at the conditions.
    if (auto* replica = dynamic_cast<sgHabitation*>(&object))
        replica->replaceStructures(makeStructures(object, list));
    return true;
}

// A changed list replaces the old one entirely, so a count of 0 removes all conditions. Ids are
// looked up while reading, and unknown ones are dropped; nothing is removed until the last id has
// been read. A null planet still has its bits consumed.
bool applyConditions(objHabitation* planet, BitStream& in)
{
    bool changed = false;
    uint16_t count = 0;
    if (!readFlag(in, changed) || (changed && !in.Read(count)))
        return false;
    if (!changed)
        return true;
    if (!fits(in, count, 8))
        return false;
    std::vector<const planetCondition*> found;
    std::wstring id;
    for (unsigned i = 0; i < count; ++i) {
        id.clear();
        if (!readWideString(in, id))
            return false;
        if (const planetCondition* condition = findPlanetCondition(id))
            found.push_back(condition);
    }
    if (!planet)
        return true;
    // A copy, because removeCondition may change the planet's own list while the loop walks it.
    const std::vector<const planetCondition*> old = planet->getConditions();
    for (const planetCondition* condition : old)
        planet->removeCondition(condition);
    for (const planetCondition* condition : found)
        planet->addCondition(condition);
    return true;
}

// All five flags and their optional values are read before the first setter runs, so a short
// answer changes none of these settings. Without a planet the governor fields are dropped, but the
// repeat, pause and rally settings still apply.
bool applyPlanetSettings(generic_object& object, objHabitation* planet, BitStream& in)
{
    bool governor = false, typed = false, repeat = false, pause = false, rallied = false;
    std::wstring type;
    uint32_t rallyUid = 0;
    if (!readFlag(in, governor) || !readFlag(in, typed) || (typed && !readWideString(in, type)))
        return false;
    if (!readFlag(in, repeat) || !readFlag(in, pause) || !readFlag(in, rallied))
        return false;
    if (rallied && !readCompactUint(in, rallyUid))
        return false;
    if (planet) {
        planet->setUseGovernor(governor);
        planet->setGovernorType(type); // empty: the default list
    }
    object.setRepeatQueue(repeat);
    object.setPauseQueue(pause);
    // The id stays 0 when no rally was sent. The holder is a named local so that it outlives the
    // setRally call that uses its pointer.
    const HeldObjectByID rally(rallyUid);
    object.setRally(rally.get());
    return true;
}

// The order is the wire order. The seven zero bits the host writes when its object is no
// objHabitation read here as two "unchanged" flags and five settings that are off.
bool applyPlanetState(generic_object& object, BitStream& in)
{
    auto* planet = dynamic_cast<objHabitation*>(&object);
    return applyStructures(object, in) && applyConditions(planet, in) && applyPlanetSettings(object, planet, in);
}

// The host's design when this client has it: by its place in the owner's table when the name and revision there
// agree, else by name; otherwise the replica keeps the design it has.
bool applyDesign(generic_object& object, BitStream& in)
{
    bool sent = false;
    if (!readFlag(in, sent))
        return false;
    if (!sent)
        return true;
    uint32_t index = 0, revision = 0;
    std::wstring name;
    empire* owner = nullptr;
    // All four fields are consumed before the replica or owner is tested, so a design that cannot
    // be used still leaves the stream at the subsystem list.
    if (!in.Read(index) || !in.Read(revision) || !readWideString(in, name) || !readEmpireRef(in, owner))
        return false;
    auto* replica = dynamic_cast<sgHulled*>(&object);
    if (!replica || !owner)
        return true;
    hull_list* design = designLink->findDesign(owner, int(index));
    // A place in the table alone proves nothing, as the client's table may differ. If the host
    // sends place 4, revision 3, and the design there is at revision 2, the search goes on by
    // name, where the revision is no longer compared.
    if (!design || design->name != name || uint32_t(design->revision) != revision)
        design = designLink->findDesignByName(owner, name);
    replica->adoptDesign(design);
    return true;
}

// One subsystem's values, held until the whole list has been read. health is a share of the
// durability from 0 to 1, or -1 when the host sent none.
struct SubsystemValues {
    float health;
    int32_t state;
    float values[4]; // the first effector's two, then the record's own two
};

bool readSubsystem(BitStream& in, bool fullDetail, SubsystemValues& out)
{
    // applySubsystems reuses its list, so this record may hold values from an earlier answer.
    // Every field must be set here on each successful read.
    out.health = -1;
    if (fullDetail) {
        // readQuantU16 returns the value itself and reports no failure, so its 16 bits are checked
        // first.
        if (in.GetNumberOfUnreadBits() < 16)
            return false;
        out.health = readQuantU16(in, 0.f, 1.f);
    }
    bool active = false, disabled = false;
    if (!readFlag(in, active) || (!active && !readFlag(in, disabled)))
        return false;
    // A 1 bit is active, 0 then 1 is disabled, 0 then 0 is destroyed.
    out.state = active ? SS_Active : disabled ? SS_Disabled : SS_Destroyed;
    for (float& value : out.values) {
        bool present = false;
        // The host sends only values above 0, so an absent one means 0, and a host value of -3
        // also arrives as 0. A value that is not finite becomes 0 without ending the reading.
        value = 0;
        if (!readFlag(in, present) || (present && !in.Read(value)))
            return false;
        if (!std::isfinite(value))
            value = 0;
    }
    return true;
}

void applySubsystem(SysRef& ref, const SubsystemValues& values)
{
    // A health of -1 keeps the replica's hit points: the host found the client's damage figure
    // close enough. Otherwise 0.75 of a durability of 200 gives 150.
    if (values.health >= 0)
        ref.HP = values.health * designLink->durability(ref.system);
    ref.state = values.state;
    if (EffectorState* first = ref.effectorStates.get()) {
        first->val1 = values.values[0];
        first->val2 = values.values[1];
    }
    ref.val1 = values.values[2];
    ref.val2 = values.values[3];
}

// Each entry takes at least 5 bits, one for the state and four presence flags, or 21 with the
// 16-bit health: 10 entries in full detail need 210. Entries are matched to the ship's subsystems
// by position.
bool applySubsystems(generic_object& object, BitStream& in)
{
    bool fullDetail = false;
    uint16_t count = 0;
    if (!readFlag(in, fullDetail) || !in.Read(count) || !fits(in, count, (fullDetail ? 16 : 0) + 1 + 4))
        return false;
    thread_local std::vector<SubsystemValues> list; // kept between answers: no allocation once grown
    list.resize(count);
    for (SubsystemValues& values : list)
        if (!readSubsystem(in, fullDetail, values))
            return false;
    auto* ship = dynamic_cast<objHulled*>(&object);
    const unsigned known = ship ? ship->getSubSystemCount() : 0;
    // Host and client may count differently, for instance when the client lacks the host's design.
    // Extra entries are ignored, and subsystems past the host's count stay as they are.
    for (unsigned i = 0; i < count && i < known; ++i)
        applySubsystem(*ship->getSubSystem(i), list[i]);
    return true;
}

// The design comes first on the wire, and applySubsystems counts the ship's subsystems only after
// any change of design.
bool applyShipState(generic_object& object, BitStream& in)
{
    return applyDesign(object, in) && applySubsystems(object, in);
}

bool applyMover(generic_object& object, BitStream& in)
{
    bool hasMover = false, hasTarget = false, offset = false, thrust = false, parked = false;
    uint32_t targetUid = 0;
    irr::core::vector3df point;
    if (!readFlag(in, hasMover))
        return false;
    if (!hasMover)
        return true;
    if (!readFlag(in, hasTarget))
        return false;
    // With a target, the point follows only if the offset flag is set; without one it always
    // follows. Reading it under the wrong condition would shift every later field.
    if (hasTarget) {
        if (!readCompactUint(in, targetUid) || !readFlag(in, offset) || (offset && !in.ReadVector(point)))
            return false;
    } else if (!in.ReadVector(point)) {
        return false;
    }
    // A point that was not sent is still zero from its constructor and passes the finite test.
    if (!readFlag(in, thrust) || !readFlag(in, parked) || !isFinite(point))
        return false;
    auto* mover = dynamic_cast<FakeMobileMover*>(object.getMover());
    if (!mover)
        return true;
    if (hasTarget) {
        const HeldObjectByID target(targetUid);
        mover->setTarget(target.get());
    } else {
        mover->setDestination(point);
    }
    // Thrust travels as one bit, so a host thrust of 0.3 becomes 1 here.
    mover->setThrust(thrust ? 1.f : 0.f);
    return true;
}

bool applyVelocity(generic_object& object, BitStream& in)
{
    irr::core::vector3df velocity;
    if (!in.ReadVector(velocity) || !isFinite(velocity))
        return false;
    object.velocity = velocity;
    return true;
}

bool applyAI(generic_object& object, BitStream& in)
{
    uint8_t stance = 0;
    float range = 0;
    // The stance is checked against the last accepted value before it is cast to the enum. The
    // host's answer for an object without an AI, stance 0 and range -1, passes too.
    if (!in.ReadBits(stance, 8) || !in.Read(range) || stance > AIS_Defend || std::isnan(range))
        return false;
    if (ObjectAI* ai = object.getAI()) {
        ai->stance = AIStance(stance);
        ai->defendRange = range;
    }
    return true;
}

// A cost needs at least 104 bits: 8 for the name, 64 for the amount and 32 for the part paid. The
// amount is narrowed from double to float once read.
bool readProgress(BitStream& in, std::vector<ItemCost>& costs)
{
    uint8_t count = 0;
    if (!in.ReadBits(count, 8) || !fits(in, count, 8 + 64 + 32))
        return false;
    costs.resize(count);
    for (ItemCost& cost : costs) {
        double value = 0;
        if (!readWideString(in, cost.resource) || !in.Read(value) || !in.Read(cost.paid))
            return false;
        cost.value = float(value);
    }
    return true;
}

struct ShownItem {
    std::wstring name, description;
};

bool readItems(BitStream& in, std::vector<ShownItem>& items, std::vector<ItemCost>& costs)
{
    uint8_t count = 0;
    if (!in.ReadBits(count, 8) || !fits(in, count, 16))
        return false;
    items.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        if (!readWideString(in, items[i].name) || !readWideString(in, items[i].description))
            return false;
        // The first item's costs sit between its description and the second item's name, so they
        // must be read inside the loop.
        if (i == 0 && !readProgress(in, costs))
            return false;
    }
    return true;
}

// Unchanged: only the first item's progress. Changed: the host's items as placeholders.
bool applyQueue(generic_object& object, BitStream& in)
{
    bool changed = false, filled = false;
    if (!readFlag(in, changed) || !readFlag(in, filled))
        return false;
    std::vector<ItemCost> costs;
    std::vector<ShownItem> items;
    // An empty host queue sends nothing after the two flags. Changed and not filled therefore
    // leaves items empty, and the code below just clears the replica's queue.
    if (filled && !(changed ? readItems(in, items, costs) : readProgress(in, costs)))
        return false;
    if (!changed) {
        const std::vector<constructible*>& queue = object.getBuildQueue();
        // Only a placeholder takes the host's costs; an item of another type at the front keeps
        // its own.
        if (filled && !queue.empty() && dynamic_cast<mimic_constructible*>(queue.front()))
            queue.front()->costs = std::move(costs);
        return true;
    }
    // Reached only when the whole queue has been read, so a short answer leaves the old queue
    // standing.
    object.emptyQueue();
    for (ShownItem& item : items) {
        auto* shown = new mimic_constructible(std::move(item.name), std::move(item.description));
        // The queue is empty only before the first item is added, so the costs go to that item and
        // are moved just once.
        if (object.getBuildQueue().empty())
            shown->costs = std::move(costs);
        object.queueDisplayItem(shown);
    }
    return true;
}

bool applyPool(generic_object& object, BitStream& in)
{
    bool present = false;
    float maximum = 0;
    if (!readFlag(in, present) || (present && !in.Read(maximum)))
        return false;
    // The host leaves the pool out when the capacity is 0.01 or less.
    if (!present) {
        object.cargoCapacity = 0;
        return true;
    }
    if (!std::isfinite(maximum) || in.GetNumberOfUnreadBits() < 16)
        return false;
    // The space in use is sent as a 16-bit share of the capacity, so the maximum has to be read
    // and found finite first.
    object.cargoUsed = readQuantU16(in, 0.f, maximum);
    object.cargoCapacity = maximum;
    return true;
}

} // namespace

// Reading starts at the flags, so the caller must already have taken the message number and the
// object's id. The replica's own kind picks the planet or ship part and must agree with the
// host's, as the answer does not name it. A false return leaves the parts already applied in
// place.
bool applyObjectState(generic_object& object, BitStream& in)
{
    if (!applyFlags(object, in) || !applyStates(object, in))
        return false;
    const int kind = object.getKind();
    if (kind == kindPlanet && !applyPlanetState(object, in))
        return false;
    if (kind == kindHulled && !applyShipState(object, in))
        return false;
    // The && chain runs left to right in writeObjectState's order and stops at the first failure;
    // reordering the calls would misread the stream.
    return applyMover(object, in) && applyVelocity(object, in) && applyAI(object, in) && applyQueue(object, in) &&
           readOrderSummaries(in, object.getAI()) && applyPool(object, in);
}
