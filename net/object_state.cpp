// The object check's answer: the host writes an object's full state, reading the client's digest as it goes, and
// the client applies it to its replica part by part.
//
// What the fields carry where the choice was ours (both ends read them in this order):
// - a structure travels as its definition's id, its level, then its record's hit points (the float's bits) and its
//   state (SS_Active, SS_Disabled, SS_Destroyed);
// - the planet's third value is its condition count, and its list is the conditions' ids;
// - the first queue item's progress is its cost list: per cost the resource's name, the amount as a double and the
//   part paid as a float (a placeholder item's progress is worked out from them);
// - the shield or supply pool is the object's cargo hold: its capacity and the space in use.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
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
#include "universe/mobile_mover.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/replicas.h"

namespace {

constexpr unsigned longestText = 255;
constexpr unsigned highFlagShift = 16;

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A digest field the client left out reads as 0.
template <class T>
T digestField(BitStream& digest)
{
    T value{};
    digest.Read(value);
    return value;
}

// --- The host's writers, in the answer's order.

void writeFlags(const generic_object& object, BitStream& out)
{
    const unsigned flags = object.getFlags();
    out.WriteBit(flags >= 0x10000);
    if (flags >= 0x10000)
        out.Write(uint16_t(flags >> highFlagShift));
}

void writeStates(const generic_object& object, BitStream& out)
{
    const auto& states = object.getStates();
    const size_t count = std::min<size_t>(states.size(), 255);
    out.WriteBits(count, 8);
    for (size_t i = 0; i < count; ++i) {
        const State& state = *states[i].value;
        writeWideString(out, states[i].name, longestText);
        const float scale = std::max({std::fabs(state.val), std::fabs(state.max), std::fabs(state.required),
                                      std::fabs(state.inCargo)});
        out.Write(scale);
        if (!(scale > 0))
            continue;
        for (float value : {state.val, state.max, state.required, state.inCargo})
            writeSignedQuantFloat(out, value, scale);
    }
}

// Compared while summed: a partial sum past the digest's total is a mismatch at once.
bool structuresMatch(const objHabitation& planet, uint32_t count, uint32_t total)
{
    if (count != planet.getStructureTotal())
        return false;
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += structureLevel(planet, i);
        if (sum > total)
            return false;
    }
    return sum == total;
}

void writeStructures(const objHabitation& planet, BitStream& out)
{
    const auto count = uint32_t(planet.getStructureTotal());
    out.Write(count);
    for (uint32_t i = 0; i < count; ++i) {
        const objHabitation::structEntry& entry = planet.getStructure(i);
        const SubSystemDef* definition = entry.instance ? entry.instance->type : entry.facts.definition;
        out.Write(uint32_t(definition ? definition->ID : 0));
        out.Write(structureLevel(planet, i));
        out.Write(floatBits(entry.ref.HP));
        out.Write(uint32_t(entry.ref.state));
    }
}

void writeRally(const generic_object& object, BitStream& out)
{
    const generic_object* rally = object.getRally();
    out.WriteBit(rally != nullptr);
    if (rally)
        writeCompactUint(out, rally->getUID());
}

void writePlanetState(generic_object& object, BitStream& out, BitStream& digest)
{
    const auto digestCount = digestField<uint32_t>(digest);
    const auto digestTotal = digestField<uint32_t>(digest);
    const auto digestConditions = digestField<uint32_t>(digest);
    const auto* planet = dynamic_cast<const objHabitation*>(&object);
    if (!planet) { // a kind the planet part expects nothing of: unchanged, no governor
        out.WriteBits(0, 7);
        return;
    }
    const bool sameStructures = structuresMatch(*planet, digestCount, digestTotal);
    out.WriteBit(!sameStructures);
    if (!sameStructures)
        writeStructures(*planet, out);
    const auto& conditions = planet->getConditions();
    const auto conditionCount = uint16_t(std::min<size_t>(conditions.size(), 0xFFFF));
    const bool sameConditions = conditionCount == uint16_t(digestConditions);
    out.WriteBit(!sameConditions);
    if (!sameConditions) {
        out.Write(conditionCount);
        for (uint16_t i = 0; i < conditionCount; ++i)
            writeWideString(out, conditions[i]->id, longestText);
    }
    out.WriteBit(planet->usesGovernor());
    const std::wstring* governor = planet->getGovernorType();
    out.WriteBit(governor != nullptr);
    if (governor)
        writeWideString(out, *governor, longestText);
    out.WriteBit(object.getRepeatQueue());
    out.WriteBit(object.getPauseQueue());
    writeRally(object, out);
}

void writeDesign(const objHulled& ship, BitStream& out)
{
    const hull_list* design = ship.getHull();
    out.WriteBit(design != nullptr);
    if (!design)
        return;
    // The design's place in its owner's table and its revision: what the client checks a design of that name by.
    out.Write(uint32_t(designLink->designIndex(design)));
    out.Write(uint32_t(design->revision));
    writeWideString(out, design->name, longestText);
    writeEmpireRef(out, design->owner);
}

