// The ship types of the universe interface: `HulledObj` with its casts, the subsystem records `SysRef`, and the
// design statistics `HullStats`.
#include "script_universe/internal/object_api.h"

#include "script_universe/hull_stats.h"
#include "script_universe/internal/object_types.h"
#include "universe/hulled.h"

using namespace AngelScript;

// A `SysRef@` points into its ship's or planet's records and keeps nothing alive; its members come from the
// subsystem library.
void registerHulledObjType(const UniverseRegistrar& r)
{
    registerObjectSubtype<objHulled>(r, "HulledObj", "toHulledObj");
    r.type("SysRef", asOBJ_REF | asOBJ_NOCOUNT);
}

void registerHullStatsType(const UniverseRegistrar& r)
{
    r.type("HullStats", asOBJ_REF);
    r.engine->RegisterObjectBehaviour("HullStats", asBEHAVE_ADDREF, "void f()", asMETHOD(HullStats, addRef),
                                      asCALL_THISCALL);
    r.engine->RegisterObjectBehaviour("HullStats", asBEHAVE_RELEASE, "void f()", asMETHOD(HullStats, release),
                                      asCALL_THISCALL);
}
