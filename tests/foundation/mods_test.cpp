// Mods and user folders: modinfo.txt keys, scanning, the mod chain, the folder walker and the documents folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the code under test reads it. Opening for output also drops the
    // earlier text, which lets the loops below rewrite one modinfo.txt for every case.
    std::ofstream(path, std::ios::binary) << text;
}

// Plain function callbacks record what they were handed.
std::vector<FolderFiles> gameDataCalls, scriptCalls;
// Each call appends its own copy of the map, so the vector's size counts the calls and its order
// is the call order. The copy matters: the lists in foundationState.dataFolders are empty again
// once switchMod returns.
void onGameData(const FolderFiles& files) { gameDataCalls.push_back(files); }
void onScripts(const FolderFiles& files) { scriptCalls.push_back(files); }

// A temporary home with an install folder as the working folder (the program runs from its own folder).
class ModsTest : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration, so home has to stand before install,
    // whose path is built from it.
    qvtest::TempHome home;
    fs::path install = home.path() / "install";
    fs::path userMods;
    // Taken while the fixture is constructed, before SetUp moves into the install folder; TearDown
    // needs it to get back.
    fs::path oldWorkingFolder = fs::current_path();
    qvtest::LogCapture log;

    // Searches everything captured since the fixture was built or the log last cleared. A test
    // that looks for the same message twice has to clear the log in between, or the first one
    // satisfies both checks.
    bool anyLogContains(const std::string& part) const { return log.text().find(part) != std::string::npos; }

    void SetUp() override
    {
        // Has to come before perUserRoot() and setUserFolders(), whose paths lie below this
        // folder.
        foundationState.gamesFolder = findDocumentsFolder() + "/My Games";
        userMods = fs::path(perUserRoot()) / "Mods";
        fs::create_directories(install);
        // The expected paths in these tests, such as "Mods/Top/Game Data/all.txt", are relative
        // and hold only while install is the working folder. The folder is created first because
        // current_path throws if it does not exist.
        fs::current_path(install);
        // foundationState is global and outlives each test, so registry, callbacks, user folders
        // and active mod are all put back to the base game here. Otherwise a test's result would
        // depend on which one ran before it.
        clearMods();
        setUserFolders();
        foundationState.activeModName = "/";
        gameDataCalls.clear();
        scriptCalls.clear();
    }
    void TearDown() override
    {
        clearMods();
        fs::current_path(oldWorkingFolder);
    }

    void installMod(const std::string& folder, const std::string& info)
    {
        writeFile(install / "Mods" / folder / "modinfo.txt", info);
    }
    // What a switch to `name` hands the "Game Data/" callback.
    FolderFiles gameDataFor(const std::string& name)
    {
        // Works by registering the recorder, switching, and returning the first recorded call. An
        // empty map comes back if the callback never ran, since front() on an empty vector is
        // undefined.
        gameDataCalls.clear();
        addFolderCallback(onGameData, "Game Data");
        switchMod(name);
        // Drops the registration made above. A folder keeps the same function twice if it is added
        // twice, so without this a second use in one test would run the callback twice per switch.
        foundationState.dataFolders.clear();
        return gameDataCalls.empty() ? FolderFiles{} : gameDataCalls.front();
    }
};

}

TEST_F(ModsTest, ModInfoKeysSetTheRecord)
{
    // Row by row: slashes in a name become '|' and a trailing comment goes; "None" and an empty
    // parent both turn derives off; lines without a colon and unknown keys are skipped, and blanks
    // around key and value trimmed; only the first colon splits, so "a:b" stays whole; UTF-8 is
    // widened; keys are case-sensitive, though the value TRUE is not. Where a row has no "Derive
    // from", the expected "/" is the record's default.
    struct Case {
        const char* text;
        std::wstring name;
        std::string parent;
        bool derives, startable;
    } cases[] = {
        {"Name: \"My/Mod\\Two\" // a comment\nDerive from: Base\nStartable: TRUE\n", L"My|Mod|Two", "/", true, true},
        {"Derive from: None\r\nStartable: no\r\n", L"", "None", false, false},
        {"Derive from:\n", L"", "", false, true},
        {"Derive from: Other\nnot a key line\nColour: red\n  Name :  Spaced out  \n", L"Spaced out", "Other", true, true},
        {"Name: a:b", L"a:b", "/", true, true},
        {"Name: Mod\xC3\xA9\n", L"Mod\u00e9", "/", true, true},
        {"name: lower-case keys are other keys\nstartable: false\n", L"", "/", true, true},
    };
    for (const Case& c : cases) {
        writeFile(install / "modinfo.txt", c.text);
        // A new record for each case, because keys missing from the file leave the record's values
        // alone and would otherwise carry over from the row before.
        ModInfo record;
        loadModInfo((install / "modinfo.txt").string(), record);
        EXPECT_EQ(record.name, c.name) << c.text;
        EXPECT_EQ(record.parent, c.parent) << c.text;
        EXPECT_EQ(record.derives, c.derives) << c.text;
        EXPECT_EQ(record.startable, c.startable) << c.text;
    }
}

