// Hands arbitrary messages to the receive dispatch of a host and of a client, over a new default game and every
// library's rows: whatever the bytes, a message may only be dropped or carried out, never crash, read out of bounds
// or make room sized by a hostile count.
//
// An input's first byte chooses the side (its low bit: the host or a client) and, on the host, the sending player's
// empire (the rest of it, taken modulo the empires and one more for a player without an empire); the other bytes
// are the message, its id first.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/data_discovery.h"
#include "app/device_hooks.h"
#include "app/network_messages.h"
#include "app/new_game.h"
#include "app/process_state.h"
#include "app/session_content.h"
#include "empire/empire_registry.h"
#include "entry/libraries.h"
#include "foundation/bit_stream.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/thread_data.h"
#include "foundation/user_folders.h"
#include "universe/universe_state.h"

#include <unistd.h>

// The engines, contexts, content and the game live as long as the process, as in the program. The script engine
// keeps the literals of compiled scripts as pointers inside its byte code, at 4-byte boundaries: the leak check
// must look there too, or it takes them for lost.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0:use_unaligned=1"; }

// Run from the build folder, where the game's content folders are linked.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    initThreadData();
    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp") +
                       "/qv-message-fuzz-XXXXXX";
    if (!mkdtemp(home.data()))
        std::abort();
    foundationState.userFolders.saves = home + "/";

    registerLibraries();
    loadLocaleTables("english");
    appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    if (!appState.engineDevice)
        std::abort();
    runDeviceCreatedHooks(appState.engineDevice);
    registerDiscoveryCallbacks(nullptr);
    switchMod(foundationState.activeModName);
    loadSessionContent({});
    setupNewGame("Maps/spiral.as");
    if (!universeState.currentGalaxy || getEmpireCount() == 0)
        std::abort(); // no game, no objects for the commands to name: the fuzzing would prove little
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const MessageSide side = (data[0] & 1) ? MessageSide::client : MessageSide::host;
    const int choice = (data[0] >> 1) % (getEmpireCount() + 1);
    empire* sender = choice < getEmpireCount() ? getEmpire(choice) : nullptr;
    BitStream in(data + 1, size - 1, false);
    dispatchNetworkMessage(in, side, sender);
    return 0;
}
