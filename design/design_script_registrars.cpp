// The ship design library's script registrars: empty until its script interface is written.
#include "design/internal/design_script_registrars.h"

void registerSubSystemTypes(bool) {}

void registerEventType() {}

void registerSysRefType() {}

void registerEffectorTypes() {}
