// What the script host's functions ask of the empire library.
#pragma once

// Installs the empire side of the script utility functions. Part of the library's registration.
void installEmpireScriptServices();
