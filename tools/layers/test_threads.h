// A test starts its threads only through qvtest::TestThread (tests/support/test_thread.h), which joins with a
// deadline: a raw std::thread that hangs holds the whole run, and one left running at an ASSERT ends the program.
// Checked with the include rule on every build (qv_layer_check), proven by the entry's layering tests.
#pragma once
#include <filesystem>
#include <vector>

#include "tools/layers/layer_check.h"

namespace qvlayers {

// Every raw std::thread or std::jthread (a constructed one, not std::thread::id and the like) in a .h or .cpp below
// root/tests, outside root/tests/support, which holds TestThread itself. `include` holds the name as written; a
// // comment and the text of string and character literals do not count.
std::vector<LayerViolation> checkTestThreads(const std::filesystem::path& root);

}
