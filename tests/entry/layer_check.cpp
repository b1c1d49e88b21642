// The include rule of the folder order, checked file by file.
#include "tests/entry/layer_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace qvtest {
namespace {

// The folder a source belongs to and where it stands in the order.
struct Owner {
    std::string folder;
    // Index in the folder order, counted from 0; bench and fuzz get the order's length, one more
    // than the last library.
    long rank = 0;
};

long rankOf(const std::vector<std::string>& order, const std::string& folder)
{
    // A folder that is not in the list gets -1, which reasonAgainst reads as outside the rule.
    const auto at = std::find(order.begin(), order.end(), folder);
    return at == order.end() ? -1 : long(at - order.begin());
}

// Why `include` breaks the rule for a source of `owner`, or empty when it does not.
std::string reasonAgainst(const std::string& include, const Owner& owner, const std::vector<std::string>& order)
{
    std::string path = include;
    // A test helper ranks as the library it tests: tests/high/h.h is judged as high/h.h, while
    // tests/support is open to every folder.
    const bool testHelper = path.rfind("tests/", 0) == 0;
    if (testHelper)
        path.erase(0, 6);
    const std::string folder = path.substr(0, path.find('/'));
    if (testHelper && folder == "support")
        return {};
    const long rank = rankOf(order, folder);
    // The second condition lets through a bare name that equals a folder's, such as "low": without
    // a slash it names no file inside that folder.
    if (rank < 0 || path.find('/') == std::string::npos)
        return {};
    // An equal rank passes, so a folder may include itself. This comes before the internal test,
    // so an upward include of an internal header gets this reason alone.
    if (rank > owner.rank)
        return folder + " comes after " + owner.folder + " in the folder order";
    if (folder != owner.folder && path.find("/internal/") != std::string::npos)
        return "internal to " + folder;
    return {};
}

void checkFile(const fs::path& root, const fs::path& file, const Owner& owner, const std::vector<std::string>& order,
               LayerReport& report)
{
    // Takes blanks before and after the # and captures the path between the quotes; an include in
    // angle brackets does not match and is passed over.
    static const std::regex quotedInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::ifstream in(file);
    ++report.files;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (!std::regex_search(text, match, quotedInclude))
            continue;
        const std::string reason = reasonAgainst(match[1], owner, order);
        if (!reason.empty())
            report.violations.push_back({fs::relative(file, root).generic_string(), line, match[1], reason});
    }
}

void checkTree(const fs::path& root, const fs::path& tree, const Owner& owner, const std::vector<std::string>& order,
               LayerReport& report)
{
    // A folder that does not exist sets ec, so the loop does not run and the tree counts as
    // holding no files; a library therefore needs no tests folder.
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
    for (size_t rank = 0; rank < order.size(); ++rank) {
        const Owner owner{order[rank], long(rank)};
        // A library's sources and its tests share one Owner, so the tests may include its
        // internals too.
        checkTree(root, root / owner.folder, owner, order, report);
        checkTree(root, root / "tests" / owner.folder, owner, order, report);
    }
    // The benchmarks and fuzz targets stand above every library, but keep out of their internals.
    for (const char* top : {"bench", "fuzz"})
        checkTree(root, root / top, Owner{top, long(order.size())}, order, report);
    return report;
}

std::string describe(const std::vector<LayerViolation>& violations)
{
    std::ostringstream text;
    for (const LayerViolation& v : violations)
        text << v.file << "(" << v.line << "): " << v.include << ": " << v.reason << "\n";
    return text.str();
}

}
