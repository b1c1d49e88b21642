// Achievements: the definitions file with its pictures, awarding and advancing, the progress file that carries them
// from one run to the next (and a damaged one), the universe's own awards and the script functions.
#include <gtest/gtest.h>

#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "app/process_state.h"
#include "empire/achievements.h"
#include "empire/empire_state.h"
#include "empire/universe_empire_link.h"
#include "foundation/xml_files.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/empire/diplomacy_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/log_capture.h"
#include "universe/empire_link.h"

namespace qvtest {
namespace {

// Tests address these records by position, counting only the achievement elements: 0 is the first
// FIRST, 1 HOARD, 2 DEST_STAR and 3 the second FIRST. A record added anywhere but at the end
// shifts the numbers used below.
const char* const definitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<achievements>
  <achievement id="FIRST" name="First steps" desc="Begin" target="1" locked="pics/first_off.bmp" unlocked="pics/first.bmp"/>
  <other id="ignored"/>
  <achievement id="HOARD" name="Hoarder" desc="Gather five" target="5"/>
  <achievement id="DEST_STAR" name="Nova" desc="End a star" target="1"/>
  <achievement id="FIRST" name="Again" desc="A second first" target="2"/>
</achievements>
)";

// A 1x1 picture in the simplest form the engine reads.
std::string tinyBitmap()
{
    // The size of 58 is 54 header bytes (14 for the file, 40 for the picture) plus one row of 4.
    // The headers must add up to 54, since that is also the offset given for the pixels.
    std::string bmp = "BM";
    // Bytes go out lowest first, as the format wants on any machine: 58 becomes 3A 00 00 00.
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += char((v >> (8 * i)) & 0xFF); };
    auto put16 = [&](uint16_t v) { bmp += char(v & 0xFF); bmp += char(v >> 8); };
    put32(58); put32(0); put32(54);
    put32(40); put32(1); put32(1); put16(1); put16(24); put32(0); put32(4); put32(0); put32(0); put32(0); put32(0);
    // A 24-bit pixel takes three bytes and a row is padded to a multiple of four. The length is
    // passed because the padding byte is zero and would otherwise end the string early.
    bmp += std::string("\x10\x20\x30\x00", 4);
    return bmp;
}

