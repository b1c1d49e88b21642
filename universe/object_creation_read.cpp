// A network client's reading of object-creation records (message 123) into replicas, and the client's rows of the
// galaxy transfer's messages.
#include <cmath>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/system_lock.h"
#include "foundation/wire_encodings.h"
#include "universe/design_link.h"
#include "universe/docking.h"
#include "universe/empire_link.h"
#include "universe/fake_mobile_mover.h"
#include "universe/galaxy_gas.h"
#include "universe/graphics_link.h"
#include "universe/internal/creation_record.h"
#include "universe/mover_messages.h"
#include "universe/object_creation.h"
#include "universe/object_lock_guard.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/oddity.h"
#include "universe/planet_types.h"
#include "universe/replicas.h"
#include "universe/solar_system.h"
#include "universe/star.h"

using irr::core::vector3df;

namespace {

// The leading fields: a record is kept only when all of them arrived.
struct RecordHead {
    uint32_t uid = 0;
    uint32_t parentUID = 0;
    uint8_t kind = 0;
    uint8_t ownerID = noOwnerWireID;
    float radius = 0;
};

// A free-flight object's motion state as the host reports it.
struct MoverPart {
    bool canMove = false;
    bool orbiting = false;
    OrbitBlock block{};
    vector3df offset;
    uint32_t centreUID = 0;
};

// Everything after the leading fields. A record cut short keeps the defaults from the cut on.
struct RecordBody {
    std::wstring name;
    vector3df position, rotation;
    MoverPart mover;
    // planets
    uint16_t planetType = 0;
    float sizeValue = 0;
    std::vector<PlanetExtension> extensions;
    // stars
    float temperature = 0;
    uint32_t colour = 0;
    // ships
    bool docked = false;
    uint32_t carrierUID = 0;
    bool hasDesign = false;
    std::wstring designName;
    uint8_t designOwnerID = noOwnerWireID;
    float designScale = 1;
    int32_t designRole = 0;
    // comets and asteroids
    uint8_t oddityKind = ODT_Asteroid;
    bool hasOrbit = false;
    OrbitBlock orbit{};
    vector3df orbitCentre;
    // systems
    std::vector<std::wstring> tags;
};

// One reference to an object for the span of the reading (the registry's lookup adds it).
class HeldObject {
public:
    explicit HeldObject(uint32_t uid) : object(uid ? getObjectByID(uid) : nullptr) {}
    ~HeldObject() { reset(nullptr); }
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    // Holds `other` instead (a reference added).
    void reset(generic_object* other)
    {
        if (other)
            other->addRef();
        if (object)
            releaseObject(object);
        object = other;
    }
    generic_object* object;
};

bool readHead(BitStream& in, RecordHead& head)
{
    if (!readCompactUint(in, head.uid) || !readCompactUint(in, head.parentUID) || !in.ReadBits(head.kind, 8) ||
        !in.ReadBits(head.ownerID, 8) || !in.Read(head.radius))
        return false;
    // UID 0 names no object; a record cannot be its own parent.
    return head.uid != 0 && head.parentUID != head.uid && head.kind >= kindPlanet && head.kind <= kindSystem;
}

void readMoverPart(BitStream& in, MoverPart& part)
{
    part.canMove = in.ReadBit();
    const bool orbiting = in.ReadBit();
    part.orbiting = orbiting && readOrbitBlock(in, part.block) && in.Read(part.offset) &&
                    readCompactUint(in, part.centreUID);
}

void readPlanetPart(BitStream& in, RecordBody& body)
{
    in.ReadVector(body.position);
    in.ReadBits(body.planetType, 16);
    in.Read(body.sizeValue);
    readMoverPart(in, body.mover);
    uint8_t count = 0;
    in.ReadBits(count, 8);
    for (; count > 0 && in.GetNumberOfUnreadBits() >= sizeof(PlanetExtension) * 8; --count) {
        PlanetExtension& extension = body.extensions.emplace_back();
        in.ReadReversed(&extension, sizeof extension);
    }
}

void readStarPart(BitStream& in, RecordBody& body)
{
    in.ReadVector(body.position);
    in.Read(body.temperature);
    in.Read(body.colour);
    readMoverPart(in, body.mover);
}

void readShipPart(BitStream& in, RecordBody& body)
{
    body.docked = in.ReadBit();
    if (body.docked)
        readCompactUint(in, body.carrierUID);
    in.ReadVector(body.position);
    body.hasDesign = in.ReadBit() && readWideString(in, body.designName) && in.ReadBits(body.designOwnerID, 8) &&
                     in.Read(body.designScale) && in.Read(body.designRole);
    readMoverPart(in, body.mover);
}

void readOddityPart(BitStream& in, RecordBody& body)
{
    in.ReadBits(body.oddityKind, 8);
    body.hasOrbit = in.ReadBit();
    if (body.hasOrbit) {
        body.hasOrbit = readOrbitBlock(in, body.orbit) && in.Read(body.orbitCentre);
        return;
    }
    in.ReadVector(body.position);
    in.ReadVector(body.rotation);
}

void readSystemPart(BitStream& in, RecordBody& body)
{
    in.Read(body.position);
    uint16_t count = 0;
    in.ReadBits(count, 16);
    // Each tag takes at least its count byte: a count the data cannot hold reserves nothing.
    for (; count > 0 && in.GetNumberOfUnreadBits() >= 8; --count) {
        std::wstring tag;
        if (!readWideString(in, tag))
            return;
        body.tags.push_back(std::move(tag));
    }
}

void readBody(BitStream& in, int kind, RecordBody& body)
{
    readWideString(in, body.name);
    switch (kind) {
    case kindPlanet: readPlanetPart(in, body); break;
    case kindStar: readStarPart(in, body); break;
    case kindHulled: readShipPart(in, body); break;
    case kindOddity: readOddityPart(in, body); break;
    default: readSystemPart(in, body); break;
    }
}

// The wire's empire: none for the no-owner id, the listed empire of the id, else the placeholder.
empire* ownerByWireID(uint8_t id)
{
    if (id == noOwnerWireID)
        return nullptr;
    ObjectOwner* owner = empireLink->empireByID(id);
    return empireOf(owner ? owner : empireLink->placeholderEmpire());
}

empire* specialEmpire()
{
    ObjectOwner* special = empireLink->empireByID(255);
    return empireOf(special ? special : empireLink->placeholderEmpire());
}

// The design the record names, found or made for its owner; the special empire's unknown design without one.
hull_list* shipDesign(const RecordBody& body)
{
    ObjectOwner* owner = body.hasDesign ? empireLink->empireByID(body.designOwnerID) : nullptr;
    if (owner) {
        // A size that is no positive number would give the hull a meaningless scale.
        const float scale = std::isfinite(body.designScale) && body.designScale > 0 ? body.designScale : 1.f;
        if (hull_list* design = designLink->replicaDesign(owner->asEmpire(), body.designName, scale, body.designRole))
            return design;
    }
    return designLink->unknownReplicaDesign(specialEmpire());
}

// A UID already in use: a ship gives way to the new record, anything else keeps it (the record is dropped).
bool freeUID(uint32_t uid)
{
    generic_object* known = getObjectByID(uid);
    if (!known)
        return true;
    const bool ship = known->getKind() == kindHulled;
    releaseObject(known);
    if (ship)
        killObjectByID(uid, false);
    return ship;
}

// The next object made takes the host's UID.
void followHostUID(uint32_t uid)
{
    setNextUID(uid);
    noteUIDSeen(uid);
}

void applyMoverPart(MoveHandler* mover, const MoverPart& part)
{
    auto* replica = dynamic_cast<FakeMobileMover*>(mover);
    if (!replica)
        return;
    replica->setThrust(part.canMove ? 1.f : 0.f);
    if (!part.orbiting)
        return;
    HeldObject centre(part.centreUID);
    replica->startOrbit(part.block, part.offset, centre.object);
}

// The first motion sample: the replica shows the record's position until the host's samples arrive.
void placeReplica(generic_object& object, const vector3df& at, const MoverPart& part)
{
    object.position = at;
    applyMoverPart(object.getMover(), part);
    applyUpdateIfReplica(object.getMover(), at, {});
}

void makePlanet(const RecordHead& head, RecordBody& body, generic_object* parent)
{
    followHostUID(head.uid);
    auto* planet = new sgHabitation(std::make_unique<FakeMobileMover>(), specialEmpire());
    planet->setStructureSpace(body.sizeValue);
    planet->radius = head.radius;
    planet->name = std::move(body.name);
    planet->setParent(parent);
    planet->setOwner(ownerByWireID(head.ownerID));
    planet->setPhysicalType(getPlanetType(body.planetType));
    placeReplica(*planet, body.position, body.mover);
    for (const PlanetExtension& extension : body.extensions)
        planet->addExtension(extension);
    graphicsLink->createPlanetGraphics(planet);
    planet->tick(0);
}

void makeStar(const RecordHead& head, RecordBody& body, generic_object* parent)
{
    followHostUID(head.uid);
    auto* star = new objStar(std::make_unique<FakeMobileMover>());
    star->radius = head.radius;
    star->name = std::move(body.name);
    star->setParent(parent);
    star->position = body.position;
    star->getOrCreateState(L"Damage").max = head.radius * head.radius * head.radius * 1000000.f;
    State& temperature = star->getOrCreateState(L"Temp K");
    temperature.val = temperature.max = body.temperature;
    star->colour = body.colour >= 0x01000000u ? body.colour : getBlackBodyColor(body.temperature);
    graphicsLink->createStarGraphics(star, star->colour, 1.f);
    placeReplica(*star, body.position, body.mover);
}

void makeShip(const RecordHead& head, RecordBody& body, generic_object* parent, hull_list* design,
              generic_object* carrier)
{
    followHostUID(head.uid);
    auto* ship = new sgHulled(design);
    ship->name = std::move(body.name);
    ship->radius = head.radius;
    ship->setParent(parent);
    ship->setOwner(ownerByWireID(head.ownerID));
    placeReplica(*ship, body.position, body.mover);
    graphicsLink->createShipGraphics(ship);
    if (carrier) {
        ObjectLockGuard hold(*carrier);
        dockObject(carrier, ship);
    }
}

void makeOddity(const RecordHead& head, RecordBody& body, generic_object* parent)
{
    std::unique_ptr<MoveHandler> mover;
    if (body.hasOrbit) {
        auto orbit = std::make_unique<OrbitMover>();
        orbit->active = true;
        orbit->setBlock(body.orbit);
        orbit->centre = body.orbitCentre;
        mover = std::move(orbit);
    }
    const bool comet = body.oddityKind == ODT_Comet;
    followHostUID(head.uid);
    auto* oddity = new objOddity(std::move(mover), comet ? ODT_Comet : ODT_Asteroid);
    oddity->name = std::move(body.name);
    oddity->radius = head.radius;
    oddity->setParent(parent);
    oddity->position = body.position;
    oddity->rotation = body.rotation;
    oddity->setOwner(ownerByWireID(head.ownerID));
    graphicsLink->createOddityGraphics(oddity, comet);
}

void makeSystem(const RecordHead& head, RecordBody& body, generic_object* parent)
{
    followHostUID(head.uid);
    auto* system = new solarSystem();
    system->name = std::move(body.name);
    system->radius = head.radius;
    system->radiusSquared = head.radius * head.radius;
    system->setParent(parent);
    system->position = body.position;
    for (const std::wstring& tag : body.tags)
        system->addTag(tag);
    graphicsLink->createSystemGraphics(system);
}

// Makes the record's object under `parent`, which is locked (its system's lock) while the game runs, so that no
// tick sees the object half set up.
void makeObject(const RecordHead& head, RecordBody& body, generic_object* parent, hull_list* design,
                generic_object* carrier)
{
    const bool live = appState.galaxyLive.load(std::memory_order_acquire);
    const SystemLockGuard hold(live ? systemLockOf(getEnclosingSystem(parent)) : nullptr);
    switch (head.kind) {
    case kindPlanet: makePlanet(head, body, parent); break;
    case kindStar: makeStar(head, body, parent); break;
    case kindHulled: makeShip(head, body, parent, design, carrier); break;
    case kindOddity: makeOddity(head, body, parent); break;
    default: makeSystem(head, body, parent); break;
    }
}

bool readGasSpritesMessage(BitStream& in, empire*)
{
    readGalaxyGasSprites(in);
    return true;
}

bool readObjectCreationMessage(BitStream& in, empire*) { return readObjectCreation(in); }

} // namespace

