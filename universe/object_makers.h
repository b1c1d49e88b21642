// The makers that map scripts and the session use to create the galaxy, its systems and their stars.
#pragma once
#include <irrlicht/vector3d.h>

#include <string>

class objGalaxy;
class objStar;
class solarSystem;

// What a map script fills to make a system.
struct System_Desc {
    irr::core::vector3df Position;
    bool AutoStar = true;  // the system gets a star of random size and temperature at its centre
    float StartRadius = 10;
};

// What a map script fills to make a star; the star sits at its system's centre.
struct Star_Desc {
    float Radius = 1;
    float Temperature = 15000; // kelvin
    float Brightness = 1;
};

// A new empty galaxy (radius 200000) with its system-name counter restarted. The caller owns its first reference.
objGalaxy* createGalaxy();
// A system at the description's position in the galaxy, named from the generated names, with an automatic star
// when asked. Null for a null galaxy. Runs on the thread that builds the map, before the processing threads.
solarSystem* makeSystem(objGalaxy* galaxy, const System_Desc& desc);
// A star at the system's centre; the system grows to hold three times the star's radius.
objStar* makeStar(solarSystem* system, const Star_Desc& desc);

// The colour of a black body at `kelvin` (ARGB, alpha 255).
unsigned getBlackBodyColor(float kelvin);
// The generated name for counter value n: ... for 27, 28 ...
std::wstring generatedSystemName(unsigned n);
