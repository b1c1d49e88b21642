// Writing object-creation records (message 123) and sending a joining client the whole galaxy.
#include "universe/object_creation.h"

#include <algorithm>

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "universe/docking.h"
#include "universe/empire_link.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/internal/creation_record.h"
#include "universe/mobile_mover.h"
#include "universe/mover_messages.h"
#include "universe/object_names.h"
#include "universe/oddity.h"
#include "universe/orbit_mover.h"
#include "universe/planet_types.h"
#include "universe/solar_system.h"
#include "universe/star.h"
#include "universe/universe_state.h"

namespace {

// A null object is written as uid 0, so parent, carrier and orbit-centre references need no
// separate presence flag.
void writeObjectRef(BitStream& out, const generic_object* object) { writeCompactUint(out, object ? object->getUID() : 0); }

// A range test, so it depends on the order of the kind enumerators. `writeKindPart` leans on it
// too: any kind admitted here without a case of its own there is cast to `solarSystem`.
bool hasRecord(int kind) { return kind >= kindPlanet && kind <= kindSystem; }

// The part shared by all kinds. The kind byte has to come before the kind's own part, because the
// layout of what follows depends on it.
void writeHead(BitStream& out, const generic_object& object, int kind)
{
    out.WriteBits(objectCreationMessage, 8);
    writeCompactUint(out, object.getUID());
    writeObjectRef(out, object.getParent());
    out.WriteBits(unsigned(kind), 8);
    const ObjectOwner* owner = object.getObjectOwner();
    out.WriteBits(owner ? owner->ownerID() : noOwnerWireID, 8);
    out.Write(object.radius);
    writeWideString(out, readObjectName(object), maxRecordText);
}

// Whether the object can move, and the orbit its free-flight mover is parked in. `mover` is the object's own, or
// the one its carrier keeps while it is docked.
void writeMoverPart(BitStream& out, const MoveHandler* mover)
{
    // The cast gives null for a null mover as well as for another mover type. Both then write two
    // 0 bits and nothing more.
    const auto* flight = dynamic_cast<const MobileMover*>(mover);
    out.WriteBit(flight && flight->getThrust() > 0);
    const bool orbiting = flight && flight->isOrbiting();
    out.WriteBit(orbiting);
    // The orbit block, offset and centre follow only after a 1 in the second bit.
    if (!orbiting)
        return;
    const OrbitOtherMover& orbit = *flight->getOrbit();
    writeOrbitBlock(out, orbit.getBlock());
    out.Write(orbit.offset);
    writeObjectRef(out, orbit.getCentre());
}

// The type's place in the planet-type table, 0 when the table does not hold it.
unsigned planetTypeIndex(const PlanetPhysicalType* type)
{
    // The index travels in 16 bits, so the search stops after entry 65535.
    for (unsigned i = 0, n = std::min(getPlanetTypeCount(), 0x10000u); i < n; ++i)
        if (getPlanetType(i) == type)
            return i;
    // This is also the index of the table's first entry, so on the wire the two cases look the
    // same.
    return 0;
}

void writePlanetPart(BitStream& out, const objHabitation& planet, const MoveHandler* mover)
{
    static_assert(sizeof(PlanetExtension) == 20, "an extension travels as a 20-byte block");
    out.WriteVector(planet.position);
    out.WriteBits(planetTypeIndex(planet.getPhysicalType()), 16);
    out.Write(planet.getStructureSpace());
    writeMoverPart(out, mover);
    const std::vector<PlanetExtension>& extensions = planet.getExtensions();
    // The count has to fit its 8 bits. With 300 extensions, 255 is written and the loop sends the
    // first 255 blocks, so count and blocks agree.
    const size_t count = std::min<size_t>(extensions.size(), 255);
    out.WriteBits(count, 8);
    for (size_t i = 0; i < count; ++i)
        out.WriteReversed(&extensions[i], sizeof(PlanetExtension));
}

void writeStarPart(BitStream& out, objStar& star, const MoveHandler* mover)
{
    out.WriteVector(star.position);
    // A star without this state sends temperature 0.
    const State* temperature = star.findState(L"Temp K");
    out.Write(temperature ? temperature->val : 0.f);
    out.Write(uint32_t(star.colour));
    writeMoverPart(out, mover);
}

void writeShipPart(BitStream& out, const objHulled& ship, const MoveHandler* mover)
{
    const generic_object* carrier = ship.getContainer();
    // The carrier's uid is present only after a 1 bit; an undocked ship goes straight on to its
    // position.
    out.WriteBit(carrier != nullptr);
    if (carrier)
        writeObjectRef(out, carrier);
    out.WriteVector(ship.position);
    const DesignRecord& design = ship.designRecord();
    out.Write1();
    writeWideString(out, design.name ? std::wstring_view(*design.name) : std::wstring_view(), maxRecordText);
    // The design's owner is looked up separately from the ship's owner in the head, and the two
    // can differ. A design with no owner, or one for which the link returns null, gets the
    // no-owner id.
    const ObjectOwner* designOwner = design.owner ? empireLink->ownerOf(design.owner) : nullptr;
    out.WriteBits(designOwner ? designOwner->ownerID() : noOwnerWireID, 8);
    out.Write(design.scale);
    out.Write(int32_t(design.roleCode));
    writeMoverPart(out, mover);
}

void writeOddityPart(BitStream& out, const objOddity& oddity, const MoveHandler* mover)
{
    out.WriteBits(unsigned(oddity.getOddityType()), 8);
    const auto* orbit = dynamic_cast<const OrbitMover*>(mover);
    // The bit selects one of two layouts: an orbiting oddity sends its orbit and centre without
    // position or rotation, any other sends just those two.
    out.WriteBit(orbit != nullptr);
    if (orbit) {
        writeOrbitBlock(out, orbit->getBlock());
        out.Write(orbit->centre);
        return;
    }
    out.WriteVector(oddity.position);
    out.WriteVector(oddity.rotation);
}

void writeSystemPart(BitStream& out, const solarSystem& system)
{
    out.Write(system.position);
    const std::set<std::wstring>& tags = system.getTags();
    // At most 65535 tags fit the 16-bit count. The set iterates in sorted order, so any beyond
    // that are the last in that order.
    const size_t count = std::min<size_t>(tags.size(), 0xFFFF);
    out.WriteBits(count, 16);
    size_t written = 0;
    // Bounded by `count` alone: it never exceeds the set's size, so the iterator is not
    // dereferenced at the end.
    for (auto tag = tags.begin(); written < count; ++tag, ++written)
        writeWideString(out, *tag, maxRecordText);
}

void writeKindPart(BitStream& out, generic_object& object, int kind, const MoveHandler* mover)
{
    switch (kind) {
    case kindPlanet: writePlanetPart(out, static_cast<const objHabitation&>(object), mover); break;
    case kindStar: writeStarPart(out, static_cast<objStar&>(object), mover); break;
    case kindHulled: writeShipPart(out, static_cast<const objHulled&>(object), mover); break;
    case kindOddity: writeOddityPart(out, static_cast<const objOddity&>(object), mover); break;
    default: writeSystemPart(out, static_cast<const solarSystem&>(object)); break;
    }
}

// The object's record and then those of everything inside it, depth first, so that a parent always arrives before
// its children. A docked object's mover stays with its carrier: its record reads it there instead of the object
// being handed the mover for the call.
void writeTree(generic_object& object, const MoveHandler* mover, const CreationSink& send, BitStream& stream)
{
    const int kind = object.getKind();
    // Ends the whole branch: children and docked objects of an object without a record are not
    // visited either.
    if (!hasRecord(kind))
        return;
    // One stream serves every record in the tree. The sink must therefore be done with the bytes
    // when it returns, and the record must be sent before the recursion below overwrites it.
    stream.Reset();
    writeHead(stream, object, kind);
    writeKindPart(stream, object, kind, mover);
    send(stream, creationChannel);
    for (generic_object* child : object.getChildren())
        writeTree(*child, child->getMover(), send, stream);
    // The carrier's entry keeps ownership of the mover; only a raw pointer is lent for the call.
    for (const generic_object::StoredObject& docked : object.getDockedObjects())
        writeTree(*docked.object, docked.mover.get(), send, stream);
}

} // namespace

