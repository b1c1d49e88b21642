// Forming a new fleet from collected ships, or asking the host to on a network client.
#include "orders/form_new_fleet.h"

#include <string>

#include "design/hull_list.h"
#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/fleet_ai.h"
#include "orders/order_records.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"

namespace {

// Hull classes 5 (combat) and 6 (carrier).
bool isWarship(const generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && (design->roleCode == 5 || design->roleCode == 6);
}

bool inFleet(const generic_object* object) { return object->getAI() && object->getAI()->fleet; }

// The fleet the leader commands now: its commander leaves it, so the leader has its own unit handler back.
void leaveCommand(generic_object* leader, std::wstring* keptName, int* keptFormation)
{
    FleetAI* old = asFleet(leader->getAI());
    if (!old)
        return;
    if (keptName) {
        *keptName = old->getName();
        *keptFormation = old->getFormationType();
    }
    old->disband();
}

// The new fleet with `lead` as commander, listed with its owner; null when the leader has no unit handler.
FleetAI* makeFleet(generic_object* lead)
{
    auto* unit = dynamic_cast<UnitAI*>(lead->getAI());
    if (!unit)
        return nullptr;
    if (FleetAI* old = unit->fleet) {
        old->removeMember(lead);
        unit->fleet = nullptr;
    }
    FleetAI* fleet = FleetAI::create(unit);
    lead->setAI(fleet);
    if (empire* owner = lead->getOwner())
        owner->addFleet(fleet);
    lead->setFlag(objImportant, true);
    return fleet;
}

// One collected object joins the new fleet, leaving its old fleet or giving up its old command first.
void enlist(FleetAI* fleet, generic_object* object)
{
    ObjectAI* ai = object->getAI();
    if (!ai || ai == fleet)
        return;
    if (FleetAI* commanded = asFleet(ai)) {
        commanded->disband();
    } else if (ai->fleet == fleet) {
        return;
    } else if (ai->fleet) {
        ai->fleet->removeMember(object);
    }
    fleet->addMember(object);
}

} // namespace

formNewFleet::formNewFleet()
{
    if (!networkLink->isClient())
        return;
    request = std::make_unique<BitStream>();
    request->Write(fleetRequestMessageId);
    request->Write(formFleetSubCode);
}

void formNewFleet::act(generic_object* object)
{
    if (!object || object->getKind() != kindHulled || !object->isValid())
        return;
    if (request) {
        request->Write1();
        writeCompactUint(*request, object->getUID());
        return;
    }
    object->addRef();
    if (isWarship(object)) {
        if (!warshipLeader || object->radius > warshipLeader->radius ||
            (!inFleet(warshipLeader) && inFleet(object)))
            warshipLeader = object;
        warships.push_back(object);
    } else {
        if (!otherLeader || object->radius > otherLeader->radius)
            otherLeader = object;
        others.push_back(object);
    }
}

formNewFleet::~formNewFleet()
{
    if (request) {
        request->Write0();
        networkLink->send(*request, MessageDelivery::reliableOrdered, 0);
        return;
    }
    form();
    releaseCollected();
}

void formNewFleet::releaseCollected()
{
    for (auto* list : {&warships, &others}) {
        for (generic_object* object : *list)
            releaseObject(object);
        list->clear();
    }
    warshipLeader = otherLeader = nullptr;
}

void formNewFleet::cancel()
{
    request.reset();
    releaseCollected();
}

void formNewFleet::form()
{
    generic_object* leader = warshipLeader ? warshipLeader : otherLeader;
    if (!leader)
        return;
    std::wstring keptName;
    int keptFormation = 0;
    leaveCommand(leader, leader == warshipLeader ? &keptName : nullptr, &keptFormation);
    FleetAI* fleet = makeFleet(leader);
    if (!fleet)
        return;
    if (!keptName.empty()) {
        if (empire* owner = leader->getOwner())
            owner->renameFleet(fleet, keptName); // the owner's list and the fleet's own name alike
        fleet->setFormationType(keptFormation);
    }
    for (auto* list : {&warships, &others})
        for (generic_object* object : *list)
            enlist(fleet, object);
    SyncedFleetAI::notifyIfSynced(fleet);
}

bool applyFleetFormingRequest(BitStream& stream, const empire* sender)
{
    if (!networkLink->isServer())
        return false;
    formNewFleet former;
    // A bit read past the end counts as the closing 0: a cut message ends the list, and each entry costs bits.
    while (stream.ReadBit()) {
        const ReadObjectRef object(stream);
        if (object.get() && object.get()->getOwner() == sender)
            former.act(object.get());
    }
    return true;
}
