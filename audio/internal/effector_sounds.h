// The audio library's part of the effector definitions' resource lookups.
#pragma once

// Installs the sound lookups of the effector definitions over whatever lookups are installed (the library's
// registration).
void installEffectorSounds();
