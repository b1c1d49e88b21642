// The game's console commands: the table of all of them in their order, and the general commands. Every handler runs
// on the main thread from runConsoleCommand and reports its problems as console lines.
#include "controls/console_commands.h"

#include <irrlicht/irrlicht.h>

#include <csignal>
#include <cstdio>

#include "app/IShellMenus.h"
#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/process_state.h"
#include "app/profiler_windows.h"
#include "audio/CMusicBox.h"
#include "audio/audio_state.h"
#include "controls/console.h"
#include "controls/internal/console_handlers.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "controls/internal/move_to_point.h"
#include "design/effects/effect_functions.h"
#include "design/effects/effector_functions.h"
#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/formula.h"
#include "foundation/log.h"
#include "foundation/rwlock.h"
#include "foundation/safe_files.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "gui/gui_callbacks.h"
#include "universe/system_processing.h"

namespace {

using Arguments = std::vector<std::wstring>;

// The music handlers call through this pointer without a null check. It starts at the program's
// own music box, and setConsoleMusicBox turns a null into that same box, so the pointer holds an
// address at all times. Any new code that assigns it must keep that rule.
audio::IMusicBox* commandMusic = &audio::audioState.musicBox;

// The first argument is the command's own name, which is how one function can print the help of
// whichever command was typed. It also sets how the handlers count: a size of 1 means the command
// stood alone, a size of 2 means one argument followed. The list must not be empty here.
void printHelp(const Arguments& arguments) { printConsoleHelp(arguments.front()); }

// --- Dumps ------------------------------------------------------------------------------------------------------

// A dump's name is one plain file name, kept in the per-user folder whatever the working folder is.
bool namesFolder(const std::wstring& name) { return name.find_first_of(L"/\\") != std::wstring::npos; }
// Refuses a name with nothing before its only dot: ".txt" has its last dot at position 0 and is
// refused, while "a.txt" has it at 1 and passes. A name without a dot gives npos, which is not 0,
// so it passes and gets its extension from dumpFileName.
bool nameTooShort(const std::wstring& name) { return name.empty() || name.rfind(L'.') == 0; }
std::string dumpFileName(const std::wstring& name)
{
    std::string file = toNarrow(name);
    // The length test has to come first. For a three-letter name, size() - 4 would wrap round to a
    // huge position and compare would throw. The match is case-sensitive, so "stats" becomes
    // "stats.txt", "stats.txt" stays as it is, and "stats.TXT" becomes "stats.TXT.txt".
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".txt") != 0)
        file += ".txt";
    return file;
}
// The caller owns the returned stream and must close it with fclose. The reason for a failure
// stays in the local variable, so callers learn only that they got null. Mode "w" empties a file
// that is already there, so a second dump under the same name replaces the first.
std::FILE* openDump(const std::string& file)
{
    FileProblem problem = FileProblem::none;
    // The folder and the name are joined with no separator added, so the root has to bring its
    // own. The name must have passed namesFolder already, because this function does not look for
    // slashes itself.
    return openRegularStream(perUserRoot() + file, "w", problem);
}

void formulaDump(const Arguments& arguments)
{
    // Only the first argument after the command is read as a file name; further ones are ignored.
    // Without one, the tables are printed through printFormulaTables and no file is touched.
    if (arguments.size() < 2) {
        printFormulaTables();
        return;
    }
    const std::wstring& name = arguments[1];
    if (namesFolder(name)) {
        consolePrintString(L"May not specify a directory with dumps\n");
        return;
    }
    const std::string file = dumpFileName(name);
    // A name that is too short skips openDump, so no file is created for it. Both that case and a
    // failed open leave a null stream and fall through to the messages below, where the name is
    // tested again to tell the two apart.
    if (std::FILE* out = nameTooShort(name) ? nullptr : openDump(file)) {
        printFormulaTablesToFile(out);
        std::fclose(out);
        logPrint("Printed formula dump to \"%s\"\n", file.c_str());
        return;
    }
    if (nameTooShort(name))
        consolePrint(L"File name must at least 1 character");
    else
        consolePrint(L"Unable open file " + toWide(file));
}

