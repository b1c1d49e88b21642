// The universe library's registration.
#include "universe/universe_library.h"

#include "app/player_commands.h"
#include "script/script_registrars.h"
#include "universe/clear_queue_command.h"
#include "universe/internal/map_script_api.h"
#include "universe/internal/session_universe.h"
#include "universe/internal/universe_script_hooks.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/map_script_runner.h"
#include "universe/mobile_mover.h"
#include "universe/internal/creation_record.h"
#include "universe/internal/object_update_message.h"
#include "universe/orbit_mover.h"
#include "universe/solar_system.h"

// A straight run of registrations that keeps no state of its own and has no check against a second
// call.
void registerUniverseLibrary()
{
    registerPooledClass<MobileMover>("universe");
    registerPooledClass<OrbitMover>("universe");
    registerPooledClass<OrbitOtherMover>("universe");
    registerPooledClass<solarSystem>("universe");
    registerPooledClass<objHabitation>("universe");
    registerPooledClass<objHulled>("universe");
    registerUniverseWithSession();
    // Hands over the handlers for the object tree, the next UID and the gas sprites. They are
    // static objects passed by reference, so nothing has to free them.
    installUniverseSaveSections();
    installUniverseScriptHooks();
    installMapEnvironmentHook();
    // Passes the function itself without calling it; the phase names the stage of script
    // registration it belongs to.
    addScriptRegistrar(ScriptPhase::dependentTypes, registerMapScriptAPI);
    registerObjectUpdateMessage();
    registerObjectCreationMessages();
    registerCommandKind(ClearQueueCommand::kind_); // its message is script_universe's 117, read whole
}
