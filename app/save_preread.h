// Reading a save's game settings and formula constants before the scripts load, so the rules they build see them.
#pragma once
#include <string>

#include "foundation/named_registry.h"

// Opens the save at `path`, reads past its description and, from format version 32 on, reads its two tables into
// `settings` and `constants` (get-or-add by name). Throws SaveFileError: {4, "Unexpected EOF"} for a short file,
// {5, "Error in game settings"} or {5, "Error in formula constants"} for a bad end marker, and the container's
// errors for a file that is no save.
void preReadSaveSettings(const std::string& path, NamedRegistry<float>& settings, NamedRegistry<float>& constants);

class SaveFileReader;
// One table of the two: a signed 32-bit count, the entries, the end marker (a wrong one throws {5, error}).
void readSettingsTable(SaveFileReader& in, NamedRegistry<float>& into, const char* error);