// Works for any range whose entries have a wide-string name, so the differently typed function
// registries can share it. A null file sends the lines to the log instead. The name is passed as
// an argument of the format and never as the format itself, so a percent sign in it would print
// unchanged.
template <class Registry>
void printNames(const Registry& registry, std::FILE* file)
{
    for (const auto& entry : registry) {
        if (file)
            std::fprintf(file, " %ls\n", entry.name.c_str());
        else
            logPrint(" %ls\n", entry.name.c_str());
    }
}

// Writes eight sections, each a heading followed by the names of one registry. The null-file rule
// of printNames holds for the headings too, so one stream pointer decides where the whole dump
// goes. The stream stays open, and callbackDump closes it.
void printCallbacks(std::FILE* file)
{
    // The lambda makes the same choice between file and log as printNames. If the two differed,
    // the headings would end up in one place and their names in the other.
    const auto heading = [file](const char* text) {
        if (file)
            std::fputs(text, file);
        else
            logPrint("%s", text);
    };
    heading("Effect event calls, Non templated:\n");
    printNames(effectFunctions(), file);
    heading("Effect event calls, Templated:\n");
    printNames(effectTemplateFunctions(), file);
    heading("Effector TargetWeight calls, Non templated:\n");
    printNames(targetWeightFunctions().plain, file);
    heading("Effector TargetWeight calls, Templated:\n");
    printNames(targetWeightFunctions().templated, file);
    heading("Effector OnFire calls, Non templated:\n");
    printNames(onFireFunctions().plain, file);
    heading("Effector OnFire calls, Templated:\n");
    printNames(onFireFunctions().templated, file);
    heading("Effector Tick calls, Non templated:\n");
    printNames(tickFunctions().plain, file);
    heading("Effector Tick calls, Templated:\n");
    printNames(tickFunctions().templated, file);
}

void callbackDump(const Arguments& arguments)
{
    // Any count other than exactly one file name prints to the log, so "callback_dump a b" writes
    // no file.
    if (arguments.size() != 2) {
        printCallbacks(nullptr);
        return;
    }
    const std::wstring& name = arguments[1];
    if (namesFolder(name)) {
        consolePrint(L"May not specify a directory with dumps");
        return;
    }
    // Here the name is tested before the open, in contrast to formulaDump, which tests it as part
    // of the open. By the time openDump runs, the name has passed both the folder test and the
    // length test.
    if (nameTooShort(name)) {
        consolePrint(L"File name must at least 1 character");
        return;
    }
    if (std::FILE* out = openDump(dumpFileName(name))) {
        printCallbacks(out);
        std::fclose(out);
    }
}

void layoutDump(const Arguments& arguments)
{
    if (arguments.size() < 2) {
        printHelp(arguments);
        return;
    }
    // The empire must be known before the lock is taken, since the lock belongs to the empire.
    // With no active empire there are no designs to search, so the answer is the same as for an
    // unknown layout name.
    empire* active = getActiveEmpire();
    if (!active) {
        consolePrint(L"Layout doesn't exist");
        return;
    }
    // The guard lives until the function returns, so it covers the lookup and the whole loop over
    // the slots. The design pointer belongs to the empire's data and must not be kept or used
    // after the guard is gone.
    RWLockGuard hold(active->memberLock(lockDesigns), false);
    const hull_list* design = designNamed(active, arguments[1]);
    if (!design) {
        consolePrint(L"Layout doesn't exist");
        return;
    }
    char level[32];
    for (const hull_list::slot& placed : design->slots) {
        // A slot can be without an instance. It is skipped, because both the level and the type
        // are read through that pointer.
        if (!placed.instance)
            continue;
        // The level is printed without decimals and rounded, so 2.6 shows as " 3". The leading
        // space separates it from the name put in front of it below. An instance without a type
        // has an empty name, and its line holds the level alone.
        std::snprintf(level, sizeof level, " %.0f", double(placed.instance->get_level()));
        const std::wstring name = placed.instance->type ? placed.instance->type->name : std::wstring();
        consolePrint(name + toWide(level));
    }
}

