// A library's interface is the headers outside its internal/ directories: what only the folder itself includes
// belongs in internal/, so that a reader (and a library about to reach in) sees which headers are meant for others.
// Checked with the include rule on every build (qv_layer_check), proven by the entry's layering tests.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/layers/layer_check.h"

namespace qvlayers {

// Every header below root/<folder> (each folder of `order`) that nothing includes, and every one outside an
// internal/ directory, other than <folder>/<folder>_library.h, whose every includer is the folder's own. Includers are
// the .h and .cpp files below the folders, tests/, bench/, fuzz/ and tools/, each include resolved as the include rule
// resolves it; only direct includes count, so a header the folder's interface includes is still the folder's own.
// A header nothing includes is refused wherever it stands (internal/ too): it is dead code a reader would take for a
// part of the library. `file` is the header, sorted by path; `reason` says where it goes.
std::vector<LayerViolation> findOwnOnlyHeaders(const std::filesystem::path& root,
                                               const std::vector<std::string>& order);

}