TEST_F(ModsTest, AnUnreadableModInfoLeavesTheDefaultsAndIsLogged)
{
    ModInfo record;
    // A value other than the default shows that a failed load leaves the record untouched instead
    // of resetting it.
    record.parent = "kept";
    loadModInfo("missing/modinfo.txt", record);
    EXPECT_EQ(record.parent, "kept");
    EXPECT_TRUE(anyLogContains("Failed to load mod info file: Bad File \"missing/modinfo.txt\"\n"));
}

TEST_F(ModsTest, AModInfoOver64KiBIsRefusedUnread)
{
    const std::string head = "Name: Padded\n";
    // Pads the file to exactly 64 KiB: the head has 13 characters, "// " and the newline make 4,
    // so 65536 - 13 - 4 = 65519 dashes fill the rest. The extra "x" then makes 65537, the first
    // size that is refused.
    const std::string padding = "// " + std::string(64 * 1024 - head.size() - 4, '-') + "\n";
    for (const bool over : {false, true}) {
        writeFile(install / "modinfo.txt", head + padding + (over ? "x" : ""));
        log.clear();
        ModInfo record;
        loadModInfo((install / "modinfo.txt").string(), record);
        // The Name line is at the very start, so an empty name shows that an oversized file is
        // refused whole, not read up to the limit.
        EXPECT_EQ(record.name, over ? L"" : L"Padded") << over;
        EXPECT_EQ(anyLogContains("Failed to load mod info file: Bad File"), over) << over;
    }
}

TEST_F(ModsTest, ScanningRegistersModFoldersAndTheUserCopyWins)
{
    installMod("Alpha", "Name: Alpha Install\nStartable: false\n");
    installMod(".Hidden", "Name: Hidden\n");
    fs::create_directories(install / "Mods" / "NoInfo");
    writeFile(install / "Mods" / "loose.txt", "Name: not a folder\n");
    writeFile(userMods / "Alpha" / "modinfo.txt", "Name: Alpha User\n");
    writeFile(userMods / "Beta" / "ModInfo.TXT", "Name: Beta\n"); // letter case of a modder on another system

    rescanMods();
    // Two entries remain: Alpha, whose install and user copies share one key, and Beta. The dotted
    // folder, the folder without a modinfo.txt and the loose file are passed over.
    ASSERT_EQ(foundationState.modRegistry.size(), 2u);
    const ModInfo& alpha = foundationState.modRegistry.at("Alpha");
    EXPECT_EQ(alpha.path, perUserRoot() + "Mods/Alpha/");
    EXPECT_EQ(alpha.folder, "Alpha");
    EXPECT_EQ(alpha.name, L"Alpha User");
    EXPECT_FALSE(alpha.startable); // a key the user's file leaves out keeps the install's value
    EXPECT_EQ(foundationState.modRegistry.at("Beta").path, perUserRoot() + "Mods/Beta/");

    // The addresses are compared, so findMod has to return the registry's own entry and not a
    // copy. It accepts the folder name or the display name in exact letter case, and gives null
    // for the spellings of the base game.
    EXPECT_EQ(findMod("Alpha"), &alpha);
    EXPECT_EQ(findMod("Beta"), &foundationState.modRegistry.at("Beta"));
    EXPECT_EQ(findMod("Alpha User"), &alpha); // by display name
    EXPECT_EQ(findMod("alpha"), nullptr);
    for (const char* base : {"", ".", "./", ".\\", "/", "\\"})
        EXPECT_EQ(findMod(base), nullptr) << base;
}

