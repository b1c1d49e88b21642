// Client replicas of ships and planets.
#include "universe/replicas.h"

#include "universe/design_link.h"
#include "universe/fake_mobile_mover.h"
#include "universe/order_link.h"

sgHulled::sgHulled(hull_list* layout) : objHulled(std::make_unique<FakeMobileMover>(), layout, Bare{})
{
    setObjectAI(orderLink->createForwarderAI(this));
}

void sgHulled::setOwner(empire* newOwner) { generic_object::setOwner(newOwner); }
void sgHulled::tick(float dt) { generic_object::tick(dt); }
void sgHulled::kill(bool silent) { generic_object::kill(silent); }

sgHabitation::sgHabitation(std::unique_ptr<MoveHandler> moveHandler, empire* firstOwner)
    : objHabitation(std::move(moveHandler), firstOwner, Bare{})
{
    setObjectAI(orderLink->createForwarderAI(this));
    useGovernor = false;
}

void sgHabitation::setOwner(empire* newOwner)
{
    generic_object::setOwner(newOwner);
    ownerLink = owner;
}

void sgHabitation::tick(float dt) { generic_object::tick(dt); }
void sgHabitation::kill(bool silent) { generic_object::kill(silent); }

void sgHabitation::removeStructure(unsigned index)
{
    if (index >= structures.size())
        return;
    usedSpace = truncatedCount(float(usedSpace) - designLink->sizeValue(structures[index].instance));
    eraseStructure(index);
}
