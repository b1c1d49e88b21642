// The little mod that program tests start games from: the tiny test map under Mods/testmaps in a user folder.
#pragma once

#include <filesystem>

#include "tests/support/file_bytes.h"

namespace qvtest {

inline void installTestMapsMod(const std::filesystem::path& userRoot)
{
    const std::filesystem::path mod = userRoot / "Mods/testmaps";
    std::filesystem::create_directories(mod / "Maps");
    writeFileBytes(mod / "modinfo.txt", "Name: Test maps\n");
    std::filesystem::copy_file(std::filesystem::path(QV_TEST_MAPS_DIR) / "tiny.as", mod / "Maps/tiny.as");
}

} // namespace qvtest
