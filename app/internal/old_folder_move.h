// The one-time move of an older per-user folder from the application-data location into the per-user root.
#pragma once
#include <filesystem>
#include <string>

// $XDG_DATA_HOME, else $HOME/.local/share: where an older build kept its per-user folder.
std::string applicationDataFolder();

// Moves every file below `source` to the same place below `destination` and removes the emptied folders of
// `source`. A file whose name is taken in the destination stays where it is (and so does its folder). Entries
// named only with dots are skipped; symbolic links move as links. Failures are silent: the move is retried at
// the next start, since whatever stays behind keeps the old folder alive.
void moveDirectoryTree(const std::filesystem::path& source, const std::filesystem::path& destination);
