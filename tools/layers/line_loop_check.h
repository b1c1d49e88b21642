// Text files are split into lines in one place, foundation's line readers (text_file.h, key_value_lines.h): there a
// line is counted, trimmed, bounded and decoded the same way for every loader. A library that runs its own line loop
// over a file drifts from them (CR alone not ending a line, no bound on a line, another count). The build refuses
// the loop's tell-tale calls outside foundation/.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/layers/layer_check.h"

namespace qvlayers {

// Every call below root/<folder> (.h and .cpp, foundation/ excepted) that reads a line of text off a stream or a
// file: fgets and fgetws, and getline with the line end as its delimiter (two arguments, or a third that is '\n' or
// L'\n'; a call whose arguments go on past its line counts too). getline with another delimiter splits a value into
// parts, not a file into lines. Comments and string literals are not read. `include` holds the line's text.
std::vector<LayerViolation> findPrivateLineLoops(const std::filesystem::path& root,
                                                 const std::vector<std::string>& folders);

}
