// Path lookups for data files: a case-insensitive fallback on a case-sensitive file system, without ever
// changing the working folder (other threads open files by relative path meanwhile).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "foundation/string_helpers.h"

// `folder` (empty for the working folder, else ending in '/') + `relative` when that exists; else the same
// path with each component of `relative` matched without regard to ASCII letter case, spelled as it is on
// disk. When several entries differ only in case, the first in byte order wins. Empty when nothing matches.
std::optional<std::string> findPathNoCase(const std::string& folder, std::string_view relative);

// Every '\' turned into '/'.
std::string forwardSlashes(std::string_view path);

// Trailing '/' characters removed, keeping a lone "/".
std::string withoutTrailingSlashes(std::string path);
