// The host's handling of a client's construction requests (message 117): structures of a planet and ships of a
// design, each queued only on an object of the sender's empire, and never more items than the cap.
#include "script_universe/object_commands.h"

#include <algorithm>
#include <memory>

#include "design/subsystem_def.h"
#include "orders/construction_requests.h"
#include "orders/construction/constructible.h"
#include "orders/object_ai.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/planet_api.h"
#include "universe/design_link.h"
#include "universe/habitation.h"

namespace {

// A count field that is missing means one; any count is capped before anything is made.
unsigned readCount(BitStream& in)
{
    uint16_t count = 1;
    if (in.GetNumberOfUnreadBits() >= 16)
        readWord16(in, count);
    return std::min<unsigned>(count, maxRequestedItems);
}

// An item whose making fails is not queued; the rest of the request still is.
template <class Make>
void queueItems(generic_object& object, unsigned count, Make make)
{
    for (unsigned i = 0; i < count; ++i) {
        std::unique_ptr<constructible> item;
        try {
            item.reset(make());
        } catch (...) {
            continue;
        }
        if (item)
            object.addToQueue(item.release());
    }
}

bool buildStructures(BitStream& in, objHabitation& planet)
{
    uint32_t id = 0;
    if (!readWord32(in, id))
        return false;
    const SubSystemDef* definition = findSubSystemDefByID(id);
    if (!definition)
        return false;
    // As the server's own scripts build: never more than the planet has free slots for.
    queueStructureBuilds(planet, definition, readCount(in));
    return true;
}

bool structureCommand(BitStream& in, objHabitation& planet, uint8_t code)
{
    uint32_t index = 0;
    if (!readWord32(in, index) || index >= planet.getStructureTotal())
        return false;
    if (code == ccRemoveStructure)
        planet.removeStructure(index);
    else
        queueItems(planet, 1, [&] { return createRebuildStructureConstructible(&planet, index); });
    return true;
}

// The sender's own design of that name; one item for all the ships, or one item per ship.
bool buildShips(BitStream& in, generic_object& object, empire* sender)
{
    std::wstring name;
    if (!readText(in, name))
        return false;
    const unsigned count = readCount(in);
    bool batch = false;
    readFlag(in, batch);
    hull_list* design = designLink->findDesignByName(sender, name);
    if (!design)
        return false;
    if (batch)
        queueItems(object, 1, [&] { return createShipConstructible(design, count); });
    else
        queueItems(object, count, [&] { return createShipConstructible(design, 1); });
    return true;
}

bool applyLocked(uint8_t code, BitStream& in, generic_object& object, empire* sender)
{
    auto* planet = dynamic_cast<objHabitation*>(&object);
    switch (code) {
    case ccBuildStructure: return planet && buildStructures(in, *planet);
    case ccRebuildStructure:
    case ccRemoveStructure: return planet && structureCommand(in, *planet, code);
    case ccShips: return buildShips(in, object, sender);
    case ccClearQueue:
        object.clearQueue();
        return true;
    default: return false;
    }
}

} // namespace

bool applyConstructionRequest(BitStream& in, empire* sender)
{
    uint32_t uid = 0;
    uint8_t code = 0;
    if (!isNetworkHost() || !readWord32(in, uid) || !readByte(in, code))
        return false;
    const CommandTarget target(uid, sender);
    if (!target)
        return false;
    HeldStateLock hold(target.get());
    return applyLocked(code, in, *target.get(), sender);
}
