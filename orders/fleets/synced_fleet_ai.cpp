// The synchronised fleet: the host applies and reports each change, a client forwards and waits for the answer.
#include "orders/internal/synced_fleet_ai.h"

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/fleet_formation.h"
#include "orders/fleet_registry.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"

namespace {
bool onClient() { return networkLink->isClient(); }
} // namespace

void SyncedFleetAI::setOrder(std::unique_ptr<Order> order, bool clear)
{
    if (!onClient())
        return FleetAI::setOrder(std::move(order), clear);
    if (commanderAI) // the commander's forwarder tells the host (message 116)
        commanderAI->setOrder(std::move(order), clear);
}

void SyncedFleetAI::insertBeforeAutomation(std::unique_ptr<Order> order)
{
    if (!onClient())
        return FleetAI::insertBeforeAutomation(std::move(order));
    if (commanderAI)
        commanderAI->insertBeforeAutomation(std::move(order));
}

void SyncedFleetAI::appendOrder(std::unique_ptr<Order> order)
{
    if (!onClient())
        return FleetAI::appendOrder(std::move(order));
    if (commanderAI)
        commanderAI->appendOrder(std::move(order));
}

void SyncedFleetAI::clearOrders(bool all)
{
    if (!onClient())
        return FleetAI::clearOrders(all);
    if (commanderAI)
        commanderAI->clearOrders(all);
}

void SyncedFleetAI::tick(float dt)
{
    if (!onClient())
        return FleetAI::tick(dt);
    if (commanderAI)
        commanderAI->tick(dt);
    RWLockGuard hold(lock, true);
    dropDeadMembers();
}

void SyncedFleetAI::release()
{
    if (!onClient())
        FleetAI::release();
}

void SyncedFleetAI::setName(const std::wstring& newName)
{
    if (!onClient())
        setNameHere(newName);
    if (synced)
        sendChange(fleetNewName, nullptr);
    // A client's request carries the wanted name, not its own.
}

void SyncedFleetAI::set_stayInFormation(bool value)
{
    stayInFormation = value;
    if (synced)
        sendChange(fleetStayInFormation, nullptr);
}

void SyncedFleetAI::addMember(generic_object* object)
{
    if (!object || (object->getAI() && object->getAI()->fleet))
        return;
    if (!onClient())
        appendMember(object);
    if (synced)
        sendChange(fleetMemberAdded, object);
}

void SyncedFleetAI::removeMember(generic_object* object)
{
    if (!object)
        return;
    if (!onClient())
        FleetAI::removeMember(object);
    if (synced)
        sendChange(fleetMemberRemoved, object);
}

void SyncedFleetAI::setFormationObject(std::unique_ptr<fleet_formation> replacement)
{
    FleetAI::setFormationObject(std::move(replacement));
    if (synced)
        sendChange(fleetFormationType, nullptr);
}

void SyncedFleetAI::setFormationType(int type)
{
    setFormationTypeHere(type);
    if (synced)
        sendChange(fleetFormationType, nullptr);
}

bool SyncedFleetAI::giveUpCommand()
{
    if (onClient()) {
        if (synced)
            sendChange(fleetGiveUpCommand, nullptr);
        return true;
    }
    heldPointer old(getCommander());
    const bool promoted = giveUpCommandHere();
    if (synced && old.get()) {
        BitStream& stream = scratchBitStream();
        writeHeader(promoted ? fleetCommandHandedOver : fleetDissolved, stream);
        if (promoted)
            writeCompactUint(stream, uidOf(getCommander()));
        sendToOwner(stream, old.get());
    }
    return promoted;
}

bool SyncedFleetAI::writeHeader(uint8_t subCode, BitStream& stream) const
{
    stream.Reset();
    stream.Write(fleetMessageId);
    stream.Write(subCode);
    stream.Write(uint32_t(ID));
    return true;
}

void SyncedFleetAI::sendToOwner(BitStream& stream, const generic_object* object) const
{
    if (onClient()) {
        networkLink->send(stream, MessageDelivery::reliableOrdered, 0);
        return;
    }
    const generic_object* about = object ? object : getCommander();
    if (about && about->getOwner())
        networkLink->sendToEmpire(stream, about->getOwner());
}

// The body of each change after its header: the object, or the field that changed.
void SyncedFleetAI::sendChange(uint8_t subCode, const generic_object* object)
{
    BitStream& stream = scratchBitStream();
    writeHeader(subCode, stream);
    switch (subCode) {
    case fleetMemberAdded:
    case fleetMemberRemoved: writeCompactUint(stream, uidOf(object)); break;
    case fleetFormationType: stream.Write(uint8_t(getFormationType())); break;
    case fleetNewName: writeWideString(stream, getName()); break;
    case fleetStayInFormation: stream.WriteBit(stayInFormation); break;
    default: break;
    }
    sendToOwner(stream, object);
}

void SyncedFleetAI::writeState(BitStream& stream)
{
    writeHeader(fleetFullState, stream);
    {
        RWLockGuard hold(lock, false);
        writeCompactUint(stream, uidOf(getCommander()));
        stream.Write(uint8_t(formation ? formation->getType() : 0));
        stream.WriteBit(stayInFormation);
        writeWideString(stream, name);
        stream.Write(uint32_t(members.size()));
        for (const generic_object* member : members)
            writeCompactUint(stream, member->getUID());
    }
    sendToOwner(stream, nullptr);
    synced = true;
}

void SyncedFleetAI::notifyIfSynced(ObjectAI* handler)
{
    if (auto* fleet = dynamic_cast<SyncedFleetAI*>(handler))
        fleet->writeState(scratchBitStream());
}

void SyncedFleetAI::dissolve()
{
    generic_object* lead = getCommander();
    if (lead) {
        ObjectLockGuard hold(*lead); // the handler it replaces may be freed
        if (commanderAI) {
            commanderAI->fleet = nullptr;
            if (lead->getAI() == this)
                lead->setAI(commanderAI);
        }
    }
    dissolveMembers(lead);
    RWLockGuard hold(lock, true);
    if (commander) {
        releaseObject(commander);
        commander = nullptr;
    }
}
