// The ship design library's script registrars: effect events and the effector type names so far.
#include "design/internal/design_script_registrars.h"

#include <angelscript.h>

#include "design/internal/event_script.h"
#include "script/script_engines.h"

using namespace AngelScript;

void registerSubSystemTypes(bool) {}

void registerSysRefType() {}

// The types alone, so that effector function declarations can name them; their members come with the effector
// instances.
void registerEffectorTypes()
{
    if (!serverEngine)
        return;
    serverEngine->RegisterObjectType("Effector", 0, asOBJ_REF | asOBJ_NOCOUNT);
    serverEngine->RegisterObjectType("EffectorState", 0, asOBJ_REF | asOBJ_NOCOUNT);
}
