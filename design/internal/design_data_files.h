// The ship design library's data files: effects, effectors and subsystems.
#pragma once

// Registers their rows with the data-file table (the library's registration).
void registerDesignDataFiles();
