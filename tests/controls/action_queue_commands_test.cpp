// The action list's queue commands (ships, structures, rally points, governors, colonisation marks) on a network
// client: each goes as its kind's message, the client shows what it asked for meanwhile, and the host, through the
// message table, changes the sender's own objects and nothing of another empire's.
#include <gtest/gtest.h>

#include <functional>

#include "controls/internal/action_callbacks.h"
#include "design/design_library.h"
#include "design/subsystem_def.h"
#include "empire/build_priorities.h"
#include "script_universe/queue_commands.h"
#include "tests/controls/action_list_fixture.h"
#include "tests/support/command_loopback.h"
#include "universe/object_lock_guard.h"

using namespace qvtest;

namespace {

class NoRules : public build_priorities {
public:
    bool evaluate(objHabitation*) override { return false; }
    void save(SaveFileWriter&) const override {}
};

class ActionQueueCommands : public ActionListTest {
protected:
    void SetUp() override
    {
        ActionListTest::SetUp();
        us->seeAll = them->seeAll = true; // the host finds every object by its UID
        registerQueueCommands();
    }

    // What `act` sends as a network client, each of the kind named.
    std::vector<CommandLoopback::Sent> sentBy(const std::function<void()>& act, const CommandKind& kind)
    {
        loop.client = true;
        loop.sent.clear();
        act();
        loop.client = false;
        for (const CommandLoopback::Sent& message : loop.sent)
            EXPECT_EQ(message.kind, &kind) << kind.name;
        return loop.sent;
    }
    // Sent by the client: after `reset`, delivered from another empire it changes nothing, from the owner it
    // applies.
    void expectOwnerOnly(const std::vector<CommandLoopback::Sent>& sent, const std::function<void()>& reset,
                         const std::function<bool()>& applied, const char* name)
    {
        ASSERT_FALSE(sent.empty()) << name << ": nothing was sent";
        reset();
        for (const auto& message : sent)
            CommandLoopback::deliver(message, them);
        EXPECT_FALSE(applied()) << name << ": another empire's request changed our object";
        for (const auto& message : sent)
            EXPECT_TRUE(CommandLoopback::deliver(message, us)) << name << ": the host dropped it";
        EXPECT_TRUE(applied()) << name;
    }
    static void emptyQueue(generic_object* object)
    {
        ObjectLockGuard hold(*object);
        object->emptyQueue();
    }

