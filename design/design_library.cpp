// The design library's registration.
#include "design/design_library.h"

#include "app/network_messages.h"
#include "app/player_commands.h"

#include "design/design_universe_link.h"
#include "design/effects/timed_effect.h"
#include "design/internal/empire_design_link.h"
#include "design/internal/event_script.h"
#include "design/internal/universe_effect_link.h"
#include "design/effects/internal/effect_names_section.h"
#include "design/internal/design_save_parts.h"
#include "design/internal/design_data_files.h"
#include "design/internal/design_command.h"
#include "design/internal/design_message.h"
#include "design/internal/design_script_registrars.h"
#include "script/script_registrars.h"

namespace {

// A design travels both ways: a player's new design to the host, an empire's designs to its player.
void registerDesignMessages()
{
    // The kind and the two readers below share one message ID, which has to match the byte written
    // in front of the body.
    registerCommandKind(designKind);
    // The host's reader is given the sending empire and refuses a design that empire does not own.
    // The client's reader ignores the sender and builds the design without the rule checks.
    registerNetworkMessage({designMessageID, MessageSide::host, "ID_DESIGNS", "design", MessageReliability::reliable, 0,
                            MessagePriority::medium, MessageSender::empirePlayer, readPlayersDesign});
    registerNetworkMessage({designMessageID, MessageSide::client, "ID_DESIGNS", "design",
                            MessageReliability::reliable, 0, MessagePriority::medium, MessageSender::host,
                            readHostsDesign});
}

} // namespace

// The links and data files are installed directly, while the script registrars are handed over as
// callbacks, each under the phase it belongs to.
void registerDesignLibrary()
{
    registerPooledClass<timed_effect>("design");
    installUniverseEffectLink();
    installEffectNamesSection();
    installUniverseDesignLink();
    installEmpireDesignLink();
    registerDesignDataFiles();
    installDesignSaveParts();
    // The same function is registered twice: with true it declares the type names, with false it
    // adds the members. Declarations made in between can therefore name subSystem. Effector is
    // split the same way, into registerEffectorTypes and registerEffectorMembers.
    addScriptRegistrar(ScriptPhase::typeNames, [] { registerSubSystemTypes(true); });
    addScriptRegistrar(ScriptPhase::dependentTypes, registerEventType);
    addScriptRegistrar(ScriptPhase::dependentTypes, registerSysRefType);
    addScriptRegistrar(ScriptPhase::dependentTypes, registerEffectorTypes);
    addScriptRegistrar(ScriptPhase::members, [] { registerSubSystemTypes(false); });
    addScriptRegistrar(ScriptPhase::members, registerEffectorMembers);
    addEngineRegistrar(ScriptPhase::baseTypes, registerActiveHullTypes);
    addEngineRegistrar(ScriptPhase::dependentTypes, registerActiveHullFunctions);
    addEngineRegistrar(ScriptPhase::members, registerHullLayoutMethods);
    registerDesignMessages();
}
