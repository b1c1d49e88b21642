// The key-binding table, the key names and controls.cfg.
#include "controls/key_bindings.h"

#include <angelscript.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <set>
#include <vector>

#include "app/ISessionGuiScripts.h"
#include "controls/console.h"
#include "controls/controls_state.h"
#include "controls/key_actions.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/safe_files.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "foundation/user_folders.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

// Key events reach the table once start-up made it active (before then a key has nothing to run anyway).
std::atomic<bool> tableActive{false};

// Both tables are scanned from the top and the first match wins. The reader may give several names
// to one code (PGDN and PAGE DOWN are both 0x22), but the writer needs one name for a code, and
// that name must still be readable after upper-casing.
struct NamedKey {
    const wchar_t* name;
    uint8_t code;
};
// The names the reader knows besides "#n", "0Xhh", "Fn" and "KP_n", upper-case as the reader compares them.
constexpr NamedKey readableNames[] = {
    {L"BACKSPACE", 0x08}, {L"DELETE", 0x2E}, {L"DECIMAL", 0x6E}, {L"DOWN", 0x28}, {L"END", 0x23},
    {L"HOME", 0x24}, {L"INSERT", 0x2D}, {L"KP_DEL", 0x6E}, {L"KP_ENTER", 0x0D}, {L"KP_DIVIDE", 0x6F},
    {L"KP_MULTIPLY", 0x6A}, {L"KP_SUBTRACT", 0x6D}, {L"KP_ADD", 0x6B}, {L"LEFT", 0x25}, {L"PAUSE", 0x13},
    {L"PLAY", 0xFA}, {L"PGDN", 0x22}, {L"PAGE DOWN", 0x22}, {L"PGUP", 0x21}, {L"PAGE UP", 0x21},
    {L"RIGHT", 0x27}, {L"SPACE", 0x20}, {L"TAB", 0x09}, {L"UP", 0x26},
};
// The names the writer gives; everything else is "#" and the code.
constexpr NamedKey writtenNames[] = {
    {L"Backspace", 0x08}, {L"Tab", 0x09}, {L"Pause", 0x13}, {L"Space", 0x20}, {L"Page Up", 0x21},
    {L"Page Down", 0x22}, {L"End", 0x23}, {L"Home", 0x24}, {L"Left", 0x25}, {L"Up", 0x26}, {L"Right", 0x27},
    {L"Down", 0x28}, {L"Insert", 0x2D}, {L"Delete", 0x2E}, {L"~", 0xC0},
};

// The first start's bindings, key name then action, bound in this order without replace.
constexpr std::array<std::pair<const wchar_t*, const wchar_t*>, 17> defaultBindings{{
    {L"F11", L"screenshot"}, {L"~", L"console"}, {L"pause", L"pause"}, {L"x", L"unit_explore"},
    {L"d", L"unit_defend"}, {L"c", L"unit_colonize"}, {L"f", L"make_fleet"}, {L"s", L"select_nearest_fleet"},
    {L"j", L"join_nearest_fleet"}, {L"v", L"deselect_all"}, {L"z", L"zoom_to_object"}, {L"b", L"cancel_orders"},
    {L"up", L"camera_world_forward"}, {L"down", L"camera_world_backward"}, {L"left", L"camera_world_left"},
    {L"right", L"camera_world_right"}, {L"tab", L"next_subselection"},
}};

// "#n": the digits kept in one byte, "," and "." passed over, one leading '-' ignored, anything else ends it.
int readByteNumber(std::wstring_view digits)
{
    if (!digits.empty() && digits.front() == L'-')
        digits.remove_prefix(1);
    unsigned value = 0;
    for (wchar_t c : digits) {
        if (c == L',' || c == L'.')
            continue;
        if (c < L'0' || c > L'9')
            break;
        // Masking after each digit keeps the value between 0 and 255 however long the text is:
        // "300" goes 3, 30, then 300 & 0xFF = 44. A result of 0 is treated by
        // bindKeyFromConfigLine as no key.
        value = (value * 10 + unsigned(c - L'0')) & 0xFF;
    }
    return int(value);
}

// Expects upper-case letters, which readKeyName has already made. Any character that is no hex
// digit counts as 0.
int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return 0;
}

