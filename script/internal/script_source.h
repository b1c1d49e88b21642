// One script file as read and expanded, and the cache that shares it between the modules of one loading stage.
#pragma once
#include <string>
#include <vector>

#include "foundation/safe_files.h"

struct ScriptSource {
    std::vector<ScriptSource*> includes; // in directive order; owned by the cache
    std::string text;                    // the file's bytes with every #include directive blanked
    std::string name;                    // absolute path: the cache key and the section name in compiler messages
    std::string openPath;                // the path it was opened by; includes resolve against its folder
    bool expanding = false;              // its includes are being expanded: an include of it now is a cycle
};

// Why a script file gave no source: FileProblem::none for an empty file, which counts as missing.
struct ScriptSourceProblem {
    FileProblem file = FileProblem::none;
    const char* text() const { return file == FileProblem::none ? "is empty" : describeFileProblem(file); }
};

// The cached source for the path, or a newly read and expanded one; null when the file is missing, empty, not a
// regular file or unreadable, with `problem` saying which.
ScriptSource* getScriptSource(const std::string& path, ScriptSourceProblem& problem);

// Blanks the #include directives of the source's text and fills its include list. Missing includes are logged
// with the directive's line.
void expandIncludes(ScriptSource& source);

// The start of the next line at or after `position` (skipping a block comment that closes on a later line), or
// std::string::npos at the end of the text. Adds the line feeds passed to `line`.
size_t nextScriptLine(const std::string& text, size_t position, int& line);

// The path to open for an include directive's path text in the file `includingPath`, resolved through the active
// mod's chain; empty (with a logged error) when the path leaves the data folders.
std::string resolveIncludePath(const std::string& includingPath, const std::string& includeText, int line);

void clearSourceCache();
