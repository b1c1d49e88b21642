// The rule on public headers: who includes each library header, and whether any of them stands outside its folder.
#include "tools/layers/public_headers.h"

#include <map>

namespace fs = std::filesystem;

namespace qvlayers {
namespace {

struct Includers {
    bool any = false;
    bool otherFolder = false;
};

// The library a file belongs to: its top folder, or for tests/<folder>/ that folder. A folder's tests are its own:
// the include rule lets them reach the folder's internal/, so a header that only the folder and its tests include
// needs no public place. tests/support, bench/, fuzz/ and tools/ are no library's own (and may not reach an internal/).
std::string folderOf(const std::string& file)
{
    const size_t slash = file.find('/');
    if (file.compare(0, slash, "tests") != 0 || slash == std::string::npos)
        return file.substr(0, slash);
    return file.substr(slash + 1, file.find('/', slash + 1) - slash - 1);
}

// The .h and .cpp files below `tree`, relative to the root.
std::vector<std::string> sourcesBelow(const fs::path& root, const fs::path& tree)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (it->is_regular_file(ec) && (path.extension() == ".h" || path.extension() == ".cpp"))
            files.push_back(path.lexically_relative(root).generic_string());
    }
    return files;
}

// Where an own-only header goes: the internal/ beside it, so that it stays with its concern's files (as
// render/particles/internal/ does for the particle system's own headers).
std::string internalFor(const std::string& header)
{
    return header.substr(0, header.rfind('/')) + "/internal/";
}

bool keptPublic(const std::string& header)
{
    const std::string folder = folderOf(header);
    return header.find("/internal/") != std::string::npos || header == folder + "/" + folder + "_library.h";
}

// Marks, for each library header, whether anything includes it and whether a file of another folder does.
void readIncluders(const fs::path& root, const std::vector<std::string>& includers,
                   std::map<std::string, Includers>& headers)
{
    for (const std::string& file : includers) {
        for (const LandedInclude& include : includesLanding(root, root / file)) {
            const auto header = headers.find(include.lands);
            if (header == headers.end())
                continue;
            header->second.any = true;
            header->second.otherFolder |= folderOf(file) != folderOf(include.lands);
        }
    }
}

} // namespace

std::vector<LayerViolation> findOwnOnlyHeaders(const fs::path& root, const std::vector<std::string>& order)
{
    fs::path base = root.lexically_normal();
    if (!base.has_filename()) // "src/" would compare as "src" plus an empty name
        base = base.parent_path();
    std::map<std::string, Includers> headers; // sorted, for a stable report
    std::vector<std::string> includers;
    for (const std::string& folder : order) {
        for (std::string& file : sourcesBelow(base, base / folder)) {
            if (fs::path(file).extension() == ".h")
                headers[file];
            includers.push_back(std::move(file));
        }
    }
    for (const char* top : {"tests", "bench", "fuzz", "tools"})
        for (std::string& file : sourcesBelow(base, base / top))
            includers.push_back(std::move(file));
    readIncluders(base, includers, headers);
    std::vector<LayerViolation> found;
    for (const auto& [header, by] : headers) {
        if (!by.any)
            found.push_back({header, 1, "nothing includes it", "delete it, or include it where it is used"});
        else if (!by.otherFolder && !keptPublic(header))
            found.push_back({header, 1, "only " + folderOf(header) + " includes it",
                             "move it to " + internalFor(header) + ": a header outside internal/ is the library's "
                             "interface to other folders"});
    }
    return found;
}

}
