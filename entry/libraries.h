// Every library's registration, which wires the libraries together.
#pragma once
#include <span>

// One library's registration: what it installs for the libraries below it.
struct LibraryRegistration {
    const char* folder;
    void (*registerLibrary)();
};

// Every library that has a registration, in folder order, lowest first.
std::span<const LibraryRegistration> libraryRegistrations();

// Calls each library's registration once, in folder order, lowest first. The program's entry runs it before
// anything else; afterwards every upward link of a library that has code is installed.
void registerLibraries();
