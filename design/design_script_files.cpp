// The ship design library's side of the script loader: the Effects, Effectors and Sub Systems files and their
// clearing.
#include "design/internal/design_script_files.h"

#include "design/effects/effect_registry.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "design/subsystem_def.h"
#include "design/subsystems_file.h"
#include "empire/research/technology_registry.h"
#include "script/script_links.h"

namespace {

class DesignScriptFiles : public ScriptDesignLink {
public:
    void loadEffectsFile(const std::string& path) override { ::loadEffectsFile(path); }
    void loadEffectorsFile(const std::string& path) override { ::loadEffectorsFile(path); }
    void loadSubSystemsFile(const std::string& path) override { ::loadSubSystemsFile(path); }
    // Definitions and technologies point at each other (ties), so both go here, the definitions first; the
    // empires, whose webs point at the technologies, are gone by now.
    void clearDataFiles() override
    {
        clearSubSystemDefs();
        clearTechnologies();
        clearEffects();
        clearEffectors();
    }
};

} // namespace

void installDesignScriptFiles()
{
    static DesignScriptFiles files;
    scriptDesignLink.install(&files);
}
