// The design library's answers to what ships and planets ask of designs, subsystems and events.
#pragma once

// Installs them in the universe (start-up, before any galaxy exists).
void installUniverseDesignLink();
