// Steps the object makers share.
#include "universe/internal/maker_steps.h"

#include "app/app_state.h"
#include "app/session_state.h"
#include "universe/graphics_link.h"
#include "universe/network_link.h"
#include "universe/solar_system.h"

// Tells peers about a new object and widens a system to take in what is placed there, each step
// doing nothing when its condition fails.
void announceCreation(generic_object* object)
{
    if (appState.galaxyLive.load(std::memory_order_acquire) && networkLink->isServer())
        networkLink->sendObjectCreation(object);
}

void growSystem(solarSystem& system, float radius)
{
    // Written as a negation so that a NaN radius also returns here.
    if (!(radius > system.radius))
        return;
    system.radius = radius;
    system.radiusSquared = radius * radius;
    graphicsLink->resizeSystemGraphics(&system);
}
