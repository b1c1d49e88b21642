// The client's replicas of ships and planets: they mirror the server's objects, forward their orders to it and
// follow its motion messages, and do none of the game-rule work of their bases.
#pragma once
#include "universe/habitation.h"
#include "universe/hulled.h"

// A ship on a network client. Owner changes, ticks and kills are the base object's only; it never fires, searches
// targets, ticks subsystems or turns derelict. From the ship pool.
class sgHulled : public objHulled {
public:
    // With a replica mover and a forwarding AI; no owner until the creation record applies one.
    explicit sgHulled(hull_list* layout);

    void setOwner(empire* newOwner) override;
    void tick(float dt) override;
    void kill(bool silent) override;

    // The ship's real design in place of the placeholder it was made with: a record per slot at full hit points,
    // no subsystem event. Nothing for null or the design it has. The caller holds the object's lock.
    void adoptDesign(hull_list* layout);
};

// A planet on a network client. Owner changes, ticks and kills are the base object's only; structures leave
// without events or statistics. From the general heap (its size is not the planet pool's).
class sgHabitation : public objHabitation {
public:
    // With the given mover (the creation record passes a replica mover and the special empire) and a forwarding
    // AI; the governor is off.
    sgHabitation(std::unique_ptr<MoveHandler> mover, empire* owner);

    void setOwner(empire* newOwner) override;
    void tick(float dt) override;
    void kill(bool silent) override;
    void removeStructure(unsigned index) override;
    // The server's structure list in place of this one, taken as it is (the instances are the planet's from now
    // on): the old instances are freed, no subsystem event runs, no statistic changes, and `usedSpace` becomes the
    // sum of the new structures' sizes. The caller holds the object's lock.
    void replaceStructures(std::vector<structEntry> entries);

    // The structure space in use, as the server's object-state message last reported it.
    int32_t usedSpace = 0;
};
