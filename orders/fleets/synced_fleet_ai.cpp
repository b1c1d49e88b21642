// The synchronised fleet: a change is a command, which the host carries out and reports; a client's mirror
// forwards its queue to the commander's forwarder and runs no fleet rule of its own.
#include "orders/internal/synced_fleet_ai.h"

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/internal/fleet_commands.h"
#include "orders/fleet_formation.h"
#include "orders/fleet_registry.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"

namespace {
// The host runs the fleet; a client's copy mirrors it. What runs the fleet rule (the copies to the members, the
// hand-over when the commander dies) is the host's alone: these branches are about authority, not about how a
// player's change travels (that is `submit`'s).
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

// A fleet the other side does not know yet (the owner's player hears of it with its full state) changes here
// alone; afterwards every change is a player's command.
void SyncedFleetAI::setName(const std::wstring& newName)
{
    if (!synced)
        return setNameHere(newName);
    submit(FleetChangeCommand(*this, {.code = fleetNewName, .name = newName}));
}

void SyncedFleetAI::set_stayInFormation(bool value)
{
    if (!synced) {
        stayInFormation = value;
        return;
    }
    submit(FleetChangeCommand(*this, {.code = fleetStayInFormation, .stay = value}));
}

void SyncedFleetAI::addMember(generic_object* object)
{
    if (!object || (object->getAI() && object->getAI()->fleet))
        return;
    if (!synced)
        return appendMember(object);
    submit(FleetChangeCommand(*this, {.code = fleetMemberAdded, .member = object}));
}

void SyncedFleetAI::removeMember(generic_object* object)
{
    if (!object)
        return;
    if (!synced)
        return FleetAI::removeMember(object);
    submit(FleetChangeCommand(*this, {.code = fleetMemberRemoved, .member = object}));
}

// The formation object itself does not travel, only its type: it is set here on either side.
void SyncedFleetAI::setFormationObject(std::unique_ptr<fleet_formation> replacement)
{
    FleetAI::setFormationObject(std::move(replacement));
    if (synced)
        submit(FleetChangeCommand(*this, {.code = fleetFormationType, .formation = uint8_t(getFormationType())}));
}

void SyncedFleetAI::setFormationType(int type)
{
    if (!synced)
        return setFormationTypeHere(type);
    submit(FleetChangeCommand(*this, {.code = fleetFormationType, .formation = uint8_t(type)}));
}

// True while the fleet has a commander afterwards: a member took command, or a client's request is on its way.
bool SyncedFleetAI::giveUpCommand()
{
    if (!synced)
        return giveUpCommandHere();
    submit(FleetChangeCommand(*this, {.code = fleetGiveUpCommand}));
    return getCommander() != nullptr;
}

bool SyncedFleetAI::carryOut(const FleetChangeCommand& command)
{
    const FleetChangeCommand::Change& change = command.change();
    switch (change.code) {
    case fleetMemberAdded:
        if (!change.member || (change.member->getAI() && change.member->getAI()->fleet))
            return false;
        appendMember(change.member);
        break;
    case fleetMemberRemoved:
        if (!change.member)
            return false;
        FleetAI::removeMember(change.member);
        break;
    case fleetGiveUpCommand: return handOverCommand();
    case fleetFormationType: setFormationTypeHere(change.formation); break;
    case fleetNewName: setNameHere(change.name); break;
    case fleetStayInFormation: stayInFormation = change.stay; break;
    default: return false;
    }
    if (synced)
        sendChange(change.code, change.member);
    return true;
}

void SyncedFleetAI::predict(const FleetChangeCommand& command)
{
    const FleetChangeCommand::Change& change = command.change();
    if (change.code == fleetFormationType)
        setFormationTypeHere(change.formation);
    else if (change.code == fleetStayInFormation)
        stayInFormation = change.stay;
}

bool SyncedFleetAI::handOverCommand()
{
    heldPointer old(getCommander());
    if (!old.get())
        return false;
    const bool promoted = giveUpCommandHere();
    if (synced) {
        BitStream& stream = scratchBitStream();
        writeHeader(promoted ? fleetCommandHandedOver : fleetDissolved, stream);
        if (promoted)
            writeCompactUint(stream, uidOf(getCommander()));
        sendToOwner(stream, old.get());
    }
    return true;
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
    const generic_object* about = object ? object : getCommander();
    if (about && about->getOwner())
        networkLink->sendToEmpire(stream, about->getOwner());
}

// The host's word on one change: the object, or the field as the fleet has it now.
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
                lead->setObjectAI(commanderAI);
        }
    }
    dissolveMembers(lead);
    RWLockGuard hold(lock, true);
    if (commander) {
        releaseObject(commander);
        commander = nullptr;
    }
}