// Takes the names of two or more characters, already upper-cased by readKeyName. An empty name
// must not get here, because name[0] is read at once.
int readLongKeyName(const std::wstring& name)
{
    if (name[0] == L'#')
        return readByteNumber(std::wstring_view(name).substr(1));
    // "0X1B" gives 1 * 16 + 11 = 27.
    if (name.size() == 4 && name.compare(0, 2, L"0X") == 0)
        return hexDigit(name[2]) * 16 + hexDigit(name[3]);
    // "KP_7" gives 0x60 + 7 = 0x67. The test for exactly four characters lets the longer keypad
    // names, such as KP_ADD and KP_ENTER, fall through to the table.
    if (name.size() == 4 && name.compare(0, 3, L"KP_") == 0)
        return 0x60 + (name[3] >= L'0' && name[3] <= L'9' ? name[3] - L'0' : 0);
    for (const NamedKey& key : readableNames)
        if (name == key.name)
            return key.code;
    if (name[0] == L'F') {
        const int number = parseInt(std::wstring_view(name).substr(1));
        // "F1" gives 0x70 and "F24" gives 0x87, the same range getKeyName turns back into F names.
        // A number outside 1 to 24 names no key.
        return number >= 1 && number <= 24 ? 0x6F + number : 0;
    }
    return 0;
}

std::wstring trimmed(std::wstring_view text) { return std::wstring(trimBlanks(text)); }

// Empties one table entry and keeps actionKeys in step with it. keyBindingsText writes from
// actionKeys, not from the table, so a pair left behind would put a key in the saved file that no
// longer runs the action. A script function is just forgotten, since the binding holds no
// reference to give back.
void clearBinding(KeyBinding& binding, uint8_t key)
{
    if (binding.kind == KB_NativeAction) {
        // One action may sit on several keys, so the range holds all its pairs and just the one
        // for this key is removed. The loop must stop after the erase, because the iterator is
        // then invalid.
        auto [first, last] = controlsState.actionKeys.equal_range(binding.target.action);
        for (auto it = first; it != last; ++it)
            if (it->second == key) {
                controlsState.actionKeys.erase(it);
                break;
            }
    } else if (binding.kind == KB_ConsoleCommand) {
        delete binding.target.command;
    }
    // The kind has to be reset along with the delete above: the destructor and the next clear go
    // by the kind, and a leftover KB_ConsoleCommand would free the string a second time.
    binding.kind = KB_None;
    binding.target.action = nullptr;
}

// The replace rule: false when the key keeps what it holds.
bool mayBind(uint8_t key, bool replace) { return replace || controlsState.keyBindingTable[key].kind == KB_None; }

// Runs the function on a spare context, with the key flags as its one uint8 argument, and hands
// back its bool. Without an engine or a context, or when Prepare fails, the key counts as not
// handled.
bool runScriptBinding(asIScriptFunction* function, uint8_t flags)
{
    if (!scriptState.clientEngine || !function)
        return false;
    SpareContext spare(false);
    asIScriptContext* context = spare.get();
    if (!context || context->Prepare(function) < 0)
        return false;
    context->SetArgByte(0, flags);
    // The return value is set only by a run that finished. After a script exception, an abort or a
    // suspension there is nothing valid to read, so the answer is false.
    if (runScript(context) != asEXECUTION_FINISHED)
        return false;
    return context->GetReturnByte() != 0;
}

bool escapeKey(uint8_t flags) { return sessionGuiScripts->onEscapeKey(flags); }
// Lives for the whole program because the table and actionKeys store its address. It keeps the
// default rank of ~0u and so sorts behind the registered actions.
const NativeKeyAction escapeAction{escapeKey};

} // namespace

// Frees the command line but does not touch actionKeys; a key that is to be emptied while the
// program runs has to go through unbindKey instead.
KeyBinding::~KeyBinding()
{
    if (kind == KB_ConsoleCommand)
        delete target.command;
}

bool ActionRankOrder::operator()(const NativeKeyAction* a, const NativeKeyAction* b) const
{
    // A null action sorts like an unregistered one. Equal ranks are then ordered by address, so
    // two different unregistered records stay distinct keys instead of being taken for the same
    // action. std::less is used because a plain < on unrelated pointers has no guaranteed order.
    const unsigned ra = a ? a->rank : ~0u, rb = b ? b->rank : ~0u;
    return ra != rb ? ra < rb : std::less<const NativeKeyAction*>()(a, b);
}

bool runKeyBinding(const KeyBinding& binding, uint8_t flags)
{
    switch (binding.kind) {
    // Native actions and script functions get releases as well as presses and must test KF_Pressed
    // themselves; just the console command is filtered here.
    case KB_NativeAction: return binding.target.action->function && binding.target.action->function(flags);
    case KB_ScriptFunction: return runScriptBinding(binding.target.function, flags);
    case KB_ConsoleCommand:
        if (!(flags & KF_Pressed))
            return false;
        runConsoleCommand(*binding.target.command, true);
        return true;
    default: return false;
    }
}

