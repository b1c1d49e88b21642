// A new game's set-up: the clock and ids, the empires, the galaxy from its map script, the homeworlds, the
// opening view and the opening message.
#include "app/new_game.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "app/ISessionEmpires.h"
#include "app/ISessionUniverse.h"
#include "app/IShellMenus.h"
#include "app/IShellNetwork.h"
#include "app/IShellRender.h"
#include "app/data_discovery.h"
#include "app/game_settings.h"
#include "app/internal/session_messages.h"
#include "app/session_state.h"
#include "app/test_game_hooks.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/random.h"

namespace {

// Computer empires beside the player and the special empires, so that no more than the 32 of the empire list
// are ever asked for.
constexpr float mostComputerEmpires = 27;

// The setting clamped into [low, high]; a setting that is not a number counts as `low`.
float clampedSetting(const wchar_t* name, float fallback, float low, float high)
{
    const float value = getGameSetting(name, fallback);
    return value >= low ? std::min(value, high) : low;
}

bool settingAbove(const wchar_t* name, float threshold, bool whenMissing)
{
    float value = 0;
    return findGameSetting(name, value) ? value > threshold : whenMissing;
}

// A random start in a list of `count` images (0 for an empty list).
unsigned firstImage(unsigned count) { return count ? unsigned(rand15() >> 2) % count : 0; }

int backgroundOf(unsigned colour) { return shellRender->empireBackgroundOf(colour); }

NewGameEmpires empiresFromSettings()
{
    NewGameEmpires empires;
    empires.difficulty = clampedSetting(L"AI_DIFFICULTY", 3, 0, 5);
    empires.cheats = getGameSetting(L"AI_CHEATS", 0);
    empires.contact = settingAbove(L"GAME_CONTACT_START", 0.5f, false);
    empires.aiCount = int(std::trunc(clampedSetting(L"AI_COUNT", 3, 0, mostComputerEmpires)));
    empires.computerPlaysPlayer = computerPlaysPlayerForTest();
    empires.flagCount = shellRender->empireFlagCount();
    empires.portraitCount = shellRender->empirePortraitCount();
    empires.firstFlag = firstImage(empires.flagCount);
    empires.firstPortrait = firstImage(empires.portraitCount);
    empires.backgroundOf = backgroundOf;
    return empires;
}

void createEmpires()
{
    sessionEmpires->createEmpires();
    if (!shellMenus->createLobbyEmpires())
        sessionEmpires->createEmpiresFromSettings(empiresFromSettings());
    else if (computerPlaysPlayerForTest() && !shellNetwork->isClientGame())
        sessionEmpires->letComputerPlayEveryEmpireForTest(); // so that every empire of a whole-game test acts
    sessionEmpires->applyTraits();
    sessionEmpires->activatePlayerEmpire();
    shellNetwork->adoptPlayerEmpire();
}

// False when the map made no galaxy worth playing: it failed, or ran to its end without making a single system
// (homeworlds could then go nowhere). The game does not start: a galaxy of one empty system, with every empire
// homeless, is no game, and the player is told why instead.
bool buildGalaxy(const std::string& mapPath)
{
    logInfo("New game: the map script \"%s\" makes the galaxy\n", mapPath.c_str());
    if (sessionUniverse->runMapScript(mapPath) && sessionUniverse->systemCount() > 0)
        return true;
    logError("Map Error: The map \"%s\" made no systems: the game does not start\n", mapPath.c_str());
    showSessionMessage(L"Error loading map",
                       L"The map script failed to create any systems.\nPlease quit to the main menu and use a "
                       L"different map.\nMore details in the log and console\n",
                       false);
    return false;
}

void postFlightMessage()
{
    if (!settingAbove(L"FLIGHT_MESSAGE", 0.5f, true))
        return;
    std::wstring text = translate(L"#EM_The"); // copied before the next translate may reuse its buffer
    text += sessionEmpires->playerEmpireName();
    text += translate(L"#EM_SpaceFlight");
    sessionEmpires->messagePlayer(text, "misc", 0, -1);
}

} // namespace

unsigned chooseSessionSeed()
{
    float given = 0;
    findGameSetting(L"SEED", given);
    if (given >= 1 && given < highestSessionSeed)
        return unsigned(given);
    // No seed was chosen (or none a float holds exactly): draw one, and keep it as the setting, so that saves and
    // peers carry the seed this game was really made from.
    // A whole-game test names its seed, so that every run of it plays the same galaxy.
    unsigned seed = seedForTest();
    if (seed == 0) {
        std::random_device device;
        seed = 1 + unsigned(device() % (unsigned(highestSessionSeed) - 1));
    }
    setGameSetting(L"SEED", float(seed));
    return seed;
}

bool setupNewGame(const std::string& mapPath)
{
    // The empires' names and colours and the galaxy follow from the session seed alone: whatever this thread drew
    // since the session was seeded (loading screens pick their tips at random) must not shift them.
    freeThreadRandom();
    threadRandom();
    setGameTime(0);
    sessionUniverse->resetObjectIds();
    createEmpires();
    sessionEmpires->loadBuildQueues(resolveDataPath("Game Data/build_queues.xml"));
    if (!buildGalaxy(mapPath))
        return false;
    sessionUniverse->finishGalaxySetup(true);
    shellRender->setGalaxyCameraBounds(sessionUniverse->galaxySize());
    if (ObjectGraphics* home = sessionUniverse->setupHomeworlds())
        shellRender->viewHomeworld(home);
    postFlightMessage();
    return true;
}