// --- The game and the program ---------------------------------------------------------------------------------

void echo(const Arguments& arguments)
{
    if (arguments.size() < 2) {
        printHelp(arguments);
        return;
    }
    // Counting starts at 1 to leave out the command's own name. The text goes in through "%ls", so
    // a percent sign typed by the player is printed and not read as a format.
    for (size_t i = 1; i < arguments.size(); ++i)
        logPrint("%ls\n", arguments[i].c_str());
}

// The crash report's handler takes the fault, writes its report and lets the process die.
void forceCrash(const Arguments&) { std::raise(SIGSEGV); }

void endGame(const Arguments& arguments)
{
    if (arguments.size() != 1) {
        printHelp(arguments);
        return;
    }
    // Nothing is torn down here; the command only clears the flag, and whoever reads it has to act
    // on it. The release order lets a thread that reads the flag with acquire order also see what
    // this thread wrote before clearing it.
    appState.sessionActive.store(false, std::memory_order_release);
}

void setSpeedFactor(const Arguments& arguments)
{
    if (arguments.size() != 2) {
        printHelp(arguments);
        return;
    }
    // The text is read as a float and then widened, so "0.1" arrives as about 0.1000000015 and not
    // as the nearest double to 0.1.
    setGameSpeed(double(parseFloat(std::wstring_view(arguments[1]))));
}

// Looks the window up by its id each time and keeps no pointer, so a window that has been closed
// or not yet built simply gives null and the command does nothing. It shows an existing window and
// does not create one. Without a device there is no GUI to search.
void showProfilerWindow(int id)
{
    if (!appState.engineDevice)
        return;
    irr::gui::IGUIElement* root = appState.engineDevice->getGUIEnvironment()->getRootGUIElement();
    // The second argument makes the search go through all descendants of the root. Without it only
    // the root's direct children would be checked, and a window nested deeper would not be found.
    irr::gui::IGUIElement* window = root->getElementFromId(id, true);
    if (!window)
        return;
    // Showing the window is not enough when others cover it. Its parent holds the drawing order of
    // its children, so the parent is asked to move it to the front.
    window->setVisible(true);
    if (irr::gui::IGUIElement* parent = window->getParent())
        parent->bringToFront(window);
}

// A table row holds a handler and no extra data for it, so the window id is built into the
// function as a template argument. Each id used in the table yields its own handler with the
// common signature.
template <int windowId>
void profileWindow(const Arguments& arguments)
{
    if (arguments.size() != 1) {
        printHelp(arguments);
        return;
    }
    showProfilerWindow(windowId);
}

void profileServer(const Arguments& arguments)
{
    if (arguments.size() != 2) {
        printHelp(arguments);
        return;
    }
    // The window is brought up first and then the thread is chosen, so the readout appears even
    // when the number matches no running thread.
    showProfilerWindow(serverProfilingWindowId);
    setProfiledProcessingThread(parseInt(arguments[1]));
}

// --- Keys and the GUI -----------------------------------------------------------------------------------------

void bind(const Arguments& arguments)
{
    if (arguments.size() < 2) {
        printHelp(arguments);
        return;
    }
    // Joins everything from the third word on, so a command typed with its own arguments is bound
    // as one line. For "bind k shake 2" the key is "k" and the line is made from "shake" and "2".
    const std::wstring line = joinConsoleArguments(arguments, 2);
    // A built-in action is looked up first and wins over a console command of the same name.
    // Anything else gets the "console:" prefix, which marks the bound text as a console line: "fov
    // 1" is stored as "console:fov 1". No check is made here that such a command exists, so a
    // mistake shows only when the key is pressed.
    bindKeyFromConfigLine(arguments[1], findKeyAction(line) ? line : L"console:" + line, true);
}