// Picks the mover for the root only; `writeTree` finds those of everything below. Earlier content
// of `stream` is discarded once a record is begun.
void writeObjectCreation(generic_object& object, const CreationSink& send, BitStream& stream)
{
    const generic_object* carrier = object.getContainer();
    writeTree(object, carrier ? getDockedObjectMover(const_cast<generic_object*>(carrier), &object) : object.getMover(),
              send, stream);
}

void sendGalaxy(const CreationSink& send)
{
    BitStream stream;
    stream.WriteBits(galaxyGasMessage, 8);
    writeGalaxyGasSprites(stream);
    send(stream, transferChannel);
    objGalaxy* galaxy = universeState.currentGalaxy;
    // Without a galaxy the count is 0: the gas message is still sent, and the division by `count`
    // below is never reached.
    const unsigned count = galaxy ? galaxy->getSystemCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
        writeObjectCreation(*galaxy->getSystem(i), send, stream);
        stream.Reset();
        stream.WriteBits(galaxyProgressMessage, 8);
        // Progress stays below 0.99: with 4 systems the values are 0, 0.2475, 0.495 and 0.7425,
        // each sent after the records of its system.
        stream.Write(float(i) / float(count) * 0.99f);
        send(stream, transferChannel);
    }
    // What lies between the systems (ships on their way, above all) follows them: a joining player would otherwise
    // never learn of it.
    if (galaxy)
        galaxy->forEachInDeepSpace([&](generic_object& object) { writeObjectCreation(object, send, stream); });
}
