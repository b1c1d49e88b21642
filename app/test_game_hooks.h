// Test hooks for headless whole games: end-to-end tests and the game tool set these in the environment, players
// never do.
//   QUORVANE_TEST_AI_PLAYER=1      the computer player runs the player's empire as well
//   QUORVANE_TEST_GAME_SPEED=S     the game speed is held at S (0..10) once the game has started
//   QUORVANE_TEST_GAME_SECONDS=N   after N seconds of game time the empires' summary goes to the log and the
//                                  program ends as if its window were closed; a "Game timing:" line before it gives
//                                  the real time the game took from its start (loading left out)
//   QUORVANE_TEST_SAVE_AT_END=NAME with the above: the game is saved as NAME (in Saves/) just before it ends
//   QUORVANE_TEST_SEED=N           a new game without a SEED setting is made from seed N, not from a drawn one
//   QUORVANE_TEST_GAME_SETTINGS=SYSTEM_COUNT=1000,AI_COUNT=3
//                                  game settings over the defaults of every session, as a lobby would set them
//   QUORVANE_TEST_STATE_DUMP=1     the player's state goes to the log ("State: ..." lines) once in every game
//                                  session, new or loaded, when its game has started, and again after every save
//   QUORVANE_TEST_UPNP_LOOPBACK=1  a hosted game's gateway discovery searches on 127.0.0.1 only, with a short wait
//   QUORVANE_TEST_STATE_DIGEST=F   with QUORVANE_TEST_GAME_SECONDS: every 10 game seconds the ships' flight goes to
//                                  the log ("Flight:" lines); at the limit a host (or a single-player game) stops the
//                                  clock, a client once its host has stopped it past half the limit (and has its
//                                  planets and ships checked); 2 real seconds later (a client's once its checks
//                                  went) each writes the digest of its objects to F and ends as above, a host once
//                                  its players have left (a minute at most)
//   QUORVANE_TEST_LOBBY_PLAYERS=N  a host's lobby presses Play by itself once N remote players have rows in it (and
//                                  two real seconds have passed since, so that each has seen the lobby)
//   QUORVANE_TEST_GUI_MODULE=F     the script file F (a path) is built as one more GUI module after the game's own;
//                                  a tool's stand-in player gives its orders through it
//   QUORVANE_TEST_FIXED_FRAMES=1   every pass of the frame loop draws a frame and counts as exactly one frame time
//                                  (1 / the frame-rate limit) of real time: the game steps by speed / limit game
//                                  seconds per frame whatever the machine's speed, so that two runs step alike
// With QUORVANE_TEST_AI_PLAYER=1 a host of a lobby game also lets the computer player run every empire that a
// player plays, remote players' too (the players' own commands still travel and apply as ever).
#pragma once
#include <string_view>

namespace irr {
class IrrlichtDevice;
}
struct FrameLoopState;

// True when QUORVANE_TEST_AI_PLAYER is a number above 0.
bool computerPlaysPlayerForTest();

// QUORVANE_TEST_LOBBY_PLAYERS as a count of remote players, or 0 without the hook (Play stays the host's).
unsigned lobbyPlayersForTest();
// The path in QUORVANE_TEST_GUI_MODULE, or null without the hook.
const char* extraGuiModuleForTest();

// The seed QUORVANE_TEST_SEED names (1 to 2^24 - 1), or 0 without the hook or with a value outside that range.
unsigned seedForTest();
// Sets each "NAME=number" of a comma-separated list as a game setting. A pair whose name is empty, longer than 64
// characters or holds anything but letters, digits and '_', or whose value is not a finite number, is logged
// and skipped. Returns how many were set.
int applyGameSettingsForTest(std::string_view list);
// The list in QUORVANE_TEST_GAME_SETTINGS, when set; the screen loop runs it after the defaults of every pass.
void applyEnvironmentGameSettingsForTest();

// True when QUORVANE_TEST_FIXED_FRAMES is a number above 0.
bool fixedFramesForTest();

// The held game speed (0..10), or a negative value without the hook; 0 once the state digest's run has stopped
// the game.
double heldGameSpeedForTest();

// The drawn frame that starts a game session (its held or saved speed restored) calls this: it notes the real time
// on a monotonic clock, the game time and what the step cap has held back so far, which the "Game timing:" line
// measures from, and logs them (verbose).
void noteGameStartForTest(const FrameLoopState& loop);

// Every drawn frame of a game session calls this, at the end of the frame (the GUI and script workers done). Once
// the game time reaches the hook's value, the empires' summary is logged (once), the game saved when asked, and
// the device closed; with the state digest hook, after the digest's run. Without the hook it does nothing.
void noteGameTimeForTest(irr::IrrlichtDevice* device, const FrameLoopState& loop);

// True when QUORVANE_TEST_STATE_DUMP is a number above 0.
bool stateDumpForTest();
// Main thread, with system processing paused: the player's state to the log, under the reason, when the hook is set.
void dumpPlayerStateForTest(const char* reason);
// Every drawn frame of a game session calls this, after noteGameTimeForTest: with the hook, the first frame of a
// session whose game has started dumps the player's state ("started"), processing paused for it.
void noteStateDumpForTest();
