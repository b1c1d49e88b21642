// Message 146 on the host: a player changes only its own fleets and ships, forged IDs and counts change nothing,
// and the host tells the owner what it did; on a client, the host's word changes the mirror.
#include <gtest/gtest.h>

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "app/network_messages.h"
#include "orders/orders_library.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "tests/orders/fleet_fixture.h"
#include "tests/support/command_loopback.h"

namespace qvtest {
namespace {

// Every test starts from one hosted fleet, lead commanding wing, with a foreign ship nearby.
// Requests go in through deliver(), and what the host sends back collects in host.sent, so a test
// checks the fleet and the replies together.
class FleetMessages : public FleetTest {
protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        registerOrderCommands();
        // The link goes in before the fleet is made, because only a hosted game yields a
        // SyncedFleetAI; without it the cast below would give null.
        networkLink.install(&host);
        lead = ship({0, 0, 0}, us);
        wing = ship({-10, 0, 0}, us);
        theirs = ship({30, 0, 0}, them);
        fleet = dynamic_cast<SyncedFleetAI*>(fleetOf(lead, {wing}));
        ASSERT_NE(fleet, nullptr) << "a hosted game makes synchronised fleets";
        // Drops whatever the setup itself made the host send, so that the tests can count messages
        // from zero.
        host.sent.clear();
    }

    void TearDown() override
    {
        // The fixture cleans up while the recorder is still installed. The link is cleared
        // afterwards, before host dies with this object, so that it keeps no pointer to it.
        FleetTest::TearDown();
        networkLink.install(nullptr);
    }

    // A message as a player of `sender` sends it (or the host, to a client's mirror): the header and whatever
    // `body` writes.
    static bool deliver(uint8_t subCode, uint32_t id, empire* sender, const std::function<void(BitStream&)>& body,
                        MessageSide side = MessageSide::host)
    {
        BitStream stream;
        // The header is the message id, the sub-code, then the fleet ID as a plain 32-bit value;
        // ships in a body are written as compact UIDs instead.
        stream.Write(fleetMessageId);
        stream.Write(subCode);
        stream.Write(id);
        // A null body sends the header alone. That is a complete give-up or dissolution, but a
        // truncated message for a sub-code that expects data.
        if (body)
            body(stream);
        return dispatchNetworkMessage(stream, side, sender);
    }
    uint32_t ownID() const { return uint32_t(fleet->ID); }
    static std::function<void(BitStream&)> ref(const generic_object* object)
    {
        // The UID is read when deliver() runs the body, not when ref() is called, so the object
        // must still be alive then.
        return [object](BitStream& s) { writeCompactUint(s, object->getUID()); };
    }

    RecordingHost host;
    generic_object* lead = nullptr;
    generic_object* wing = nullptr;
    generic_object* theirs = nullptr;
    SyncedFleetAI* fleet = nullptr;
};

TEST_F(FleetMessages, TheOwnerRenamesAndReformsItsFleetAndHearsTheHostsEcho)
{
    EXPECT_TRUE(deliver(fleetNewName, ownID(), us, [](BitStream& s) { writeWideString(s, L"Lances"); }));
    EXPECT_EQ(fleet->getName(), L"Lances");
    EXPECT_TRUE(deliver(fleetFormationType, ownID(), us, [](BitStream& s) { s.Write(uint8_t(FF_Box)); }));
    EXPECT_EQ(fleet->getFormationType(), FF_Box);
    // Each accepted request brings one echo to the owner, so two here, in the order of the
    // requests. Byte 0 is the message id and byte 1 the sub-code, as in the header deliver()
    // writes.
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0].to, us);
    EXPECT_EQ(host.sent[0].bytes[0], fleetMessageId);
    EXPECT_EQ(host.sent[0].bytes[1], fleetNewName);
}

// Each case is a message that must be dropped whole: the fleet stays as it was.
TEST_F(FleetMessages, ForgedOrForeignChangesChangeNothing)
{
    generic_object* spare = ship({-20, 0, 0}, us);
    struct Case {
        const char* name;
        uint8_t subCode;
        // When set, the test adds 1000 to the real ID, which no fleet in this test has.
        bool forgedID;
        empire* sender;
        std::function<void(BitStream&)> body;
    };
    // Each case spoils one thing and keeps the rest valid: the fleet ID, the sender, the owner of
    // the named ship, a sub-code that only the host may use, or the length. The last one is the
    // owner's own request with the formation byte left out.
    const Case cases[] = {
        {"a fleet ID nobody has", fleetNewName, true, us, [](BitStream& s) { writeWideString(s, L"X"); }},
        {"another empire renames our fleet", fleetNewName, false, them, [](BitStream& s) { writeWideString(s, L"X"); }},
        {"another empire adds its ship to our fleet", fleetMemberAdded, false, them, ref(theirs)},
        {"we add another empire's ship", fleetMemberAdded, false, us, ref(theirs)},
        {"another empire takes our member out", fleetMemberRemoved, false, them, ref(wing)},
        {"another empire makes our commander give up", fleetGiveUpCommand, false, them, nullptr},
        {"another empire changes the formation", fleetFormationType, false, them, [](BitStream& s) { s.Write(uint8_t(2)); }},
        {"a player claims the host's hand-over", fleetCommandHandedOver, false, us, ref(wing)},
        {"a player claims the host's dissolution", fleetDissolved, false, us, nullptr},
        {"no sender", fleetNewName, false, nullptr, [](BitStream& s) { writeWideString(s, L"X"); }},
        {"a short message", fleetFormationType, false, us, nullptr},
    };
    // All cases share one fleet, so a change that slips through also fails the cases after it; the
    // first trace reported is the one to look at.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(deliver(c.subCode, c.forgedID ? ownID() + 1000 : ownID(), c.sender, c.body));
        EXPECT_EQ(fleet->getCommander(), lead);
        EXPECT_EQ(fleet->getMemberCount(), 1u);
        EXPECT_EQ(fleet->getMember(0), wing);
        EXPECT_EQ(fleet->getName(), L"#Fleet1");
        EXPECT_EQ(fleet->getFormationType(), FF_Wall);
        EXPECT_EQ(aiOf(spare).fleet, nullptr);
        // A refused message gets no answer at all, not even to its sender.
        EXPECT_TRUE(host.sent.empty());
    }
}

