// The descriptions that map scripts fill to make a galaxy: a system, a star, a planet, an orbit, a ship or an
// oddity, each a script value type handed to its maker.
#pragma once
#include <irrlicht/vector3d.h>

#include <string>

#include "foundation/named_registry.h"

class empire;
class hull_list;

// The script engine keeps value types on its own stack at 4-byte boundaries only, so no description may need more:
// a pointer in one is packed to 4 (reads of a packed member are safe at any boundary), and what needs 8 lives on
// the heap behind such a pointer.
#define QV_SCRIPT_STACK_ALIGNED __attribute__((packed, aligned(4)))

// An orbit about the parent's origin or a centre object. The year length follows from the radius, eccentricity,
// mass and mass radius; a static orbit places the object at `Offset` with no mover.
struct Orbit_Desc {
    float Radius = 500;
    float Mass = 1;
    float Eccentricity = 1; // below 1 counts as its inverse
    float MassRadius = 4;
    float PosInYear = -1; // fraction of the year to start at; below 0 a random one
    float Yaw = 0;        // radians
    float Pitch = 0;      // radians: tilts the ellipse
    float DaysPerYear = 10; // turns of the object about its own axis per orbit
    bool IsStatic = false;
    unsigned centreUID = 0; // 0: about the parent's origin
    irr::core::vector3df Offset;

    // Back to the defaults above.
    void clear() { *this = Orbit_Desc(); }
};

struct Planet_Desc {
    float PlanetRadius = 5;
    float PlanetMass = 1e15f;
    int planetType = -1; // index in the planet-type table; -1 a random type
    bool RandomConditions = true;
    Orbit_Desc orbit;

    // An index below -1 or past the table stores -1.
    void setPlanetType(int index);
};

struct Star_Desc {
    Star_Desc() { orbit.IsStatic = true; }

    float Radius = 1;
    float Temperature = 15000; // kelvin
    float Brightness = 1;
    unsigned StarColor = 0;    // ARGB; an alpha of 0 takes the black-body colour of the temperature
    Orbit_Desc orbit;          // static at the system's centre unless set

    void clearOrbit()
    {
        orbit.clear();
        orbit.IsStatic = true;
    }
};

struct System_Desc {
    irr::core::vector3df Position;
    bool AutoStar = true; // the system gets a star of random size and temperature at its centre
    float StartRadius = 10;
};

// A ship or station. The layout is held without a reference: the map script keeps it alive while it makes ships.
struct Hull_Desc {
    irr::core::vector3df Position; // relative to the system
    empire* Owner QV_SCRIPT_STACK_ALIGNED = nullptr;
    const hull_list* hull QV_SCRIPT_STACK_ALIGNED = nullptr;
    unsigned uid = 0; // 0: the next free UID
};

// A comet or an asteroid, with named floats and vectors that the maker reads (each with its own default). Lookups
// sort lazily, so the lists are mutable behind the const getters; one script thread uses a description at a time.
// A copy copies the lists.
struct Oddity_Desc {
    Oddity_Desc();
    Oddity_Desc(const Oddity_Desc& other);
    Oddity_Desc& operator=(const Oddity_Desc& other);
    ~Oddity_Desc();

    // "comet" or "asteroid"; anything else makes nothing.
    const std::wstring& id() const;
    void setId(const std::wstring& id);
    void setFloat(const std::wstring& key, float value);
    float getFloat(const std::wstring& key, float fallback) const;
    void setVector(const std::wstring& key, const irr::core::vector3df& value);
    irr::core::vector3df getVector(const std::wstring& key, const irr::core::vector3df& fallback) const;
    bool hasFloat(const std::wstring& key) const;
    // Empties the id and both lists.
    void reset();
    // Empties both lists and keeps the id.
    void clear();

private:
    struct Lists; // the id and the named values: on the heap, as they need 8-byte alignment
    Lists* lists QV_SCRIPT_STACK_ALIGNED;
};
