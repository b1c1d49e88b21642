// Forming a new fleet from collected ships: the command, its reader on the host and the collecting action.
#include "orders/form_new_fleet.h"

#include <string>

#include "design/hull_list.h"
#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/fleet_ai.h"
#include "orders/internal/order_commands.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"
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
    lead->setObjectAI(fleet);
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

// The collected objects, each held, and the leader each list would give.
class Forming {
public:
    Forming() = default;
    ~Forming();
    Forming(const Forming&) = delete;
    Forming& operator=(const Forming&) = delete;

    // Takes over the caller's reference on the object.
    void take(generic_object* object);
    void form();

private:
    std::vector<generic_object*> warships, others; // counted
    generic_object* warshipLeader = nullptr;       // not counted: one of `warships`
    generic_object* otherLeader = nullptr;         // not counted: one of `others`
};

bool canJoin(const generic_object* object) { return object && object->getKind() == kindHulled && object->isValid(); }

void Forming::take(generic_object* object)
{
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

Forming::~Forming()
{
    for (auto* list : {&warships, &others})
        for (generic_object* object : *list)
            releaseObject(object);
}

void Forming::form()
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

} // namespace

const CommandKind FormFleetCommand::kind_{"form fleet", "orders", 136};

void FormFleetCommand::write(BitStream& out) const
{
    out.Write(subCode);
    for (uint32_t uid : members) {
        out.Write1();
        writeCompactUint(out, uid);
    }
    out.Write0();
}

bool FormFleetCommand::senderMay(const empire& sender) const
{
    for (uint32_t uid : members) {
        generic_object* object = getObjectByID(uid);
        const bool foreign = object && object->getOwner() != &sender;
        if (object)
            releaseObject(object);
        if (foreign)
            return false;
    }
    return !members.empty();
}

bool FormFleetCommand::apply() const
{
    Forming forming;
    bool any = false;
    for (uint32_t uid : members) {
        generic_object* object = uid ? getObjectByID(uid) : nullptr;
        if (!canJoin(object)) {
            if (object)
                releaseObject(object);
            continue;
        }
        forming.take(object);
        any = true;
    }
    forming.form();
    return any;
}

// The host passes over every named object that is not the sender's, as it passes over those that are gone: the
// rest still form the fleet. The list must end with its bit 0: a cut message forms nothing.
bool readFormFleetCommand(BitStream& in, empire* sender)
{
    uint8_t code = 0;
    if (!in.Read(code) || code != FormFleetCommand::subCode)
        return false;
    FormFleetCommand command;
    for (;;) {
        if (!in.GetNumberOfUnreadBits())
            return false;
        if (!in.ReadBit())
            break;
        uint32_t uid = 0;
        if (!readCompactUint(in, uid))
            return false;
        generic_object* object = uid ? getObjectByID(uid) : nullptr;
        if (object && sender && object->getOwner() == sender)
            command.members.push_back(uid);
        if (object)
            releaseObject(object);
    }
    return receiveCommand(command, sender);
}

void formNewFleet::act(generic_object* object)
{
    if (canJoin(object))
        command.members.push_back(object->getUID());
}

formNewFleet::~formNewFleet()
{
    if (!command.members.empty())
        submit(command);
}
