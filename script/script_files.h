// Building script files into modules: #include expansion through a source cache, imports, and module discard.
#pragma once
#include <optional>
#include <string>

namespace AngelScript {
class asIScriptEngine;
}

// Reads the file at `path` (relative to the working folder, or absolute), expands its #include lines, adds it and
// its includes as sections of the module (named after the file's base name when `moduleName` is empty) and builds
// the module. Problems are logged; a built module is recorded for bindAllImports and discardScriptModules.
// Called by one loading thread at a time: the cache and the module lists have no lock.
void loadScriptFile(AngelScript::asIScriptEngine* engine, const std::string& path,
                    const std::string& moduleName = std::string());

// Binds the imported functions of every module built since the last call.
void bindAllImports();

// Forgets every file read: the next loading stage reads them again.
void clearScriptSourceCache();

// Discards every module built since the last discard (a session's end).
void discardScriptModules();

// The path, relative to the working folder where it lies inside it, when it stays inside the data folders (the
// working folder and every registered mod's folder); nothing when it leaves them. An #include must stay inside,
// and so must any other script path that comes from outside (a map name).
std::optional<std::string> pathInsideDataFolders(const std::string& path);

// The module name for a script path: its file name without the extension.
std::string scriptModuleName(const std::string& path);
