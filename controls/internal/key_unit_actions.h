// The key actions that act on the selection and the galaxy view, apart from the registry.
#pragma once
#include <cstdint>

// Orders and fleets (key_unit_actions.cpp): the actions' functions, taking the key flags.
bool unitExplore(uint8_t flags);
bool unitColonize(uint8_t flags);
bool unitDefend(uint8_t flags);
bool cancelOrders(uint8_t flags);
bool makeFleet(uint8_t flags);
bool joinNearestFleet(uint8_t flags);
bool selectNearestFleet(uint8_t flags);

// The galaxy view's side (key_view_hooks.cpp), one call each, so that the view's own state can take them over.
// Pauses the game or resumes it at the speed it had.
void togglePause();
// The zoom rate the key holds (0 on release).
void setKeyZoomRate(float rate);
float keyZoomRate();
// Acts like the view's middle-button release at the cursor.
void focusCameraAtCursor();
// Steps the sub-selection.
void cycleSelectionByKey();
