// The design library's answer to what universe objects ask of effects and timed effects.
#pragma once

// Installs it (start-up, before any thread simulates).
void installUniverseEffectLink();
