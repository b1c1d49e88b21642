// The program's run from start-up to shutdown.
#include "app/program.h"

#include "app/internal/screen_loop.h"
#include "app/internal/startup_state.h"

// Runs preparation, engine start, screen loop and shutdown in turn; a failure in either of the
// first two returns -1 at once.
int runProgram(int argc, char** argv)
{
    StartupState state;
    if (!prepareProcess(argc, argv, state))
        return -1;
    if (!startEngine(state))
        return -1;
    const int exitCode = runScreenLoop(state.initialScreen);
    shutdownProgram(state);
    return exitCode;
}