TEST_F(ModsTest, AChainOfThreeModsResolvesFilesTopFirstAndTheBaseGameLast)
{
    installMod("Top", "Name: The Top\nDerive from: Middle\n");
    installMod("Middle", "Derive from: Bottom\n");
    installMod("Bottom", "Derive from: base\n");
    const std::string gd = "Game Data/";
    // all.txt lies at every level, so Top must win; lower.txt lies in Middle and Bottom, so Middle
    // wins; "Bottom Only.txt" is found only at the end of the mod chain. README.txt in Top also
    // hides the install's readme.TXT, because names are matched without regard to letter case.
    for (const char* file : {"Top/Game Data/all.txt", "Top/Game Data/README.txt", "Middle/game data/all.txt",
                             "Middle/game data/lower.txt", "Bottom/Game Data/all.txt", "Bottom/Game Data/lower.txt",
                             "Bottom/Game Data/Bottom Only.txt"})
        writeFile(install / "Mods" / file, file);
    for (const char* file : {"readme.TXT", "all.txt", "base.txt"})
        writeFile(install / gd / file, file);
    // A subfolder must not turn up in the list of files.
    fs::create_directories(install / gd / "not a file");
    rescanMods();

    // Middle spells its folder in other letter case, as a modder on another system may.
    const FolderFiles expected = {
        {"all.txt", "Mods/Top/Game Data/all.txt"},
        {"base.txt", "Game Data/base.txt"},
        {"bottom only.txt", "Mods/Bottom/Game Data/Bottom Only.txt"},
        {"lower.txt", "Mods/Middle/game data/lower.txt"},
        {"readme.txt", "Mods/Top/Game Data/README.txt"},
    };
    // Keys are lower-cased so that spellings from different mods meet in one entry, while the
    // paths keep the spelling on disk, which a case-sensitive file system needs to open them.
    EXPECT_EQ(gameDataFor("Top"), expected);
    EXPECT_EQ(foundationState.activeModPath, "Mods/Top/");

    const ModInfo& top = foundationState.modRegistry.at("Top");
    // The single-file lookup has to agree with the folder listing, even when asked with the
    // lower-cased key: "Game Data/readme.txt" gives "Mods/Top/Game Data/README.txt".
    for (const auto& [key, path] : expected)
        EXPECT_EQ(findFileInModChain(top, gd + key), path) << key;
    // A file that no level has comes back under the name asked for, so a returned path is no proof
    // that the file exists.
    EXPECT_EQ(findFileInModChain(top, "Game Data/missing.txt"), "Game Data/missing.txt");

    // By display name, the same chain; the base game lists only the install's files.
    EXPECT_EQ(gameDataFor("The Top"), expected);
    const FolderFiles base = gameDataFor("/");
    EXPECT_EQ(base, (FolderFiles{{"all.txt", "Game Data/all.txt"}, {"base.txt", "Game Data/base.txt"},
                                 {"readme.txt", "Game Data/readme.TXT"}}));
    EXPECT_EQ(foundationState.activeModPath, "/");
}

TEST_F(ModsTest, DerivingFromNothingEndsTheChain)
{
    installMod("Alone", "Derive from:\n");
    installMod("Plain", "Derive from: None\n");
    writeFile(install / "Game Data/base.txt", "");
    writeFile(install / "Mods/Alone/Game Data/own.txt", "");
    rescanMods();
    // The install's base.txt must be absent: an empty parent cuts off the base game too, not just
    // other mods.
    EXPECT_EQ(gameDataFor("Alone"), (FolderFiles{{"own.txt", "Mods/Alone/Game Data/own.txt"}}));
    // Only Alone has own.txt, so Plain's lookup falls through to the unchanged name.
    EXPECT_EQ(findFileInModChain(foundationState.modRegistry.at("Plain"), "Game Data/own.txt"), "Game Data/own.txt");
}

