// Data files' "file(line)" lines have one writer, the log's data-line helpers (foundation/log.cpp): a loader that
// formats the head by hand drifts from it (a missing "error", another level). The build refuses such a format.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/layers/layer_check.h"

namespace qvlayers {

// Every format string below root/<folder> (.h and .cpp) that opens with a "file(line)" head ("%s(%i)", "%s(%d)",
// "%ls(%i)", ...), outside foundation/log.cpp. `include` holds the line's text, `reason` what to call instead.
std::vector<LayerViolation> findHandMadeDataLines(const std::filesystem::path& root,
                                                  const std::vector<std::string>& folders);

}
