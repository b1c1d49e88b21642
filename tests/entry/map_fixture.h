// In-process map scripts over every library: engines with the program's whole registration, the game's planet
// types, and a mod of the test's own for the maps it writes.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

namespace qvtest {

// Every test leaves no galaxy, empire, engine or object behind.
class MapFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a map into the test mod's "Maps" folder; its path.
    std::string map(const char* name, const std::string& text);
    // Kills and releases the current galaxy, as a session's end does; a test that runs several maps calls it
    // between them, since each run makes a galaxy of its own.
    static void dropGalaxy();
    // The default map of the game's own content.
    static std::string defaultMap();

    TempHome home;
    LogCapture log;
};

}
