// The key-binding table: per key code, the native action a key runs.
#pragma once
#include <string>

// A named action keys can be bound to (screenshot, console, pause ...). `run` gets the binding flags (bit 0
// pressed, 1 Control, 2 Shift, 3 Alt) and answers whether it consumed the key.
struct NativeKeyAction {
    std::wstring name;
    bool (*run)(unsigned flags) = nullptr;
};

struct KeyBinding {
    NativeKeyAction* action = nullptr; // null: the key is unbound
};

// One slot per key code (0 to 255). Main thread only.
extern KeyBinding keyBindingTable[256];
// The table key events go to; the global table once start-up made it active.
extern KeyBinding* activeKeyBindings;

void activateKeyBindings();
// Runs the slot's action; false (not consumed) for an unbound key or before a table is active.
bool runKeyBinding(int slot, unsigned flags);

// Binds key code 27 (replacing what it ran) to the Escape action while a game runs, which hands the key to the
// session's GUI scripts (the Escape stack, else the escape menu); unbinding leaves the key unbound. Main thread.
void bindEscapeKey(bool bound);

// Registers the named key actions and reads controls.cfg from the per-user root; a missing, empty or unreadable
// file is written with the default bindings.
void initKeyActions();

// The text of a new controls.cfg: one "action: key" line per default binding, in key-code order.
std::string defaultKeyBindingsText();
