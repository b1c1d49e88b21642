// A session's kind from its name, the save pre-read with its errors, and the loading screen's lines and tips.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <cstring>
#include <thread>

#include "app/app_state.h"
#include "app/save_preread.h"
#include "app/internal/session_kind.h"
#include "app/loading_screen.h"
#include "app/process_state.h"
#include "foundation/save_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

namespace {

// A client session wins over the extension: "anything.qvs" with the client flag set is a network
// client, not a load. "Spiral" gains ".as", while "Ring.AS" is only lower-cased, so the extension
// is not doubled.
TEST(SessionKind, SavesByExtensionInAnyCaseAndMapsLowerCasedWithTheirExtension)
{
    struct Case {
        const char* name;
        bool client;
        SessionKind kind;
        const char* map;
    } cases[] = {
        {"Game.QVS", false, SessionKind::loadSave, ""},
        {"Spiral", false, SessionKind::newGame, "spiral.as"},
        {"Ring.AS", false, SessionKind::newGame, "ring.as"},
        {"anything.qvs", true, SessionKind::networkClient, ""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a case that expects no map name cannot pass or fail on the name
        // an earlier case left.
        std::string map;
        EXPECT_EQ(sessionKindFor(c.name, c.client, map), c.kind) << c.name;
        EXPECT_EQ(map, c.map) << c.name;
    }
}

// Builds small save files byte by byte. Each write uses the same path, so a test has one save at a
// time. The registries are new for each test but shared by all calls within one.
class SavePreRead : public testing::Test {
protected:
    // A save of the version with the description, then `body`.
    std::string write(int32_t version, const std::string& body)
    {
        // The header takes 12 bytes: the four-character tag, the version and four zero bytes. The
        // body follows directly.
        std::string bytes = "$qvs";
        bytes.append(reinterpret_cast<const char*>(&version), 4);
        bytes.append(4, '\0'); // two empty description strings
        const std::string path = (home.path() / "game.qvs").string();
        qvtest::writeFileBytes(path, bytes + body);
        return path;
    }
    static std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
    static std::string entry(const char* name, float value)
    {
        // Name length, two zero bytes, the characters, then the raw float: "SEED" takes 1 + 2 + 4
        // + 4 = 11 bytes. The length must fit in one char.
        std::string bytes(1, char(std::strlen(name)));
        bytes += '\0';
        bytes += '\0'; // Latin-1 units
        bytes += name;
        return bytes + std::string(reinterpret_cast<const char*>(&value), 4);
    }
    const std::string marker = u32(saveSectionEndMarker);

    qvtest::TempHome home;
    NamedRegistry<float> settings, constants;
};

TEST_F(SavePreRead, ReadsBothTablesIntoTheRegistries)
{
    // Each table is a count, that many entries and the end marker, with the settings ahead of the
    // constants.
    preReadSaveSettings(write(52, u32(1) + entry("SEED", 7) + marker + u32(1) + entry("k", 2.5f) + marker), settings,
                        constants);
    // A missing name gives a negative index, so the test must stop here before the cast to size_t
    // makes it a huge one.
    ASSERT_GE(settings.find(L"SEED"), 0);
    EXPECT_EQ(settings[size_t(settings.find(L"SEED"))].value, 7.f);
    ASSERT_GE(constants.find(L"k"), 0);
    EXPECT_EQ(constants[size_t(constants.find(L"k"))].value, 2.5f);
}

TEST_F(SavePreRead, AnOlderSaveHasNoTablesToRead)
{
    // Read as a table, these bytes would start with an enormous count, so returning without an
    // exception also shows that the body was left alone.
    preReadSaveSettings(write(31, "garbage"), settings, constants);
    EXPECT_EQ(settings.size(), 0u);
}

TEST_F(SavePreRead, DamagedTablesRaiseTheirErrors)
{
    // Code 5 is a wrong end marker, in the first or the second table; code 4 is a file that ends
    // before the promised entries, such as two announced and one present.
    struct Case {
        std::string body;
        int code;
        const char* message;
    } cases[] = {
        {u32(0) + u32(1), 5, "Error in game settings"},
        {u32(0) + marker + u32(0) + u32(7), 5, "Error in formula constants"},
        {u32(2) + entry("A", 1), 4, "Unexpected EOF"},
        {u32(0x7fffffff), 4, "Unexpected EOF"}, // a hostile count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            preReadSaveSettings(write(52, c.body), settings, constants);
            // Reached only when nothing was thrown; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const SaveFileError& error) {
            EXPECT_EQ(error.code, c.code);
            EXPECT_STREQ(error.message, c.message);
        }
    }
}

TEST(LoadingTips, TwoTipsAlternateAndOneTipStays)
{
    // With two tips the third argument makes no difference: 0 and 5 both lead from tip 0 to tip 1.
    EXPECT_EQ(chooseNextTip(0, 2, 0), 1);
    EXPECT_EQ(chooseNextTip(1, 2, 1), 0);
    EXPECT_EQ(chooseNextTip(0, 2, 5), 1);
    EXPECT_EQ(chooseNextTip(0, 1, 12345), 0);
    EXPECT_EQ(chooseNextTip(0, 3, 4), 1);
}

// Texts from another thread wait for the main thread, which alone draws them.
TEST(LoadingScreen, StagesFromOtherThreadsAreDrawnByTheMainThreadInOrder)
{
    // The null driver gives the loading screen a device without opening a window.
    appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(appState.engineDevice, nullptr);
    // The stage lines outlive a single test, so start from an empty screen.
    closeLoadingScreen();
    showLoadingScreen(nullptr);
    EXPECT_TRUE(loadingStageLines().empty());
    showLoadingScreen(L"first");
    qvtest::TestThread loader([] {
        postLoadingStage(L"second");
        postLoadingStage(L"third");
    });
    loader.join();
    // Both posts are complete after the join, yet only "first" is listed: posting queues a text
    // and leaves the lines alone.
    EXPECT_EQ(loadingStageLines().size(), 1u);
    showPostedLoadingStages();
    EXPECT_EQ(loadingStageLines(), (std::vector<std::wstring>{L"first", L"second", L"third"}));
    closeLoadingScreen();
    EXPECT_TRUE(loadingStageLines().empty());
    appState.engineDevice->drop();
    // Cleared because the state is global and would otherwise keep pointing at the released
    // device.
    appState.engineDevice = nullptr;
}

}
