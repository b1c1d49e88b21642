// Changing one key of config.cfg while the program runs.
#pragma once
#include <string>

// Reads the per-user config.cfg afresh, sets the key and writes the file atomically (a temporary file renamed
// over it), under one program-wide lock so two writers never lose each other's keys. Nothing is written when the
// file stands there but cannot be read. Any thread.
bool updateConfigValue(const std::string& section, const std::string& key, const std::string& value);
