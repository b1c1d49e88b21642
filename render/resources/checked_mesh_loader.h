// The mesh loader that stands in front of the engine's own: every mesh file the scene manager is asked for comes to
// it first, so that no engine reader sees an unchecked file.
#pragma once

namespace irr {
class IrrlichtDevice;
}

// Adds the checked loader to the device's scene manager (the device hook of the render library). It claims every
// extension and never answers null for a file it was given: an .obj is read by our own reader, an .md2 is checked
// and then read by the engine's reader from the checked bytes, and any other format or a damaged file gives one
// log line naming the file and why, and a placeholder (a small red cube). Main thread, once per device.
void addCheckedMeshLoader(irr::IrrlichtDevice* device);
