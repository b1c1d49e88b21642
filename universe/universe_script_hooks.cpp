// The universe's side of the script loader: the planet and ship hooks of its modules.
#include "universe/internal/universe_script_hooks.h"

#include "script/script_links.h"
#include "universe/object_hooks.h"

namespace {

class UniverseScriptHooks : public ScriptUniverseLink {
public:
    void bindObjectHooks() override { bindObjectScriptHooks(); }
};

} // namespace

void installUniverseScriptHooks()
{
    static UniverseScriptHooks hooks;
    scriptUniverseLink.install(&hooks);
}
