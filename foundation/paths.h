// Building file paths: UTF-8 text with '/' separators, and the case-insensitive fallback for data file names.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The path with every '\' turned into '/'. Data files and old settings may still spell folders with backslashes.
std::string normalisePath(std::string_view path);

// `folder` + '/' + `name`, both normalised, with exactly one separator between them. An empty folder gives the
// name alone; an empty name gives the folder.
std::string joinPath(std::string_view folder, std::string_view name);

// The folder part of a normalised path (without the last separator), or "" when the path has no separator.
std::string_view pathFolder(std::string_view path);
// The part after the last separator.
std::string_view pathFileName(std::string_view path);

// The path of `name` inside `folder`: the exact name when it exists, else the entry of the folder whose name
// matches when letters A to Z are compared without case (the content was written for a file system that ignores
// case). Of several such entries the smallest name wins, so the answer does not depend on the listing order.
// Nothing when neither exists.
std::optional<std::string> findInFolderNoCase(std::string_view folder, std::string_view name);

// `path` normalised, or, when nothing exists there, the same path with its file name replaced by a case-insensitive
// match in its folder. When there is no match either, the normalised path is returned, so that opening it fails.
std::string resolvePathNoCase(std::string_view path);

// True when a file (not a folder) exists at the path, allowing the case-insensitive fallback.
bool fileExistsNoCase(std::string_view path);

// A to Z turned into a to z; other bytes (UTF-8 included) unchanged.
std::string lowerAscii(std::string_view text);

// Trailing '/' characters removed, keeping a lone "/".
std::string withoutTrailingSlashes(std::string path);

// `folder` (empty for the working folder, else ending in '/') + `relative` when that exists; else the same path
// with each component of `relative` matched without regard to ASCII letter case, spelled as it is on disk. When
// several entries differ only in case, the first in byte order wins. Empty when nothing matches. Never changes the
// working folder (other threads open files by relative path meanwhile).
std::optional<std::string> findPathNoCase(const std::string& folder, std::string_view relative);

// True when `name` is one plain file name: not empty, not "." or "..", and free of '/', '\' and NUL (a NUL would
// silently cut the name short where it becomes a C string). Names that come from settings or from outside are
// checked with this before they are joined to their folder.
bool isPlainFileName(std::string_view name);
