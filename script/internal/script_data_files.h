// Where scripts keep their XML data: the name rule and the script-data folders of each engine.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which engine a script runs in decides its folders.
enum class ScriptSide { server, client };

// The name rule: a bare name without extension, so none of '.', ':', '%', '{', '}', '?' anywhere (which also
// keeps out ".."), no absolute path (a leading '/' or '\') and no zero character. Slashes inside the name address
// subfolders of the script-data folder; a backslash counts as a slash. A name that passes cannot leave the folder.
bool isScriptDataName(std::string_view name);

// The folder that scripts of a side write into, ending in '/': for the server engine the per-user folder's
// "Script Data/" (never the installed data), for the client engine the profile folder's "Script Data/". Both
// follow the active mod's user folders.
std::string scriptDataWriteFolder(ScriptSide side);

// The file to read for a name that passes the rule (nothing when no copy exists). Server: the per-user copy,
// else the installed "Game Data/Script Data/" copy along the active mod's chain. Client: the profile copy, else
// the server's answer. Letter case is matched loosely, as the content was written for a case-blind file system.
std::optional<std::string> findScriptDataFile(ScriptSide side, std::string_view name);

// Makes the side's write folder and, for a name with a folder part, that one level below it; returns the path
// of the file to write, or nothing when the name breaks the rule or a folder cannot be made.
std::optional<std::string> prepareScriptDataWrite(ScriptSide side, std::string_view name);

// The ".xml" files (extension in any letter case) of a subfolder of the script data, each as folder + "/" + the
// file name with its extension, in name order. Server: the per-user copies first, then the installed ones (the
// active mod's folder, else the base game's) whose names are not among them. Client: the profile copies. Empty
// for a folder that breaks the rule. Never changes the working folder.
std::vector<std::string> listScriptDataFiles(ScriptSide side, std::string_view folder);

// Removes the side's own copy of the file (a missing file is no error); installed data is never touched.
// False for a name that breaks the rule.
bool deleteScriptDataFile(ScriptSide side, std::string_view name);
