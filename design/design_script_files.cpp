// The ship design library's side of the script loader: the Effects and Effectors files and their clearing. The Sub
// Systems files come with their loader; until then the loader's data stage reads none of them.
#include "design/internal/design_script_files.h"

#include "design/effects/effect_registry.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "script/script_links.h"

namespace {

class DesignScriptFiles : public ScriptDesignLink {
public:
    void loadEffectsFile(const std::string& path) override { ::loadEffectsFile(path); }
    void loadEffectorsFile(const std::string& path) override { ::loadEffectorsFile(path); }
    void clearDataFiles() override
    {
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
