// A test hook: QUORVANE_TEST_FRAMES=N ends the program after N drawn frames, so end-to-end tests can start
// the real program and see it shut down normally.
#pragma once

namespace irr {
class IrrlichtDevice;
}

// QUORVANE_TEST_MARK_FRAME=N prints "Test frame mark N" to standard output after frame N.
// QUORVANE_TEST_FRAME_BEAT=N logs "Test frame beat K" after every Nth frame (K the frames drawn so far), so a tool
// that drives the program for a long while sees that it still draws.
// Every frame loop calls this after each drawn frame. When the count reaches the variable's value, the device
// is closed, which ends whichever frame loop runs and so the program. Without the variable it does nothing.
void noteDrawnFrame(irr::IrrlichtDevice* device);

// Frames drawn so far (all frame loops together).
unsigned drawnFrameCount();
