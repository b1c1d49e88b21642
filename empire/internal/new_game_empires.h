// The empires of a new game made from the game settings, their traits and their build queues.
#pragma once
#include <string>

struct NewGameEmpires;

// The player's empire (made the player empire), then the computer empires while fewer than the most are listed.
// Each takes the next flag and portrait; with contact on from the start each sees every empire.
void createNewGameEmpires(const NewGameEmpires& settings);
// Every listed empire applies its traits to itself, in list order.
void applyEmpireTraits();
// Every valid empire reads its build queues from the file, with a reader of its own.
void loadEmpireBuildQueues(const std::string& path);
