// The script test mode ("-test_scripts") and the script-interface documentation ("-dump_api").
#pragma once

// Builds every script of the game (server, client, shared, GUI and map scripts of the active mod's chain) in
// fresh engines without the compiler of generated code (with it, as a session has it, under the test hook
// QUORVANE_TEST_SCRIPT_JIT=1), and with `dumpApi` then writes the registered interface of each engine as HTML
// pages into "api/server" and "api/client" (below the working folder). Everything goes to
// the log as usual; standard output gets one summary line, and standard error one line per problem: each
// compiler error as "file:line:column: error: message", and the loader's missing files, missing includes and
// unbound imports as the log words them. Returns the process's exit code: 0 when every script built, 1 when not.
// Main thread, with no game session and no other script engines.
int runScriptTest(bool dumpApi);
