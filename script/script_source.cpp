// Reading script files once per loading stage: the source cache.
#include "script/internal/script_source.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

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

// False for a missing, unreadable or empty file: an empty script counts as missing.
bool readWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !text.empty();
}

} // namespace

ScriptSource* getScriptSource(const std::string& path)
{
    const std::string name = absolutePath(path);
    if (auto found = sourceCache.find(name); found != sourceCache.end())
        return found->second.get();
    auto source = std::make_unique<ScriptSource>();
    if (!readWholeFile(path, source->text))
        return nullptr;
    source->name = name;
    source->openPath = path;
    // Cached before its includes are expanded: a file that includes itself, directly or through a cycle, meets
    // its own record there and the expansion ends.
    ScriptSource* record = source.get();
    sourceCache.emplace(name, std::move(source));
    expandIncludes(*record);
    return record;
}

void clearSourceCache() { sourceCache.clear(); }
