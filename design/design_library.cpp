// The design library's registration.
#include "design/design_library.h"

#include "design/design_universe_link.h"
#include "design/effects/timed_effect.h"
#include "design/internal/empire_design_link.h"
#include "design/internal/event_script.h"
#include "design/internal/universe_effect_link.h"
#include "design/effects/effect_names_section.h"
#include "design/internal/design_save_parts.h"
#include "design/internal/design_data_files.h"
#include "design/internal/design_script_registrars.h"
#include "script/script_registrars.h"

void registerDesignLibrary()
{
    registerPooledClass<timed_effect>("design");
    installUniverseEffectLink();
    installEffectNamesSection();
    installUniverseDesignLink();
    installEmpireDesignLink();
    registerDesignDataFiles();
    installDesignSaveParts();
    addScriptRegistrar(ScriptPhase::typeNames, [] { registerSubSystemTypes(true); });
    addScriptRegistrar(ScriptPhase::dependentTypes, registerEventType);
    addScriptRegistrar(ScriptPhase::dependentTypes, registerSysRefType);
    addScriptRegistrar(ScriptPhase::dependentTypes, registerEffectorTypes);
    addScriptRegistrar(ScriptPhase::members, [] { registerSubSystemTypes(false); });
    addScriptRegistrar(ScriptPhase::members, registerEffectorMembers);
    addEngineRegistrar(ScriptPhase::baseTypes, registerActiveHullTypes);
    addEngineRegistrar(ScriptPhase::dependentTypes, registerActiveHullFunctions);
    addEngineRegistrar(ScriptPhase::members, registerHullLayoutMethods);
}
