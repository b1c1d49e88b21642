// A small game on the null device with the game's own interface modules and one probe module: the probe's tick
// drives the windows (through imports from their modules) and prints what it finds, as "probe: ..." lines.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

struct ProbeGame {
    std::string map = "spiral";
    // Game settings over the map's defaults: a small galaxy, one computer empire, a fixed seed.
    std::vector<std::pair<std::wstring, float>> settings = {
        {L"SYSTEM_COUNT", 20}, {L"AI_COUNT", 1}, {L"SEED", 1234}};
    // How long the probe may take to print "probe: done" (game and loading time together).
    std::chrono::seconds limit{120};
    // Further files for the test mod: the path inside the mod (e.g. "Game Data/scripts/server/poster.as") and the
    // file to copy there.
    std::vector<std::pair<std::string, std::filesystem::path>> modFiles;
    // The program's fonts ("fonts/fonts.xml", as the program loads them at its start) instead of the engine's
    // built-in one, for probes that measure text.
    bool fonts = false;
};

struct ProbeRun {
    bool done = false;              // the probe printed "probe: done" within the limit
    std::vector<std::string> lines; // the probe's lines in order, without "probe: " and the line end
    std::string log;                // everything the session logged
};

// Copies `probe` (an AngelScript file) into a test mod's "Game Data/gui/" as the module "zz_probe", plays the game
// until the probe is done (or the limit passes) and ends the session. A script exception anywhere shows in `log`
// as a line starting "Script Exception: ".
ProbeRun runInterfaceProbe(const std::filesystem::path& probe, const ProbeGame& game = {});

// As a player does from the escape menu and then Load game: a new game of `game` is saved as "probe" and its session
// ended, then the save is loaded in a second session of the same process (the content read anew), where `probe`
// runs as above. `game.limit` holds for each session.
ProbeRun runInterfaceProbeAfterLoad(const std::filesystem::path& probe, const ProbeGame& game = {});

// The probe files of a test folder: tests/<folder>/probes/<name>.
std::filesystem::path probeFile(const std::string& folder, const std::string& name);

}
