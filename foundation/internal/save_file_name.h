// Save-file names as the writer and the reader both form them.
#pragma once
#include <string>

// The path of a save without its ".qvs" (dropped in any letter case). Throws {3, "No file name specified"} when
// nothing is left, or when the name ends with a folder separator.
std::string saveFileBaseName(const std::string& name);

constexpr const char* saveFileExtension = ".qvs";
constexpr const char* saveFileTempSuffix = ".tmp";
