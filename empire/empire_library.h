// The empire library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the universe's view of empires, the game session's
// empire service, the script host's empire functions and the empire script registrars. The program's entry calls it
// once at start-up, in folder order, before anything else runs.
void registerEmpireLibrary();

// The players' commands on their empires (130, 132-135) and the host's messages to a player about its empire (131-134,
// 136 trait notices): their kinds and rows in the message table. Part of `registerEmpireLibrary`; tests that play a
// network game without the rest of the library call it alone (again changes nothing).
void registerEmpireMessages();
