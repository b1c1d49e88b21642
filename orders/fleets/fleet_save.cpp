// The fleet's handler record in save files: the commander's queue, name, formation, facing, members and ID.
#include <memory>
#include <vector>

#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_formation.h"
#include "orders/fleet_registry.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"

namespace {
// Files from these versions on carry: the stance; the name; the stay-in-formation byte; facing and last
// destination; the fleet's ID; the defend range.
constexpr int32_t versionWithStance = 15;
constexpr int32_t versionWithName = 16;
constexpr int32_t versionWithStayFlag = 36;
constexpr int32_t versionWithFacing = 37;
constexpr int32_t versionWithID = 38;
constexpr int32_t versionWithDefendRange = 50;
// A formation byte of this value means the file kept no formation: a wall with its defaults.
constexpr uint8_t noSavedFormation = 255;

// Joins a saved member once every object is loaded; a member that never appeared is skipped.
class AddFleetMember : public PostObjectTreeStep {
public:
    AddFleetMember(uint32_t memberUID, FleetAI* owner) : uid(memberUID), fleet(owner) { fleet->grab(); }
    ~AddFleetMember() override { fleet->drop(); }
    void run() override
    {
        generic_object* member = getObjectByID(uid);
        if (!member)
            return;
        fleet->addMember(member);
        releaseObject(member);
    }

private:
    uint32_t uid;
    FleetAI* fleet;
};

FleetAI* makeLoadedFleet(UnitAI* queue, int id)
{
    if (networkLink->isServer() || networkLink->isClient()) {
        auto* made = new SyncedFleetAI(queue, id);
        made->synced = true;
        return made;
    }
    return new FleetAI(queue, id);
}

// The commander's own unit record, held by the caller.
UnitAI* loadCommanderQueue(SaveFileReader& in, generic_object* commander)
{
    if (in.read<uint8_t>() != unitHandlerKind)
        throw SaveFileError(5, "Invalid prior AI for fleet");
    auto* queue = new UnitAI(commander);
    queue->grab();
    try {
        queue->load(in);
    } catch (...) {
        queue->drop();
        throw;
    }
    return queue;
}

} // namespace

void FleetAI::save(SaveFileWriter& out) const
{
    RWLockGuard hold(lock, false);
    out.write(uint8_t(fleetHandlerKind));
    out.write(uint8_t(stance));
    out.write(defendRange);
    if (commanderAI)
        commanderAI->save(out);
    else
        ObjectAI::save(out); // loads back as a damaged record rather than a record of the wrong length
    writeSaveString(name, out);
    out.write(uint8_t(formation ? formation->getType() : FF_Wall));
    out.write(uint8_t(stayInFormation));
    writeCompactInt(uint32_t(members.size()), out);
    writeVector(facing, out);
    writeVector(lastDestination, out);
    for (const generic_object* member : members)
        writeCompactInt(member->getUID(), out);
    out.write(int32_t(ID));
}

namespace {
// Holds a handler for the span of a load: a short file drops it.
struct DropHandler {
    void operator()(ObjectAI* ai) const { ai->drop(); }
};
using HeldQueue = std::unique_ptr<UnitAI, DropHandler>;
} // namespace

FleetAI* FleetAI::load(SaveFileReader& in, generic_object* commanderObject)
{
    AIStance savedStance = AIS_Engage;
    float savedRange = -1;
    if (in.version() >= versionWithStance)
        savedStance = AIStance(in.read<uint8_t>());
    if (in.version() >= versionWithDefendRange)
        savedRange = in.read<float>();
    HeldQueue queue(loadCommanderQueue(in, commanderObject));
    std::wstring savedName;
    if (in.version() >= versionWithName)
        readSaveString(savedName, in);
    const uint8_t formationType = in.read<uint8_t>();
    const bool stay = in.version() < versionWithStayFlag || in.read<uint8_t>() != 0;
    uint32_t count = 0;
    readCompactInt(count, in);
    irr::core::vector3df savedFacing, savedDestination;
    if (in.version() >= versionWithFacing) {
        savedFacing = readVector(in);
        savedDestination = readVector(in);
    }
    // Each UID takes at least a byte: a count beyond the bytes left is a damaged file, not a reason to reserve.
    if (count > in.bytesLeft())
        throw SaveFileError(4, "Unexpected EOF");
    std::vector<uint32_t> memberUIDs(count);
    for (uint32_t& uid : memberUIDs)
        readCompactInt(uid, in);
    const int id = in.version() >= versionWithID ? in.read<int32_t>() : takeNextFleetID();

    FleetAI* loaded = makeLoadedFleet(queue.get(), id); // takes its own hold on the queue
    loaded->grab();
    loaded->stance = savedStance;
    loaded->defendRange = savedRange;
    loaded->name = savedName;
    loaded->formation = createFormation(formationType == noSavedFormation ? int(FF_Wall) : int(formationType));
    loaded->stayInFormation = stay;
    loaded->facing = savedFacing;
    loaded->lastDestination = savedDestination;
    for (uint32_t uid : memberUIDs)
        addPostLoadStep(std::make_unique<AddFleetMember>(uid, loaded));
    registerFleet(loaded);
    raiseNextFleetID(id);
    return loaded; // with the caller's reference
}
