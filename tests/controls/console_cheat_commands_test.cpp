// The cheats on a small game: destroying, changing owners, flagging and listing what a selected ship holds, and
// saving from the console on a client.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <cstdio>

#include "controls/console.h"
#include "controls/console_commands.h"
#include "controls/console_network.h"
#include "controls/controls_state.h"
#include "design/subsystem.h"
#include "render/objects/graphics_object.h"
#include "render/view/selection.h"
#include "tests/orders/orders_fixture.h"
#include "tests/support/log_capture.h"
#include "universe/hulled.h"
#include "universe/sys_ref.h"
#include "universe/universe_state.h"

namespace {

// Overrides the role alone; the rest of the network interface keeps the behaviour of its base
// class.
class ClientRole : public ConsoleNetwork {
public:
    bool isClient() const override { return true; }
};

class ConsoleCheats : public qvtest::OrdersTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it supplies the galaxy that is made current below.
        OrdersTest::SetUp();
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        initConsole();
        registerConsoleCommands();
        controlsState.cheatsEnabled = true;
        universeState.currentGalaxy = galaxy;
    }
    void TearDown() override
    {
        universeState.currentGalaxy = nullptr;
        controlsState.cheatsEnabled = false;
        consoleNetwork.install(nullptr);
        // The selection is emptied before the graphics are removed, so it never refers to graphics
        // that are gone. The device follows, since the graphics' nodes hang in its scene, and the
        // base fixture tears down its objects last.
        selectOnly(nullptr);
        for (generic_object* object : shown)
            object->getGraphics()->remove(true);
        device->drop();
        OrdersTest::TearDown();
    }
    // Gives the object graphics and makes it the one selected object.
    void select(generic_object* object)
    {
        // An object selected twice keeps its first graphics and enters the list once, so TearDown
        // removes them once.
        if (!object->getGraphics()) {
            object->setGraphics(new graphicsObject(object, device->getSceneManager()->addEmptySceneNode()));
            shown.push_back(object);
        }
        selectOnly(sceneGraphics(object->getGraphics()));
    }
    static std::vector<std::wstring> run(const std::wstring& line)
    {
        // Old lines go first, so the result holds just what this one command printed; an empty
        // vector means that it said nothing.
        clearConsoleLines();
        runConsoleCommand(line, false);
        return consoleLines();
    }

    irr::IrrlichtDevice* device = nullptr;
    std::vector<generic_object*> shown;
};

TEST_F(ConsoleCheats, DestroyQueuesALoudDestructionOfTheSelectionOrOneObject)
{
    objHulled* selected = ship({0, 0, 0}, us);
    objHulled* byUid = ship({50, 0, 0}, us);
    // Set beforehand so that the test can see the command clear it.
    selected->setFlag(objSilentDestroy, true);
    select(selected);
    // An argument replaces the selection as the target even when it matches no object, so the
    // selected ship must stay untouched here.
    EXPECT_TRUE(run(L"destroy 0").empty());
    EXPECT_FALSE(selected->getFlag(objQueueDestroy)) << "UID 0 names nothing";
    EXPECT_FALSE(byUid->getFlag(objQueueDestroy));

    EXPECT_TRUE(run(L"destroy").empty());
    EXPECT_TRUE(selected->getFlag(objQueueDestroy));
    EXPECT_FALSE(selected->getFlag(objSilentDestroy)) << "destroyed with its explosion";
    EXPECT_FALSE(byUid->getFlag(objQueueDestroy));
    run(L"destroy " + std::to_wstring(byUid->getUID()));
    EXPECT_TRUE(byUid->getFlag(objQueueDestroy));
    // Both marks are taken back so that the base fixture does not tear down ships still queued for
    // destruction.
    selected->setFlag(objQueueDestroy, false);
    byUid->setFlag(objQueueDestroy, false);
}

