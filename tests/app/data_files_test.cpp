// The data-file table: rows of any library found across the mod chain, loaded phase by phase, unloaded in reverse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/data_discovery.h"
#include "app/data_files.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

using Calls = std::vector<std::string>;
Calls calls; // what the rows' loaders and unloaders were called with, in order

template <char Tag>
void load(const std::string& path)
{
    calls.push_back(std::string(1, Tag) + " " + path);
}

template <char Tag>
void unload()
{
    calls.push_back(std::string(1, Tag) + " unloaded");
}

// An install folder with a few data files and one mod that replaces one of them, entered as the working folder.
class DataFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        for (const char* file : {"Game Data/Effects/b.txt", "Game Data/Effects/a.TXT", "Game Data/Effects/notes.md",
                 "Game Data/Effectors/guns.txt", "Game Data/treaties.xml", "Mods/extra/Game Data/Effects/b.txt",
                 "Mods/extra/Game Data/treaties.xml"})
            touch(install / file);
        std::ofstream(install / "Mods/extra/modinfo.txt") << "Name: Extra\n";
        previousFolder = fs::current_path();
        fs::current_path(install);
        rescanMods();
        calls.clear();
    }
    void TearDown() override
    {
        forgetDataFiles();
        clearMods();
        foundationState.activeModName = "/";
        fs::current_path(previousFolder);
    }
    static void touch(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    // What a session does before its loading: the callbacks, then the mod switch that fills them.
    static void discover()
    {
        registerDiscoveryCallbacks(nullptr);
        foundationState.activeModName = "extra";
        switchMod("extra");
    }

    qvtest::TempHome home;
    fs::path install = home.path() / "install";
    fs::path previousFolder;
};

// Registered out of phase order, as libraries lower in the folder order may own later phases.
void registerScrambledRows()
{
    registerDataFile({"texts", DataPhase::session, nullptr, "Game Data/treaties.xml", load<'D'>, unload<'D'>});
    registerDataFile({"parts", DataPhase::shipParts, nullptr, nullptr, load<'B'>, nullptr});
    registerDataFile({"effects", DataPhase::effects, "Game Data/Effects/", ".txt", load<'A'>, unload<'A'>});
    registerDataFile({"guns", DataPhase::shipParts, "Game Data/Effectors/", ".txt", load<'C'>, unload<'C'>});
}

TEST_F(DataFilesTest, PhasesLoadInOrderRowsInRegistrationOrderAndUnloadInReverse)
{
    registerScrambledRows();
    discover();
    loadDataPhases(DataPhase::effects, DataPhase::session);
    EXPECT_EQ(calls, (Calls{"A Game Data/Effects/a.TXT", "A Mods/extra/Game Data/Effects/b.txt", "B ",
                            "C Game Data/Effectors/guns.txt", "D Mods/extra/Game Data/treaties.xml"}));
    calls.clear();
    unloadDataFiles();
    EXPECT_EQ(calls, (Calls{"D unloaded", "C unloaded", "A unloaded"}));
}

// The loader thread runs the early phases, the session the last; a folder's files load once, a named file (whose
// loader reports it missing) each time.
TEST_F(DataFilesTest, APhaseRangeLoadsOnlyItsRowsAndFolderFilesOnce)
{
    registerScrambledRows();
    discover();
    loadDataPhases(DataPhase::shipParts, DataPhase::shipParts);
    EXPECT_EQ(calls, (Calls{"B ", "C Game Data/Effectors/guns.txt"}));
    calls.clear();
    loadDataPhases(DataPhase::effects, DataPhase::session);
    EXPECT_EQ(calls, (Calls{"A Game Data/Effects/a.TXT", "A Mods/extra/Game Data/Effects/b.txt", "B ",
                            "D Mods/extra/Game Data/treaties.xml"}));
}

// A row that asks for subfolders takes the files below its folder too, in the order of their paths, the mod's copy
// of one at the same place winning; a row of the same folder that does not ask takes only the folder's own files.
TEST_F(DataFilesTest, ARowWithSubfoldersTakesTheFilesBelowItsFolder)
{
    touch(install / "Game Data/Effects/deep/c.txt");
    touch(install / "Game Data/Effects/deep/deeper/d.txt");
    touch(install / "Mods/extra/Game Data/Effects/deep/c.txt");
    registerDataFile({"flat", DataPhase::effects, "Game Data/Effects/", ".txt", load<'A'>, nullptr});
    registerDataFile({"tree", DataPhase::effects, "Game Data/Effects/", ".txt", load<'T'>, nullptr, true});
    discover();
    loadDataPhases(DataPhase::effects, DataPhase::effects);
    EXPECT_EQ(calls, (Calls{"A Game Data/Effects/a.TXT", "A Mods/extra/Game Data/Effects/b.txt",
                            "T Game Data/Effects/a.TXT", "T Mods/extra/Game Data/Effects/b.txt",
                            "T Mods/extra/Game Data/Effects/deep/c.txt", "T Game Data/Effects/deep/deeper/d.txt"}));
}

// A session that ended before its loader ran (a damaged save) leaves found files behind; the next session must not
// load them twice. A row registered again under its name replaces the old one.
TEST_F(DataFilesTest, ANewSessionForgetsWhatTheLastFoundAndANameRegisteredAgainReplacesItsRow)
{
    registerScrambledRows();
    discover();
    clearMods();
    rescanMods();
    registerDataFile({"guns", DataPhase::effects, "Game Data/Effectors/", ".TXT", load<'E'>, nullptr});
    discover();
    loadDataPhases(DataPhase::effects, DataPhase::effects);
    EXPECT_EQ(calls, (Calls{"A Game Data/Effects/a.TXT", "A Mods/extra/Game Data/Effects/b.txt",
                            "E Game Data/Effectors/guns.txt"}));
}

// A discovery run again before the mod folders were cleared registers the rows' callbacks a second time: each file
// is still found and loaded once (loaded twice, a script file's module would be built again under the functions
// that the module tables hold).
TEST_F(DataFilesTest, ADiscoveryRunTwiceFindsEachFileOnce)
{
    registerScrambledRows();
    discover();
    loadDataPhases(DataPhase::effects, DataPhase::effects);
    calls.clear();
    discover();
    loadDataPhases(DataPhase::effects, DataPhase::shipParts);
    EXPECT_EQ(calls, (Calls{"A Game Data/Effects/a.TXT", "A Mods/extra/Game Data/Effects/b.txt", "B ",
                            "C Game Data/Effectors/guns.txt"}));
}

} // namespace
