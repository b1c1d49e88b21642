// What the script utility functions ask of the GUI toolkit.
#pragma once

// Installs the GUI side of the script utility functions (measuring text in the skin's default font). Part of the
// library's registration.
void installGuiScriptServices();