TEST_F(ModsTest, ALoopingChainEndsWithALoggedErrorAndTheBaseGame)
{
    installMod("Self", "Derive from: Self\n");
    installMod("Ping", "Derive from: Pong\n");
    installMod("Pong", "Name: Pong Mod\nDerive from: Ping\n");
    writeFile(install / "Mods/Self/Game Data/self.txt", "");
    writeFile(install / "Mods/Pong/Game Data/pong.txt", "");
    writeFile(install / "Game Data/base.txt", "");
    rescanMods();

    EXPECT_EQ(gameDataFor("Self"), (FolderFiles{{"base.txt", "Game Data/base.txt"},
                                                {"self.txt", "Mods/Self/Game Data/self.txt"}}));
    EXPECT_TRUE(anyLogContains("Mod 'Self' derives from itself"));
    log.clear();
    // The walk goes Ping, Pong, then Ping again, where it stops, logs and adds the base game. Ping
    // has no files of its own, so the list holds Pong's file and the install's.
    EXPECT_EQ(gameDataFor("Ping"), (FolderFiles{{"base.txt", "Game Data/base.txt"},
                                                {"pong.txt", "Mods/Pong/Game Data/pong.txt"}}));
    EXPECT_TRUE(anyLogContains("Mod 'Ping' derives from itself"));

    // The switch has just logged the same sentence, so without this the last check would pass even
    // if the lookup logged nothing.
    log.clear();
    EXPECT_EQ(findFileInModChain(foundationState.modRegistry.at("Ping"), "Game Data/pong.txt"), "Mods/Pong/Game Data/pong.txt");
    EXPECT_EQ(findFileInModChain(foundationState.modRegistry.at("Ping"), "Game Data/base.txt"), "Game Data/base.txt");
    EXPECT_TRUE(anyLogContains("Mod 'Ping' derives from itself"));
}

TEST_F(ModsTest, SwitchingPointsTheUserFoldersAtTheModOrTheBaseGame)
{
    // Folder and display name differ on purpose: the switch below uses "Plus", yet the paths must
    // be built from "Galaxy Plus".
    installMod("Galaxy Plus", "Name: Plus\n");
    rescanMods();
    const std::string root = perUserRoot();

    switchMod("Plus");
    EXPECT_EQ(foundationState.userFolders.root, "Mods/Galaxy Plus/");
    // The mod itself sits in the install folder, but its profiles, saves and screenshots go below
    // the per-user root.
    EXPECT_EQ(foundationState.userFolders.user, root + "Mods/Galaxy Plus/");
    EXPECT_EQ(foundationState.userFolders.profiles, root + "Mods/Galaxy Plus/Profiles/");
    EXPECT_EQ(foundationState.userFolders.saves, root + "Mods/Galaxy Plus/Saves/");
    EXPECT_EQ(foundationState.userFolders.screenshots, root + "Mods/Galaxy Plus/Screenshots/");
    EXPECT_FALSE(fs::exists(foundationState.userFolders.saves)); // the session creates them
    createUserFolders();
    EXPECT_TRUE(fs::is_directory(foundationState.userFolders.screenshots));

    // The base game, and names that are no registered mod (a hostile one included), give the base folders.
    for (const char* name : {"/", "Unknown", "../../../etc", "Galaxy Plus/../.."}) {
        // The folders still point at Galaxy Plus on the first pass, so the switch has to reset
        // them. An unregistered name is never joined into a path, and "Galaxy Plus/../.." does not
        // match merely because it begins with a known folder.
        switchMod(name);
        EXPECT_EQ(foundationState.userFolders.root, "./") << name;
        EXPECT_EQ(foundationState.userFolders.user, root) << name;
        EXPECT_EQ(foundationState.userFolders.saves, root + "Saves/") << name;
    }

    // Set directly, without switchMod, since isActiveModKnown judges the stored name against the
    // registry. "/" and the empty name both count as the base game.
    foundationState.activeModName = "../../../etc";
    EXPECT_FALSE(isActiveModKnown());
    for (const char* known : {"/", "", "Galaxy Plus", "Plus"}) {
        foundationState.activeModName = known;
        EXPECT_TRUE(isActiveModKnown()) << known;
    }
}