bool readObjectCreation(BitStream& in)
{
    RecordHead head;
    if (!readHead(in, head))
        return false;
    HeldObject parent(head.parentUID);
    if (!parent.object && head.kind != kindHulled)
        return false;
    RecordBody body;
    readBody(in, head.kind, body);
    // A docked ship is placed through its carrier: its parent is the carrier's system.
    HeldObject carrier(body.docked ? body.carrierUID : 0);
    if (body.docked) {
        if (!carrier.object || body.carrierUID == head.uid)
            return false;
        parent.reset(getEnclosingSystem(carrier.object));
    }
    if (!parent.object)
        return false;
    hull_list* design = head.kind == kindHulled ? shipDesign(body) : nullptr;
    if (!freeUID(head.uid))
        return false;
    makeObject(head, body, parent.object, design, carrier.object);
    return true;
}

void registerObjectCreationMessages()
{
    registerNetworkMessage({objectCreationMessage, MessageSide::client, "ID_OBJECT_CREATE", "universe",
                            MessageReliability::reliableOrdered, creationChannel, MessagePriority::medium,
                            MessageSender::host, readObjectCreationMessage});
    registerNetworkMessage({galaxyGasMessage, MessageSide::client, "ID_GAS_SPRITES", "universe",
                            MessageReliability::reliableOrdered, transferChannel, MessagePriority::medium,
                            MessageSender::host, readGasSpritesMessage});
}
