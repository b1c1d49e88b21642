// Loads damaged copies of a real save of the default game through the whole load-game driver, over every library:
// whatever the bytes, a load may only fail (false, the game abandoned), never crash, read out of bounds or make
// room sized by a hostile count.
//
// The save is made once at start-up: a new default game with the whole content a session loads (the empires'
// minds, their designs and the homeworlds' ships), saved. An input either replaces it whole (bytes that
// start as a save does, "$qvs") or damages it: its first three bytes choose where the save is cut (none past its
// end), and every four after them overwrite one byte (three bytes of offset, one of value).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/data_discovery.h"
#include "app/device_hooks.h"
#include "app/load_game.h"
#include "app/new_game.h"
#include "app/process_state.h"
#include "app/save_game.h"
#include "app/session_content.h"
#include "empire/empire_registry.h"
#include "entry/libraries.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/thread_data.h"
#include "foundation/user_folders.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

#include <unistd.h>

namespace {

std::string savesFolder;
std::vector<uint8_t> realSave;

std::string scratchPath() { return savesFolder + "input.qvs"; }

// What a session's end does before another game loads: the kill drops the world's hold on the galaxy, and the
// session's own hold (a new or a loaded galaxy alike) goes after it.
void endGame()
{
    if (objGalaxy* galaxy = universeState.currentGalaxy) {
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
    }
    clearGalaxyGasSprites();
    clearEmpires();
    scriptState.serverEngine->DiscardModule("map");
    clearObjectRegistry();
    resetHighestUIDSeen();
}

void putFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        std::abort();
}

uint32_t offsetAt(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// The real save, cut and overwritten as the input says.
std::vector<uint8_t> damagedSave(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes = realSave;
    if (size >= 3)
        bytes.resize(offsetAt(data) % (bytes.size() + 1));
    for (size_t at = 3; at + 4 <= size && !bytes.empty(); at += 4)
        bytes[offsetAt(data + at) % bytes.size()] = data[at + 3];
    return bytes;
}

// The session's content, in line: every script module and every data file.
void loadContent()
{
    registerDiscoveryCallbacks(nullptr);
    switchMod(foundationState.activeModName);
    loadSessionContent({});
}

void makeRealSave()
{
    setupNewGame("Maps/spiral.as");
    if (!universeState.currentGalaxy)
        std::abort();
    writeSaveGame("real", 0);
    endGame();
    std::ifstream in(savesFolder + "real.qvs", std::ios::binary);
    realSave.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (realSave.size() < 16 || !loadSavedGame(savesFolder + "real.qvs"))
        std::abort(); // the undamaged save must load, or the fuzzing proves nothing
    endGame();
}

} // namespace

// The engines, contexts and content live as long as the process, as in the program: the leak check that matters is
// the fuzzer's own after each input, not the one at exit. The script engine keeps the literals of compiled scripts
// as pointers inside its byte code, at 4-byte boundaries: the check must look there too, or it takes them for lost.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0:use_unaligned=1"; }

// Run from the build folder, where the game's content folders are linked.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    initThreadData();
    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp") +
                       "/qv-load-fuzz-XXXXXX";
    if (!mkdtemp(home.data()))
        std::abort();
    savesFolder = home + "/";
    foundationState.userFolders.saves = savesFolder;
    static const bool cleanedAtExit = std::atexit([] {
        for (const char* name : {"input.qvs", "real.qvs"})
            std::remove((savesFolder + name).c_str());
        std::remove(savesFolder.c_str());
    }) == 0;
    (void)cleanedAtExit;

    registerLibraries();
    loadLocaleTables("english");
    appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    if (!appState.engineDevice)
        std::abort();
    runDeviceCreatedHooks(appState.engineDevice); // as start-up does: the engine's own file opens go through the checks
    loadContent();
    foundationState.userFolders.saves = savesFolder; // the mod switch points it at the mod's own
    makeRealSave();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 4 && std::memcmp(data, "$qvs", 4) == 0)
        putFile(scratchPath(), std::vector<uint8_t>(data, data + size));
    else
        putFile(scratchPath(), damagedSave(data, size));
    loadSavedGame(scratchPath());
    endGame();
    return 0;
}
