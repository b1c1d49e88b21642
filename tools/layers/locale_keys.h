// Every text key a shipped script names has a line in the English texts: a key without one shows the bare "#KEY"
// to the player. Checked with the include rule on every build (qv_layer_check), proven by the entry's layering tests.
#pragma once
#include <filesystem>
#include <vector>

#include "tools/layers/layer_check.h"

namespace qvlayers {

// Every string literal "#KEY" (a whole key: letters, digits, '_') in the .as scripts below root/"Game Data",
// root/Maps and root/Mods/<mod> that no "#KEY:" line of root/Locales/english.txt gives (nor, for a mod's scripts,
// root/Mods/<mod>/Locales/english.txt). A literal that a '+' follows, or that ends in '_', is the front of a key made
// at run time ("#RES_" + name) and does not count; nor does text after // on a line. `include` holds the key.
std::vector<LayerViolation> checkLocaleKeys(const std::filesystem::path& root);

}
