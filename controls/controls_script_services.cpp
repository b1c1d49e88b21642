// The in-game controls' side of the script utility functions. The key-binding table holds native actions only:
// binding a script function to a key, or a key by the text of a controls.cfg line, waits for the table to hold
// those, and until then "bindFuncToKey" binds nothing.
#include "controls/internal/controls_script_services.h"

#include <cstdint>

#include "controls/key_bindings.h"
#include "script/script_links.h"

namespace {

class ControlsScriptLink : public ScriptControlsLink {
public:
    bool keyHasNativeAction(std::uint8_t key) const override { return keyBindingTable[key].action != nullptr; }
    void unbindKey(std::uint8_t key) override { keyBindingTable[key].action = nullptr; }
};

} // namespace

void installControlsScriptServices()
{
    static ControlsScriptLink link;
    scriptControlsLink.install(&link);
}
