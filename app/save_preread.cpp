// The session's pre-read of a save's settings tables.
#include "app/save_preread.h"

#include <vector>

#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {

constexpr int32_t firstVersionWithSettings = 32;
constexpr uint64_t smallestEntry = 2 + 4; // an empty name and the value

} // namespace

// The table is gathered first and merged into the registry in one step: a save may hold very many names, and adding
// them one by one at their sorted places would cost a shift of the registry for each.
void readSettingsTable(SaveFileReader& in, NamedRegistry<float>& into, const char* error)
{
    const int32_t count = in.read<int32_t>();
    if (count > 0)
        in.requireBytes(uint64_t(count) * smallestEntry); // a hostile count fails before anything is read
    std::vector<NamedVar<float>> entries;
    for (int32_t i = 0; i < count; ++i) {
        NamedVar<float> entry;
        readSaveString(entry.name, in);
        entry.value = in.read<float>();
        entries.push_back(std::move(entry));
    }
    if (in.read<uint32_t>() != saveSectionEndMarker)
        throw SaveFileError(5, error);
    into.assignAll(std::move(entries));
}

void preReadSaveSettings(const std::string& path, NamedRegistry<float>& settings, NamedRegistry<float>& constants)
{
    SaveFileReader in(path);
    in.readDescription();
    if (in.version() < firstVersionWithSettings)
        return;
    readSettingsTable(in, settings, "Error in game settings");
    readSettingsTable(in, constants, "Error in formula constants");
}
