// The program: start-up, the screen loop and shutdown, in their fixed order.
#pragma once

// Runs the whole program on the main thread (after its per-thread data exists and the subsystems above the
// shell have registered their services). Returns the exit code: 0, the script test's code, or -1 when no engine
// device could be made.
int runProgram(int argc, char** argv);
