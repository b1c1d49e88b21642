// The orders library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the universe's view of AI handlers and construction
// items, and the order script registrar. The program's entry calls it once at start-up, in folder order, before
// anything else runs.
void registerOrdersLibrary();
