// The main menu's backdrop (starfield and 3D scene) drawn into a screen-sized texture and shown from there until
// a piece of it has moved a pixel.
#pragma once

// Before the frame's begin of the scene: makes (or keeps) the texture of the screen's size and says whether this
// frame shows the backdrop from it. False without render targets on the driver, or with the test hook
// QUORVANE_TEST_MENU_NO_CACHE set: the frame then draws the starfield and the scene straight to the window, and
// must clear the window's depth buffer for them. Main thread.
bool prepareMenuBackdropCache();

// Draws the menu's backdrop for this frame, between the begin of the scene and the GUI. `cached` is what
// `prepareMenuBackdropCache` said: the texture is drawn again when a piece of the scene has moved a whole pixel
// since it was drawn (or it holds nothing yet), and shown as one quad; else the starfield and the scene are drawn
// to the window. Main thread.
void drawMenuBackground(bool cached);

// Frees the cached texture (a new one is made on the next frame).
void releaseMenuBackdropCache();

// At the menu's exit: logs (verbose) how often the cache was drawn in how many frames, frees it and starts the
// counts afresh for the next entry.
void endMenuBackdropCache();
