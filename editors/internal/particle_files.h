// The sprite files' naming rules and the save steps behind the save dialog.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the editor writes sprite files, relative to the working folder (the program's folder).
inline constexpr char particleSaveFolder[] = "Particles";

// The path in "Particles/" that a typed save name stands for: the name reduced to its last component (no folder
// can be reached through it), ".spr" added when it does not end so (any letter case). Nothing when no usable
// file name is left ("", "..", a NUL, ".spr" alone: a system needs a name).
std::optional<std::string> spriteSavePath(std::string_view typed);
// The system name a sprite file's path gives: its file name without folder and extension.
std::wstring spriteSystemName(std::string_view path);
// Save As with a typed name: false (nothing done) when spriteSavePath refuses it; otherwise the system is stored and
// opened under the file's base name and written there, each failure logged, and true.
bool saveTypedParticleFile(std::string_view typed);
// The file names of `folder` that the save dialog lists under a filter (0 ".spr" files, 1 all files), sorted.
std::vector<std::string> spriteFolderListing(const std::string& folder, int filter);