void dumpActions(const Arguments&)
{
    for (const std::wstring& name : keyActionNames())
        consolePrint(name);
}

void countCallbacks(const Arguments&) { consolePrint(std::to_wstring(guiCallbackCount())); }

void setYOffset(const Arguments& arguments)
{
    // Typed without a value, the command prints its help and then the offset in force, so the
    // player can read it without changing it. An offset of 1.5 is shown as 1.50.
    if (arguments.size() != 2) {
        printHelp(arguments);
        char value[48];
        std::snprintf(value, sizeof value, " Current Value: %0.2f", double(moveYOffset()));
        consolePrint(toWide(value));
        return;
    }
    setMoveYOffset(parseFloat(std::wstring_view(arguments[1])));
}

void videoMode(const Arguments& arguments)
{
    if (arguments.size() != 2) {
        printHelp(arguments);
        consolePrint(processOptions.videoMode ? L" Current Value: 1" : L" Current Value: 0");
        return;
    }
    // Any number other than 0 switches the mode on, so "video_mode 2" does the same as "video_mode
    // 1".
    processOptions.videoMode = parseInt(arguments[1]) != 0;
}

void toggleGui(const Arguments& arguments)
{
    if (arguments.size() != 1) {
        printHelp(arguments);
        return;
    }
    if (!appState.engineDevice)
        return;
    irr::gui::IGUIElement* root = appState.engineDevice->getGUIEnvironment()->getRootGUIElement();
    // Elements are drawn through their parent, so hiding the root hides the whole GUI without
    // changing the visible state of each window. Toggling again brings back just those windows
    // that were showing before.
    root->setVisible(!root->isVisible());
}

// --- Music ----------------------------------------------------------------------------------------------------

bool onlyNumberCharacters(const std::wstring& text, bool percent)
{
    // This checks which characters occur, not whether they form a number: "1-2" passes, and so
    // does an empty text, where nothing offending is found. The letters e and E are let in for
    // exponents such as "1e-1". Words like "nan" or "inf" fail on their other letters and never
    // reach the number parser.
    return text.find_first_not_of(percent ? L"-+.0123456789eE%" : L"-+.0123456789eE") == std::wstring::npos;
}

std::wstring validTracks()
{
    const int count = commandMusic->getTrackCount();
    // Tracks are numbered from 0, so five tracks give "0 - 4". The early return also protects the
    // subtraction: with no tracks, count - 1 would be -1 and turn into 4294967295 as an unsigned
    // number.
    if (count <= 0)
        return L"No tracks loaded";
    return L"Valid track numbers: 0 - " + std::to_wstring(unsigned(count - 1));
}

void musicPlayTrack(const Arguments& arguments)
{
    if (arguments.size() != 2) {
        printHelp(arguments);
        consolePrint(L" " + validTracks());
        return;
    }
    const std::wstring& track = arguments[1];
    // The spelling decides how the argument is read. One made only of number characters is taken
    // as an index, so a track whose name is just "7" cannot be reached by that name. Everything
    // else is taken as a name.
    if (!onlyNumberCharacters(track, false)) {
        if (commandMusic->hasTrack(track))
            commandMusic->playTrack(track);
        else
            consolePrint(L"No track found with that name. Note: Tracks are case sensitive, with no partial matching.");
        return;
    }
    const int index = parseInt(track);
    // With no tracks loaded the count is 0, so every index is refused here and validTracks
    // explains why. The highest index accepted is one below the count.
    if (index < 0 || index >= commandMusic->getTrackCount()) {
        consolePrint(validTracks());
        return;
    }
    commandMusic->playTrackIndex(index);
}

