// Keeping the cursor inside the window when the player asks for it (bCaptureCursor).
#pragma once

// With bCaptureCursor the pointer is confined to the window; without it any confinement is released. Called
// by the galaxy view and the options window on the main thread; does nothing before the window exists.
void updateCursorClip();
