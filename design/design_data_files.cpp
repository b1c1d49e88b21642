// The ship design library's data files: the Effects, Effectors and Sub Systems folders, and what their unloading
// must also reset.
#include "design/internal/design_data_files.h"

#include "app/data_files.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "design/internal/hull_limits.h"
#include "design/internal/design_script_registrars.h"
#include "design/subsystem_def.h"
#include "design/subsystems_file.h"

namespace {

// The designs' scale limits come from the game's settings, read before the first design can be built.
void loadSubSystems(const std::string& path)
{
    readHullScaleLimits();
    loadSubSystemsFile(path);
}

// The definitions point at the technologies (ties), which unload after them; the active hulls name definitions.
void unloadSubSystems()
{
    clearSubSystemDefs();
    resetActiveHulls();
}

} // namespace

void registerDesignDataFiles()
{
    registerDataFile({"effects", DataPhase::effects, "Game Data/Effects/", ".txt", loadEffectsFile, clearEffects});
    registerDataFile(
        {"effectors", DataPhase::shipParts, "Game Data/Effectors/", ".txt", loadEffectorsFile, clearEffectors});
    registerDataFile(
        {"subsystems", DataPhase::shipParts, "Game Data/Sub Systems/", ".txt", loadSubSystems, unloadSubSystems});
}