void musicVolume(const Arguments& arguments)
{
    if (arguments.size() != 2) {
        printHelp(arguments);
        return;
    }
    std::wstring text = arguments[1];
    // The percent sign is allowed here but not for track numbers. The test runs on the whole text,
    // before the sign is cut off.
    if (!onlyNumberCharacters(text, true)) {
        consolePrint(L"Volumes must be numbers or percents");
        return;
    }
    // The empty test must stay in front, because back() on an empty string is undefined and an
    // empty argument does get past the character check.
    const bool percent = !text.empty() && text.back() == L'%';
    if (percent)
        text.pop_back();
    float volume = parseFloat(std::wstring_view(text));
    // Percents are turned into the factor that the music box takes: "50%" is read as 50 and
    // becomes 0.5, the same as typing "0.5".
    if (percent)
        volume *= 0.01f;
    // The factor is held between silence and four times the normal level. "250%" gives 2.5 and
    // passes, "9" is cut to 4, and "-1" is raised to 0.
    commandMusic->setVolume(std::clamp(volume, 0.f, 4.f));
}

// One row of the table. The name and help point to string literals, which live as long as the
// program, so nothing has to be copied or freed. The members must stay usable in constant
// expressions, since the checks below read the rows while compiling.
struct CommandEntry {
    const wchar_t* name;
    ConsoleHandler handler;
    const wchar_t* help;
};

