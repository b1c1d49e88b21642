// The lock around every change of the scene graph and around drawing it.
#pragma once
#include "foundation/mutex.h"

// Held by the frame loop while it updates effects and while it draws the scene; taken by every other thread
// (loader, simulation, network) around a change of the scene graph, so drawing always sees a stable scene.
extern Mutex renderLock;
