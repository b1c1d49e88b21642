// What the script utility functions ask of the empire library.
#pragma once

// Fills the empire entries of the script utility services. Call before start-up.
void installEmpireScriptServices();
