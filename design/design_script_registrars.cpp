// The ship design library's script registrars: empty until its script interface is written.
#include "design/design_script_registrars.h"

#include "script/script_registrars.h"

void registerSubSystemTypes(bool) {}

void registerEventType() {}

void registerSysRefType() {}

void registerEffectorTypes() {}

void installDesignScriptRegistrars()
{
    scriptRegistrars.registerSubSystemTypes = registerSubSystemTypes;
    scriptRegistrars.registerEventType = registerEventType;
    scriptRegistrars.registerSysRefType = registerSysRefType;
    scriptRegistrars.registerEffectorTypes = registerEffectorTypes;
}
