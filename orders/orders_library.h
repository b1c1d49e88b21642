// The orders library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the universe's view of AI handlers and construction
// items, and the order script registrar. The program's entry calls it once at start-up, in folder order, before
// anything else runs.
void registerOrdersLibrary();
// The command kinds and the message rows of this library alone: part of the registration above, and for tests
// that hand messages to the table without the rest of the library. Registering them again changes nothing.
void registerOrderCommands();