// Starts each test with the four definitions loaded and a progress path whose file does not exist.
// Achievements, path and award flag live outside the fixture, so TearDown has to put them back for
// the next test.
class Achievements : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writing an empty file yields the full path and leaves its folder in place; removing the
        // file then gives the state of a first run, in which any later file must come from a save.
        progressFile = data.write("user/achievements", "");
        std::filesystem::remove(progressFile);
        setAchievementProgressPath(progressFile);
        loadDefinitions(definitions);
    }
    void TearDown() override
    {
        clearAchievements();
        setAchievementProgressPath("");
        empireState.canAchieve = true;
    }

    // Goes through a real file, so the reader sees what it would see in the game. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void loadDefinitions(const std::string& text)
    {
        irr::io::IXMLReader* reader = createXmlReaderFromFile(data.write("Game Data/achievements.xml", text));
        ASSERT_NE(reader, nullptr);
        loadAchievements(reader);
        reader->drop();
    }
    // Binary mode keeps the line ends exactly as written, which the comparisons with "\n" depend
    // on.
    std::string progressText() const
    {
        std::ifstream in(progressFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What a new run finds: the definitions again, then the user's progress.
    void restart()
    {
        // Clearing first drops the progress held in memory, so values seen afterwards can only
        // come from the file. The definitions must be back before the progress is read, because
        // its records are matched to them by id.
        clearAchievements();
        loadDefinitions(definitions);
        loadAchievementProgress();
    }

    DataFolder data;
    LogCapture log;
    std::string progressFile;
};

TEST_F(Achievements, TheDefinitionsKeepFileOrderAndTheLastRecordOfAnId)
{
    // The element named "other" is not counted, while the repeated FIRST is: three distinct ids
    // make four records.
    ASSERT_EQ(getAchievementCount(), 4u);
    EXPECT_EQ(getAchievement(1)->id, L"HOARD");
    EXPECT_EQ(getAchievement(1)->numId, 1);
    EXPECT_EQ(getAchievement(1)->targetProgress, 5);
    EXPECT_EQ(findAchievement(L"FIRST"), getAchievement(3)) << "a repeated id names its last record";
    EXPECT_EQ(getAchievement(0)->name, L"First steps") << "both records stay in the list";
    // Loading also notes the list position of DEST_STAR, which is 2 here, for the award made when
    // a star is destroyed.
    EXPECT_EQ(empireState.destStarAchievement.load(), 2);
    EXPECT_EQ(getAchievement(0)->lockedImage, nullptr) << "no driver, no pictures";
    // The valid positions are 0 to 3, so these are the nearest ones outside on either side.
    EXPECT_EQ(getAchievement(-1), nullptr);
    EXPECT_EQ(getAchievement(4), nullptr);
}

TEST_F(Achievements, AwardingAndAdvancing)
{
    // A position outside the list counts as already achieved, so a caller that asks first has
    // nothing left to award.
    EXPECT_TRUE(isAchieved(-1));
    EXPECT_TRUE(isAchieved(int(getAchievementCount())));
    achieve(-1);
    progressAchievement(7, 3); // out of range: nothing

    Achievement& hoard = *getAchievement(1);
    // 0 + 2 - 1 leaves 1 of the 5 needed.
    progressAchievement(1, 2);
    progressAchievement(1, -1);
    EXPECT_EQ(hoard.progress.load(), 1) << "a negative amount lowers the progress";
    EXPECT_FALSE(isAchieved(1));
    // From 1 the progress goes to 2 and then to 5, which meets the target and unlocks without a
    // call to achieve.
    progressAchievement(1, 1);
    progressAchievement(1, 3);
    EXPECT_TRUE(isAchieved(1));
    EXPECT_EQ(hoard.progress.load(), 5) << "the target, not the sum";
    EXPECT_TRUE(hoard.queuedMessage);
    const std::wstring firstTime = getAchievementUnlockTime(hoard);
    EXPECT_FALSE(firstTime.empty());
    // A marker replaces the real time, since a second award within the same moment could write an
    // identical one and go unnoticed.
    hoard.unlockTime = L"kept";
    achieve(1);
    progressAchievement(1, 10);
    EXPECT_EQ(hoard.unlockTime, L"kept") << "a second award changes nothing";
    EXPECT_EQ(hoard.progress.load(), 5);
    EXPECT_FALSE(std::filesystem::exists(progressFile)) << "only saving writes the file";

    // Unlocking position 0 must leave position 3 locked although both have the id FIRST: progress
    // belongs to the record, not to the id.
    progressAchievement(0, 1);
    progressAchievement(2, 1);
    EXPECT_FALSE(isAchieved(3));
    progressAchievement(3, 1);
    // Progress is 1 of 2 here, so adding the largest int would overflow a plain int sum; the
    // record must still end up unlocked.
    progressAchievement(3, std::numeric_limits<int>::max());
    EXPECT_TRUE(isAchieved(3)) << "an amount past the largest number still reaches the target";
}

TEST_F(Achievements, ProgressSurvivesARestart)
{
    // One record stays part way and one is awarded outright, so the file holds both an unlocked
    // and a locked entry.
    progressAchievement(1, 3);
    achieve(2);
    // A fixed text in place of the clock's makes the written line predictable.
    getAchievement(2)->unlockTime = L"the first of spring";
    saveAchievements();
    const std::string written = progressText();
    // Searching backwards from position 0 can only match at the very start, so this checks what
    // the file begins with.
    EXPECT_EQ(written.rfind("<?xml", 0), 0u) << written;
    // The progress of 1 was never added by the test: achieve raised it to the target.
    EXPECT_NE(written.find("<a id=\"DEST_STAR\" unlocked=\"true\" progress=\"1\" time=\"the first of spring\" />\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<a id=\"HOARD\" unlocked=\"false\" progress=\"3\" time=\"\" />\n"), std::string::npos);

    restart();
    EXPECT_EQ(getAchievement(1)->progress.load(), 3);
    EXPECT_FALSE(isAchieved(1));
    EXPECT_TRUE(isAchieved(2));
    EXPECT_EQ(getAchievementUnlockTime(*getAchievement(2)), L"the first of spring");
    EXPECT_TRUE(log.text().empty()) << log.text();
}

// The file is read as the writer writes it: anything else counts as not unlocked, and unknown ids are skipped.
TEST_F(Achievements, OnlyAnExactTrueUnlocks)
{
    // HOARD keeps its progress of 4 even though its flag is refused, and DEST_STAR stands after
    // the unknown GONE to show that reading goes on past it.
    data.write("user/achievements", "<?xml version=\"1.0\"?>\n"
                                    "<a id=\"HOARD\" unlocked=\"TRUE\" progress=\"4\" time=\"then\"/>\n"
                                    "<a id=\"GONE\" unlocked=\"true\" progress=\"9\" time=\"\"/>\n"
                                    "<a id=\"DEST_STAR\" unlocked=\"true\" progress=\"1\" time=\"now\"/>\n");
    loadAchievementProgress();
    EXPECT_FALSE(isAchieved(1));
    EXPECT_EQ(getAchievement(1)->progress.load(), 4);
    EXPECT_TRUE(isAchieved(2));
    EXPECT_TRUE(log.text().empty()) << log.text();
}

TEST_F(Achievements, ADamagedProgressFileIsSetAsideAndReplaced)
{
    // The text breaks off inside an attribute of the second record, after a complete first one.
    data.write("user/achievements", "<?xml version=\"1.0\"?>\n"
                                    "<a id=\"HOARD\" unlocked=\"false\" progress=\"2\" time=\"\"/>\n"
                                    "<a id=\"DEST_STAR\" unlocked=\"tr");
    loadAchievementProgress();
    EXPECT_NE(log.text().find("is damaged"), std::string::npos) << log.text();
    EXPECT_EQ(getAchievement(1)->progress.load(), 2) << "what could be read is kept";
    EXPECT_TRUE(std::filesystem::exists(progressFile + ".damaged"));
    // Nothing has called saveAchievements, so a clean second load shows that the first one wrote
    // the replacement itself. The log is emptied so that the earlier complaint is not counted
    // again.
    log.clear();
    restart();
    EXPECT_TRUE(log.text().empty()) << "the replacement reads back: " << log.text();
    EXPECT_EQ(getAchievement(1)->progress.load(), 2);
}

TEST_F(Achievements, AMissingFileOrPathDoesNothing)
{
    // Two cases: first a path without a file, then no path at all, where even a save after an
    // award must stay silent.
    loadAchievementProgress();
    setAchievementProgressPath("");
    achieve(0);
    saveAchievements();
    EXPECT_FALSE(std::filesystem::exists(progressFile));
    EXPECT_TRUE(log.text().empty()) << log.text();
}

// With a video driver the pictures load (here through the null driver); a missing one is simply absent.
TEST_F(Achievements, PicturesLoadWithADriver)
{
    data.write("pics/first.bmp", tinyBitmap());
    data.write("pics/first_off.bmp", tinyBitmap());
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::IrrlichtDevice* previous = appState.engineDevice;
    appState.engineDevice = device;
    // SetUp loaded the definitions without a driver, so they are loaded again now that there is
    // one. The new list replaces the old, which is why position 0 has pictures.
    loadDefinitions(definitions);
    EXPECT_NE(getAchievement(0)->unlockedImage, nullptr);
    EXPECT_NE(getAchievement(0)->lockedImage, nullptr);
    EXPECT_EQ(getAchievement(1)->unlockedImage, nullptr);
    // The pictures come from this device's driver, so the achievements let go of them while the
    // device still exists. The global pointer is restored before the drop so that it never names a
    // released device.
    clearAchievements();
    appState.engineDevice = previous;
    device->drop();
}

// The universe awards its own achievements to the local player, and never in a network game.
TEST_F(Achievements, TheUniverseAwardsItsOwn)
{
    installUniverseEmpireLink();
    // The same event is sent twice and only the flag differs, so the flag alone decides the award.
    empireState.canAchieve = false;
    empireLink->onStarDestroyed(nullptr);
    EXPECT_FALSE(isAchieved(2));
    empireState.canAchieve = true;
    empireLink->onStarDestroyed(nullptr);
    EXPECT_TRUE(isAchieved(2));
    // The link is global and TearDown does not remove it.
    empireLink.install(nullptr);
}

// Adds the definitions to the script engines and empires of the base fixture. The base is set up
// first and torn down last, so the achievements exist only while the engines do.
class AchievementScripts : public DiplomacyScripts {
protected:
    void SetUp() override
    {
        DiplomacyScripts::SetUp();
        irr::io::IXMLReader* reader = createXmlReaderFromFile(data.write("achievements.xml", definitions));
        loadAchievements(reader);
        reader->drop();
    }
    void TearDown() override
    {
        clearAchievements();
        DiplomacyScripts::TearDown();
    }
};

TEST_F(AchievementScripts, BothEnginesReadAndAdvanceThem)
{
    // A negative result names the lookup that failed. Otherwise the units digit says whether the
    // achievement is unlocked and the tens digit whether it has an unlock time, so full success is
    // 1 + 10 = 11.
    const std::string code = R"(int f() {
        Achievement@ hoard = getAchievement("HOARD");
        if (getAchievement(-1) !is null || getAchievement(int(getAchievementCount())) !is null) return -1;
        if (getAchievement("nonesuch") !is null || !isAchieved(-1)) return -2;
        progressAchievement(hoard.numId, 5);
        note(hoard.getName() + " " + hoard.progress + "/" + hoard.targetProgress + " " + (hoard.unlocked ? "done" : "-"));
        if (hoard.queuedMessage) hoard.queuedMessage = false;
        return (isAchieved(hoard.numId) ? 1 : 0) + (hoard.getUnlockedTime().length() > 0 ? 10 : 0);
    })";
    for (AngelScript::asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
        clearNotes();
        // Both engines work on the same list, so the second would find the achievement already
        // earned by the first unless it is reset.
        getAchievement(1)->unlocked.store(false);
        getAchievement(1)->progress.store(0);
        const SnippetRun run = runSnippet(engine, code);
        ASSERT_TRUE(run.built) << log.text();
        EXPECT_EQ(run.exception, "");
        EXPECT_EQ(run.value, 11);
        EXPECT_EQ(notes(), (std::vector<std::string>{"Hoarder 5/5 done"}));
        EXPECT_FALSE(getAchievement(1)->queuedMessage) << "scripts clear the notice";
    }
}

// The progress file is the local player's: server scripts (which run for every empire) and a game that may not
// award achievements leave it alone.
TEST_F(AchievementScripts, OnlyTheInterfaceSavesProgressAndOnlyWhileItMayBeEarned)
{
    const std::string path = data.write("user/achievements", "");
    setAchievementProgressPath(path);
    const struct {
        const char* name;
        bool client;
        bool achievable;
        bool written;
    } cases[] = {
        {"the interface", true, true, true},
        {"the interface in a network game", true, false, false},
        {"a server script", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file before each case means its existence afterwards tells whether this
        // very run saved.
        std::filesystem::remove(path);
        empireState.canAchieve = c.achievable;
        const SnippetRun run = runSnippet(c.client ? scriptState.clientEngine : scriptState.serverEngine, "int f() { saveAchievements(); return 1; }");
        ASSERT_TRUE(run.built) << log.text();
        EXPECT_EQ(std::filesystem::exists(path), c.written);
    }
    // The fixture's TearDown restores neither the flag nor the path.
    empireState.canAchieve = true;
    setAchievementProgressPath("");
}

} // namespace
} // namespace qvtest
