// The map description types as script value types: their properties and their own methods.
#include <angelscript.h>

#include "script/script_string.h"
#include "universe/generic_object.h"
#include "universe/internal/map_script_registration.h"
#include "universe/map_descriptions.h"
#include "universe/object_registry.h"

using namespace AngelScript;
using irr::core::vector3df;

namespace {

// Keeps the address of the script's layout, not a copy, so the layout has to outlive every use of
// the description.
void setHull(const hull_list& layout, Hull_Desc* desc) { desc->hull = &layout; }

// The script hands over its handle: released here.
void setCentre(generic_object* centre, Orbit_Desc* desc)
{
    // The centre is remembered by UID, with 0 for a null handle, so a description holds no
    // reference to the object. The UID is read first because the release below may drop the last
    // reference.
    desc->centreUID = centre ? centre->getUID() : 0;
    if (centre)
        releaseObject(centre);
}

// Assigns the whole description, so a script that starts from another orbit sets its own
// differences after this call.
void copyOrbit(const Orbit_Desc& other, Orbit_Desc* desc) { *desc = other; }
void clearOrbit(Orbit_Desc* desc) { desc->clear(); }

// One body for every description with an `orbit` member; each instantiation is a function of its
// own, whose address can be registered.
template <class T>
void setOrbitOf(const Orbit_Desc& orbit, T* desc)
{
    desc->orbit = orbit;
}

// The index goes on exactly as the script gave it; this wrapper checks no range.
void setPlanetType(int index, Planet_Desc* desc) { desc->setPlanetType(index); }
void clearPlanetOrbit(Planet_Desc* desc) { desc->orbit.clear(); }
void clearStarOrbit(Star_Desc* desc) { desc->clearOrbit(); }

void setOddityId(const ScriptString& id, Oddity_Desc* desc) { desc->setId(id.wide()); }
// The oddity wrappers turn the script's string into its wide form at each call, so setters and
// getters look a key up in the same form.
void setOddityFloat(const ScriptString& key, float value, Oddity_Desc* desc) { desc->setFloat(key.wide(), value); }
float getOddityFloat(const ScriptString& key, float fallback, const Oddity_Desc* desc)
{
    return desc->getFloat(key.wide(), fallback);
}
void setOddityVector(const ScriptString& key, const vector3df& value, Oddity_Desc* desc)
{
    desc->setVector(key.wide(), value);
}
vector3df getOddityVector(const ScriptString& key, const vector3df& fallback, const Oddity_Desc* desc)
{
    return desc->getVector(key.wide(), fallback);
}
void resetOddity(Oddity_Desc* desc) { desc->reset(); }
void clearOddity(Oddity_Desc* desc) { desc->clear(); }

// With asCALL_CDECL_OBJLAST the object comes after the script's arguments: a script's
// d.setFloat("k", 2) arrives as setOddityFloat("k", 2, &d). The C++ compiler does not compare the
// declaration string with the native signature, so change both together.
void method(asIScriptEngine* engine, const char* type, const char* decl, const asSFuncPtr& native)
{
    engine->RegisterObjectMethod(type, decl, native, asCALL_CDECL_OBJLAST);
}

} // namespace

void registerHullDesc(asIScriptEngine* engine)
{
    registerDescriptionType<Hull_Desc>(engine, "Hull_Desc");
    method(engine, "Hull_Desc", "void set_hull(const HullLayout&)", asFUNCTION(setHull));
    // The engine reads and writes these fields in place at their offsets, so each declared script
    // type must match the C++ field in size and layout. Types named here, such as Empire and
    // vector, must already be registered.
    registerDescriptionProperties(engine, "Hull_Desc",
                                  {{"Empire@ Owner", asOFFSET(Hull_Desc, Owner)},
                                   {"vector Position", asOFFSET(Hull_Desc, Position)}});
}

