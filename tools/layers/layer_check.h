// The folder order as a rule on includes: a source may include only headers of its own folder and of folders
// before it, and no other folder's `internal/` headers. The build runs it on every change (qv_layer_check), and the
// entry's tests prove it on a small tree.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace qvlayers {

// One include that breaks the rule, with the reason.
struct LayerViolation {
    std::string file; // relative to the root, '/' separated
    int line = 0;
    std::string include; // as written
    std::string reason;
};

// What a check found, and how many files it read (so that a check of an empty tree does not pass unseen).
struct LayerReport {
    std::vector<LayerViolation> violations;
    size_t files = 0;
};

// Checks every .h and .cpp below root/<folder> for each folder of `order` (lowest first), and below
// root/tests/<folder>, which is held to its folder's rule (it may also include tests/ helpers of its own folder,
// of earlier folders, and tests/support). Below root/bench and root/fuzz only other folders' internals count.
// Every form counts: "folder/x.h" from the root, <folder/x.h> when the root holds it (else it is a system header
// such as <net/if.h>), and a quoted path with ./ or ../ from the including file's folder (as the compiler looks
// first). Only includes that land in a folder of the order (or tests/) count; paths that leave the root do not.
LayerReport checkLayers(const std::filesystem::path& root, const std::vector<std::string>& order);

// One include of `file` that lands in the tree: its line, the path as written, and where it lands relative to the
// root, resolved as checkLayers resolves it; a quoted path is first looked for beside the file, as the compiler does.
struct LandedInclude {
    int line = 0;
    std::string written;
    std::string lands;
};
std::vector<LandedInclude> includesLanding(const std::filesystem::path& root, const std::filesystem::path& file);

// "file(line): include: reason" per violation, one per line.
std::string describe(const std::vector<LayerViolation>& violations);

}