bool runKeyBinding(int slot, unsigned flags)
{
    // The acquire load pairs with the release store in activateKeyBindings, so a thread that sees
    // the table active also sees the bindings written before that store. The range test must come
    // before the slot is used as an index.
    if (!tableActive.load(std::memory_order_acquire) || slot < 0 || slot > 255)
        return false;
    return runKeyBinding(controlsState.keyBindingTable[slot], uint8_t(flags));
}

void unbindKey(uint8_t key) { clearBinding(controlsState.keyBindingTable[key], key); }

void bindNativeAction(uint8_t key, const NativeKeyAction* action, bool replace)
{
    if (!action || !mayBind(key, replace))
        return;
    // The old binding goes first. That removes this key's pair with its earlier action and frees a
    // command line, which a plain overwrite would leak.
    unbindKey(key);
    KeyBinding& binding = controlsState.keyBindingTable[key];
    binding.kind = KB_NativeAction;
    binding.target.action = action;
    auto [first, last] = controlsState.actionKeys.equal_range(action);
    // An action and key are paired once at most, so the saved file does not repeat the line.
    for (auto it = first; it != last; ++it)
        if (it->second == key)
            return;
    // The end of the action's range is the hint, so a new pair goes behind the action's other keys
    // and they are saved in the order they were bound.
    controlsState.actionKeys.emplace_hint(last, action, key);
}

void bindConsoleCommand(uint8_t key, const std::wstring& commandLine, bool replace)
{
    if (!mayBind(key, replace))
        return;
    unbindKey(key);
    KeyBinding& binding = controlsState.keyBindingTable[key];
    binding.target.command = new std::wstring(commandLine);
    binding.kind = KB_ConsoleCommand;
}

bool bindScriptFunctionToKey(uint8_t key, const std::string& name, bool replace)
{
    if (!mayBind(key, replace))
        return false;
    // The key is emptied before the lookup, so a name that cannot be found leaves it unbound. A
    // false from the replace rule above is different: there the key keeps its old binding.
    unbindKey(key);
    if (!scriptState.clientEngine)
        return false;
    FunctionHook hook;
    hook.parseFromScript(name.c_str(), asGetActiveContext());
    asIScriptFunction* function = hook.getFunctionId("bool", scriptState.clientEngine, "(uint8)");
    if (!function)
        return false;
    KeyBinding& binding = controlsState.keyBindingTable[key];
    binding.kind = KB_ScriptFunction;
    binding.target.function = function;
    return true;
}

void bindKeyFromConfigLine(const std::wstring& keyName, const std::wstring& binding, bool replace)
{
    const int code = readKeyName(keyName);
    // Code 0 means an unreadable name, so slot 0 cannot be bound from text.
    if (code <= 0)
        return;
    const uint8_t key = uint8_t(code);
    // The prefixes are compared with their case as written. "console: help" loses its first 8
    // characters and the blanks around the rest, which leaves the command line "help".
    if (binding.compare(0, 8, L"console:") == 0) {
        bindConsoleCommand(key, trimmed(std::wstring_view(binding).substr(8)), replace);
        return;
    }
    if (binding.compare(0, 7, L"script:") == 0) {
        bindScriptFunctionToKey(key, toNarrow(trimmed(std::wstring_view(binding).substr(7))), replace);
        return;
    }
    if (const NativeKeyAction* action = findKeyAction(binding))
        bindNativeAction(key, action, replace);
}

void unbindScriptFunctions()
{
    // actionKeys needs no change, as it holds native actions only. runScriptBinding just checks
    // that some client engine exists, so a function pointer kept from a released engine would be
    // called once a new one is set up.
    for (KeyBinding& binding : controlsState.keyBindingTable)
        if (binding.kind == KB_ScriptFunction) {
            binding.kind = KB_None;
            binding.target.function = nullptr;
        }
}

void unbindAllKeys()
{
    for (int key = 0; key < 256; ++key)
        unbindKey(uint8_t(key));
}

int readKeyName(std::wstring_view text)
{
    if (text.empty())
        return 0;
    std::wstring name(text);
    // Only a to z are raised, so the result does not depend on the locale.
    for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
    if (name.size() == 1) {
        // A single character is its own key code: "a" becomes "A", 0x41. Characters above 255 have
        // no table slot. "~" is the exception and gives 0xC0, the code for which getKeyName writes
        // "~".
        if (unsigned(name[0]) > 255)
            return 0;
        return name[0] == L'~' ? 0xC0 : int(name[0]);
    }
    return readLongKeyName(name);
}

