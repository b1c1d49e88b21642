// The action list on a network client: each request is written as the host reads it and, delivered in-process to
// the host's handler, changes the sender's own objects and nothing of another empire's.
#include <gtest/gtest.h>

#include <functional>

#include "controls/internal/action_callbacks.h"
#include "design/design_library.h"
#include "orders/form_new_fleet.h"
#include "script_universe/object_commands.h"
#include "tests/controls/action_list_fixture.h"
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
        case objectCommandMessage: return applyObjectCommand(in, sender);
        case fleetRequestMessageId: {
            uint8_t code = 0;
            in.ReadBits(code, 8);
            return code == formFleetSubCode && applyFleetFormingRequest(in, sender);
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

TEST_F(ActionWire, ParkAndUndockApplyToTheSendersObjects)
{
    generic_object* post = warship(us, {30, 0, 0});

    objHulled* cruiser = warship(us);
    selection.selected = {cruiser};
    const auto park = sentBy([&] { ASSERT_TRUE(choose(cruiser, post, L"#RM_Park")); });
    EXPECT_FALSE(moverOf(cruiser).isParked()) << "the client waits for the host's state";
    expectOwnerOnly(park, [&] { return moverOf(cruiser).isParked(); }, "139/3 park");

    objHulled* base = carrier({50, 0, 0}, us, 100);
    objHulled* docked = warship(us, {50, 0, 0});
    objHulled* second = warship(us, {50, 0, 0});
    ASSERT_TRUE(dockObject(base, docked));
    ASSERT_TRUE(dockObject(base, second));
    const auto one = sentBy([&] {
        list->build(base, base);
        ASSERT_TRUE(chooseInSubMenu(L"#RM_Undock", undockMenuId, L"1x " + docked->getHull()->name));
    });
    expectOwnerOnly(one, [&] { return base->getDockedObjects().size() == 1; }, "139/8 undock one");

    selection.selected.clear();
    const auto all = sentBy([&] { giveUnDockOrder(base); });
    expectOwnerOnly(all, [&] { return base->getDockedObjects().empty(); }, "139/1 undock all");
}

TEST_F(ActionWire, FleetsAreTheSendersOwn)
{
    network.client = false; // the host receives
    BitStream empty;
    empty.Write(fleetRequestMessageId);
    empty.Write(formFleetSubCode);
    empty.Write0();
    EXPECT_TRUE(deliver({empty.GetData(), empty.GetData() + empty.GetNumberOfBytesUsed()}, us));
    EXPECT_EQ(us->getFleetCount(), 0u) << "a request naming no ship forms no fleet";

    generic_object* lead = warship(us);
    generic_object* wing = warship(us, {4, 0, 0});
    selection.selected = {lead, wing};
    const auto fleet = sentBy([&] { ASSERT_TRUE(choose(lead, lead, L"#RM_CreateFleet")); });
    EXPECT_EQ(us->getFleetCount(), 0u) << "the client forms nothing itself";
    expectOwnerOnly(fleet, [&] { return us->getFleetCount() == 1; }, "136/2 form fleet");
    if (FleetAI* formed = us->getFleet(0))
        formed->disband();
}

} // namespace
