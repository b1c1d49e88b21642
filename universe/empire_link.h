// The empire list, resources and achievements as universe objects reach them: the empire library implements it.
// What objects ask of one empire is asked of the empire itself (universe/object_owner.h).
#pragma once
#include <string>

#include "foundation/upward_link.h"

class empire;
class cargoData;
class generic_object;
class ObjectOwner;

// The empire library derives from this and installs itself in its registration. Until then the
// default answers as a universe without empires: every owner is "no owner" (null), nothing is valid or seen.
// Calls come from processing threads under the caller's system lock; an implementation guards its own data.
class EmpireLink {
public:
    virtual ~EmpireLink() = default;

    // The empire list in registration order (at most 32, the special empires included).
    virtual int empireCount() const { return 0; }
    virtual ObjectOwner* empireAt(int index) const { return nullptr; }
    // The listed empire with that 8-bit id, or null when none has it.
    virtual ObjectOwner* empireByID(int id) const { return nullptr; }
    // The owner of stars, systems, oddities and unowned planets: the first listed empire with id 255, else the
    // placeholder empire. May be null only while no empire library is installed.
    virtual ObjectOwner* noOwnerEmpire() const { return nullptr; }
    // The placeholder empire ("INVALID") that a lookup of an id no empire has yields; not valid. May be null only
    // while no empire library is installed.
    virtual ObjectOwner* placeholderEmpire() const { return nullptr; }
    // The local player's empire (explosions show only to it), or null when there is none.
    virtual ObjectOwner* playerEmpire() const { return nullptr; }
    // The owner that an empire handed down from above is (null for null): what an owner change, a new object or a
    // script's ship description names. Not for hot paths: keep the `ObjectOwner*` instead.
    virtual ObjectOwner* ownerOf(empire* e) const { return nullptr; }

    // The game setting that limits blockades: 0 when "GAME_BLOCKADES" is 0, else "GAME_BLOCKADE_RATIO" (2.0 when
    // missing). Read once per session.
    virtual float blockadeRatio() const { return 2.0f; }

    // Resource descriptors by name; an unknown name yields the default descriptor (never null once installed).
    virtual const cargoData* findResource(const std::wstring& name) const { return nullptr; }
    virtual bool canBeCargo(const cargoData* resource) const { return false; }
    // The fraction of paid costs refunded when a queued item is removed.
    virtual float recyclePct(const cargoData* resource) const { return 0.f; }

    // Achievement hooks: each checks whether achievements are active and whether its condition holds.
    virtual void onPlanetReparented(generic_object* planet) {}
    virtual void onObjectDocked(generic_object* carrier, generic_object* object) {}
    virtual void onStarDestroyed(generic_object* star) {}
};

// Installed by the empire library's registration; until then the defaults above.
extern UpwardLink<EmpireLink> empireLink;
