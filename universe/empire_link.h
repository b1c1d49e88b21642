// What universe objects ask of empires, resources and achievements: the empire library implements it.
#pragma once
#include <string>

#include "foundation/upward_link.h"

class empire;
class cargoData;
class build_priorities;
class hull_list;
class generic_object;
class solarSystem;

// The empire library derives from this and installs itself in its registration. Until then the
// default answers as a universe without empires: every owner is "no owner", nothing is valid or seen.
// Calls come from processing threads under the caller's system lock; an implementation guards its own data.
class EmpireLink {
public:
    virtual ~EmpireLink() = default;

    // The empire list in registration order (at most 32, the special empires included).
    virtual int empireCount() const { return 0; }
    virtual empire* empireAt(int index) const { return nullptr; }
    // The listed empire with that 8-bit id, or null when none has it.
    virtual empire* empireByID(int id) const { return nullptr; }
    // The owner of stars, systems, oddities and unowned planets: the first listed empire with id 255, else the
    // placeholder empire. May be null only while no empire library is installed.
    virtual empire* noOwnerEmpire() const { return nullptr; }
    // The placeholder empire ("INVALID") that a lookup of an id no empire has yields; not valid. May be null only
    // while no empire library is installed.
    virtual empire* placeholderEmpire() const { return nullptr; }

    // False for the special empires and the placeholder: owner effects apply only to valid owners.
    virtual bool isValid(const empire* e) const { return false; }
    // The 8-bit id (255 for none or the special empire).
    virtual unsigned char idOf(const empire* e) const { return 255; }
    virtual const wchar_t* nameOf(const empire* e) const { return L""; }
    virtual unsigned ownBit(const empire* e) const { return 0; }
    virtual unsigned visionMask(const empire* e) const { return 0; }
    virtual unsigned enemyMask(const empire* e) const { return 0; }
    virtual unsigned metMask(const empire* e) const { return 0; }
    virtual bool seesEverything(const empire* e) const { return false; }
    // True for itself, else the relation's allied flag.
    virtual bool isAllied(const empire* e, const empire* other) const { return e == other; }

    // The empire's owned objects that scripts and AI walk (queued as a job once the game runs).
    virtual void registerObject(empire* e, generic_object* object) {}
    virtual void unregisterObject(empire* e, generic_object* object) {}
    // Mode 1 records a gain, 2 a loss of the named statistic.
    virtual void modifyStat(empire* e, const char* stat, int mode, double amount) {}
    // Kept only for player-controlled empires; time -1 means now.
    virtual void addMessage(empire* e, const std::wstring& text, const char* category, int priority, double time) {}
    // An enemy strength below 0.001 removes the entry.
    virtual void setDefenseNeed(empire* e, solarSystem* system, float enemyStrength, float ownStrength) {}
    // Queues the job that marks the empires of `presentMask` as met.
    virtual void addMeetJob(empire* e, unsigned presentMask) {}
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

    // A named setting of the empire (0 when it has none): new ships of an empire whose "autoPark" is above 0.5 park.
    virtual float setting(const empire* e, const std::wstring& name) const { return 0.f; }
    // The design the empire builds ships of when handed `layout`: the layout itself when the empire owns it, else
    // the empire's own copy of another empire's design, made on first use.
    virtual hull_list* acquireForeignHull(empire* e, hull_list* layout) { return layout; }

    // The local player's empire (explosions show only to it), or null when there is none.
    virtual empire* playerEmpire() const { return nullptr; }
    // The empire's planet build list of that name (the governor's), or null.
    virtual build_priorities* findBuildList(empire* e, const std::wstring& name) const { return nullptr; }
};

// Installed by the empire library's registration; until then the defaults above.
extern UpwardLink<EmpireLink> empireLink;
