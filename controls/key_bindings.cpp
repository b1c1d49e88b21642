// The key-binding table and controls.cfg. The named actions come with the in-game controls; until then keys
// run nothing and controls.cfg is only created with the default bindings, never read.
#include "controls/key_bindings.h"

#include "app/ISessionGuiScripts.h"
#include "foundation/log.h"
#include "foundation/safe_files.h"
#include "foundation/user_folders.h"

KeyBinding keyBindingTable[256];
KeyBinding* activeKeyBindings = nullptr;

namespace {

// The defaults in key-code order, each with the key's name as controls.cfg spells it.
struct DefaultBinding {
    const char* action;
    const char* key;
};
const DefaultBinding defaultBindings[] = {
    {"next_subselection", "Tab"},
    {"pause", "Pause"},
    {"camera_world_left", "Left"},
    {"camera_world_forward", "Up"},
    {"camera_world_right", "Right"},
    {"camera_world_backward", "Down"},
    {"cancel_orders", "B"},
    {"unit_colonize", "C"},
    {"unit_defend", "D"},
    {"make_fleet", "F"},
    {"join_nearest_fleet", "J"},
    {"select_nearest_fleet", "S"},
    {"deselect_all", "V"},
    {"unit_explore", "X"},
    {"zoom_to_object", "Z"},
    {"screenshot", "F11"},
    {"console", "~"},
};

}

void bindEscapeKey(bool bound)
{
    static NativeKeyAction escapeAction{L"escape", [](unsigned flags) { return sessionGuiScripts->onEscapeKey(flags); }};
    constexpr int escapeKeyCode = 27;
    keyBindingTable[escapeKeyCode].action = bound ? &escapeAction : nullptr;
}

void activateKeyBindings()
{
    activeKeyBindings = keyBindingTable;
}

bool runKeyBinding(int slot, unsigned flags)
{
    if (!activeKeyBindings || slot < 0 || slot > 255)
        return false;
    const NativeKeyAction* action = activeKeyBindings[slot].action;
    return action && action->run && action->run(flags);
}

std::string defaultKeyBindingsText()
{
    std::string text;
    for (const DefaultBinding& binding : defaultBindings)
        text += std::string(binding.action) + ": " + binding.key + "\n";
    return text;
}

// Missing, empty (a first start on a full disk leaves it so) or unreadable, controls.cfg is written with the defaults
// through a temporary copy.
void initKeyActions()
{
    FileProblem problem = FileProblem::none;
    if (ensureUserFile(perUserRoot() + "controls.cfg", defaultKeyBindingsText(), problem) == UserFileState::unusable)
        logError("controls.cfg %s: the default key bindings are used\n", describeFileProblem(problem));
}
