// The universe's side of the script loader. Planets and ships bring their script hooks with them; until they do,
// the modules have no object hooks to bind.
#include "universe/internal/universe_script_hooks.h"

#include "script/script_links.h"

namespace {

class UniverseScriptHooks : public ScriptUniverseLink {
public:
    void bindObjectHooks() override {}
};

} // namespace

void installUniverseScriptHooks()
{
    static UniverseScriptHooks hooks;
    scriptUniverseLink.install(&hooks);
}