void writeSubsystem(const SysRef& ref, bool fullDetail, BitStream& out)
{
    if (fullDetail) {
        const float durability = designLink->durability(ref.system);
        writeQuantU16(out, durability > 0 ? ref.HP / durability : 0.f, 0.f, 1.f);
    }
    out.WriteBit(ref.state == SS_Active);
    if (ref.state != SS_Active)
        out.WriteBit(ref.state == SS_Disabled);
    const EffectorState* first = ref.effectorStates.get();
    for (float value : {first ? first->val1 : 0.f, first ? first->val2 : 0.f, ref.val1, ref.val2}) {
        out.WriteBit(value > 0);
        if (value > 0)
            out.Write(value);
    }
}

void writeShipState(generic_object& object, BitStream& out, BitStream& digest)
{
    const bool wantsDesign = digest.ReadBit();
    const auto clientDamage = digestField<float>(digest);
    const auto* ship = dynamic_cast<const objHulled*>(&object);
    if (wantsDesign && ship)
        writeDesign(*ship, out);
    else
        out.WriteBit(false);
    const float own = damageLeft(object);
    const bool close = clientDamage > own - damageTolerance && clientDamage < own + damageTolerance;
    out.WriteBit(!close);
    const unsigned count = ship ? std::min(ship->getSystems().count(), 0xFFFFu) : 0;
    out.Write(uint16_t(count));
    for (unsigned i = 0; i < count; ++i)
        writeSubsystem(ship->getSystems()[i], !close, out);
}

void writeMover(const generic_object& object, BitStream& out)
{
    const auto* mover = dynamic_cast<const MobileMover*>(object.getMover());
    out.WriteBit(mover != nullptr);
    if (!mover)
        return;
    const generic_object* target = mover->getTarget();
    out.WriteBit(target != nullptr);
    if (target) {
        writeCompactUint(out, target->getUID());
        out.WriteBit(mover->getOffsetMode());
        if (mover->getOffsetMode())
            out.WriteVector(mover->getDestination());
    } else {
        out.WriteVector(mover->getDestination());
    }
    out.WriteBit(mover->getThrust() > 0);
    out.WriteBit(mover->isParked());
}

void writeAI(const generic_object& object, BitStream& out)
{
    const ObjectAI* ai = object.getAI();
    out.WriteBits(ai ? uint8_t(ai->stance) : 0u, 8);
    out.Write(ai ? ai->defendRange : -1.0f);
}

void writeProgress(const constructible& item, BitStream& out)
{
    const size_t count = std::min<size_t>(item.costs.size(), 255);
    out.WriteBits(count, 8);
    for (size_t i = 0; i < count; ++i) {
        writeWideString(out, item.costs[i].resource, longestText);
        out.Write(double(item.costs[i].value));
        out.Write(item.costs[i].paid);
    }
}

void writeQueue(const generic_object& object, BitStream& out, BitStream& digest)
{
    uint8_t digestLength = 0;
    digest.ReadBits(digestLength, 8);
    const uint32_t digestHash = digestLength ? digestField<uint32_t>(digest) : 0;
    const std::vector<constructible*>& queue = object.getBuildQueue();
    const auto length = uint8_t(std::min<size_t>(queue.size(), 255));
    const bool same = digestLength == length && (length == 0 || digestHash == wideStringHash(queue.front()->name()));
    out.WriteBit(!same);
    out.WriteBit(length != 0);
    if (length == 0)
        return;
    if (!same) {
        out.WriteBits(length, 8);
        for (uint8_t i = 0; i < length; ++i) {
            writeWideString(out, queue[i]->name(), longestText);
            writeWideString(out, queue[i]->description(), longestText);
            if (i == 0)
                writeProgress(*queue[0], out);
        }
        return;
    }
    writeProgress(*queue.front(), out);
}

void writeOrders(const generic_object& object, BitStream& out)
{
    if (const ObjectAI* ai = object.getAI())
        writeOrderSummaries(out, *ai);
    else
        out.WriteBits(0, 5);
}

void writePool(const generic_object& object, BitStream& out)
{
    const float maximum = object.cargoCapacity;
    out.WriteBit(maximum > 0.01f);
    if (!(maximum > 0.01f))
        return;
    out.Write(maximum);
    writeQuantU16(out, object.cargoUsed, 0.f, maximum);
}

} // namespace

uint32_t structureLevel(const objHabitation& planet, size_t index)
{
    const subSystem* instance = planet.getStructure(index).instance;
    if (!instance)
        return 0;
    const float level = instance->get_level();
    return level > 0 && level < 4294967040.f ? uint32_t(level) : 0;
}

void writeObjectState(generic_object& object, BitStream& answer, BitStream& digest)
{
    answer.WriteBits(objectCheckMessage, 8);
    writeCompactUint(answer, object.getUID());
    writeFlags(object, answer);
    writeStates(object, answer);
    const int kind = object.getKind();
    if (kind == kindPlanet)
        writePlanetState(object, answer, digest);
    else if (kind == kindHulled)
        writeShipState(object, answer, digest);
    writeMover(object, answer);
    answer.WriteVector(object.velocity);
    writeAI(object, answer);
    writeQueue(object, answer, digest);
    writeOrders(object, answer);
    writePool(object, answer);
}