std::wstring getKeyName(uint8_t key)
{
    if ((key >= 0x41 && key <= 0x5A) || (key >= 0x30 && key <= 0x39))
        return std::wstring(1, wchar_t(key));
    if (key >= 0x70 && key <= 0x87)
        return L"F" + std::to_wstring(key - 0x6F);
    for (const NamedKey& named : writtenNames)
        if (named.code == key)
            return named.name;
    // Code 0x6B has no entry in writtenNames and becomes "#107", which readByteNumber turns back
    // into 107.
    return L"#" + std::to_wstring(key);
}

std::string keyBindingsText()
{
    std::string text;
    // Walking the pairs instead of the table gives the lines in rank order and leaves out script
    // and console bindings, which have no pair.
    for (const auto& [action, key] : controlsState.actionKeys) {
        const std::wstring& name = controlsState.actionNames[action];
        // A record with no name (the session's Escape) would come back as a line that binds nothing.
        if (name.empty())
            continue;
        text += toNarrow(name) + ": " + toNarrow(getKeyName(key)) + "\n";
    }
    return text;
}

void saveKeyBindings(const std::string& path)
{
    if (!writeFileReplacing(path, keyBindingsText()))
        logError("The key bindings cannot be written to \"%s\" (%s): they are not kept\n", path.c_str(),
                 std::strerror(errno));
}

namespace {

// A key binding file is a few hundred bytes; a larger one is junk and is read no further.
constexpr size_t bindingFileLimit = size_t(1) << 20;

// Binds the file's "action: key" lines and returns the actions they name, whether or not a key could be read for
// them (an action named with no key was unbound on purpose).
std::set<std::wstring> bindFileLines(KeyValueFile& lines)
{
    std::set<std::wstring> named;
    lines.forEachLine([&](const KeyValueLine& line) {
        if (!line.keyed)
            return;
        named.insert(line.key); // the action
        // Binding with replace means that the later of two lines for the same key wins. One action
        // may stand on several lines and so hold several keys.
        if (!line.value.empty())
            bindKeyFromConfigLine(line.value, line.key, true);
    });
    return named;
}

// A damaged or foreign file must not leave the player without keys: every default whose action the file does not
// name is bound, unless the file gave its key to something else. Returns how many were bound.
int bindDefaultsTheFileLacks(const std::set<std::wstring>& named)
{
    int bound = 0;
    for (const auto& [key, action] : defaultBindings) {
        if (named.contains(action))
            continue;
        const int code = readKeyName(key);
        // For example, if the file gives "x" to another action and does not name unit_explore, "x"
        // stays as the file says and unit_explore gets no default key.
        if (code > 0 && controlsState.keyBindingTable[code].kind == KB_None) {
            bindKeyFromConfigLine(key, action, false);
            ++bound;
        }
    }
    return bound;
}

} // namespace

void loadKeyBindings(const std::string& path)
{
    KeyValueFile lines;
    // A failed read writes the current bindings to the path. A file that can be read is laid over
    // the table: keys it does not mention keep what they hold.
    if (!lines.read(path, TEXT_TRIM | TEXT_CUT_COMMENTS, bindingFileLimit)) {
        saveKeyBindings(path);
        return;
    }
    bindFileLines(lines);
}

void bindEscapeKey(bool bound)
{
    constexpr uint8_t escapeKeyCode = 27;
    if (bound)
        bindNativeAction(escapeKeyCode, &escapeAction, true);
    else
        unbindKey(escapeKeyCode);
}

void loadStartupKeyBindings()
{
    const std::string path = perUserRoot() + "controls.cfg";
    std::string bytes;
    // The raw read comes first to tell a missing, unreadable or empty file from one with content;
    // only the last is then read again as lines.
    const FileProblem problem = readRegularFile(path, bindingFileLimit, bytes);
    KeyValueFile lines;
    if (problem == FileProblem::none && !bytes.empty()) {
        lines.read(path, TEXT_TRIM | TEXT_CUT_COMMENTS, bindingFileLimit); // junk reads as no lines, or as lines
                                                                           // that name no action
        if (const int defaults = bindDefaultsTheFileLacks(bindFileLines(lines)))
            logError("controls.cfg has no binding for %d of the default actions: their default keys are used\n",
                     defaults);
        return;
    }
    for (const auto& [key, action] : defaultBindings)
        bindKeyFromConfigLine(key, action, false);
    // A folder, a pipe or an oversized file in its place is left alone: the defaults hold for this run.
    if (problem != FileProblem::none && problem != FileProblem::missing) {
        logError("controls.cfg %s: the default key bindings are used\n", describeFileProblem(problem));
        return;
    }
    saveKeyBindings(path);
}

// Call it once the start-up bindings are in place, since key events may run them from this store
// on.
void activateKeyBindings() { tableActive.store(true, std::memory_order_release); }