// Has to run before the planet and star registrations, whose setOrbit declarations name
// Orbit_Desc.
void registerOrbitDesc(asIScriptEngine* engine)
{
    registerDescriptionType<Orbit_Desc>(engine, "Orbit_Desc");
    // The centre is not among the properties: scripts reach it through setCenter, which turns an
    // object into its UID.
    registerDescriptionProperties(engine, "Orbit_Desc",
                                  {{"float Radius", asOFFSET(Orbit_Desc, Radius)},
                                   {"float Eccentricity", asOFFSET(Orbit_Desc, Eccentricity)},
                                   {"float Mass", asOFFSET(Orbit_Desc, Mass)},
                                   {"float MassRadius", asOFFSET(Orbit_Desc, MassRadius)},
                                   {"float Yaw", asOFFSET(Orbit_Desc, Yaw)},
                                   {"float Pitch", asOFFSET(Orbit_Desc, Pitch)},
                                   {"bool IsStatic", asOFFSET(Orbit_Desc, IsStatic)},
                                   {"vector Offset", asOFFSET(Orbit_Desc, Offset)},
                                   {"float PosInYear", asOFFSET(Orbit_Desc, PosInYear)},
                                   {"float DaysPerYear", asOFFSET(Orbit_Desc, DaysPerYear)}});
    // A plain "Object@" parameter gives the native function a reference of its own, which
    // setCentre releases. Declared as "Object@+", the engine would release it too, and the count
    // would drop twice.
    method(engine, "Orbit_Desc", "void setCenter(Object@)", asFUNCTION(setCentre));
    method(engine, "Orbit_Desc", "void set(const Orbit_Desc&)", asFUNCTION(copyOrbit));
    method(engine, "Orbit_Desc", "void clear()", asFUNCTION(clearOrbit));
}

void registerPlanetDesc(asIScriptEngine* engine)
{
    registerDescriptionType<Planet_Desc>(engine, "Planet_Desc");
    registerDescriptionProperties(engine, "Planet_Desc",
                                  {{"float PlanetRadius", asOFFSET(Planet_Desc, PlanetRadius)},
                                   {"float PlanetMass", asOFFSET(Planet_Desc, PlanetMass)},
                                   {"bool RandomConditions", asOFFSET(Planet_Desc, RandomConditions)}});
    // asFUNCTION is a macro: a template with two arguments would be split at its comma.
    method(engine, "Planet_Desc", "void setOrbit(const Orbit_Desc&)", asFUNCTION(setOrbitOf<Planet_Desc>));
    method(engine, "Planet_Desc", "void setPlanetType(int)", asFUNCTION(setPlanetType));
    method(engine, "Planet_Desc", "void clearOrbit()", asFUNCTION(clearPlanetOrbit));
}

void registerStarDesc(asIScriptEngine* engine)
{
    registerDescriptionType<Star_Desc>(engine, "Star_Desc");
    registerDescriptionProperties(engine, "Star_Desc",
                                  {{"float Temperature", asOFFSET(Star_Desc, Temperature)},
                                   {"float Radius", asOFFSET(Star_Desc, Radius)},
                                   {"float Brightness", asOFFSET(Star_Desc, Brightness)},
                                   {"Color StarColor", asOFFSET(Star_Desc, StarColor)}});
    method(engine, "Star_Desc", "void setOrbit(const Orbit_Desc&)", asFUNCTION(setOrbitOf<Star_Desc>));
    method(engine, "Star_Desc", "void clearOrbit()", asFUNCTION(clearStarOrbit));
}

void registerOddityDesc(asIScriptEngine* engine)
{
    registerDescriptionType<Oddity_Desc>(engine, "Oddity_Desc");
    method(engine, "Oddity_Desc", "void set_id(const string &)", asFUNCTION(setOddityId));
    method(engine, "Oddity_Desc", "void setFloat(const string &, float)", asFUNCTION(setOddityFloat));
    // The trailing const lets scripts call the getter on a read-only Oddity_Desc; the native side
    // takes a const pointer to match.
    method(engine, "Oddity_Desc", "float getFloat(const string &, float) const", asFUNCTION(getOddityFloat));
    method(engine, "Oddity_Desc", "void setVector(const string &, const vector &in)", asFUNCTION(setOddityVector));
    // The vector comes back by value, so the native call depends on the type flags vector was
    // registered with matching the C++ class.
    method(engine, "Oddity_Desc", "vector getVector(const string &, const vector &in) const",
           asFUNCTION(getOddityVector));
    method(engine, "Oddity_Desc", "void reset()", asFUNCTION(resetOddity));
    method(engine, "Oddity_Desc", "void clear()", asFUNCTION(clearOddity));
}

// Plain fields only: no native code runs when a script assigns one, so nothing is checked or
// derived at that moment.
void registerSystemDesc(asIScriptEngine* engine)
{
    registerDescriptionType<System_Desc>(engine, "System_Desc");
    registerDescriptionProperties(engine, "System_Desc",
                                  {{"vector Position", asOFFSET(System_Desc, Position)},
                                   {"bool AutoStar", asOFFSET(System_Desc, AutoStar)},
                                   {"float StartRadius", asOFFSET(System_Desc, StartRadius)}});
}
