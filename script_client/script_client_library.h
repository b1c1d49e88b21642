// The script_client library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the math value types, the client script interface and
// the session's GUI script service.
// The program's entry calls it once at start-up, in folder order, before anything else runs.
void registerScriptClientLibrary();
