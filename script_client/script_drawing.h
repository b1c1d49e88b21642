// Script 2D drawing: the clip rectangle that most drawing functions honour, and whether drawing is allowed now
// (only inside the game session's GUI draw pass, on the main thread).
#pragma once
#include <irrlicht/rect.h>

#include <cstdint>

// The frame loop's GUI draw pass is running and the caller is the main thread.
bool scriptDrawingAllowed();
void setScriptDrawClip(const irr::core::recti& clip);
void clearScriptDrawClip();
// The clip to hand to the engine: null while clipping is off.
const irr::core::recti* scriptDrawClip();
// Drawing calls that reached the video driver, GUI skin or a font since the start (tests).
std::uint64_t scriptDrawCallCount();
