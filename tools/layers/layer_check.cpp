// The include rule of the folder order, checked file by file. It runs on every build that changes a source, so it
// reads lines by hand (no regex) and looks at the disk only for the rare include with ./ or ../.
#include "tools/layers/layer_check.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace qvlayers {
namespace {

// The folder a source belongs to and where it stands in the order.
struct Owner {
    std::string folder;
    long rank = 0;
};

// One #include line: the path between the quotes or the angle brackets.
struct Include {
    std::string path;
    bool quoted = false;
};

long rankOf(const std::vector<std::string>& order, const std::string& folder)
{
    const auto at = std::find(order.begin(), order.end(), folder);
    return at == order.end() ? -1 : long(at - order.begin());
}

// Why the root-relative `path` breaks the rule for a source of `owner`, or empty when it does not.
std::string reasonAgainst(std::string path, const Owner& owner, const std::vector<std::string>& order)
{
    const bool testHelper = path.rfind("tests/", 0) == 0;
    if (testHelper)
        path.erase(0, 6);
    const std::string folder = path.substr(0, path.find('/'));
    if (testHelper && folder == "support")
        return {};
    const long rank = rankOf(order, folder);
    if (rank < 0 || path.find('/') == std::string::npos)
        return {};
    if (rank > owner.rank)
        return folder + " comes after " + owner.folder + " in the folder order";
    if (folder != owner.folder && path.find("/internal/") != std::string::npos)
        return "internal to " + folder;
    return {};
}

bool skipSpaces(std::string_view text, size_t& at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at < text.size();
}

// Reads `  #  include "x"` or `#include <x>`; false for any other line (a macro include, a comment, code).
bool readInclude(std::string_view text, Include& include)
{
    size_t at = 0;
    if (!skipSpaces(text, at) || text[at] != '#')
        return false;
    ++at;
    if (!skipSpaces(text, at) || text.compare(at, 7, "include") != 0)
        return false;
    at += 7;
    if (!skipSpaces(text, at) || (text[at] != '"' && text[at] != '<'))
        return false;
    const char close = text[at] == '"' ? '"' : '>';
    const size_t end = text.find(close, at + 1);
    if (end == std::string_view::npos)
        return false;
    include.quoted = close == '"';
    include.path.assign(text.substr(at + 1, end - at - 1));
    return true;
}

bool hasDotSegment(const std::string& path)
{
    return path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0 || path.find("/./") != std::string::npos ||
           path.find("/../") != std::string::npos;
}

// `path` relative to the root with its . and .. segments taken out; empty when it leaves the root.
std::string rootRelative(const fs::path& root, const fs::path& path)
{
    const fs::path inside = path.lexically_normal().lexically_relative(root);
    const std::string text = inside.generic_string();
    if (text.empty() || text == "." || text.rfind("..", 0) == 0)
        return {};
    return text;
}

// Where the include lands, relative to the root (empty: outside it, or a system header). An angle path counts only
// when the root holds it: <net/if.h> is the system's while net/ has no if.h. A quoted path with ./ or ../ is found
// from the including file's folder first, then from the root (the one include folder), as the compiler does; when
// neither exists (a tree made up for a test) the file's folder is taken.
std::string resolve(const fs::path& root, const fs::path& file, const Include& include)
{
    std::error_code ec;
    if (!include.quoted) {
        if (include.path.find('/') == std::string::npos)
            return {};
        const std::string inRoot = rootRelative(root, root / include.path);
        return !inRoot.empty() && fs::exists(root / inRoot, ec) ? inRoot : std::string();
    }
    if (!hasDotSegment(include.path))
        return rootRelative(root, root / include.path);
    const std::string fromFile = rootRelative(root, file.parent_path() / include.path);
    if (!fromFile.empty() && fs::exists(root / fromFile, ec))
        return fromFile;
    const std::string fromRoot = rootRelative(root, root / include.path);
    if (!fromRoot.empty() && fs::exists(root / fromRoot, ec))
        return fromRoot;
    return fromFile;
}

void checkFile(const fs::path& root, const fs::path& file, const Owner& owner, const std::vector<std::string>& order,
               LayerReport& report)
{
    std::ifstream in(file);
    ++report.files;
    std::string text;
    Include include;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!readInclude(text, include))
            continue;
        const std::string lands = resolve(root, file, include);
        if (lands.empty())
            continue;
        const std::string reason = reasonAgainst(lands, owner, order);
        if (!reason.empty())
            report.violations.push_back({file.lexically_relative(root).generic_string(), line, include.path, reason});
    }
}

void checkTree(const fs::path& root, const fs::path& tree, const Owner& owner, const std::vector<std::string>& order,
               LayerReport& report)
{
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && (it->path().extension() == ".h" || it->path().extension() == ".cpp"))
            files.push_back(it->path());
    std::sort(files.begin(), files.end()); // a stable report
    for (const fs::path& file : files)
        checkFile(root, file, owner, order, report);
}

} // namespace

LayerReport checkLayers(const fs::path& root, const std::vector<std::string>& order)
{
    LayerReport report;
    fs::path base = root.lexically_normal();
    if (!base.has_filename()) // "src/" would compare as "src" plus an empty name
        base = base.parent_path();
    for (size_t rank = 0; rank < order.size(); ++rank) {
        const Owner owner{order[rank], long(rank)};
        checkTree(base, base / owner.folder, owner, order, report);
        checkTree(base, base / "tests" / owner.folder, owner, order, report);
    }
    // The benchmarks and fuzz targets stand above every library, but keep out of their internals.
    for (const char* top : {"bench", "fuzz"})
        checkTree(base, base / top, Owner{top, long(order.size())}, order, report);
    return report;
}

std::vector<LandedInclude> includesLanding(const fs::path& root, const fs::path& file)
{
    std::vector<LandedInclude> landed;
    std::ifstream in(file);
    std::string text;
    Include include;
    std::error_code ec;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!readInclude(text, include))
            continue;
        std::string lands = include.quoted ? rootRelative(root, file.parent_path() / include.path) : std::string();
        if (lands.empty() || !fs::exists(root / lands, ec))
            lands = resolve(root, file, include);
        if (!lands.empty())
            landed.push_back({line, include.path, lands});
    }
    return landed;
}

std::string describe(const std::vector<LayerViolation>& violations)
{
    std::ostringstream text;
    for (const LayerViolation& v : violations)
        text << v.file << "(" << v.line << "): " << v.include << ": " << v.reason << "\n";
    return text.str();
}

}
