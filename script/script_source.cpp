// Reading script files once per loading stage: the source cache.
#include "script/internal/script_source.h"

#include <filesystem>
#include <map>
#include <memory>

#include "foundation/text_file.h"

namespace {

// Keyed by absolute path. Lives across all files of one loading stage, so that a file included by several
// modules is read and expanded once. Only the loading thread touches it.
std::map<std::string, std::unique_ptr<ScriptSource>> sourceCache;

std::string absolutePath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    return absolute.lexically_normal().string();
}

// False for a missing, unreadable or empty file (an empty script counts as missing), and for anything but a regular
// file: a named pipe under a script's name would block the loader for ever.
bool readWholeFile(const std::string& path, std::string& text, ScriptSourceProblem& problem)
{
    problem.file = readRegularFile(path, textFileSizeLimit, text);
    return problem.file == FileProblem::none && !text.empty();
}

} // namespace

ScriptSource* getScriptSource(const std::string& path, ScriptSourceProblem& problem)
{
    const std::string name = absolutePath(path);
    if (auto found = sourceCache.find(name); found != sourceCache.end())
        return found->second.get();
    auto source = std::make_unique<ScriptSource>();
    if (!readWholeFile(path, source->text, problem))
        return nullptr;
    source->name = name;
    source->openPath = path;
    // Cached before its includes are expanded: a file that includes itself, directly or through a cycle, meets
    // its own record there and the expansion ends.
    ScriptSource* record = source.get();
    sourceCache.emplace(name, std::move(source));
    record->expanding = true;
    expandIncludes(*record);
    record->expanding = false;
    return record;
}

void clearSourceCache() { sourceCache.clear(); }
