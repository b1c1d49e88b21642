// What a game session asks of the renderer: the graphics resources, the camera node and the per-frame graphics
// steps of the frame loop.
#pragma once
#include "foundation/upward_link.h"

namespace irr::scene {
class ICameraSceneNode;
}

class ISessionRender {
public:
    virtual ~ISessionRender() = default;
    // Main thread, after "#EV_InitResources": fills the graphics resource registry from the discovered material,
    // model and ship-set files (the discovery lists are emptied), and the empire image lists. Before any object
    // gets graphics and before the empires are made.
    virtual void loadResources() {}
    // Main thread, at the start of every frame pass and every pass of the loading screen's wait: at most one
    // deferred texture is made. `realTimeMs` is the pass's real time, which shaders' real-time cycles read.
    virtual void updateTextures(unsigned realTimeMs) {}
    // Main thread: the session's camera node (null at the end: the camera lets go of what it follows and takes the
    // bound node out of the scene; a caller that removes it too must hold its own reference).
    virtual void bindCamera(irr::scene::ICameraSceneNode* camera) {}
    // Frame steps 7 and 10: the camera moves by half of the real time gathered since the last drawn frame.
    virtual void updateCamera(float seconds) {}
    // Frame step 8: the viewed render group updates its tree of graphics objects (moves, hides, removes the dead).
    virtual void updateGraphics() {}
    // Frame step 9, while the frame holds the render lock: the render-group moves that other threads queued.
    virtual void applyGroupMoves() {}
    // Frame step 9, while the frame holds the render lock: the shots of the last frames are sent to the clients (when
    // hosting) and made into beams and projectiles, the effect animations run and the effect list advances by the
    // frame's game time (0 while paused).
    virtual void showEffects(float gameStep) {}
    // Main thread, before the galaxy goes: queued shots are dropped (they hold objects) and every effect leaves the
    // scene with its parent nodes.
    virtual void clearEffects() {}
    // Frame step 9, under the render lock too: particle systems whose graphics object is gone run on by the frame's
    // game time until each finishes.
    virtual void advanceDetachedParticles(float gameSeconds) {}
    // Frame step 11, after the camera's second half: selected objects whose graphics were removed leave the set.
    virtual void purgeSelection() {}
    // After purgeSelection: the destination, rally and height lines and the range rings follow this frame.
    virtual void placeOverlays() {}
    // The galaxy is going: the selection empties (any thread that may take the selection lock).
    virtual void clearSelection() {}
    // Main thread, at the session's end after the galaxy is gone: the registry and the ship sets are emptied.
    virtual void unloadResources() {}
};

// Installed by the render library's registration; until then the null default (a session that draws nothing).
extern UpwardLink<ISessionRender> sessionRender;
