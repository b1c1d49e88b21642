// Every library's registration, which wires the libraries together.
#pragma once

// Calls each library's registration once, in folder order, lowest first. The program's entry runs it before
// anything else; afterwards every upward link of a library that has code is installed.
void registerLibraries();