    CommandLoopback loop;
};

TEST_F(ActionQueueCommands, ConstructionRequestsBuildOnTheSendersPlanets)
{
    registerDesignLibrary(); // the empire's structure list
    us->updateSubSystems();
    priced(L"Factory", {}, {L"Structure"});
    us->updateSubSystems();
    design(us, L"Scout", {});
    objHabitation* colony = planet(us, 8);

    const auto ships = sentBy(
        [&] {
            list->build(colony, colony);
            setModifiers(true, false, false);
            ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildShips", buildShipsMenuId, L"Scout"));
            setModifiers(false, false, false);
        },
        BuildShipsCommand::kind_);
    ASSERT_EQ(ships.size(), 1u) << "the count goes in the one message";
    EXPECT_EQ(colony->getBuildQueue().size(), 5u) << "the client shows what it asked for";
    expectOwnerOnly(ships, [&] { emptyQueue(colony); }, [&] { return colony->getBuildQueue().size() == 5; },
                    "117/4 five ships");

    const auto structures = sentBy(
        [&] {
            list->build(colony, colony);
            setModifiers(true, false, false);
            ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildStructs", buildStructsMenuId, L"Factory"));
            setModifiers(false, false, false);
        },
        BuildStructuresCommand::kind_);
    ASSERT_EQ(structures.size(), 1u) << "the count goes in the one message";
    expectOwnerOnly(structures, [&] { emptyQueue(colony); }, [&] { return colony->getBuildQueue().size() == 5; },
                    "117/1 five structures");
}

// Ships spread over a system's planets are asked of the host one by one; a client once queued them on its replica,
// which keeps no queue of its own, and so built nothing.
TEST_F(ActionQueueCommands, ShipsSpreadOverASystemAreAskedOfTheHost)
{
    registerDesignLibrary(); // the structure's definition
    const SubSystemDef* factory = priced(L"Factory", {}, {L"Structure"});
    design(us, L"Scout", {});
    objHabitation* first = planet(us);
    objHabitation* second = planet(us);
    // Planets are chosen by their structures for each item queued.
    first->addStructure(factory);
    second->addStructure(factory);
    const auto ships = sentBy(
        [&] {
            list->build(first, system);
            setModifiers(true, false, false);
            ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildShipsBest", buildShipsMenuId, L"Scout"));
            setModifiers(false, false, false);
        },
        BuildShipsCommand::kind_);
    EXPECT_EQ(ships.size(), 5u);
    expectOwnerOnly(ships,
                    [&] {
                        emptyQueue(first);
                        emptyQueue(second);
                    },
                    [&] { return first->getBuildQueue().size() + second->getBuildQueue().size() == 5; },
                    "117/4 ships of a system");
}

TEST_F(ActionQueueCommands, RallyPointsAndGovernorsAreTheSendersOwn)
{
    objHabitation* colony = planet(us);
    generic_object* post = warship(us, {30, 0, 0});
    selection.selected = {colony};
    const auto rally = sentBy([&] { ASSERT_TRUE(choose(colony, post, L"#RM_Rally")); }, RallyPointCommand::kind_);
    EXPECT_EQ(colony->getRally(), post) << "the client shows the rally point at once";
    expectOwnerOnly(rally, [&] { colony->setRally(nullptr); }, [&] { return colony->getRally() == post; },
                    "118/6 rally point");

    us->setBuildList(L"Farmer", new NoRules);
    loop.sent.clear();
    loop.client = true;
    list->build(colony, colony);
    ASSERT_TRUE(chooseInSubMenu(L"#RM_Governor", governorMenuId, L"#PG_Farmer"));
    loop.client = false;
    ASSERT_EQ(loop.sent.size(), 2u) << "the type, then the switch";
    EXPECT_EQ(loop.sent[0].kind, &GovernorTypeCommand::kind_);
    EXPECT_EQ(loop.sent[1].kind, &UseGovernorCommand::kind_);
    EXPECT_TRUE(colony->usesGovernor()) << "the client shows its governor at once";
    expectOwnerOnly(
        loop.sent,
        [&] {
            colony->setUseGovernor(false);
            colony->setGovernorType(L"Other");
        },
        [&] { return colony->usesGovernor() && *colony->getGovernorType() == L"Farmer"; }, "118/4 and 118/1 governor");
}

TEST_F(ActionQueueCommands, ColonisationMarksAreTheSendersOwn)
{
    objHabitation* free = planet(nullptr);
    objHabitation* alsoFree = planet(nullptr);
    planet(them);
    const auto marks = sentBy([&] { actionAutoColonizeSystem(system); }, ColonizeMarkCommand::kind_);
    ASSERT_EQ(marks.size(), 2u) << "one request per free planet, not one for the system";
    us->removeColonizing(free);
    us->removeColonizing(alsoFree);
    for (const auto& message : marks)
        EXPECT_TRUE(CommandLoopback::deliver(message, them));
    EXPECT_FALSE(us->isColonizing(free)) << "a request marks only its sender's planets";
    EXPECT_TRUE(them->isColonizing(free));
    for (const auto& message : marks)
        EXPECT_TRUE(CommandLoopback::deliver(message, us));
    EXPECT_TRUE(us->isColonizing(free));
    EXPECT_TRUE(us->isColonizing(alsoFree));

    // In single play the marks are set at once, but not on a planet a colony ship of ours has claimed.
    us->removeColonizing(free);
    us->removeColonizing(alsoFree);
    us->claimColonizeTarget(alsoFree);
    actionAutoColonizeSystem(system);
    EXPECT_TRUE(us->isColonizing(free));
    EXPECT_FALSE(us->isColonizing(alsoFree));
    EXPECT_TRUE(loop.sent.size() == 2u) << "single play sends nothing";
}

} // namespace