TEST_F(FleetMessages, CommandGivenUpByItsOwnerPassesToTheMember)
{
    EXPECT_TRUE(deliver(fleetGiveUpCommand, ownID(), us, nullptr));
    EXPECT_EQ(fleet->getCommander(), wing);
    // The player's request and the host's report use different sub-codes: a give-up comes in, a
    // hand-over goes out. The same hand-over is refused when a player sends it.
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].bytes[1], fleetCommandHandedOver);
}

// A client's player asks; the host's word changes the client's copy. (One process plays both: the fleet is the
// host's and the client's copy alike.)
TEST_F(FleetMessages, AClientAsksForItsOwnChangesAndTheHostsWordChangesItsCopy)
{
    CommandLoopback loop;
    // Only the two setters run in the client's role. The flag goes back before anything is
    // delivered, so the captured requests are then handled as the host would.
    loop.client = true;
    fleet->setName(L"Lances");
    fleet->setFormationType(FF_Box);
    loop.client = false;
    EXPECT_EQ(fleet->getName(), L"#Fleet1") << "a client waits for the host's word on the name";
    EXPECT_EQ(fleet->getFormationType(), FF_Box) << "a client shows its new formation at once";
    // Both setters send a request, including the formation change that already shows locally.
    ASSERT_EQ(loop.sent.size(), 2u);
    EXPECT_TRUE(host.sent.empty()) << "a client reports nothing";

    // Replays the captured rename on the host's side with us as its sender; only this changes the
    // name.
    EXPECT_TRUE(CommandLoopback::deliver(loop.sent[0], us));
    EXPECT_EQ(fleet->getName(), L"Lances") << "the request carries the wanted name";

    // The host's word carries no sender. A null sender is accepted on the client side, while the
    // host side refuses the same rename without one.
    EXPECT_TRUE(deliver(fleetNewName, ownID(), nullptr, [](BitStream& s) { writeWideString(s, L"Echo"); },
                        MessageSide::client));
    EXPECT_EQ(fleet->getName(), L"Echo");
    EXPECT_TRUE(deliver(fleetMemberRemoved, ownID(), nullptr, ref(wing), MessageSide::client));
    EXPECT_EQ(fleet->getMemberCount(), 0u);
    EXPECT_FALSE(deliver(fleetGiveUpCommand, ownID(), nullptr, nullptr, MessageSide::client))
        << "a give-up is a player's, never the host's word";
    EXPECT_EQ(fleet->getCommander(), lead);
}

struct FullStateCase {
    const char* name;
    bool ownCommander;
    uint32_t memberCount; // written as the count; only the real members follow
    // Expected both as the result of deliver() and as whether the commander ends up leading a
    // fleet.
    bool made;
};

TEST_F(FleetMessages, AReportedFleetIsMadeOnlyForTheSendersShipWithABoundedCountAndTheHostsID)
{
    const FullStateCase cases[] = {
        {"another empire's ship as commander", false, 1, false},
        {"a member count far beyond the message", true, 0xFFFFFFFFu, false},
        {"our own ship, proposing a taken ID", true, 1, true},
    };
    for (const FullStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh ships for each case, so that a handler left by one case cannot affect the next.
        generic_object* commander = c.ownCommander ? ship({50, 0, 0}, us) : ship({50, 0, 0}, them);
        generic_object* member = ship({60, 0, 0}, us);
        host.sent.clear();
        // The body is the commander's UID, the formation, one flag bit, the name, the member
        // count, then one UID per member. The ID in the header is ownID(), which the fixture's
        // fleet already holds, so the accepted case must be given another.
        const bool applied = deliver(fleetFullState, ownID(), us, [&](BitStream& s) {
            writeCompactUint(s, commander->getUID());
            s.Write(uint8_t(FF_Wedge));
            s.WriteBit(true);
            writeWideString(s, L"Claimed");
            // The count is the sender's claim: 0xFFFFFFFF announces over four billion members
            // while a single UID follows, and the host must refuse the whole report.
            s.Write(c.memberCount);
            writeCompactUint(s, member->getUID());
        });
        EXPECT_EQ(applied, c.made);
        auto* reported = dynamic_cast<SyncedFleetAI*>(commander->getAI());
        EXPECT_EQ(reported != nullptr, c.made);
        if (!reported) {
            // A refused report leaves the named member alone too, not just the commander.
            EXPECT_EQ(aiOf(member).fleet, nullptr);
            continue;
        }
        EXPECT_NE(reported->ID, fleet->ID) << "the host gives its own ID";
        // The lookup returns the fleet with a hold added for the caller, hence the drop below;
        // without it the fleet would never be freed.
        FleetAI* found = findFleetByID(reported->ID);
        EXPECT_EQ(found, reported) << "a clash never leaves the fleet outside the map";
        if (found)
            found->drop();
        EXPECT_EQ(reported->getMember(0), member);
        EXPECT_EQ(reported->getFormationType(), FF_Wedge);
        EXPECT_TRUE(reported->synced);
        ASSERT_FALSE(host.sent.empty()) << "the owner hears the fleet's real state";
        // The test takes its own hold before listing the fleet in made.
        reported->grab();
        made.push_back(reported);
    }
}

} // namespace
} // namespace qvtest