TEST_F(ModsTest, CallbacksRunPerFolderInRegistrationOrderAndClearModsForgetsThem)
{
    writeFile(install / "Game Data/settings.txt", "");
    writeFile(install / "Game Data/scripts/server/a.as", "");
    addFolderCallback(onScripts, "Game Data/scripts/server");
    addFolderCallback(onGameData, "Game Data/");
    addFolderCallback(onScripts, "Game Data/scripts/server/"); // the same folder and function: runs twice
    // Three registrations make two entries, because the spellings with and without the trailing
    // slash share one.
    ASSERT_EQ(foundationState.dataFolders.size(), 2u);

    switchMod("/");
    ASSERT_EQ(scriptCalls.size(), 2u);
    EXPECT_EQ(scriptCalls[0], (FolderFiles{{"a.as", "Game Data/scripts/server/a.as"}}));
    EXPECT_EQ(scriptCalls[1], scriptCalls[0]);
    EXPECT_EQ(gameDataCalls.size(), 1u);
    // The lists are filled only for the duration of the switch; a callback that needs the files
    // later must copy them.
    for (const auto& [folder, entry] : foundationState.dataFolders)
        EXPECT_TRUE(entry.files.empty()) << folder;

    installMod("Some", "");
    rescanMods();
    clearMods();
    EXPECT_TRUE(foundationState.dataFolders.empty());
    EXPECT_TRUE(foundationState.modRegistry.empty());
}

TEST(UserFolders, TheDocumentsFolderFollowsTheXdgSettings)
{
    qvtest::TempHome home;
    const std::string h = home.path().string();
    const fs::path userDirs = home.path() / ".config/user-dirs.dirs";
    // The sources are tried in order: the variable, then the file, then Documents in the home
    // folder. A trailing slash is dropped, $HOME and escaped quotes are resolved, a relative path
    // is ignored, and an empty variable counts as unset.
    struct Case {
        const char* env;      // XDG_DOCUMENTS_DIR, null for unset
        const char* userDirs; // the file's text, null for no file
        std::string expected;
    } cases[] = {
        {"/data/docs/", "XDG_DOCUMENTS_DIR=\"/elsewhere\"\n", "/data/docs"},
        {nullptr, "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n",
         h + "/My \"Docs\""},
        {nullptr, "XDG_DOCUMENTS_DIR=\"/srv/documents\"\n", "/srv/documents"},
        {nullptr, "XDG_DOCUMENTS_DIR=\"relative/path\"\n", h + "/Documents"},
        {"", nullptr, h + "/Documents"},
    };
    for (const Case& c : cases) {
        // Unset and empty are separate cases, and setenv cannot take a null value, so null has to
        // go through unsetenv.
        if (c.env)
            setenv("XDG_DOCUMENTS_DIR", c.env, 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        // Clears away the previous row's file so that the last row really runs without one; remove
        // only returns false when there is nothing to delete.
        fs::remove(userDirs);
        if (c.userDirs)
            writeFile(userDirs, c.userDirs);
        EXPECT_EQ(findDocumentsFolder(), c.expected) << (c.userDirs ? c.userDirs : "no file");
    }
}

TEST(UserFolders, TheBaseGameFoldersLieBelowThePerUserRoot)
{
    qvtest::TempHome home;
    // Set before setUserFolders, which derives its paths from it. The variable is global, so a
    // value left by an earlier test would point into that test's home.
    foundationState.gamesFolder = findDocumentsFolder() + "/My Games";
    setUserFolders();
    const std::string root = (home.path() / "Documents/My Games/Quorvane/").string();
    EXPECT_EQ(foundationState.userFolders.root, "./");
    EXPECT_EQ(foundationState.userFolders.user, root);
    EXPECT_EQ(foundationState.userFolders.profiles, root + "Profiles/");
    EXPECT_EQ(foundationState.userFolders.saves, root + "Saves/");
    EXPECT_EQ(foundationState.userFolders.screenshots, root + "Screenshots/");
    createUserFolders();
    createUserFolders(); // existing folders are fine
    for (const std::string* folder : {&foundationState.userFolders.profiles, &foundationState.userFolders.saves, &foundationState.userFolders.screenshots})
        EXPECT_TRUE(fs::is_directory(*folder)) << *folder;
}
