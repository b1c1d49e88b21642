// What the script utility functions ask of the GUI toolkit.
#pragma once

// Fills the GUI entries of the script utility services (measuring text in the skin's default font). Call before
// start-up.
void installGuiScriptServices();
