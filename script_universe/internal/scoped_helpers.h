// The scoped helper types: views of a system, an object or a planet that a script declares as a variable and the
// engine releases at the end of its scope, giving back the lock a prepared view holds.
#pragma once
#include <set>
#include <string>

class generic_object;
class solarSystem;
class objHabitation;
class StatsTable;
class UniverseRegistrar;

// Each starts unprepared (holding nothing) unless said; `release` gives back what it holds and deletes it. The
// server engine's views see everything, the client engine's only what the active empire may see.
struct SysObjList {
    explicit SysObjList(bool everything) : seeAll(everything) {}
    void release();
    solarSystem* system = nullptr; // locked while prepared
    unsigned childCount = 0;
    bool seeAll;
};

struct SystemStatsView {
    explicit SystemStatsView(bool everything) : seeAll(everything) {}
    void release();
    solarSystem* system = nullptr; // locked while prepared
    StatsTable* table = nullptr;
    bool seeAll;
    bool visible = false;
};

struct SystemTags {
    void release();
    solarSystem* system = nullptr; // locked while prepared
    std::set<std::wstring>::const_iterator position;
};

struct ObjDockedList {
    explicit ObjDockedList(bool everything) : seeAll(everything) {}
    void release();
    generic_object* object = nullptr; // locked and counted while prepared
    unsigned childCount = 0;
    bool seeAll;
};

struct PlanetStructureList {
    void release();
    objHabitation* planet = nullptr; // locked and counted while prepared
};

// Holds the object's lock (a system's own lock for a system) and a reference from creation to release.
struct ObjectLockHolder {
    explicit ObjectLockHolder(generic_object* lockedObject);
    void release();
    generic_object* object;
};

// The galaxy's system count when it was made; holds nothing.
struct GalaxySystemList {
    GalaxySystemList();
    void release() { delete this; }
    unsigned childCount = 0;
};

// Each registers its type with the factory and release behaviours (the list types' factories per engine).
void registerObjDockedList(const UniverseRegistrar& r);
void registerPlanetStructureList(const UniverseRegistrar& r);
void registerSystemViews(const UniverseRegistrar& r); // ObjectLock, SysObjList, SystemStats
void registerGalaxySystemList(const UniverseRegistrar& r);
void registerSystemTags(const UniverseRegistrar& r);