// In registration order.
constexpr CommandEntry commandTable[] = {
    {L"formula_dump", formulaDump, L"formula_dump [file] - Will print out all functions/constants hooked to formulas"},
    {L"callback_dump", callbackDump,
     L"callback_dump [file] - Will print out all functions available for the various callbacks"},
    {L"echo", echo, L"echo ... - Prints out each argument on a separate line"},
    {L"layout_dump", layoutDump, L"layout_dump LayoutName - Prints out all the Sub Systems in the requested layout"},
    {L"force_crash", forceCrash, L"force_crash - Crashes the game"},
    {L"save_game", saveGameCommand, L"save_game SaveName - Saves the game using the specified name"},
    {L"load_game", loadGameCommand, L"load_game SaveName - Loads the specified save"},
    {L"end_game", endGame, L"end_game - Ends the current game, or closes the game at the menu screen"},
    {L"set_speed_factor", setSpeedFactor, L"set_speed_factor # - Sets the game's speed"},
    {L"profile", profileWindow<profilingWindowId>, L"profile - Shows the profiling readout"},
    {L"profile_server", profileServer,
     L"profile_server ThreadID - Shows the profiling readout for a specific server processing thread"},
    {L"profile_scripts", profileWindow<scriptProfilingWindowId>,
     L"profile_scripts - Shows the profiling readout for GUI script modules"},
    {L"profile_network", profileWindow<networkProfilingWindowId>,
     L"profile_network - Shows the profiling readout for the network"},
    {L"give_order", giveOrderCommand,
     L"give_order Order [arg1] [arg2] - Creates a named order; Some orders required extra arguments, or can utilize "
     L"those arguments"},
    {L"emp_setting", empireSettingCommand, L"emp_setting Setting [value] - Sets the specified empire setting, or prints its value"},
    {L"list_designs", listDesignsCommand, L"list_designs page - Lists all designs on the specified page"},
    {L"download_design", downloadDesignCommand, L"download_design id - Downloads the specified design from the site"},
    {L"upload_design", uploadDesignCommand,
     L"upload_design \"name\" \"Username\" password - Uploads the specified design to the site"},
    {L"explorer", explorerCommand, L"explorer - Opens the online explorer"},
    {L"cl_antialias", antiAliasCommand, L"cl_antialias 0/1 - Enables/Disables antialiasing"},
    {L"cl_showfps", showFpsCommand, L"cl_showfps 0/1 - Enables/Disables the display of framerate"},
    {L"shake", shakeCommand, L"shake <value> - Shakes the camera by the specified amount"},
    {L"fov", fovCommand, L"fov <value> - Sets the field of view for the camera"},
    {L"update_falloff", updateFalloffCommand, L"update_falloff <value> - Sets the falloff distance for system update speeds"},
    {L"aspect", aspectCommand, L"aspect <value> - Sets the aspect ratio for the camera"},
    {L"zplane", zplaneCommand,
     L"zplane <ratio> - Sets the ratio of the far plane/near plane distances, making the near plane closer or "
     L"farther away"},
    {L"freeform", freeformCommand, L"freeform 0/1 - Enabled/disables freeform camera"},
    {L"cam_mode", camModeCommand, L"cam_mode <position mode> <target mode> - Sets the position/target behavior of the camera"},
    {L"cam_offset", camOffsetCommand, L"cam_offset x y z - Sets the offset of the camera in Object/ObjectForward positional mode"},
    {L"set_ambient", setAmbientCommand, L"set_ambient <hex color> - Sets the ambient lighting color for the whole scene"},
    {L"bind", bind,
     L"bind key command - Binds the specified action or console command to the specified key. The command should be "
     L"provided as if typed in the console normally."},
    {L"dump_actions", dumpActions, L"dump_actions - Lists out all built-in actions that may be bound to keys via bind"},
    {L"count_callbacks", countCallbacks, L"count_callbacks - Prints out the amount of GUI callbacks currently bound"},
    {L"set_y_offset", setYOffset,
     L"set_y_offset # - Sets the offset from the system plane to give move-to-point orders"},
    {L"video_mode", videoMode, L"video_mode 0/1 - Enables/Disables exporting exact frames to /Video/"},
    {L"cl_empire_colors", empireColoursCommand,
     L"cl_empire_colors 0/1 - When on, systems, planet/ship icons, etc, are colored by the empire's unique color. Off "
     L"colors by relation."},
    {L"toggle_gui", toggleGui, L"toggle_gui - Shows/Hides the GUI. Make sure to bind this, or you might not get back."},
    {L"sv_cheats", cheatsCommand, L"sv_cheats 0/1 - Enables/Disables the use of cheats on the server"},
    {L"game_setting", gameSettingCommand, L"game_setting Setting [value] - Sets the specified game setting, or prints its value"},
    {L"music_play_track", musicPlayTrack,
     L"music_play_track #/TrackName - Changes background music to the specified track"},
    {L"music_volume", musicVolume,
     L"music_volume Multiplier/% - Sets the volume as a factor or a percentage of the master volume"},
    {L"connect", connectCommand,
     L"connect IP[:Port] - Connects to the specified ip as a client, with an optional port (defaults to 12100)"},
    {L"disconnect", disconnectCommand, L"disconnet - Closes the active connection, or shutdown the server"},
    {L"host", hostCommand, L"host [Port] - Hosts the game, with an optionally specified port (defaults to 12100)"},
    {L"net_sim", netSimCommand,
     L"net_filter MinPingAdd ExtraPingVariance - Slows down the network to simulate net lag (pings are in ms)"},
    {L"say", sayCommand, L"say \"Text\" - sends the message along the active connection"},
    {L"nick", nickCommand, L"nick \"Name\" - changes your name"},
    {L"play_as", playAsCommand, L"play_as \"Empire Name\" - asks the server to let you play as the specified empire"},
    {L"players", playersCommand, L"players - Lists all players in the server, their empires, and their id (for kick/ban)"},
    {L"kick", kickCommand, L"kick id - Kicks the player with the specified id (see players)"},
    {L"ban", banCommand, L"ban id - Kicks and bans the player with the specified id (see players)"},
    {L"remote", remoteCommand, L"remote password command - Sends a console command to run on the remote dedicated server."},
    {L"emp_see_all", seeAllCommand,
     L"emp_see_all 0/1 - Sets whether the active empire can see everything or not\n  Requires sv_cheats"},
    {L"create_ship", createShipCommand,
     L"create_ship layout_name - Creates the a ship using the specified hull, at the currently selected object"},
    {L"add_resource", addResourceCommand,
     L"add_resource Type Amount - Adds the specified amount of a resource to the selected object"},
    {L"add_emp_stat", addEmpireStatCommand, L"add_emp_stat Stat Amount - Adds the value to the specified stat of the current empire"},
    {L"destroy", destroyCommand, L"destroy - Destroys the targeted object"},
    {L"set_owner", setOwnerCommand, L"set_owner EmpireID - Sets the selected object's owner to the corresponding empire"},
    {L"set_emp_col", setEmpireColourCommand,
     L"set_emp_col <empire name> <color> - Sets the color of the specified empire (by name)"},
    {L"list_stats", listStatsCommand, L"list_stats - Prints all stat entries for the selected object"},
    {L"list_states", listStatesCommand, L"list_states - Prints all state entries for the selected object"},
    {L"list_orders", listOrdersCommand, L"list_orders - Prints all orders currently given to the selected object"},
    {L"list_systems", listSystemsCommand, L"list_systems - Prints all sub systems on the selected hulled object"},
    {L"zoom_to", zoomToCommand, L"zoom_to ObjID - Zooms to the object with the specified ID"},
    {L"dbg_flag", debugFlagCommand, L"dbg_flag - Flag the selected object for debugging output through scripts."},
    {L"ai", aiMessageCommand, L"ai EmpireID \"Message\" - Send an ai script a debug message."},
};
// The table is declared without a size, so this compares the real number of rows with the
// constant. Were the table declared with the constant as its size, missing rows would be filled
// with null pointers and this check would still pass.
static_assert(std::size(commandTable) == consoleCommandCount, "the command table has a row too many or too few");

