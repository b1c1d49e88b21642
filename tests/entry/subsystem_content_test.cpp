// The game's own technologies, subsystems and structures: they load in the data stage's order without a message,
// their ties and level events are in place, and their formulas read an empire's technology levels.
#include <thread>

#include "app/app_state.h"
#include "app/game_session.h"
#include "app/session_state.h"

#include "design/subsystem.h"
#include "foundation/named_values.h"
#include "tests/entry/game_content_fixture.h"
#include "tests/entry/null_device_session.h"
#include "tests/entry/test_mod.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/galaxy.h"

using namespace qvtest;

namespace {

// Checks the game's own content in two ways. The fixture tests look up definitions and
// technologies after GameContentTest's setup and build subsystems against hand-set levels:
// `spaces` leads to `techs`, which leads to `armory` and `materials`, so a test writes a "Level"
// there and then calls build(). The last test runs a whole session instead, where a second thread
// copies what is loaded into a LoadedView and ends the session, after which the tables must be
// empty.
class SubSystemContent : public GameContentTest {
protected:
    void SetUp() override
    {
        GameContentTest::SetUp();
        techs.setSpace(&armory, L"Weaponry");
        techs.setSpace(&materials, L"Materials");
        spaces.setSpace(&techs, L"Techs");
        scale.set(L"Scale", 1);
        // This name is a single character with code 1, not the digit "1".
        spaces.setSpace(&scale, std::wstring(1, wchar_t(1)));
    }

    // Each call makes a new subsystem, so a test sets its levels before calling. An unknown name
    // records a failure and gives null.
    std::unique_ptr<subSystem> build(const wchar_t* name)
    {
        const SubSystemDef* d = findSubSystemDef(name);
        EXPECT_NE(d, nullptr);
        return d ? std::make_unique<subSystem>(*d, spaces) : nullptr;
    }

    NameSpaces spaces, techs;
    NamedValues armory, materials, scale;
};

TEST_F(SubSystemContent, LoadsWithoutAMessage)
{
    // The search is case-sensitive, which is why "error" and "Error" are both listed.
    for (const char* word : {"error", "warning", "Error", "missing", "Unrecognized", "Invalid", "Attempted"})
        EXPECT_EQ(loaded.find(word), std::string::npos) << loaded;
    for (const wchar_t* name : {L"Hull", L"Armor", L"Engine", L"MassDriver", L"CargoBay", L"ShipBay", L"Colonizer",
                                L"Mine", L"Farm", L"Factory", L"City", L"ResearchLab", L"Shipyard", L"DefenseBattery"})
        EXPECT_NE(findSubSystemDef(name), nullptr) << name;
    EXPECT_GE(getTechnologyCount(), 6u);
    EXPECT_TRUE(findSubSystemDef(L"Shipyard")->hasTag(L"BuildsShips"));
    EXPECT_TRUE(findSubSystemDef(L"MassDriver")->hasWeapon);
    EXPECT_EQ(findSubSystemDef(L"Colonizer")->triggerables.size(), 1u);
}

TEST_F(SubSystemContent, TechnologiesCarryTheirTiesLinksAndEvents)
{
    const research::IWebItemDesc* weaponry = findTechnology(L"Weaponry");
    ASSERT_NE(weaponry, nullptr);
    // Stops the test on a wrong count, so that getTie(0) below has an entry to read.
    ASSERT_EQ(weaponry->getTieCount(), 2u) << "the mass driver and the defence battery";
    EXPECT_EQ(weaponry->getTie(0)->system, findSubSystemDef(L"MassDriver"));
    EXPECT_GE(findTechnology(L"Engineering")->getLinkCount(), 2u);
    auto* materialsTech = static_cast<research::CWebItemDesc*>(findTechnology(L"Materials"));
    EXPECT_EQ(materialsTech->levelEventCount(), 1u) << "the unlock of Shielding";
}

TEST_F(SubSystemContent, AvailabilityAndValuesFollowTheTechnologyLevels)
{
    EXPECT_TRUE(build(L"Hull")->valid);
    EXPECT_FALSE(build(L"MassDriver")->valid) << "no weaponry yet";
    // With Weaponry at level 2 the gun becomes valid and its damage is 6 * 1.2 = 7.2.
    armory.set(L"Level", 2);
    const auto gun = build(L"MassDriver");
    EXPECT_TRUE(gun->valid);
    EXPECT_FLOAT_EQ(gun->value(L"Damage"), 6 * 1.2f);
    ASSERT_EQ(gun->effectors.size(), 1u);
    // Comparing vectors needs exactly equal floats, unlike EXPECT_FLOAT_EQ above, so the expected
    // damage is written as the same float product.
    EXPECT_EQ(gun->effectors[0].values, (std::vector<float>{6 * 1.2f, 2}));
    materials.set(L"Level", 1);
    const auto plate = build(L"Armor");
    EXPECT_TRUE(plate->valid);
    EXPECT_FLOAT_EQ(plate->get_maxHP(), 66);
    EXPECT_FLOAT_EQ(build(L"Mine")->effects[0].values[0], 3);
}

}

namespace {

// What the live session had loaded.
struct LoadedView {
    bool seen = false;
    bool hullThere = false;
    bool tiedToEngineering = false;
    unsigned technologies = 0;
};

// Runs on the watcher thread. The data is read before sessionActive is cleared, because the
// session's end empties the tables. If the galaxy never goes live, the view keeps its defaults,
// and the flag is still cleared so that the session can end.
LoadedView watchLoadedData()
{
    LoadedView view;
    if (waitUntil([] { return appState.galaxyLive.load(std::memory_order_acquire); })) {
        view.seen = true;
        view.hullThere = findSubSystemDef(L"Hull") != nullptr;
        const research::IWebItemDesc* engineering = findTechnology(L"Engineering");
        view.tiedToEngineering = engineering && engineering->getTieCount() > 0;
        view.technologies = getTechnologyCount();
    }
    appState.sessionActive = false;
    return view;
}

// The program's own data stage: technologies, effectors and subsystems load after the effects, and the session's
// end clears them.
TEST(SubSystemSession, TheDataStageLoadsTheContentWithoutAMessage)
{
    qvtest::TinyMapMod mod("testsubsystems");
    qvtest::NullDeviceSession session;
    ASSERT_TRUE(session.ready());
    LogCapture log;
    LoadedView view;
    // The watcher starts first because runGameSession holds this thread until the session ends.
    qvtest::TestThread watcher([&view] { view = watchLoadedData(); });
    runGameSession("tiny");
    // The view is a plain struct written by the other thread, so it may be read only after the
    // join.
    watcher.join();
    ASSERT_TRUE(view.seen) << "the galaxy never went live";
    EXPECT_TRUE(view.hullThere);
    EXPECT_TRUE(view.tiedToEngineering) << "subsystems load after the technologies they are tied to";
    EXPECT_GE(view.technologies, 6u);
    const std::string text = log.text();
    for (const char* word : {"error S", "warning S", "error R", "missing effe", "Unrecognized OnLevel",
                             "Multiple instances", "Attempted to define", "Invalid value("})
        EXPECT_EQ(text.find(word), std::string::npos) << word << "\n" << text;
    // Also proves that the capture works: the searches above would pass on an empty log too.
    EXPECT_NE(text.find("Loading Sub Systems"), std::string::npos) << "information lines are on in a session";
    EXPECT_EQ(getSubSystemDefCount(), 0u) << "the session's end clears what it loaded";
    EXPECT_EQ(getTechnologyCount(), 0u);
}

} // namespace
