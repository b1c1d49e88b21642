// The list of self-updating effects (particles, fading billboards), advanced once per drawn frame.
#pragma once
#include <cstddef>

// One effect of the list. `update` returns true when the effect has finished; it has then already deleted itself.
class gfx_base {
public:
    virtual ~gfx_base() = default;
    virtual bool update(float step) = 0;
};

// Any thread: appends (the list owns it); null does nothing. Takes the list's lock for the one append.
void addGfxEffect(gfx_base* effect);
// Main thread, under the render lock: advances every effect by the frame's game-time step (0 while paused); the
// finished ones leave the list in the same walk.
void updateGfxEffects(float step);
// Deletes every effect (the session's end, before the scene goes).
void clearGfxEffects();
size_t gfxEffectCount();
