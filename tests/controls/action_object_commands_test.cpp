// The action list's park and undock entries are players' commands: in single play they act at once; a network
// client's reach the host, which carries them out for the sender's own objects and for no one else's.
#include <gtest/gtest.h>

#include <functional>

#include "controls/internal/action_callbacks.h"
#include "script_universe/object_commands.h"
#include "tests/controls/action_list_fixture.h"
#include "tests/support/command_loopback.h"
#include "universe/docking.h"

using namespace qvtest;

namespace {

// Each test runs a menu action with the loopback in client mode, keeps the messages it submitted,
// then hands them to the host's reader by hand, first in the name of `them` and then of `us`. The
// object's state is checked before, between and after the deliveries, so a refusal and a success
// are both seen on the same bytes.
class ActionObjectCommands : public ActionListTest {
protected:
    void SetUp() override
    {
        ActionListTest::SetUp();
        registerObjectCommands(); // the host's reader of the commands
        us->seeAll = them->seeAll = true;
    }

    // What `act` submits as a network client.
    std::vector<CommandLoopback::Sent> sentBy(const std::function<void()>& act)
    {
        commands.client = true;
        commands.sent.clear();
        act();
        // Client mode lasts only while `act` runs. An ASSERT that fails inside the lambda leaves
        // just the lambda, so the flag is still cleared here.
        commands.client = false;
        return commands.sent;
    }
    // Sent by the client: delivered from another empire's player it changes nothing, from the owner's it applies.
    void expectOwnerOnly(const std::vector<CommandLoopback::Sent>& sent, const std::function<bool()>& applied,
                         const char* name)
    {
        ASSERT_FALSE(sent.empty()) << name << ": nothing was sent";
        // `applied` has to be false before the first delivery, or the last check would prove
        // nothing. A caller whose action already changed the local object must put it back first.
        EXPECT_FALSE(applied()) << name << ": the client did not wait for the host";
        for (const CommandLoopback::Sent& message : sent)
            EXPECT_FALSE(CommandLoopback::deliver(message, them)) << name;
        EXPECT_FALSE(applied()) << name << ": another empire's request changed our object";
        for (const CommandLoopback::Sent& message : sent)
            EXPECT_TRUE(CommandLoopback::deliver(message, us)) << name << ": the host dropped it";
        EXPECT_TRUE(applied()) << name;
    }

    // A carrier of ours with two warships docked.
    objHulled* loadedCarrier()
    {
        objHulled* base = carrier({50, 0, 0}, us, 100);
        docked = {warship(us, {50, 0, 0}), warship(us, {50, 0, 0})};
        redock(base);
        return base;
    }
    void redock(objHulled* base)
    {
        // Only ships without a container are docked, so this serves both for loading a fresh
        // carrier and for restoring one that has been emptied.
        for (objHulled* ship : docked) {
            if (!ship->getContainer()) {
                EXPECT_TRUE(dockObject(base, ship));
            }
        }
    }

    std::vector<objHulled*> docked;

    CommandLoopback commands;
};

TEST_F(ActionObjectCommands, ParkAndUndockReachTheHostForTheSendersObjectsOnly)
{
    generic_object* post = warship(us, {30, 0, 0});
    objHulled* cruiser = warship(us);
    selection.selected = {cruiser};
    const auto park = sentBy([&] { ASSERT_TRUE(choose(cruiser, post, L"#RM_Park")); });
    expectOwnerOnly(park, [&] { return moverOf(cruiser).isParked(); }, "park");

    objHulled* base = loadedCarrier();
    selection.selected.clear();
    const auto one = sentBy([&] {
        list->build(base, base);
        ASSERT_TRUE(chooseInSubMenu(L"#RM_Undock", undockMenuId, L"1x " + docked[0]->getHull()->name));
    });
    EXPECT_EQ(one.size(), 1u);
    expectOwnerOnly(one, [&] { return docked[0]->getContainer() == nullptr; }, "undock one");

    // A second carrier replaces the ships in `docked`, so the redock below works on this pair and
    // not on the ship undocked above.
    base = loadedCarrier();
    const auto all = sentBy([&] { giveUnDockOrder(base); });
    EXPECT_TRUE(base->getDockedObjects().empty()) << "the client's replica undocks at once too";
    // The replica has already let its ships go. Docking them again makes the state differ from the
    // expected result before the messages are delivered.
    redock(base);
    EXPECT_EQ(all.size(), 1u);
    expectOwnerOnly(all, [&] { return base->getDockedObjects().empty(); }, "undock all");
}

TEST_F(ActionObjectCommands, InSinglePlayTheyActAtOnce)
{
    generic_object* post = warship(us, {30, 0, 0});
    objHulled* cruiser = warship(us);
    selection.selected = {cruiser};
    ASSERT_TRUE(choose(cruiser, post, L"#RM_Park"));
    EXPECT_TRUE(moverOf(cruiser).isParked());
    ASSERT_TRUE(choose(cruiser, post, L"#RM_Park"));
    EXPECT_FALSE(moverOf(cruiser).isParked()) << "the entry flips the state";

    objHulled* base = loadedCarrier();
    selection.selected.clear();
    giveUnDockOrder(base);
    EXPECT_TRUE(base->getDockedObjects().empty());
    // Client mode is never on in this test, so the empty list covers both park choices as well as
    // the undocking.
    EXPECT_TRUE(commands.sent.empty());

    objHulled* theirs = carrier({80, 0, 0}, them, 100);
    ASSERT_TRUE(dockObject(theirs, warship(them, {80, 0, 0})));
    giveUnDockOrder(theirs);
    EXPECT_EQ(theirs->getDockedObjects().size(), 1u) << "only the player's own carriers";
}

} // namespace