TEST_F(ConsoleCheats, SetOwnerTakesTheLowEightBitsOfTheId)
{
    objHulled* unit = ship({0, 0, 0}, us);
    select(unit);
    run(L"set_owner 258"); // 258 & 255 = 2
    EXPECT_EQ(unit->getOwner(), them);
    // An id below 256 passes the mask unchanged: 1 & 255 = 1.
    run(L"set_owner 1");
    EXPECT_EQ(unit->getOwner(), us);
}

TEST_F(ConsoleCheats, ListSystemsLogsEachSubsystemInItsState)
{
    objHulled* unit = ship({0, 0, 0}, us, 10, 1, {}, 100);
    ASSERT_EQ(unit->getSubSystemCount(), 1u);
    SysRef* ref = unit->getSubSystem(0);
    // 12.5 is exact in binary, so the three decimals in the expected text do not depend on
    // rounding.
    ref->HP = 12.5f;
    // The level is read from the subsystem itself, so the expected text follows whatever level the
    // fixture's ship was given.
    char level[16];
    std::snprintf(level, sizeof level, "%.0f", double(ref->system->get_level()));
    const std::string head = std::string("Cannon L") + level + " - HP: 12.500";

    EXPECT_EQ(run(L"list_systems"),
              std::vector<std::wstring>{L"list_systems may only be used with a hulled object selected"});
    // A system is an object but not a hulled one, and gets the same refusal as an empty selection.
    select(system);
    EXPECT_EQ(run(L"list_systems"),
              std::vector<std::wstring>{L"list_systems may only be used with a hulled object selected"});
    select(unit);
    const struct {
        int32_t state;
        std::string line;
    } cases[] = {
        {SS_Active, head + "\n"},
        {SS_Disabled, head + " - DISABLED\n"},
        {SS_Destroyed, head + " - DESTROYED\n"},
    };
    for (const auto& c : cases) {
        ref->state = c.state;
        // A fresh capture for each state keeps the earlier listing out of the comparison. The
        // listing goes to the log, while the refusals above are console lines.
        qvtest::LogCapture log;
        run(L"list_systems");
        EXPECT_EQ(log.text(), c.line);
    }
}

TEST_F(ConsoleCheats, FlagsAndLookUpsNeedTheirObject)
{
    objHulled* unit = ship({0, 0, 0}, us);
    EXPECT_TRUE(run(L"dbg_flag").empty()) << "nothing selected: nothing flagged";
    select(unit);
    run(L"dbg_flag");
    EXPECT_TRUE(unit->getFlag(objDbgFlag));
    EXPECT_EQ(run(L"zoom_to 999999"), std::vector<std::wstring>{L"No object found with that UID"});
    EXPECT_EQ(run(L"list_stats"), std::vector<std::wstring>{L"No stat manager associated with the object"});
    EXPECT_EQ(run(L"add_emp_stat Gold 5"), std::vector<std::wstring>{L"No active empire"});
    // The same command that was just refused now has an empire to work on. Amounts add up instead
    // of replacing each other: 5 + 2.5 = 7.5.
    setActiveEmpire(us);
    run(L"add_emp_stat Gold 5");
    run(L"add_emp_stat Gold 2.5");
    EXPECT_DOUBLE_EQ(us->getStat(L"Gold"), 7.5);
    run(L"emp_see_all 1");
    EXPECT_TRUE(us->seesAll());
    run(L"emp_see_all 0");
    EXPECT_FALSE(us->seesAll());
    // The active empire is global and TearDown does not reset it, so it is cleared here.
    setActiveEmpire(nullptr);
}

TEST_F(ConsoleCheats, SavingIsRefusedForAFolderAndOnAClient)
{
    EXPECT_EQ(run(L"save_game ../elsewhere"), std::vector<std::wstring>{L"May not specify a directory with saves"});
    ClientRole client;
    consoleNetwork.install(&client);
    // A plain name gets past the folder check, so this answer comes from the role.
    EXPECT_EQ(run(L"save_game game1"), std::vector<std::wstring>{L"Only the server may save the game"});
    // SetUp switched the cheats on, yet a client is still refused: the switch alone is not enough.
    EXPECT_EQ(run(L"list_states"), std::vector<std::wstring>{L"  sv_cheats must be enabled to use this command"});
}

}
