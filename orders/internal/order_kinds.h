// The order kinds this library reads from records, entered by its registration.
#pragma once

// Move, goto, guard, dock, automatic docking and undocking.
void registerMovementOrderKinds();
// Transfers and the standing cargo orders.
void registerCargoOrderKinds();
// Exploring and joining fleets.
void registerCareerOrderKinds();
// Tool uses and colonisation.
void registerToolOrderKinds();
// Defending and answering calls for defence.
void registerCombatOrderKinds();
