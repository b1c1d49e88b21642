// The console's game commands: saving and loading, orders for the selection, and the empire's and the game's named
// settings; with the helpers the command groups share.
#include <cstdio>

#include "app/IShellMenus.h"
#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/process_state.h"
#include "app/game_settings.h"
#include "app/save_game.h"
#include "controls/console.h"
#include "controls/console_network.h"
#include "controls/internal/console_handlers.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/save_file.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "orders/order_descriptor.h"
#include "orders/order_selection.h"
#include "render/view/selection.h"
#include "universe/universe_state.h"

// Handlers that check a typed console line and hand it on to the save, order or settings code. The
// line arrives already split, with the command's own name at index 0 and what the player typed
// after it from index 1, so a size of 2 means one argument. The handlers test the argument count
// first and print the command's help when it is wrong, then test the game's state and the values,
// and act last. A refused line therefore prints a message and changes nothing.
void printCommandHelp(const ConsoleArguments& arguments) { printConsoleHelp(arguments.front()); }

// Rebuilds one command line from the arguments at index first onward; a first past the end gives
// an empty line. With first = 2, the arguments remote, pw, say and hello all become: say "hello
// all".
std::wstring joinConsoleArguments(const ConsoleArguments& arguments, size_t first)
{
    std::wstring line;
    for (size_t i = first; i < arguments.size(); ++i) {
        if (i > first)
            line += L' ';
        // The quotes keep an argument with a space in it distinct from two separate arguments.
        const bool quote = arguments[i].find(L' ') != std::wstring::npos;
        line += quote ? L"\"" + arguments[i] + L"\"" : arguments[i];
    }
    return line;
}

bool isPlainFileName(const std::wstring& name)
{
    // The two dot names contain no separator, so the search for slashes alone would let them
    // through.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

namespace {

// A save name must stay inside the saves folder: one plain file name.
bool refuseSaveFolder(const std::wstring& name)
{
    // True means refused and already reported, so the caller only has to return.
    if (isPlainFileName(name))
        return false;
    consolePrint(L"May not specify a directory with saves");
    return true;
}

// The value of a setting command: a number, where 0 counts only when the text is written as one.
bool readSettingValue(const std::wstring& text, float& value)
{
    value = parseFloat(std::wstring_view(text));
    // A parsed 0 is believed only if the text holds nothing but minus signs, zeros and dots:
    // "-0.0" passes, while a word that parses to 0 is refused.
    if (value == 0.f && text.find_first_not_of(L"-0.") != std::wstring::npos) {
        consolePrint(L"  The 2nd argument must be a decimal number");
        return false;
    }
    return true;
}

void printSetting(const std::wstring& name, float value)
{
    wchar_t line[320];
    // The name is cut at 220 characters so the line always fits: 2 spaces, 220, 1 space and at
    // most 47 for the largest float make 270 of the 320.
    std::swprintf(line, std::size(line), L"  %.220ls %f", name.c_str(), double(value));
    consolePrint(line);
}

} // namespace

void saveGameCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() < 2) {
        printCommandHelp(arguments);
        return;
    }
    if (!universeState.currentGalaxy) {
        consolePrint(L"A game must be started first");
        return;
    }
    if (refuseSaveFolder(arguments[1]))
        return;
    if (consoleNetwork->isClient()) {
        consolePrint(L"Only the server may save the game");
        return;
    }
    writeSaveGame(toNarrow(arguments[1]), configSettings.iRotateSaves);
}

void loadGameCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() < 2) {
        printCommandHelp(arguments);
        return;
    }
    if (refuseSaveFolder(arguments[1]))
        return;
    std::string name = toNarrow(arguments[1]);
    // The ending is compared without case, so "slot.QVS" stays as typed and "slot" becomes
    // "slot.qvs".
    if (!endsWithNoCase(name, ".qvs"))
        name += ".qvs";
    if (universeState.currentGalaxy) {
        // The running game ends; the screen loop then loads the save.
        processOptions.saveToLoad = name;
        appState.currentScreen = 2;
        appState.sessionActive = false;
        return;
    }
    // With no galaxy there is no running game to end, so the menus take the load directly.
    shellMenus->queueLoadGame(name);
}

void giveOrderCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() < 2 || arguments.size() > 4) {
        printCommandHelp(arguments);
        return;
    }
    if (getSelectedObjectCount() == 0) {
        consolePrint(L"  Must have an object selected");
        return;
    }
    // A null pointer tells createOrderByName that the parameter was not typed; the strings belong
    // to arguments and outlive the call.
    const std::wstring* first = arguments.size() > 2 ? &arguments[2] : nullptr;
    const std::wstring* second = arguments.size() > 3 ? &arguments[3] : nullptr;
    // Without an order nothing is given; otherwise ownership passes to the selection code.
    if (std::unique_ptr<Order> order = createOrderByName(arguments[1], first, second))
        giveOrderToSelection(std::move(order));
}

void empireSettingCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() < 2 || arguments.size() > 3) {
        printCommandHelp(arguments);
        return;
    }
    empire* active = getActiveEmpire();
    if (!active) {
        consolePrint(L"  Needs an active empire");
        return;
    }
    // A name alone reads the setting; a name with a value writes it.
    if (arguments.size() == 2) {
        printSetting(arguments[1], active->getSetting(arguments[1]));
        return;
    }
    float value = 0;
    if (readSettingValue(arguments[2], value))
        active->setSetting(arguments[1], value); // a client's empire also tells the server
}

void gameSettingCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() < 2 || arguments.size() > 3) {
        printCommandHelp(arguments);
        return;
    }
    if (arguments.size() == 2) {
        printSetting(arguments[1], getGameSetting(arguments[1], 0.f));
        return;
    }
    float value = 0;
    // A refused number leaves the setting as it was, since the write happens only after a
    // successful read.
    if (readSettingValue(arguments[2], value))
        setGameSetting(arguments[1], value);
}
