// qv_layer_check <source folder> <stamp file> <folder>...: the include rule of the folder order as a build step.
// Lists every include that breaks the rule and fails, so that the build stops; on success it writes the stamp, so
// the step runs again only when a source changes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/layers/error_line_check.h"
#include "tools/layers/layer_check.h"
#include "tools/layers/line_loop_check.h"
#include "tools/layers/locale_keys.h"
#include "tools/layers/public_headers.h"
#include "tools/layers/test_threads.h"

int main(int argc, char** argv)
{
    // At least one folder is required; a wrong call returns 2, a failed check 1.
    if (argc < 4) {
        std::fprintf(stderr, "usage: qv_layer_check <source folder> <stamp file> <folder>... (lowest first)\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::vector<std::string> order(argv + 3, argv + argc);
    qvlayers::LayerReport report = qvlayers::checkLayers(root, order);
    // These findings join the include report before it is judged, so they are printed and counted
    // with it.
    for (qvlayers::LayerViolation& v : qvlayers::findHandMadeDataLines(root, order))
        report.violations.push_back(std::move(v));
    for (qvlayers::LayerViolation& v : qvlayers::findPrivateLineLoops(root, order))
        report.violations.push_back(std::move(v));
    // Tested before the violations, since a mistyped root would otherwise find nothing to refuse
    // and pass.
    if (report.files == 0) {
        std::fprintf(stderr, "layer check: no sources below %s: is it the source folder?\n", argv[1]);
        return 1;
    }
    if (!report.violations.empty()) {
        // The file:line: error: form is the one gcc uses, with the root put in front because
        // v.file is relative to it.
        for (const qvlayers::LayerViolation& v : report.violations)
            std::fprintf(stderr, "%s/%s:%d: error: includes %s: %s\n", root.generic_string().c_str(),
                         v.file.c_str(), v.line, v.include.c_str(), v.reason.c_str());
        std::fprintf(stderr, "layer check: %zu include(s) break the folder order (README.md) in %zu files read\n",
                     report.violations.size(), report.files);
        return 1;
    }
    // The second group runs only once the first has come out empty, so its findings show up after
    // those are fixed. `threads` gathers all three checks' results, in the order test threads,
    // text keys, headers, and they are printed without the word "includes", as `include` holds a
    // thread name, a key or a remark here.
    std::vector<qvlayers::LayerViolation> threads = qvlayers::checkTestThreads(root);
    const std::vector<qvlayers::LayerViolation> keys = qvlayers::checkLocaleKeys(root);
    threads.insert(threads.end(), keys.begin(), keys.end());
    const std::vector<qvlayers::LayerViolation> headers = qvlayers::findOwnOnlyHeaders(root, order);
    threads.insert(threads.end(), headers.begin(), headers.end());
    for (const qvlayers::LayerViolation& v : threads)
        std::fprintf(stderr, "%s/%s:%d: error: %s: %s\n", root.generic_string().c_str(), v.file.c_str(), v.line,
                     v.include.c_str(), v.reason.c_str());
    if (!threads.empty())
        return 1;
    // Reached only when every check passed; each failure returns earlier and leaves an existing
    // stamp untouched.
    std::ofstream stamp(argv[2], std::ios::trunc);
    stamp << report.files << " files keep the folder order\n";
    // A stamp that cannot be opened fails the step too, although the sources passed.
    return stamp ? 0 : 1;
}
