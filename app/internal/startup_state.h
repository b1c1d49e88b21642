// What start-up hands on to the engine start and to shutdown.
#pragma once
#include <string>

#include "app/command_line.h"
#include "foundation/config_file.h"

struct StartupState {
    int initialScreen = screenMainMenu; // the screen loop's first screen
    unsigned logicalCpuCount = 2;
    unsigned startTime = 0; // engine real time in milliseconds when start-up began
    std::string programFolder; // the working folder: data paths are relative to it
    ConfigFile config; // config.cfg as read, kept until the program ends
    std::string userFolderProblem; // why the per-user root cannot be written; empty when it can
    bool configReadable = true; // false: a config.cfg stands there that could not be read, and is left as it is
    bool scriptTestMode() const { return initialScreen == screenScriptTest; }
};

// Steps before the engine device: folders, command line, log, crash reports, config.cfg, locales. False when
// not even the null device could be made.
bool prepareProcess(int argc, char** argv, StartupState& state);
// The engine device and everything that needs it, up to the profiler. False when no device could be made.
bool startEngine(StartupState& state);
// Shuts the subsystems down in order and closes the device and the log.
void shutdownProgram(StartupState& state);
