// The script library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the shell's script test and the session's script host,
// and the script contexts of every thread's data. The program's entry calls it once at start-up, in folder order,
// before anything else runs.
void registerScriptLibrary();
