// The test hooks of headless whole games.
#include "app/test_game_hooks.h"

#include <irrlicht/IrrlichtDevice.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ISessionEmpires.h"
#include "app/ISessionOrders.h"
#include "app/IShellNetwork.h"
#include "app/ISessionUniverse.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/game_settings.h"
#include "app/game_speed.h"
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

// Taken while the program starts (static initialisation), so the game's start is placed against the whole run.
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

double realSecondsSinceProgramStart()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}

// The last game start: real seconds since the program's start, game seconds and drawn frames then; a negative
// real time while no game has started.
double startRealSeconds = -1;
double startGameSeconds = 0;
unsigned startFrames = 0;
double startCappedGameTime = 0;
unsigned startCappedSteps = 0;

bool summaryWritten = false;

// The state digest's run: paused (the host's clock stopped, or a client's host seen to stop it) at a real time,
// a client's rounds of checks answered, the digest written; and the next game time of the ships' flight log.
struct DigestRun {
    bool paused = false;
    double pausedAt = 0; // real seconds since the program's start
    bool checked = false; // a client: every object's state has come back, or the rounds gave up
    unsigned round = 0, asked = 0;
    uint64_t answeredBefore = 0, answered = 0; // the answers counted when the round began, and in it so far
    double answeredAt = 0; // when the round last saw an answer (or began)
    std::string objects;   // the objects' digest after the last answered round
    bool written = false;
    double writtenAt = 0;
    double nextFlight = 0;
    // A client logs its ships' flight every ten game seconds, a host every two: whatever a client's clock trails,
    // the host has logged each ship near the moment the client shows it.
    static constexpr double clientFlightPeriod = 10.0, hostFlightPeriod = 2.0;
};
DigestRun digestRun;
// Real seconds from the pause to the digest: every message in flight has arrived by then.
constexpr double digestDelay = 2.0;
// The host answers object checks unreliably: a round that has seen no answer for this long is asked again, in
// full, at most so many times.
constexpr double answerWait = 4.0;
constexpr unsigned checkRounds = 6;
// How long a host waits for its players to leave.
constexpr double playersLeaveLimit = 60.0;

const char* stateDigestPath()
{
    static const char* path = [] {
        const char* value = std::getenv("QUORVANE_TEST_STATE_DIGEST");
        return value && *value ? value : nullptr;
    }();
    return path;
}
// Whether this session's "started" dump was written; cleared by every frame before the game has started.
bool stateDumpedThisSession = false;

