// SysRef for scripts: a ship's or planet's record of one subsystem, its links and its instance.
#include <angelscript.h>

#include <cstddef>

#include "design/internal/subsystem_script.h"
#include "design/internal/sys_ref_links.h"
#include "script/registration.h"
#include "universe/effect_event.h"
#include "universe/sys_ref.h"

using namespace AngelScript;

namespace {

int stateOf(const SysRef* ref) { return ref->state; }
// A copy of another thread's record (see seenRecord) stands for the record it was taken from.
const SysRef* live(const SysRef* ref) { return liveRecord(const_cast<SysRef*>(ref)); }
bool linkedWith(const SysRef* ref, const generic_object* ship) { return ship && isLink(ship, live(ref)); }
SysRef* linkedRecord(const SysRef* ref, const generic_object* ship)
{
    return ship ? seenRecord(const_cast<generic_object*>(ship), getLinked(ship, live(ref))) : nullptr;
}
subSystem* instanceOf(const SysRef* ref) { return ref->system; }

} // namespace

void registerSysRefMembers(asIScriptEngine* engine)
{
    const char* type = "SysRef";
    if (!engine->GetTypeInfoByName(type))
        return; // declared by the universe interface, which this engine lacks
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // the owning pointer makes the record non-standard-layout; no
                                                    // virtual bases, so the offsets are fixed
    registerScriptProperties(engine, type,
                             {
                                 {"float HP", int(offsetof(SysRef, HP))},
                                 {"float val1", int(offsetof(SysRef, val1))},
                                 {"float val2", int(offsetof(SysRef, val2))},
                             });
#pragma GCC diagnostic pop
    // Plain getters: direct.
    registerScriptMethods(engine, type,
                          {
                              {"SysState getState() const", asFUNCTION(stateOf), asCALL_CDECL_OBJFIRST, true},
                              {"subSystem@ get_system() const", asFUNCTION(instanceOf), asCALL_CDECL_OBJFIRST, true},
                          });
    if (engine->GetTypeInfoByName("HulledObj"))
        registerScriptMethods(engine, type,
                              {
                                  {"bool isLink(const HulledObj@+) const", asFUNCTION(linkedWith)},
                                  {"SysRef@ getLinked(const HulledObj@+) const", asFUNCTION(linkedRecord)},
                              });
}
