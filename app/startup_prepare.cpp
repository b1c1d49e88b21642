// Start-up before the engine device: per-user folders, command line, log.txt, crash reports, config.cfg and
// the locale tables, with a null device for the file accesses.
#include <irrlicht/ITimer.h>
#include <irrlicht/irrlicht.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/IShellAudio.h"
#include "app/IShellRender.h"
#include "app/command_line.h"
#include "app/config_keys.h"
#include "app/device_hooks.h"
#include "app/internal/crash_report.h"
#include "app/internal/logical_cpus.h"
#include "app/internal/old_folder_move.h"
#include "app/internal/startup_state.h"
#include "app/internal/x11_window.h"
#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/random.h"
#include "foundation/safe_files.h"
#include "foundation/system_lock.h"
#include "foundation/user_folders.h"

namespace fs = std::filesystem;

namespace {

// Every thread made from now on draws from its own generator, seeded with the global seed (0 until a game
// sets its own).
void seedRandom()
{
    setGlobalRandomSeed(0);
    threadRandom();
    registerThreadRandom();
}

void prepareGamesFolder()
{
    foundationState.gamesFolder = findDocumentsFolder() + "/My Games";
    std::error_code ec; // a folder that cannot be made shows when something is written there
    fs::create_directories(foundationState.gamesFolder, ec);
}

bool isFirstOfApril()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mday == 1 && local.tm_mon == 3;
}

// The program's own folder: the content folders lie beside the executable.
std::string findProgramFolder(const char* argv0)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self.parent_path().string();
    const fs::path given = fs::absolute(argv0 ? argv0 : "", ec).parent_path();
    return given.string();
}

void enterFolder(const std::string& folder)
{
    std::error_code ec;
    fs::current_path(folder, ec);
}

// What start-up knows before the command line: the program's path and the date.
ProcessOptions optionsBeforeCommandLine(int argc, char** argv)
{
    ProcessOptions found;
    found.storeFrontBuild = argc > 0 && lowerAscii(argv[0]).find("steamapps") != std::string::npos;
    found.shigatsu = isFirstOfApril();
    return found;
}

void readCommandLine(int argc, char** argv, const ProcessOptions& found, StartupState& state,
                     CommandLineOptions& options)
{
    options = parseCommandLine(argc, argv);
    applyCommandLine(options, found);
    state.initialScreen = options.initialScreen;
}

// No log file is no reason to stop; but a log.txt that is there and cannot be written (a named pipe, no rights) is
// said on standard error, the only place left to say it. A folder that takes no files is reported on its own.
void openLog()
{
    if (!processOptions.writeLogFile)
        return;
    FileProblem problem = FileProblem::none;
    if (openLogFile((perUserRoot() + "log.txt").c_str(), &problem))
        addLogSink(logToFile);
    else if (problem != FileProblem::missing)
        std::fprintf(stderr, "Quorvane: log.txt %s: no log file is written\n", describeFileProblem(problem));
}

void printCommandLineSummary(const CommandLineOptions& options)
{
    if (options.argumentCount == 0)
        return;
    logPrint("Command line options:\n");
    for (const std::string& line : commandLineSummary(options))
        logPrint("%s", line.c_str());
}

// The files of the per-user root that are replaced through a temporary copy; a copy left over is an interrupted
// write and goes.
void removeInterruptedWrites()
{
    for (const char* name : {"config.cfg", "controls.cfg", "autoexec.ini"})
        std::remove(replacingTempName(perUserRoot() + name).c_str());
}

// A per-user root that is read-only or on a full disk loses every setting, save and log line: the user hears of it
// on standard error now and in a message box once the window is open; the program goes on without its files.
void checkUserFolder(StartupState& state)
{
    if (folderTakesFiles(perUserRoot()))
        return;
    state.userFolderProblem = std::strerror(errno);
    std::fprintf(stderr,
                 "Quorvane: the folder \"%s\" cannot be written (%s). Settings, saved games and the log are not "
                 "kept.\n",
                 perUserRoot().c_str(), state.userFolderProblem.c_str());
}

void prepareUserFolders(StartupState& state)
{
    removeInterruptedWrites();
    if (processOptions.resetConfig)
        writeFileReplacing(perUserRoot() + "config.cfg", "");
    createUserFolders();
    std::error_code ec;
    fs::create_directories(perUserRoot() + "Mods/", ec);
    checkUserFolder(state);
}

