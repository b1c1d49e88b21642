// What the script utility functions ask of the network subsystem.
#pragma once

// Fills the network entries of the script utility services. Call before start-up.
void installNetScriptServices();
