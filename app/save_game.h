// The save-game driver and the name rule every save path goes through.
#pragma once
#include <string>

// The save's path without extension: the name reduced to one plain file name (its last component, whatever
// separators it holds) inside the user's Saves folder. Throws SaveFileError {3, "No file name specified"} when
// nothing plain is left ("", "..", "dir/").
std::string savePathFor(const std::string& name);

// Rotates the numbered copies of `path` once a new save has replaced `path`.qvs: the previous save, which the save
// driver kept aside (a hard link, else a copy, named as copy 1 plus ".tmp") before its commit, becomes copy 1, and
// `rotations` - 1 copies are kept (one for a count of 1, which is refreshed by every save). Nothing happens without
// the kept-aside file. A save that fails never gets here, so it moves no copy.
void rotateSaveFiles(const std::string& path, int rotations);

// The name the autosave writes under.
inline constexpr const char* autosaveName = "autosave";

// The saves written whole since the program started under any name but the autosave's: those the player asked for
// (the save window, a quick save, the console, a script). A save that failed is not one. Any thread.
unsigned playerSavesWritten();

// Writes the running game as `name` with the processing threads paused. Failures are logged, shown in a message
// box and leave the game and the previous save of that name as they were. Main thread, between frames.
void writeSaveGame(const std::string& name, int rotations);

// Asks for a save from any thread (a client script): it is written by the main thread before the next frame.
// The newest request of a frame wins.
void requestSaveGame(const std::string& name, int rotations);
// The main thread, between frames: writes the requested save, if any.
void runRequestedSave();
