// The common part of the object save record: its writer with the recursion into the contents, and its reader.
#include "universe/internal/object_record.h"

#include <algorithm>
#include <cmath>

#include "foundation/save_encodings.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_file.h"
#include "universe/constructible.h"
#include "universe/effect_link.h"
#include "universe/empire_link.h"
#include "universe/generic_object.h"
#include "universe/internal/mover_save.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"
#include "universe/order_link.h"
#include "universe/system_stats.h"

namespace {

// What changed in the common record, by file version.
constexpr int32_t versionWithGroupedFloats = 8;   // radius to bay capacity as float groups
constexpr int32_t versionWithWideFlags = 43;      // the presence flags grew from 8 to 16 bits
constexpr int32_t versionWithTimedEffects = 38;   // timed effects are saved ...
constexpr int32_t versionWithEffectsFlag = 45;    // ... and from here only when the flag says so
constexpr int32_t firstVersionWithRepeatByte = 9; // queues of these versions carry the repeat flag as a byte
constexpr int32_t lastVersionWithRepeatByte = 24;

constexpr uint8_t noOwnerID = 255;

float saneCoordinate(float value) { return std::isfinite(value) && std::fabs(value) <= 1e32f ? value : 0.1f; }

irr::core::vector3df saneVector(const irr::core::vector3df& v)
{
    return {saneCoordinate(v.X), saneCoordinate(v.Y), saneCoordinate(v.Z)};
}

void readOldShape(ObjectRecordHead& head, SaveFileReader& in)
{
    head.radius = in.read<float>();
    head.baseMass = in.read<double>();
    in.read<double>(); // a value these versions kept and nothing reads
    head.position.Z = in.read<float>();
    float unused = 0;
    readFloats8({&head.position.X, &head.position.Y, &head.rotation.X, &head.rotation.Y, &head.rotation.Z,
                 &head.velocity.X, &head.velocity.Y, &head.velocity.Z},
                in);
    readFloats4({&head.cargoUsed, &head.cargoCapacity, &unused, &head.bayCapacity}, in);
}

void readShape(ObjectRecordHead& head, SaveFileReader& in)
{
    head.radius = in.read<float>();
    head.baseMass = in.read<double>();
    readFloats8({&head.position.X, &head.position.Y, &head.rotation.X, &head.rotation.Y, &head.rotation.Z,
                 &head.velocity.X, &head.velocity.Y, &head.velocity.Z},
                in);
    readFloats4({&head.position.Z, &head.cargoUsed, &head.cargoCapacity, &head.bayCapacity}, in);
}

// The empire of the ID. A record without an owner (255) gets the no-owner empire, as every unowned object has; an
// ID no empire has gets the placeholder, as every empire lookup does: the special empire would count the object
// among its own, the placeholder owns nothing real and is not valid, so no owner effect runs for it.
ObjectOwner* loadedOwner(uint8_t id)
{
    EmpireLink& empires = *empireLink;
    if (ObjectOwner* e = empires.empireByID(id))
        return e;
    if (id == noOwnerID)
        return empires.noOwnerEmpire();
    ObjectOwner* placeholder = empires.placeholderEmpire();
    return placeholder ? placeholder : empires.noOwnerEmpire();
}

void writeCount(size_t count, SaveFileWriter& out)
{
    if (count < 255) {
        out.write(uint8_t(count));
        return;
    }
    out.write(uint8_t(255));
    out.write(uint32_t(count));
}

// The saved statistics count some of the parent's objects under each owner (those the saving game had counted):
// as many loaded objects of an owner as its saved presence are taken as counted, so that their departures give back
// exactly what was saved and the count never goes below zero.
bool claimSavedPresence(generic_object& parent, const ObjectOwner* owner)
{
    StatsTable* table = owner ? parent.getStats() : nullptr;
    Stats* entry = table ? table->find(owner->asEmpire()) : nullptr;
    if (!entry || entry->loadedClaims >= entry->presenceCount)
        return false;
    ++entry->loadedClaims;
    return true;
}

} // namespace

