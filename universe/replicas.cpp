// Client replicas of ships and planets.
#include "universe/replicas.h"

#include "universe/design_link.h"
#include "universe/fake_mobile_mover.h"
#include "universe/order_link.h"

// Keeps a client's ships and planets in step with the server. Both constructors install a
// forwarding AI, and owner changes, ticks and kills go straight to generic_object, past the
// overrides of the direct bases. Designs and structure lists are swapped in whole, with hit points
// and sizes looked up through designLink.
sgHulled::sgHulled(hull_list* layout) : objHulled(std::make_unique<FakeMobileMover>(), layout, Bare{})
{
    setObjectAI(orderLink->createForwarderAI(this));
}

void sgHulled::setOwner(empire* newOwner) { generic_object::setOwner(newOwner); }
void sgHulled::tick(float dt) { generic_object::tick(dt); }
void sgHulled::kill(bool silent) { generic_object::kill(silent); }

void sgHulled::adoptDesign(hull_list* layout)
{
    // Setting up the present design again would put damaged systems back to full hit points.
    if (!layout || layout == getHull())
        return;
    // A replica fires nothing, but entries point into the records the new design replaces.
    for (weaponEntry& entry : weapons)
        releaseTarget(entry);
    weapons.clear();
    systems.setup(layout);
    for (unsigned i = 0, n = systems.count(); i < n; ++i)
        systems[i].HP = designLink->durability(systems[i].system);
}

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

void sgHabitation::replaceStructures(std::vector<structEntry> entries)
{
    // From the back, so that the indices of the remaining entries stay put.
    while (!structures.empty())
        eraseStructure(unsigned(structures.size() - 1));
    structures = std::move(entries);
    float used = 0;
    for (const structEntry& entry : structures)
        used += designLink->sizeValue(entry.instance);
    // Converted once, after summing, so that fractions add up: sizes 1.5 and 1.5 give 3, not 2.
    usedSpace = truncatedCount(used);
}

void sgHabitation::removeStructure(unsigned index)
{
    if (index >= structures.size())
        return;
    // The size has to be read before eraseStructure takes the entry away.
    usedSpace = truncatedCount(float(usedSpace) - designLink->sizeValue(structures[index].instance));
    eraseStructure(index);
}
