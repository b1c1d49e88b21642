// The action list on a network client: each request is written as the host reads it and, delivered in-process to
// the host's handler, changes the sender's own objects and nothing of another empire's.
#include <gtest/gtest.h>

#include <functional>

#include "controls/internal/action_callbacks.h"
#include "design/design_library.h"
#include "orders/form_new_fleet.h"
#include "orders/orders_library.h"
#include "script_universe/object_commands.h"
#include "tests/controls/action_list_fixture.h"
#include "tests/support/command_loopback.h"
#include "universe/docking.h"

using namespace qvtest;

namespace {

class ActionWire : public ActionListTest {
protected:
    void SetUp() override
    {
        ActionListTest::SetUp();
        us->seeAll = them->seeAll = true; // the host finds every object by its UID
        networkLink.install(&network);
    }
    void TearDown() override
    {
        networkLink.install(nullptr);
        ActionListTest::TearDown();
    }

    // What `act` sends as a network client.
    std::vector<std::vector<unsigned char>> sentBy(const std::function<void()>& act)
    {
        network.client = true;
        network.sent.clear();
        act();
        network.client = false;
        for (unsigned char channel : network.channels)
            EXPECT_EQ(channel, 0) << "every request goes on channel 0";
        network.channels.clear();
        return network.sent;
    }
    // Hands the message to the host's handler of its id, as sent by a player of `sender`.
    static bool deliver(const std::vector<unsigned char>& bytes, empire* sender)
    {
        BitStream in(bytes.data(), bytes.size(), false);
        uint8_t id = 0;
        in.ReadBits(id, 8);
        switch (id) {
        case queueSettingMessage: return applyQueueSetting(in, sender);
        case constructionMessage: return applyConstructionRequest(in, sender);
        case planetToggleMessage: {
            BitStream peek(bytes.data(), bytes.size(), false);
            uint8_t skipped = 0, code = 0;
            peek.ReadBits(skipped, 8);
            peek.ReadBits(code, 8);
            BitStream whole(bytes.data(), bytes.size(), false);
            return code == FormFleetCommand::subCode ? dispatchNetworkMessage(whole, MessageSide::host, sender)
                                                     : applyPlanetToggle(in, sender);
        }
        default: return false;
        }
    }
    // Sent once by the client: delivered from another empire it changes nothing, from the owner it applies.
    void expectOwnerOnly(const std::vector<std::vector<unsigned char>>& sent, const std::function<bool()>& applied,
                         const char* name)
    {
        ASSERT_FALSE(sent.empty()) << name << ": nothing was sent";
        for (const auto& message : sent)
            deliver(message, them);
        EXPECT_FALSE(applied()) << name << ": another empire's request changed our object";
        for (const auto& message : sent)
            EXPECT_TRUE(deliver(message, us)) << name << ": the host dropped it";
        EXPECT_TRUE(applied()) << name;
    }

    RecordingClient network;
};

TEST_F(ActionWire, ConstructionRequestsBuildOnTheSendersPlanets)
{
    registerDesignLibrary(); // the empire's structure list
    us->updateSubSystems();
    priced(L"Factory", {}, {L"Structure"});
    us->updateSubSystems();
    design(us, L"Scout", {});
    objHabitation* colony = planet(us, 8);

    const auto ships = sentBy([&] {
        list->build(colony, colony);
        setModifiers(true, false, false);
        ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildShips", buildShipsMenuId, L"Scout"));
        setModifiers(false, false, false);
    });
    ASSERT_EQ(ships.size(), 1u);
    EXPECT_EQ(colony->getBuildQueue().size(), 0u) << "a client builds nothing itself";
    expectOwnerOnly(ships, [&] { return colony->getBuildQueue().size() == 5; }, "117/4 five ships");
    colony->clearQueue();

    const auto structures = sentBy([&] {
        list->build(colony, colony);
        setModifiers(true, false, false);
        ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildStructs", buildStructsMenuId, L"Factory"));
        setModifiers(false, false, false);
    });
    ASSERT_EQ(structures.size(), 1u) << "the count goes in the one message";
    expectOwnerOnly(structures, [&] { return colony->getBuildQueue().size() == 5; }, "117/1 five structures");
}

TEST_F(ActionWire, RallyPointAppliesToTheSendersObjects)
{
    objHabitation* colony = planet(us);
    generic_object* post = warship(us, {30, 0, 0});
    selection.selected = {colony};
    const auto rally = sentBy([&] { ASSERT_TRUE(choose(colony, post, L"#RM_Rally")); });
    colony->setRally(nullptr); // the client's own copy is set too: the host's part is what is tested
    expectOwnerOnly(rally, [&] { return colony->getRally() == post; }, "118/6 rally point");
}

TEST_F(ActionWire, ColonisationMarksAndFleetsAreTheSendersOwn)
{
    objHabitation* free = planet(nullptr);
    objHabitation* alsoFree = planet(nullptr);
    planet(them);
    const auto marks = sentBy([&] { actionAutoColonizeSystem(system); });
    ASSERT_EQ(marks.size(), 2u) << "one request per free planet, not one for the system";
    for (const auto& message : marks)
        EXPECT_TRUE(deliver(message, them));
    EXPECT_FALSE(us->isColonizing(free)) << "a request marks only its sender's planets";
    for (const auto& message : marks)
        EXPECT_TRUE(deliver(message, us));
    EXPECT_TRUE(us->isColonizing(free));
    EXPECT_TRUE(us->isColonizing(alsoFree));

    registerOrderCommands();
    BitStream empty;
    empty.Write(uint8_t(136));
    empty.Write(FormFleetCommand::subCode);
    empty.Write0();
    EXPECT_FALSE(deliver({empty.GetData(), empty.GetData() + empty.GetNumberOfBytesUsed()}, us));
    EXPECT_EQ(us->getFleetCount(), 0u) << "a request naming no ship forms no fleet";

    generic_object* lead = warship(us);
    generic_object* wing = warship(us, {4, 0, 0});
    selection.selected = {lead, wing};
    CommandLoopback loop; // the fleet request is a command: it travels by the command transport
    loop.client = true;
    ASSERT_TRUE(choose(lead, lead, L"#RM_CreateFleet"));
    loop.client = false;
    EXPECT_EQ(us->getFleetCount(), 0u) << "the client forms nothing itself";
    ASSERT_EQ(loop.sent.size(), 1u);
    const std::vector<unsigned char>& fleet = loop.sent[0].bytes;
    expectOwnerOnly({fleet}, [&] { return us->getFleetCount() == 1; }, "136/2 form fleet");
    if (FleetAI* formed = us->getFleet(0))
        formed->disband();
}

} // namespace
