// The in-game controls' side of the script utility functions: the key bindings that "bindFuncToKey" makes, and
// the drop of script-function bindings when the client engine that owns their functions goes.
#include "controls/internal/controls_script_services.h"

#include <cstdint>

#include "controls/controls_state.h"
#include "controls/key_bindings.h"
#include "script/script_links.h"

namespace {

class ControlsScriptLink : public ScriptControlsLink {
public:
    bool keyIsBound(std::uint8_t key) const override { return controlsState.keyBindingTable[key].kind != KB_None; }
    void unbindKey(std::uint8_t key) override { ::unbindKey(key); }
    bool bindScriptFunctionToKey(std::uint8_t key, const std::string& function) override
    {
        return ::bindScriptFunctionToKey(key, function, false);
    }
    void bindKeyFromText(const std::wstring& key, const std::wstring& binding) override
    {
        bindKeyFromConfigLine(key, binding, false);
    }
    // A later session's engine would read a freed function through the old pointer.
    void clientEngineReleased() override { unbindScriptFunctions(); }
};

} // namespace

void installControlsScriptServices()
{
    static ControlsScriptLink link;
    scriptControlsLink.install(&link);
}
