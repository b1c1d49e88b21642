// Reading modinfo.txt: kept lines of a small key-and-value text file.
#pragma once
#include <string>
#include <vector>

// Largest modinfo.txt read; the rest of a longer file is ignored.
constexpr std::size_t modInfoReadLimit = 64 * 1024;

// The file's lines split at LF and CR, each cut at its first "//", trimmed of blanks, tabs, CR and LF, empty
// ones dropped. False (and `lines` untouched) when the file cannot be read or is shorter than 2 bytes.
bool readModInfoLines(const std::string& path, std::vector<std::string>& lines);

// False for a line without ':'; else the trimmed text before and after the first ':'.
bool splitModInfoLine(const std::string& line, std::string& key, std::string& value);
