// The ship design library's script registrars: empty until its script interface is written.
#include "design/internal/design_script_registrars.h"

#include <angelscript.h>

#include "script/script_engines.h"

using namespace AngelScript;

void registerSubSystemTypes(bool) {}

// So far the names that the object hooks' declarations use: the raiser owns every event, so scripts receive
// handles they cannot count.
void registerEventType()
{
    if (!serverEngine)
        return;
    serverEngine->RegisterEnum("EventState");
    serverEngine->RegisterEnumValue("EventState", "ESC_NOCHANGE", 0);
    serverEngine->RegisterEnumValue("EventState", "ESC_DISABLE", 1);
    serverEngine->RegisterEnumValue("EventState", "ESC_SKIP", 2);
    serverEngine->RegisterObjectType("Event", 0, asOBJ_REF | asOBJ_NOCOUNT);
}

void registerSysRefType() {}

void registerEffectorTypes() {}