bool isSettingName(std::string_view name)
{
    constexpr size_t longestName = 64;
    if (name.empty() || name.size() > longestName)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// One "NAME=number" pair; false (and nothing set) when it is not one.
bool applySetting(std::string_view pair)
{
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view name = pair.substr(0, equals), text = pair.substr(equals + 1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!isSettingName(name) || text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return false;
    setGameSetting(std::wstring(name.begin(), name.end()), value);
    return true;
}

} // namespace

int applyGameSettingsForTest(std::string_view list)
{
    int set = 0;
    while (!list.empty()) {
        const size_t comma = std::min(list.find(','), list.size());
        const std::string_view pair = list.substr(0, comma);
        list.remove_prefix(std::min(comma + 1, list.size()));
        if (applySetting(pair))
            ++set;
        else
            logError("QUORVANE_TEST_GAME_SETTINGS: '%.*s' is not NAME=number; skipped\n", int(pair.size()), pair.data());
    }
    return set;
}

void applyEnvironmentGameSettingsForTest()
{
    if (const char* list = std::getenv("QUORVANE_TEST_GAME_SETTINGS"))
        applyGameSettingsForTest(list);
}

bool computerPlaysPlayerForTest()
{
    static const bool on = numberFromEnvironment("QUORVANE_TEST_AI_PLAYER", 0) > 0;
    return on;
}

unsigned lobbyPlayersForTest()
{
    static const unsigned players = [] {
        const double wanted = numberFromEnvironment("QUORVANE_TEST_LOBBY_PLAYERS", 0);
        return wanted >= 1 && wanted <= 64 ? unsigned(wanted) : 0u; // more than a lobby holds is no count
    }();
    return players;
}

const char* extraGuiModuleForTest()
{
    static const char* path = [] {
        const char* value = std::getenv("QUORVANE_TEST_GUI_MODULE");
        return value && *value ? value : nullptr;
    }();
    return path;
}

unsigned seedForTest()
{
    static const unsigned seed = [] {
        const double wanted = numberFromEnvironment("QUORVANE_TEST_SEED", 0);
        return wanted >= 1 && wanted < 16777216.0 ? unsigned(wanted) : 0u; // what a float setting holds exactly
    }();
    return seed;
}

bool fixedFramesForTest()
{
    static const bool fixed = numberFromEnvironment("QUORVANE_TEST_FIXED_FRAMES", 0) > 0;
    return fixed;
}

double heldGameSpeedForTest()
{
    static const double speed = [] {
        const double wanted = numberFromEnvironment("QUORVANE_TEST_GAME_SPEED", -1);
        return wanted < 0 ? -1.0 : std::min(wanted, 10.0); // the scripts' own bounds
    }();
    return digestRun.paused ? 0.0 : speed;
}

void noteGameStartForTest(const FrameLoopState& loop)
{
    startRealSeconds = realSecondsSinceProgramStart();
    startGameSeconds = currentGameTime();
    startFrames = drawnFrameCount();
    startCappedGameTime = loop.cappedGameTime;
    startCappedSteps = loop.cappedSteps;
    logInfo("Game started: %.3f real seconds after the program's start, at %.3f game seconds\n", startRealSeconds,
            startGameSeconds);
}

namespace {

// The game's own pace, from its start to now: what a whole-game run reports without its loading and exit.
void logGameTiming(const FrameLoopState& loop)
{
    if (startRealSeconds < 0) {
        logPrint("Game timing: the game never started\n");
        return;
    }
    const double now = realSecondsSinceProgramStart();
    const double real = now - startRealSeconds, game = currentGameTime() - startGameSeconds;
    const unsigned frames = drawnFrameCount() - startFrames;
    logPrint("Game timing: started %.3f s after the program's start; %.3f game seconds in %.3f real seconds, %.1f real "
             "seconds per game hour, %u frames drawn, %.2f ms a frame; the step cap held back %.3f game seconds in %u "
             "passes\n",
             startRealSeconds, game, real, game > 0 ? real * 3600.0 / game : 0.0, frames,
             frames ? real * 1000.0 / frames : 0.0, loop.cappedGameTime - startCappedGameTime,
             loop.cappedSteps - startCappedSteps);
}

} // namespace

namespace {

void endGameForTest(irr::IrrlichtDevice* device, const FrameLoopState& loop)
{
    summaryWritten = true;
    logGameTiming(loop);
    logPrint("Game summary: %.0f game seconds, %u frames drawn\n", currentGameTime(), drawnFrameCount());
    sessionEmpires->logGameSummary();
    if (const char* saveName = std::getenv("QUORVANE_TEST_SAVE_AT_END"); saveName && *saveName) {
        writeSaveGame(saveName, 1);
        logPrint("Game summary: saved as %s\n", saveName);
    }
    if (device)
        device->closeDevice();
}

// Written beside and then renamed over the file, so that a reader never sees half of it.
bool writeDigestFile(const char* path, const std::string& text)
{
    const std::string partial = std::string(path) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written)
        return false;
    return std::rename(partial.c_str(), path) == 0;
}

void writeStateDigest(const char* path)
{
    std::string text;
    sessionUniverse->pauseSystemProcessing();
    sessionUniverse->writeObjectDigestForTest(text);
    sessionOrders->writeOrderDigestForTest(text);
    sessionUniverse->resumeSystemProcessing();
    sessionEmpires->writeEmpireDigestForTest(text);
    if (writeDigestFile(path, text))
        logPrint("State digest: written to %s\n", path);
    else
        logError("State digest: could not write %s\n", path);
}

// A test that drives a running game asks for the digest of the moment by making the file "<digest>.request": the
// digest is written, then the request removed. Looked for four times a real second.
void answerDigestRequest(const char* path, double real)
{
    static double lastLook = -1;
    if (real - lastLook < 0.25)
        return;
    lastLook = real;
    const std::string request = std::string(path) + ".request";
    if (std::FILE* asked = std::fopen(request.c_str(), "rb")) {
        std::fclose(asked);
        writeStateDigest(path);
        std::remove(request.c_str());
    }
}

// The state digest's run, in place of the plain end: the host stops its clock at the limit; a client, whose clock
// trails its host's and so never reaches the limit, starts when its host has stopped the game past half of it, and
// has its planets and ships checked (ten go out with each update). Two real seconds later (a client's counted from
// its last check on its way) each writes its digest; a client ends then, a host once its players have gone.
// A client asks the host for the state of each planet and ship.
void startCheckRound(double real)
{
    ++digestRun.round;
    digestRun.asked = sessionUniverse->checkObjectsForTest();
    digestRun.answeredBefore = shellNetwork->objectStatesReceived();
    digestRun.answered = 0;
    digestRun.answeredAt = real;
}

void waitForCheckRound(double real)
{
    const uint64_t answered = shellNetwork->objectStatesReceived() - digestRun.answeredBefore;
    if (answered != digestRun.answered) {
        digestRun.answered = answered;
        digestRun.answeredAt = real;
    }
    if (answered >= digestRun.asked) {
        // An answer to a check asked before the pause was known may show the host's state of then: rounds go on
        // until one has changed nothing.
        std::string objects;
        sessionUniverse->pauseSystemProcessing();
        sessionUniverse->writeObjectDigestForTest(objects);
        sessionUniverse->resumeSystemProcessing();
        const bool settled = objects == digestRun.objects;
        digestRun.objects = std::move(objects);
        if (!settled && digestRun.round < checkRounds) {
            logPrint("State digest: %u object states came back in round %u; asking again until nothing changes\n",
                     digestRun.asked, digestRun.round);
            startCheckRound(real);
            return;
        }
        logPrint("State digest: %u object states came back in round %u\n", digestRun.asked, digestRun.round);
    } else if (real - digestRun.answeredAt < answerWait) {
        return;
    } else if (digestRun.round < checkRounds) {
        logPrint("State digest: %llu of %u object states came back in round %u; asking again\n",
                 static_cast<unsigned long long>(answered), digestRun.asked, digestRun.round);
        startCheckRound(real);
        return;
    } else {
        logError("State digest: %llu of %u object states came back in the last round\n",
                 static_cast<unsigned long long>(answered), digestRun.asked);
    }
    digestRun.checked = true;
    digestRun.pausedAt = real;
}

void runStateDigest(irr::IrrlichtDevice* device, const FrameLoopState& loop, const char* path)
{
    if (!appState.gameStarted.load(std::memory_order_acquire))
        return;
    const double now = currentGameTime(), limit = gameSecondsLimit(), real = realSecondsSinceProgramStart();
    const bool client = shellNetwork->isClientGame();
    answerDigestRequest(path, real);
    if (digestRun.written) {
        if (shellNetwork->remotePlayerCount() == 0 || real - digestRun.writtenAt > playersLeaveLimit)
            endGameForTest(device, loop);
        return;
    }
    if (!digestRun.paused) {
        if (now >= digestRun.nextFlight) {
            sessionUniverse->pauseSystemProcessing();
            sessionUniverse->logFlightForTest(now);
            sessionUniverse->resumeSystemProcessing();
            const double period = client ? DigestRun::clientFlightPeriod : DigestRun::hostFlightPeriod;
            digestRun.nextFlight = std::floor(now / period + 1) * period;
        }
        const bool reached = limit > 0 && now >= limit;
        const bool hostStopped = client && gameSpeed() <= 0 && now >= limit / 2;
        if (!reached && !hostStopped)
            return;
        digestRun.paused = true;
        digestRun.pausedAt = real;
        if (!client)
            setGameSpeed(0);
        logPrint("State digest: the game stopped at %.3f game seconds\n", now);
        if (client)
            startCheckRound(real);
        else
            digestRun.checked = true;
        return;
    }
    if (!digestRun.checked) {
        waitForCheckRound(real);
        return;
    }
    if (real - digestRun.pausedAt < digestDelay)
        return;
    digestRun.written = true;
    digestRun.writtenAt = real;
    writeStateDigest(path);
    if (client)
        endGameForTest(device, loop);
}

} // namespace

void noteGameTimeForTest(irr::IrrlichtDevice* device, const FrameLoopState& loop)
{
    if (summaryWritten)
        return;
    if (const char* path = stateDigestPath()) {
        runStateDigest(device, loop, path);
        return;
    }
    const double limit = gameSecondsLimit();
    if (limit > 0 && currentGameTime() >= limit)
        endGameForTest(device, loop);
}

bool stateDumpForTest()
{
    static const bool on = numberFromEnvironment("QUORVANE_TEST_STATE_DUMP", 0) > 0;
    return on;
}

void dumpPlayerStateForTest(const char* reason)
{
    if (stateDumpForTest())
        sessionOrders->logPlayerState(reason);
}

void noteStateDumpForTest()
{
    if (!stateDumpForTest())
        return;
    if (!appState.gameStarted.load(std::memory_order_acquire)) {
        stateDumpedThisSession = false;
        return;
    }
    if (stateDumpedThisSession)
        return;
    stateDumpedThisSession = true;
    sessionUniverse->pauseSystemProcessing();
    sessionOrders->logPlayerState("started");
    sessionUniverse->resumeSystemProcessing();
}
