// The scoped helper types: views of a system, an object or a planet that a script declares as a variable and the
// engine releases at the end of its scope, giving back the lock a prepared view holds.
#pragma once
#include <cstddef>

#include "script_universe/internal/view_locks.h"

class generic_object;
class solarSystem;
class objHabitation;
class StatsTable;
class empire;
class ScriptString;
class UniverseRegistrar;

// Each starts unprepared (holding nothing) unless said; `release` gives back what it holds and deletes it. The
// server engine's views see everything, the client engine's only what the active empire may see. The system views
// take their locks through the thread's ordered view locks.
struct SysObjList final : ViewLockHolder {
    explicit SysObjList(bool everything) : seeAll(everything) {}
    void prepare(solarSystem* shown);
    generic_object* getChild(unsigned index) const;
    void relocked() override;
    void release();
    solarSystem* system = nullptr; // locked while prepared
    unsigned childCount = 0;
    bool seeAll;
};

struct SystemStatsView final : ViewLockHolder {
    explicit SystemStatsView(bool everything) : seeAll(everything) {}
    void prepare(solarSystem* shown);
    float getStat(const empire* who, const ScriptString* name);
    void relocked() override;
    void release();
    solarSystem* system = nullptr; // locked while prepared
    StatsTable* table = nullptr;
    bool seeAll;
    bool visible = false;
};

// The position is an index into the sorted tag set, so that it stays sound if the set changes while the view has
// to give its lock up for a moment.
struct SystemTags final : ViewLockHolder {
    void prepare(solarSystem* shown);
    ScriptString* getTag() const;
    unsigned getCount() const;
    bool next();
    void relocked() override {}
    void release();
    solarSystem* system = nullptr; // locked while prepared
    size_t position = 0;
};

struct ObjDockedList {
    explicit ObjDockedList(bool everything) : seeAll(everything) {}
    void prepare(generic_object* shown);
    generic_object* getChild(unsigned index);
    void release();
    generic_object* object = nullptr; // locked and counted while prepared
    unsigned childCount = 0;
    bool seeAll;
    bool counted = false; // childCount came from the docked count (not the client's filter)
};

struct PlanetStructureList {
    void release();
    objHabitation* planet = nullptr; // locked and counted while prepared
};

// Holds the object's lock (a system's own lock for a system) and a reference from creation to release.
struct ObjectLockHolder final : ViewLockHolder {
    explicit ObjectLockHolder(generic_object* lockedObject);
    void relocked() override {}
    void release();
    generic_object* object;
};

// The galaxy's system count when it was made; holds nothing.
struct GalaxySystemList {
    GalaxySystemList();
    solarSystem* getChild(unsigned index) const;
    void release() { delete this; }
    unsigned childCount = 0;
};

// Each registers its type with the factory and release behaviours (the list types' factories per engine) and its
// members.
void registerObjDockedList(const UniverseRegistrar& r);
void registerPlanetStructureList(const UniverseRegistrar& r);
void registerSystemViews(const UniverseRegistrar& r); // ObjectLock, SysObjList, SystemStats
void registerGalaxySystemList(const UniverseRegistrar& r);
void registerSystemTags(const UniverseRegistrar& r);
