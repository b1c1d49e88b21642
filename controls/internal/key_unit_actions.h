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
