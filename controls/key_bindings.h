// The key-binding table: per key code one binding (a named key action, a client script function or a console
// command line), the action-to-key pairs that controls.cfg stores, the key-name reader and writer.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace AngelScript {
class asIScriptFunction;
}

// The bits every binding receives.
enum KeyFlags : uint8_t { KF_Pressed = 1, KF_Control = 2, KF_Shift = 4, KF_Alt = 8 };

// A named key action (screenshot, console, pause ...). Records are made once and live until the program ends;
// the table points at them without owning them. `rank` orders the pairs of the controls file: the registration
// order of the named actions, and after them every record that was never registered (the session's Escape).
struct NativeKeyAction {
    bool (*function)(uint8_t flags) = nullptr;
    unsigned rank = ~0u;
};

enum KeyBindingKind : int32_t { KB_None = 0, KB_NativeAction = 1, KB_ScriptFunction = 2, KB_ConsoleCommand = 3 };

// One key's binding. The target is one pointer, read by the kind; a command line is owned by the binding.
struct KeyBinding {
    int32_t kind = KB_None;
    union {
        const NativeKeyAction* action;
        AngelScript::asIScriptFunction* function; // of the client engine; dropped when that engine goes
        std::wstring* command;
    } target{nullptr};

    KeyBinding() = default;
    KeyBinding(const KeyBinding&) = delete;
    KeyBinding& operator=(const KeyBinding&) = delete;
    ~KeyBinding();
};

struct ActionRankOrder {
    bool operator()(const NativeKeyAction* a, const NativeKeyAction* b) const;
};

// Runs one binding with the key flags; false for an empty key, a script binding without a client engine and a
// console command's release.
bool runKeyBinding(const KeyBinding& binding, uint8_t flags);
// The shell's entry: the binding of key code `slot` (0 to 255; anything else runs nothing).
bool runKeyBinding(int slot, unsigned flags);

// The replace rule of the bind operations: without `replace`, a key that holds any binding keeps it.
void unbindKey(uint8_t key);
void bindNativeAction(uint8_t key, const NativeKeyAction* action, bool replace);
void bindConsoleCommand(uint8_t key, const std::wstring& commandLine, bool replace);
// `name` is "module::function" or a bare name meaning the calling script's module; the function must be
// "bool name(uint8)" of the client engine. False (the key then unbound) when it cannot be found.
bool bindScriptFunctionToKey(uint8_t key, const std::string& name, bool replace);
// A key name and a binding text: "console:" and a command line, "script:" and a function name, or an action name.
// Nothing happens when either cannot be read.
void bindKeyFromConfigLine(const std::wstring& keyName, const std::wstring& binding, bool replace);
// Clears every binding: the script ones when the client engine they belong to is released, all of them at exit.
void unbindScriptFunctions();
void unbindAllKeys();

// The key code a name gives (upper-cased first), or 0 when it names no key.
int readKeyName(std::wstring_view name);
// The key's name; readKeyName(getKeyName(k)) == k for every k from 1 to 255.
std::wstring getKeyName(uint8_t key);

// "action: key" lines for every named-action binding; the file is replaced whole or left as it was.
void loadKeyBindings(const std::string& path);
void saveKeyBindings(const std::string& path);
std::string keyBindingsText();

// Binds key code 27, replacing what it held, to the session's Escape action while a game runs; unbinding leaves
// the key empty. The Escape record has no name, so it is never written to controls.cfg. Main thread.
void bindEscapeKey(bool bound);

// Start-up, after the actions are registered: reads controls.cfg from the per-user root, or binds the 17 defaults
// and writes them when it is missing or empty. A default whose action the file does not name (a damaged file, one
// of another program) is bound too, with one line saying how many; the file is left as it is.
void loadStartupKeyBindings();
// Kept for the shell: key events reach the table only once start-up activated it.
void activateKeyBindings();