ObjectRecordHead readObjectRecordHead(SaveFileReader& in)
{
    ObjectRecordHead head;
    readCompactInt(head.uid, in);
    readSaveString(head.name, in);
    if (in.version() < versionWithGroupedFloats)
        readOldShape(head, in);
    else
        readShape(head, in);
    head.position = saneVector(head.position);
    head.rotation = saneVector(head.rotation);
    head.velocity = saneVector(head.velocity);
    head.presence = in.version() < versionWithWideFlags ? in.read<uint8_t>() : in.read<uint16_t>();
    if (head.presence & recordHighFlags)
        head.highFlags = uint32_t(in.read<uint16_t>()) << 16;
    head.ownerID = (head.presence & recordOwner) ? readSaveByte(in) : noOwnerID;
    return head;
}

uint16_t generic_object::presenceFlags(const MoveHandler* savedMover) const
{
    const unsigned word = getFlags();
    uint16_t presence = 0;
    auto set = [&presence](bool on, uint16_t bit) {
        if (on)
            presence |= bit;
    };
    set(states.size() > 0, recordStates);
    set(!buildQueue.empty(), recordBuildQueue);
    set(ai != nullptr, recordAI);
    set(savedMover != nullptr, recordMover);
    set(word & objImportant, recordImportant);
    set(ownerIDOf(owner) != noOwnerID, recordOwner);
    set(word & objRepeatQueue, recordRepeatQueue);
    set(word & objGlobalVisibility, recordGlobalVisibility);
    set(word & objPauseQueue, recordPauseQueue);
    set((word >> 16) != 0, recordHighFlags);
    set(!timedEffects.empty(), recordTimedEffects);
    set(rally != nullptr, recordRally);
    return presence;
}

void generic_object::save(SaveFileWriter& out) const { saveRecord(out, mover.get()); }

void generic_object::saveRecord(SaveFileWriter& out, const MoveHandler* savedMover) const
{
    writeCompactInt(uint32_t(getKind()), out);
    writeCompactInt(uid, out);
    writeSaveString(name, out);
    out.write(radius);
    out.write(baseMass);
    writeFloats8({position.X, position.Y, rotation.X, rotation.Y, rotation.Z, velocity.X, velocity.Y, velocity.Z},
                 out);
    writeFloats4({position.Z, cargoUsed, cargoCapacity, bayCapacity}, out);
    const uint16_t presence = presenceFlags(savedMover);
    out.write(presence);
    if (presence & recordHighFlags)
        out.write(uint16_t(getFlags() >> 16));
    if (presence & recordOwner)
        writeSaveByte(ownerIDOf(owner), out);
    if (presence & recordRally)
        writeCompactInt(rally->getUID(), out);
    if (presence & recordStates) {
        out.write(uint16_t(std::min<size_t>(states.size(), 0xFFFF)));
        for (size_t i = 0; i < states.size() && i < 0xFFFF; ++i) {
            const auto& entry = states[i];
            writeCommonStringRef(entry.name, out);
            writeFloats4({entry.value->val, entry.value->required, entry.value->max, entry.value->inCargo}, out);
        }
    }
    if (presence & recordBuildQueue) {
        out.write(uint16_t(std::min<size_t>(buildQueue.size(), 0xFFFF)));
        for (size_t i = 0; i < buildQueue.size() && i < 0xFFFF; ++i)
            buildQueue[i]->save(out);
    }
    if (savedMover)
        savedMover->save(out);
    if (ai)
        ai->save(out);
    if (presence & recordTimedEffects) {
        out.write(uint16_t(std::min<size_t>(timedEffects.size(), 0xFFFF)));
        for (size_t i = 0; i < timedEffects.size() && i < 0xFFFF; ++i)
            effectLink->saveTimedEffect(timedEffects[i], out);
    }
    saveOwnPart(out);
    saveContents(out);
}

// Planets and ships hold their docked objects, each written with the mover it keeps while docked; systems and
// the galaxy hold their children.
void generic_object::saveContents(SaveFileWriter& out) const
{
    const int kind = getKind();
    if (kind == kindPlanet || kind == kindHulled) {
        writeCount(docked.size(), out);
        for (const StoredObject& stored : docked)
            stored.object->saveRecord(out, stored.mover.get());
    } else if (kind == kindSystem || kind == kindGalaxy) {
        writeCount(children.size(), out);
        for (const generic_object* child : children)
            child->save(out);
    }
}

