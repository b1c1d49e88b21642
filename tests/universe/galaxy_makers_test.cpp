// The galaxy of a saved game: its tree's root must be a galaxy, and its systems keep their names to themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/save_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/universe/universe_fixture.h"
#include "universe/object_makers.h"
#include "universe/internal/system_names.h"

namespace fs = std::filesystem;

namespace {

// What the stand-in tree reader hands back as the root.
generic_object* nextRoot = nullptr;
// Ignores the reader it is given, so the save file needs no object tree: a test sets nextRoot
// before calling loadGalaxy, and that object comes back as the tree's root.
generic_object* readStandInTree(SaveFileReader&) { return nextRoot; }

class LoadedGalaxy : public qvtest::UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        previous = fs::current_path();
        fs::current_path(folder);
        qvtest::writeFileBytes(folder / "Game Data/SystemNames.txt", "Vela\nOrrim\n");
        // The length 12 is given because the header holds zero bytes; built from the bare literal,
        // the string would end at the first of them, after five bytes.
        qvtest::writeFileBytes(folder / "game.qvs", std::string("$qvs\x34\0\0\0\0\0\0\0", 12));
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(folder);
        // Reloads the names once the old directory is back and the test's folder is gone, so that
        // the two-name list does not stay behind for later tests.
        loadSystemNamePool();
        UniverseTest::TearDown();
    }

    fs::path folder = qvtest::makeTempDir("qvloaded");
    fs::path previous;
};

TEST_F(LoadedGalaxy, ATreeWhoseRootIsNoGalaxyIsRefusedAndLeavesNothing)
{
    nextRoot = new solarSystem();
    SaveFileReader in((folder / "game.qvs").string());
    try {
        loadGalaxy(in, readStandInTree);
        ADD_FAILURE() << "a system was taken for the galaxy";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 5);
        EXPECT_STREQ(error.message, "Object tree malformed");
    }
}

TEST_F(LoadedGalaxy, ItsSystemsNamesAreNotGivenAgain)
{
    objGalaxy& saved = makeGalaxy({{0, 0, 0}});
    saved.getSystem(0)->name = L"Vela";
    nextRoot = &saved;
    SaveFileReader in((folder / "game.qvs").string());
    objGalaxy* loaded = loadGalaxy(in, readStandInTree);
    ASSERT_EQ(loaded, &saved);
    EXPECT_FLOAT_EQ(loaded->radius, 200000.f);
    // The pool held Vela and Orrim. The saved system already bears Vela, so Orrim is the one name
    // left, and the next request gets the made-up A-1.
    EXPECT_EQ(takeSystemName(), L"Orrim");
    EXPECT_EQ(takeSystemName(), L"A-1");
}

}
