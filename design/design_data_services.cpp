// Installs the design library's data services into the universe and the session loader.
#include "design/design_data_services.h"

#include "design/effects/effect_registry.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "design/effects/universe_effect_link.h"
#include "script/script_loader.h"

void installDesignDataServices()
{
    installUniverseEffectLink();
    loaderDataHooks.loadEffectsFile = loadEffectsFile;
    loaderDataHooks.loadEffectorsFile = loadEffectorsFile;
    loaderDataHooks.clearEffects = clearEffects;
    loaderDataHooks.clearEffectors = clearEffectors;
}