void generic_object::loadBase(SaveFileReader& in, const ObjectRecordHead& head, generic_object* handedParent)
{
    name = head.name;
    radius = head.radius;
    baseMass = head.baseMass;
    position = head.position;
    rotation = head.rotation;
    velocity = head.velocity;
    cargoUsed = head.cargoUsed;
    cargoCapacity = head.cargoCapacity;
    bayCapacity = head.bayCapacity;
    noteUIDSeen(uid);
    setFlag(objImportant, head.presence & recordImportant);
    setFlag(objRepeatQueue, head.presence & recordRepeatQueue);
    setFlag(objGlobalVisibility, head.presence & recordGlobalVisibility);
    setFlag(objPauseQueue, head.presence & recordPauseQueue);
    if (head.highFlags)
        setFlag(head.highFlags, true);
    owner = loadedOwner(head.ownerID);
    if (owner)
        owner->registerObject(this);
    if (handedParent) {
        handedParent->addRef();
        storeParent(handedParent);
        handedParent->addChild(this);
        countedInParent = claimSavedPresence(*handedParent, owner);
    }
    if (head.presence & recordRally) {
        uint32_t rallyUID = 0;
        readCompactInt(rallyUID, in);
        if (generic_object* found = findObjectByID(rallyUID))
            setRally(found);
        else
            queueRallyStep(this, rallyUID);
    }
    if (head.presence & recordStates)
        loadStates(in);
    if (head.presence & recordBuildQueue)
        loadBuildQueue(in);
    if (head.presence & recordMover)
        mover = readMover(in);
    if (head.presence & recordAI)
        orderLink->loadAI(in, this);
    loadTimedEffects(in, head.presence);
}

void generic_object::loadStates(SaveFileReader& in)
{
    const unsigned count = in.read<uint16_t>();
    in.requireBytes(uint64_t(count) * 2); // a reference and a float mask at the least
    for (unsigned i = 0; i < count; ++i) {
        const std::wstring* stateName = readCommonStringRef(in);
        State& state = getOrCreateState(*stateName);
        readFloats4({&state.val, &state.required, &state.max, &state.inCargo}, in);
    }
}

void generic_object::loadBuildQueue(SaveFileReader& in)
{
    const unsigned count = in.read<uint16_t>();
    const int32_t version = in.version();
    if (version >= firstVersionWithRepeatByte && version <= lastVersionWithRepeatByte)
        setFlag(objRepeatQueue, in.read<uint8_t>() != 0);
    for (unsigned i = 0; i < count; ++i)
        if (constructible* item = orderLink->loadItem(in))
            buildQueue.push_back(item);
}

void generic_object::loadTimedEffects(SaveFileReader& in, uint16_t presence)
{
    const int32_t version = in.version();
    if (version < versionWithTimedEffects)
        return;
    if (version >= versionWithEffectsFlag && !(presence & recordTimedEffects))
        return;
    const unsigned count = in.read<uint16_t>();
    for (unsigned i = 0; i < count; ++i)
        if (timed_effect* effect = effectLink->loadTimedEffect(in))
            timedEffects.push_back(effect);
}

namespace {

// A rally object whose record comes later in the file.
class LoadRallyPoint : public PostObjectTreeStep {
public:
    LoadRallyPoint(generic_object* loaded, uint32_t uid) : object(loaded), rallyUID(uid) { object->addRef(); }
    ~LoadRallyPoint() override { releaseObject(object); }
    void run() override
    {
        if (generic_object* found = findObjectByID(rallyUID))
            object->setRally(found);
    }

private:
    generic_object* object; // one reference
    uint32_t rallyUID;
};

} // namespace

void queueRallyStep(generic_object* object, uint32_t rallyUID)
{
    addPostLoadStep(std::make_unique<LoadRallyPoint>(object, rallyUID));
}