// Catches empty strings by their first character. A row that leaves out its help has a null
// pointer there, and reading through null is not allowed in a constant expression, so that stops
// the build as well.
consteval bool commandRowsAreWhole()
{
    for (const CommandEntry& entry : commandTable)
        if (!entry.name[0] || !entry.help[0])
            return false;
    return true;
}
static_assert(commandRowsAreWhole(), "a command row lacks its name or help");

// A second row with a name would stand in for the first without a word.
consteval bool commandNamesAreUnique()
{
    // Compares each pair once by starting j after i; for 66 rows that is 66 * 65 / 2 = 2145
    // comparisons, all done by the compiler. The string view on the left makes this compare the
    // letters. Two bare pointers would compare addresses instead.
    for (std::size_t i = 0; i < std::size(commandTable); ++i)
        for (std::size_t j = i + 1; j < std::size(commandTable); ++j)
            if (std::wstring_view(commandTable[i].name) == commandTable[j].name)
                return false;
    return true;
}
static_assert(commandNamesAreUnique(), "two console commands share a name");

} // namespace

// Passes the rows on from top to bottom, so a row's place in the table is its place in the
// registration. Moving a row therefore changes the order that consoleCommandOrder reports as well.
void registerConsoleCommands()
{
    for (const CommandEntry& entry : commandTable)
        registerConsoleCommand(entry.name, entry.handler, entry.help);
}

// Reads the table and not the console, so it gives the same answer before and after registration.
// Entry 0 is the table's first row.
const std::vector<std::wstring>& consoleCommandOrder()
{
    // The list is built on the first call and kept until the program ends, so the returned
    // reference stays valid and later calls cost nothing. The language makes sure the first build
    // happens once, even with several threads.
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> order;
        for (const CommandEntry& entry : commandTable)
            order.emplace_back(entry.name);
        return order;
    }();
    return names;
}

// Only the address is kept, and ownership stays with the caller. A box passed in must outlive
// every music command that may run, or be replaced by calling this again with null before it is
// destroyed.
void setConsoleMusicBox(audio::IMusicBox* box) { commandMusic = box ? box : &audio::audioState.musicBox; }
