// What the script utility functions ask of the in-game controls.
#pragma once

// Fills the key-binding entries of the script utility services. Call before start-up.
void installControlsScriptServices();
