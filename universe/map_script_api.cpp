// The map-description script interface: the description types that map scripts fill and the makers they call.
#include "universe/internal/map_script_api.h"

#include "script/script_engines.h"
#include "script/script_state.h"
#include "universe/internal/map_script_registration.h"

// Each description type comes before the makers that take it.
void registerMapScriptAPI()
{
    AngelScript::asIScriptEngine* engine = scriptState.serverEngine;
    if (!engine)
        return;
    registerBlackBodyColour(engine);
    registerHullDesc(engine);
    registerShipMaker(engine);
    registerOrbitDesc(engine);
    registerPlanetDesc(engine);
    registerPlanetMakers(engine);
    registerStarDesc(engine);
    registerStarMaker(engine);
    registerOddityDesc(engine);
    registerOddityMaker(engine);
    registerSystemDesc(engine);
    registerSystemMakers(engine);
    registerGasSprites(engine);
}
