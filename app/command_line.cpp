// The command-line options and the summary that start-up writes to log.txt.
#include "app/command_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/paths.h"
#include "foundation/save_file.h"
#include "foundation/system_lock.h"
#include "foundation/text_convert.h"

namespace {

using Options = CommandLineOptions;

// An option without a value.
struct Switch {
    // Must be written in lower case, because the argument is lower-cased before the comparison and
    // the name is not.
    const char* name;
    void (*apply)(Options&);
};

// An option that takes the next argument; `missing` completes the bad-argument text when there is none.
struct ValueOption {
    const char* name;
    // Begins with a space because it is appended directly to the argument, as in "+map requires a
    // map name".
    const char* missing;
    void (*apply)(Options&, const std::string& value);
};

// Turns a locale file name into the bare locale name, so "+curlocale german.TXT" and "+curlocale
// german" give the same locale. A name of exactly ".txt" becomes empty.
std::string withoutTxtSuffix(const std::string& name)
{
    if (name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".txt")
        return name.substr(0, name.size() - 4);
    return name;
}

// The options in matching order; a name is the lower-cased argument.
const Switch switches[] = {
    {"-nolog", [](Options& o) { o.writeLogFile = false; }},
    {"-verbose", [](Options& o) { o.verboseGiven = o.verboseLogging = true; }},
    {"-debuginfo", [](Options& o) { o.debugInfo = o.verboseLogging = true; }},
    {"-nowarnings", [](Options& o) { o.warningsOff = true; }},
    {"-defaults", [](Options& o) { o.resetConfig = true; }},
    {"-nothreadedload", [](Options& o) { o.threadedLoad = false; }},
    {"-singlethreaded", [](Options& o) { o.singleThreaded = true; }},
    {"-profile", [](Options& o) { o.profile = true; }},
    {"-nomdumps", [](Options& o) { o.writeMinidumps = false; }},
    {"-shigatsu", [](Options& o) { o.shigatsu = true; }},
    {"+developer", [](Options& o) { o.developerMode = true; }},
    {"-quickstart",
        [](Options& o) {
            o.initialScreen = screenQuickStart;
            o.quickStartName = L"default";
        }},
    {"-test_scripts", [](Options& o) { o.initialScreen = screenScriptTest; }},
    {"-dump_api",
        [](Options& o) {
            // Dumping the interface runs on the script test screen, so this option selects that
            // screen by itself and -test_scripts need not be given too.
            o.initialScreen = screenScriptTest;
            o.dumpApi = true;
        }},
    {"-videomode", [](Options& o) { o.videoMode = true; }},
};

const ValueOption valueOptions[] = {
    {"+map", " requires a map name",
        [](Options& o, const std::string& v) {
            // Stored as typed; the ".as" ending is added later by processOptionsFor and
            // commandLineSummary. The separate flag records that the option was given, whatever
            // its value.
            o.mapName = v;
            o.mapGiven = true;
        }},
    {"+mod", " requires a mod name",
        [](Options& o, const std::string& v) {
            o.activeModName = v;
            o.modGiven = true;
        }},
    {"+curlocale", " requires a locale name",
        [](Options& o, const std::string& v) {
            o.currentLocale = withoutTxtSuffix(v);
            o.curLocaleGiven = true;
        }},
    {"+quickstart", " requires a quickstart index",
        [](Options& o, const std::string& v) {
            // Screen options overwrite each other, so the last one given decides the screen:
            // "-test_scripts +quickstart 2" ends with screenQuickStart and the name "2".
            o.initialScreen = screenQuickStart;
            o.quickStartName = toWide(v);
        }},
    {"+load_game", " requires a save name",
        [](Options& o, const std::string& v) {
            o.initialScreen = screenLoadGame;
            // A bare name names a save too: without its extension the session would take it for a map.
            o.saveToLoad = endsWithNoCase(v, ".qvs") ? v : v + ".qvs";
        }},
};

// Expects an argument that is already lower-cased; returns null when no switch has exactly that
// name. The pointer refers to the static table.
const Switch* findSwitch(const std::string& lowered)
{
    for (const Switch& s : switches)
        if (argEquals(s.name, lowered))
            return &s;
    return nullptr;
}

const ValueOption* findValueOption(const std::string& lowered)
{
    for (const ValueOption& v : valueOptions)
        if (argEquals(v.name, lowered))
            return &v;
    return nullptr;
}

// The attribute lets the compiler check the arguments against the format: parameter 1 is the
// format, and the values start at parameter 2.
std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* format, ...)
{
    // Text beyond 1023 characters is cut, so a very long argument cannot overrun the buffer.
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

}

// Compares the lengths first, then the characters, so a prefix does not match: "-nolog" (6)
// differs from "-nologs" (7). Letter case counts here, which is why parseCommandLine lowers the
// argument beforehand.
bool argEquals(const char* a, const std::string& b)
{
    return std::strlen(a) == b.size() && b.compare(0, b.size(), a) == 0;
}

