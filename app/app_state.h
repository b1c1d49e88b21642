// The program's session state in one record: the screen loop's flags, the engine device and what start-up made
// with it, the game clock and speed, the session flags, the render lock and the input handler.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "app/event_handler.h"
#include "foundation/mutex.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIFont;
class IGUIStaticText;
}
}
class profiler;

struct AppState {
    // The screen the screen loop runs. The screen loop sets it (main thread); the console and the network code set
    // 1 or 2 to start another session. Never reset.
    std::atomic<int> currentScreen{0};
    // The running flag of the frame loop that runs now (menu, session, editor); clearing it ends that loop. Set by
    // the loop's starter on the main thread; cleared by the main thread or queued to it.
    std::atomic<bool> sessionActive{false};

    // The engine device the program draws with; null before start-up creates it and after shutdown. Main thread.
    irr::IrrlichtDevice* engineDevice = nullptr;
    // Fonts of "fonts/fonts.xml" by id; each holds one reference that shutdown drops. Main thread: start-up fills it.
    std::map<std::wstring, irr::gui::IGUIFont*> fontsById;
    // The frames-per-second text at the bottom left, hidden until the console shows it; owned by the GUI. Main
    // thread: start-up makes it, shutdown clears it.
    irr::gui::IGUIStaticText* fpsText = nullptr;
    // The main loop's section profiler, made at the end of start-up (main thread); lives for the run.
    std::unique_ptr<profiler> mainProfiler;
    // The far plane's distance over the near plane's ("zplane"); above 2. Main thread: the console sets it; never
    // reset.
    float clipPlaneRatio = 120000.f;

    // Seconds of game time. Advanced only by the frame loop (main thread); loading sets it (0 for a new game, the
    // save's time for a loaded one). Read by every thread that simulates, so it is atomic: a processing thread
    // never sees a torn value. Use currentGameTime and setGameTime (app/session_state.h).
    std::atomic<double> gameTime{0.0};
    // Set on the second drawn frame of a session (main thread), cleared by loading and when its teardown starts;
    // script hooks that can veto an owner change or a destruction run only while it is set.
    std::atomic<bool> gameStarted{false};
    // Set while the galaxy is simulated (a client: from the start of loading); cleared when the galaxy is destroyed
    // at teardown. Main thread. Object code consults it to decide whether statistics and jobs must follow a change.
    std::atomic<bool> galaxyLive{false};
    // The game speed: 0 is paused; scripts clamp it to 0..10. Written by the main thread, scripts and the network
    // receive loop; the frame loop reads it once per pass and restores it at a session's start.
    std::atomic<double> gameSpeedFactor{1.0};
    // The speed that pausing saved, restored when the game goes on. Written with gameSpeedFactor.
    std::atomic<double> pausedSpeedFactor{1.0};
    // A network client's copy of the server's speed; -1 while it is not set. The network receive loop sets it; the
    // frame loop sets -1 at a session's start.
    std::atomic<double> realSpeedFactor{-1.0};
    // A joining client's galaxy download, 0 to 1: the wait for the server's galaxy sets 0, the network receive loop
    // raises it (it only grows) and sets 1 when the galaxy is complete or the join ended.
    std::atomic<float> galaxyProgress{1.f};
    // Deletion tracing ("-debuginfo"): releases and teardowns log what they delete. Set by the command line at
    // start-up; never reset.
    std::atomic<bool> debugInfo{false};
    // Set only while the GUI environment draws (main thread): the script 2D drawing functions draw only then.
    std::atomic<bool> guiDrawingFlag{false};

    // The lock around every change of the scene graph and around drawing it. Held by the frame loop while it
    // updates effects and while it draws the scene; taken by every other thread (loader, simulation, network)
    // around a change of the scene graph, so drawing always sees a stable scene.
    Mutex renderLock;

    // The program's receiver, handed to the device at its creation; start-up registers its callbacks.
    EventHandler eventHandler;
    // The modifier keys as the key bindings last saw them. Written by the key-binding callback on the main thread;
    // other threads read them without a lock, so a read may be one event old. Scripts bind their addresses.
    std::atomic<bool> shiftDown{false}, controlDown{false}, altDown{false};
};
extern AppState appState;
