// The in-game controls' entries of the script utility services. The key-binding table holds native actions only:
// binding a script function to a key, or a key by the text of a controls.cfg line, waits for the table to hold
// those, and until then "bindFuncToKey" binds nothing.
#include "controls/controls_script_services.h"

#include <cstdint>

#include "controls/key_bindings.h"
#include "script/utility_services.h"

namespace {

bool keyHasNativeAction(std::uint8_t key)
{
    return keyBindingTable[key].action != nullptr;
}

void unbindKey(std::uint8_t key)
{
    keyBindingTable[key].action = nullptr;
}

}

void installControlsScriptServices()
{
    utilityServices.keyHasNativeAction = keyHasNativeAction;
    utilityServices.unbindKey = unbindKey;
}
