// The test hooks of headless whole games.
#include "app/test_game_hooks.h"

#include <irrlicht/IrrlichtDevice.h>

#include <algorithm>
#include <cstdlib>

#include "app/ISessionEmpires.h"
#include "app/save_game.h"
#include "app/session_state.h"
#include "app/test_frames.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"

namespace {

// The variable as a number ("C" locale), or `fallback` when it is missing or empty.
double numberFromEnvironment(const char* name, double fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? double(parseFloat(std::string_view(value))) : fallback;
}

double gameSecondsLimit()
{
    static const double limit = numberFromEnvironment("QUORVANE_TEST_GAME_SECONDS", 0);
    return limit;
}

bool summaryWritten = false;

} // namespace

bool computerPlaysPlayerForTest()
{
    static const bool on = numberFromEnvironment("QUORVANE_TEST_AI_PLAYER", 0) > 0;
    return on;
}

unsigned seedForTest()
{
    static const unsigned seed = [] {
        const double wanted = numberFromEnvironment("QUORVANE_TEST_SEED", 0);
        return wanted >= 1 && wanted < 16777216.0 ? unsigned(wanted) : 0u; // what a float setting holds exactly
    }();
    return seed;
}

double heldGameSpeedForTest()
{
    static const double speed = [] {
        const double wanted = numberFromEnvironment("QUORVANE_TEST_GAME_SPEED", -1);
        return wanted < 0 ? -1.0 : std::min(wanted, 10.0); // the scripts' own bounds
    }();
    return speed;
}

void noteGameTimeForTest(irr::IrrlichtDevice* device)
{
    const double limit = gameSecondsLimit();
    if (limit <= 0 || currentGameTime() < limit || summaryWritten)
        return;
    summaryWritten = true;
    logPrint("Game summary: %.0f game seconds, %u frames drawn\n", currentGameTime(), drawnFrameCount());
    sessionEmpires->logGameSummary();
    if (const char* saveName = std::getenv("QUORVANE_TEST_SAVE_AT_END"); saveName && *saveName) {
        writeSaveGame(saveName, 1);
        logPrint("Game summary: saved as %s\n", saveName);
    }
    if (device)
        device->closeDevice();
}
