// The construction requests (message 117): structures of a planet built, repaired and removed, ships of a design,
// and the host's reader of a client's request, which also makes universe's record of a cleared queue.
#include "script_universe/queue_commands.h"

#include <algorithm>
#include <memory>

#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"
#include "orders/construction/constructible.h"
#include "orders/construction_requests.h"
#include "orders/mimic_constructible.h"
#include "orders/object_ai.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/planet_api.h"
#include "script_universe/internal/queue_command_readers.h"
#include "universe/clear_queue_command.h"
#include "universe/design_link.h"
#include "universe/habitation.h"

const CommandKind BuildStructuresCommand::kind_{"build structures", "script_universe", 117,
                                                MessageReliability::reliableOrdered, 0};
const CommandKind StructureCommand::rebuildKind{"rebuild structure", "script_universe", 117,
                                                MessageReliability::reliableOrdered, 0};
const CommandKind StructureCommand::removeKind{"remove structure", "script_universe", 117,
                                               MessageReliability::reliableOrdered, 0};
const CommandKind BuildShipsCommand::kind_{"build ships", "script_universe", 117, MessageReliability::reliableOrdered,
                                           0};

namespace {

uint16_t cappedCount(unsigned count) { return uint16_t(std::min(count, maxRequestedItems)); }

// Every 117 message begins so: the object's full UID, then the sub-code.
void writeHeader(BitStream& out, uint32_t object, ConstructionCode code)
{
    out.Write(object);
    out.WriteBits(uint8_t(code), 8);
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

// What a network client shows until the host's queue arrives: placeholders of that name, under the object's lock.
void showPlaceholders(uint32_t object, const std::wstring& name, unsigned count)
{
    const HeldObject target(object);
    if (!target.get())
        return;
    HeldStateLock hold(target.get());
    for (unsigned i = 0; i < count; ++i)
        target.get()->queueDisplayItem(new mimic_constructible(name));
}

} // namespace

BuildStructuresCommand::BuildStructuresCommand(uint32_t planet, uint32_t definitionID, unsigned structures)
    : QueueCommand(planet), definition(definitionID), count(cappedCount(structures))
{
}

void BuildStructuresCommand::write(BitStream& out) const
{
    writeHeader(out, object, ccBuildStructure);
    out.Write(definition);
    out.Write(count);
}

// As the server's own scripts build: never more than the planet has free slots for.
bool BuildStructuresCommand::change(generic_object& target) const
{
    auto* planet = dynamic_cast<objHabitation*>(&target);
    const SubSystemDef* built = findSubSystemDefByID(definition);
    if (!planet || !built)
        return false;
    queueStructureBuilds(*planet, built, count);
    return true;
}

void BuildStructuresCommand::predict() const
{
    if (const SubSystemDef* built = findSubSystemDefByID(definition))
        showPlaceholders(object, built->name, count);
}

void StructureCommand::write(BitStream& out) const
{
    writeHeader(out, object, code);
    out.Write(index);
}

bool StructureCommand::change(generic_object& target) const
{
    auto* planet = dynamic_cast<objHabitation*>(&target);
    if (!planet || index >= planet->getStructureTotal())
        return false;
    // A structure that needs no repair queues nothing.
    if (code == ccRemoveStructure)
        planet->removeStructure(index);
    else
        queueItems(*planet, 1, [&] { return createRebuildStructureConstructible(planet, index); });
    return true;
}

// A client's replica drops a removed structure at once (the host also ends its effects and books the loss); a
// repair shows as a placeholder.
void StructureCommand::predict() const
{
    if (code == ccRemoveStructure) {
        apply();
        return;
    }
    const HeldObject target(object);
    auto* planet = dynamic_cast<objHabitation*>(target.get());
    if (!planet)
        return;
    HeldStateLock hold(planet);
    if (index < planet->getStructureTotal())
        planet->queueDisplayItem(new mimic_constructible(L"Renovate " + planet->getStructure(index).instance->type->name));
}

BuildShipsCommand::BuildShipsCommand(uint32_t yard, std::wstring designName, unsigned ships, bool oneItem)
    : QueueCommand(yard), design(std::move(designName)), count(cappedCount(ships)), batch(oneItem)
{
}

void BuildShipsCommand::write(BitStream& out) const
{
    writeHeader(out, object, ccShips);
    writeWideString(out, design, 255);
    out.Write(count);
    if (batch)
        out.Write1();
    else
        out.Write0();
}

// The owner's design of that name: on the host the sender's own, as the sender owns the object.
bool BuildShipsCommand::change(generic_object& target) const
{
    hull_list* layout = designLink->findDesignByName(target.getOwner(), design);
    if (!layout)
        return false;
    if (batch)
        queueItems(target, 1, [&] { return createShipConstructible(layout, count); });
    else
        queueItems(target, count, [&] { return createShipConstructible(layout, 1); });
    return true;
}

void BuildShipsCommand::predict() const
{
    if (batch)
        showPlaceholders(object, design + L" (" + std::to_wstring(count) + L"x)", 1);
    else
        showPlaceholders(object, design, count);
}

namespace {

// The count after a definition or a design's name: a message that ends before it asks for one item; a count cut
// short is a damaged message.
bool readCount(BitStream& in, uint16_t& count)
{
    count = 1;
    const size_t left = in.GetNumberOfUnreadBits();
    return left == 0 || (left >= 16 && readWord16(in, count));
}

// What the planet window offers: a structure among those the empire has unlocked. A client names any definition
// id, so the host asks this first; the record then asks that the sender owns the planet, which makes the sender's
// empire the planet owner's.
bool unlockedStructure(const empire* sender, uint32_t definition)
{
    static const std::wstring structureTag = L"Structure";
    const SubSystemDef* built = findSubSystemDefByID(definition);
    float level = 0;
    return sender && built && built->hasTag(structureTag) && sender->getSubSysLevel(built, level);
}

bool readStructures(BitStream& in, uint32_t object, empire* sender)
{
    uint32_t definition = 0;
    uint16_t count = 1;
    if (!readWord32(in, definition) || !readCount(in, count))
        return false;
    if (!unlockedStructure(sender, definition)) {
        logError("Dropped a request for structure %u, which the sender's empire has not unlocked\n",
                 unsigned(definition));
        return false;
    }
    return receiveAs<BuildStructuresCommand>(sender, object, definition, unsigned(count));
}

// The batch bit comes with the count: both, or neither (one ship).
bool readShips(BitStream& in, uint32_t object, empire* sender)
{
    std::wstring name;
    uint16_t count = 1;
    bool batch = false;
    if (!readText(in, name))
        return false;
    if (in.GetNumberOfUnreadBits() > 0 && !(readWord16(in, count) && readFlag(in, batch)))
        return false;
    return receiveAs<BuildShipsCommand>(sender, object, std::move(name), unsigned(count), batch);
}

} // namespace

bool readConstruction(BitStream& in, empire* sender)
{
    uint32_t object = 0, index = 0;
    uint8_t code = 0;
    if (!readWord32(in, object) || !readByte(in, code))
        return false;
    switch (code) {
    case ccBuildStructure: return readStructures(in, object, sender);
    case ccRebuildStructure:
    case ccRemoveStructure:
        return readWord32(in, index) && receiveAs<StructureCommand>(sender, object, ConstructionCode(code), index);
    case ccShips: return readShips(in, object, sender);
    case ccClearQueue: return receiveAs<ClearQueueCommand>(sender, object);
    default: return false;
    }
}
