// The renderer's 3-D sounds at graphics objects, served by the sound table and the sound device.
#pragma once

// Start-up: installs the service in the renderer's link.
void installObjectSounds();