unsigned countLogicalCpus()
{
    const unsigned count = logicalProcessorCount();
    if (count == 0) {
        logPrint("Logical CPUs: UNKNOWN (Acts as 2)\n");
        return 2;
    }
    logPrint("Logical CPUs: %u\n", count);
    return count;
}

ConfigReadContext configContext(const StartupState& state, const CommandLineOptions& options)
{
    ConfigReadContext context;
    context.logicalCpuCount = state.logicalCpuCount;
    context.singleThreadedGiven = options.singleThreaded;
    context.curLocaleGiven = options.curLocaleGiven;
    context.givenLocale = options.currentLocale;
    context.defaultLocale = pickDefaultLocale();
    context.screenKnown = displaySize(context.screenWidth, context.screenHeight);
    return context;
}

// A locale is one file in Locales/: a name that would lead elsewhere ("../", a NUL that would cut the ".txt" off when
// the path becomes a C string) is refused with a log line, and English is used.
std::string checkedLocaleName(const std::string& name)
{
    if (isPlainFileName(name))
        return name;
    std::string shown = name;
    for (size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at))
        shown.replace(at, 1, "\\0");
    logError("The locale '%s' is not a file name in Locales/: english is used\n", shown.c_str());
    return "english";
}

// A config.cfg that is there but cannot be read (a named pipe, a folder, no rights) is reported and left alone:
// writing the defaults over it would lose the user's settings.
void loadConfigFile(StartupState& state)
{
    logPrint("Loading config.cfg...\n");
    const FileProblem problem = ConfigFile::readPath(perUserRoot() + "config.cfg", state.config);
    state.configReadable = problem == FileProblem::none || problem == FileProblem::missing;
    if (!state.configReadable)
        logError("config.cfg %s: the default settings are used and the file is left as it is\n",
                 describeFileProblem(problem));
}

// Reads config.cfg key by key; what the keys change at once (camera, music shuffle) is applied here.
void readConfiguration(StartupState& state, const CommandLineOptions& options)
{
    loadConfigFile(state);
    configSettings = readConfigKeys(state.config, configContext(state, options));
    foundationState.singleThreaded = configSettings.bSingleThreaded;
    processOptions.currentLocale = checkedLocaleName(configSettings.sCurLocale);
    shellRender->applyCameraSettings(configSettings);
    shellAudio->setMusicShuffle(configSettings.bShuffle);
}

// The device for the file accesses before the engine device. The log does not exist yet, so the engine's own
// lines would go to standard output, which the script test keeps for its summary: this device logs nothing.
irr::IrrlichtDevice* createFileAccessDevice()
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_NULL;
    parameters.WindowSize = irr::core::dimension2du(640, 480);
    parameters.Bits = 16;
    parameters.LoggingLevel = irr::ELL_NONE;
    return irr::createDeviceEx(parameters);
}

void writeConfigurationBack(StartupState& state)
{
    if (state.config.changed() && state.configReadable && !state.config.writePath(perUserRoot() + "config.cfg"))
        logError("config.cfg cannot be written (%s): the settings are used without being kept\n",
                 std::strerror(errno));
}

}

bool prepareProcess(int argc, char** argv, StartupState& state)
{
    seedRandom();
    prepareGamesFolder();
    const std::string applicationData = applicationDataFolder();
    setUserFolders();
    const ProcessOptions found = optionsBeforeCommandLine(argc, argv);
    irr::IrrlichtDevice* nullDevice = createFileAccessDevice();
    if (!nullDevice)
        return false;
    runDeviceCreatedHooks(nullDevice);
    moveDirectoryTree(applicationData + "/Quorvane", perUserRoot());
    state.startTime = nullDevice->getTimer()->getRealTime();
    state.programFolder = findProgramFolder(argc > 0 ? argv[0] : nullptr);
    enterFolder(state.programFolder);
    CommandLineOptions options;
    readCommandLine(argc, argv, found, state, options);
    openLog();
    printCommandLineSummary(options);
    if (processOptions.writeMinidumps)
        installCrashReportHandler(perUserRoot());
    prepareUserFolders(state);
    state.logicalCpuCount = countLogicalCpus();
    readConfiguration(state, options);
    loadLocaleTables(processOptions.currentLocale);
    writeConfigurationBack(state);
    nullDevice->drop();
    return true;
}
