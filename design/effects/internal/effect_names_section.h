// The effect-name section of save files.
#pragma once

// Installs it (the library's registration).
void installEffectNamesSection();
