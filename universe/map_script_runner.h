// Running a map script: the new game's galaxy is built by "void makeMap(Galaxy@)" of the script module "map".
#pragma once
#include <string>

// Makes a new empty galaxy the current one (with the session's reference), builds the script at `path` (".as"
// appended when missing) into the server engine as module "map" and calls its "void makeMap(Galaxy@)" once with
// the galaxy. True when the function ran to its end. Whatever happens, the galaxy, with what the script made of
// it, stays the current one. The module stays for the session: later hooks are looked up in it.
bool runMapScript(const std::string& path);

// Makes a finished galaxy run the map module's "void createEnvironment(vector, vector)" (the library's registration).
void installMapEnvironmentHook();
