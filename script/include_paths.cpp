// Where an #include directive points: its path rules, the data-folder boundary and the active mod's chain.
#include <filesystem>
#include <optional>

#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/paths.h"
#include "script/internal/script_source.h"
#include "script/script_files.h"

namespace fs = std::filesystem;

namespace {

// "~/x" is x in the working folder; "/sub/x" is relative to the including file's folder; any other path is
// relative to the working folder.
std::string includeCandidate(const std::string& includingPath, const std::string& text)
{
    if (text.rfind("~/", 0) == 0)
        return text.substr(2);
    const std::string folder(pathFolder(text));
    const std::string name(pathFileName(text));
    std::string joined = folder;
    if (!folder.empty() && folder[0] == '/') {
        const std::string base(pathFolder(normalisePath(includingPath)));
        joined = base.empty() ? folder.substr(1) : base + folder;
    }
    return joined.empty() ? name : joined + "/" + name;
}

bool escapes(const fs::path& relative) { return relative.empty() || *relative.begin() == ".."; }

std::string withSlash(std::string folder)
{
    folder = normalisePath(folder);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The registered mod folder that holds the path (by its spelling in the registry), if any.
const ModInfo* modHolding(const std::string& path)
{
    for (const auto& [folder, mod] : foundationState.modRegistry) {
        const std::string root = withSlash(fs::path(mod.path).lexically_normal().string());
        if (path.rfind(root, 0) == 0)
            return &mod;
    }
    return nullptr;
}

} // namespace

std::optional<std::string> pathInsideDataFolders(const std::string& candidate)
{
    const fs::path normal = fs::path(candidate).lexically_normal();
    if (normal.is_relative()) {
        if (escapes(normal))
            return std::nullopt;
        return normal.string();
    }
    std::error_code error;
    const fs::path relative = normal.lexically_relative(fs::current_path(error));
    if (!error && !escapes(relative))
        return relative.string();
    if (modHolding(normal.string()))
        return normal.string();
    return std::nullopt;
}

namespace {

// With a mod active, the include is looked up along its chain (the mod's own copy first, the base game's last),
// whichever folder of the chain the including file came from.
std::string throughModChain(const std::string& path)
{
    const ModInfo* active = findMod(foundationState.activeModName);
    if (!active)
        return findPathNoCase("", path).value_or(path);
    std::string dataPath = path;
    if (const ModInfo* holder = modHolding(path))
        dataPath = path.substr(withSlash(fs::path(holder->path).lexically_normal().string()).size());
    return findFileInModChain(*active, dataPath);
}

} // namespace

std::string resolveIncludePath(const std::string& includingPath, const std::string& includeText, int line)
{
    const std::string candidate = includeCandidate(includingPath, normalisePath(includeText));
    const std::optional<std::string> inside = pathInsideDataFolders(candidate);
    if (!inside) {
        logError("AS Error: #include \"%s\"\n Path leaves the data folders\n Line: %i\n", includeText.c_str(), line);
        return std::string();
    }
    return throughModChain(*inside);
}
