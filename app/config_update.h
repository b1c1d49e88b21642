// Changing keys of config.cfg while the program runs.
#pragma once
#include <string>
#include <vector>

// One key's new value.
struct ConfigChange {
    std::string section;
    std::string key;
    std::string value;
};

// Reads the per-user config.cfg afresh, sets the key and writes the file atomically (a temporary file renamed
// over it), under one program-wide lock so two writers never lose each other's keys. Nothing is written when the
// file stands there but cannot be read. Any thread.
bool updateConfigValue(const std::string& section, const std::string& key, const std::string& value);
// The same for several keys at once, applied in order (a later change of a key wins): a window that collected its
// changes writes just those over what the file holds now, so keys another writer changed meanwhile survive.
bool updateConfigValues(const std::vector<ConfigChange>& changes);
// The same on the settings file at `path`, under the same lock.
bool updateConfigFile(const std::string& path, const std::vector<ConfigChange>& changes);