// Looks up each argument among the switches, then among the options with a value, and records it
// as bad if neither has it. Parsing never stops at a bad argument, and nothing global changes
// until applyCommandLine.
CommandLineOptions parseCommandLine(int argc, const char* const* argv)
{
    Options options;
    options.argumentCount = argc > 1 ? argc - 1 : 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Used for matching only; messages and values keep the letters as typed.
        const std::string lowered = lowerAscii(argument);
        if (const Switch* s = findSwitch(lowered)) {
            s->apply(options);
        } else if (const ValueOption* v = findValueOption(lowered)) {
            // The increment consumes the value, so the loop does not look at it as an option. In
            // "+map -nolog" the map name is "-nolog" and logging stays as it was.
            if (i + 1 < argc)
                v->apply(options, argv[++i]);
            else
                options.badArguments.push_back(argument + v->missing);
        } else {
            options.badArguments.push_back(argument);
        }
    }
    return options;
}

std::string withMapSuffix(const std::string& name)
{
    // Names of zero or one character come back unchanged, so an unset map name stays empty instead
    // of turning into ".as".
    if (name.size() < 2)
        return name;
    // "duel" becomes "duel.as", while "duel.AS" is kept as it is.
    if (name.size() >= 3 && lowerAscii(name.substr(name.size() - 3)) == ".as")
        return name;
    return name + ".as";
}

std::vector<std::string> commandLineSummary(const CommandLineOptions& o)
{
    std::vector<std::string> lines;
    if (o.verboseGiven)
        lines.push_back("\tVerbose Logging\n");
    if (o.developerMode)
        lines.push_back("\tDeveloper Mode\n");
    if (!o.writeMinidumps)
        lines.push_back("\tNot generating minidumps\n");
    if (o.debugInfo) {
        lines.push_back("\tPrinting debug information\n");
        // -debuginfo turns verbose logging on by itself; this line explains that to a user who did
        // not also give -verbose.
        if (!o.verboseGiven)
            lines.push_back("\tForcing verbose mode due to debug print settings\n");
    }
    if (!o.writeLogFile)
        lines.push_back("\tNot outputting to log.txt\n");
    // Verbose logging outranks -nowarnings, in the same way as in the log level that
    // processOptionsFor chooses.
    if (o.warningsOff)
        lines.push_back(o.verboseLogging ? "\t-warnings ignored due to verbose mode\n" : "\tOnly logging errors\n");
    if (o.resetConfig)
        lines.push_back("\tWill reset config.cfg\n");
    if (o.profile)
        lines.push_back("\tProfiling aspects of the engine\n");
    if (!o.threadedLoad)
        lines.push_back("\tUsing a single thread to load resources\n");
    if (o.mapGiven)
        lines.push_back(line("\tLaunching with map \"%s\"\n", withMapSuffix(o.mapName).c_str()));
    if (o.curLocaleGiven)
        lines.push_back(line("\tUsing %s.txt curLocale\n", o.currentLocale.c_str()));
    if (o.videoMode)
        lines.push_back("\tVideo Output Mode\n");
    for (const std::string& bad : o.badArguments)
        lines.push_back(line("\tBad command line argument: '%s'\n", bad.c_str()));
    return lines;
}

ProcessOptions processOptionsFor(const CommandLineOptions& o, const ProcessOptions& found)
{
    // Copies only the ProcessOptions part of the command line; the remaining fields reach their
    // owners through applyCommandLine or the caller.
    ProcessOptions options = o;
    options.mapName = withMapSuffix(o.mapName);
    options.lastModName = found.lastModName;
    options.storeFrontBuild = found.storeFrontBuild;
    options.shigatsu = found.shigatsu || o.shigatsu; // the date may have set it already
    // Without +curlocale the locale found earlier must survive, since the copy above has just
    // replaced it with the command line's default.
    if (!o.curLocaleGiven)
        options.currentLocale = found.currentLocale;
    // Verbose gives 0 even together with -nowarnings; -nowarnings alone gives 2, and neither gives
    // 1.
    options.logLevel = o.verboseLogging ? 0 : o.warningsOff ? 2 : 1;
    return options;
}

void applyCommandLine(const CommandLineOptions& o, const ProcessOptions& found)
{
    // The new options are complete before the assignment, so `found` may refer to processOptions
    // itself.
    processOptions = processOptionsFor(o, found);
    // Without +mod the active mod is left alone; the default "/" in the parsed options is not
    // written over it.
    if (o.modGiven)
        foundationState.activeModName = o.activeModName;
    appState.debugInfo = o.debugInfo;
    foundationState.singleThreaded = o.singleThreaded;
}
