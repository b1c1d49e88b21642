// What a client does with the host's owner, docking and destruction messages (138 sub-codes 0 to 2, and 124), and
// that a host takes none of them from a client.
#include <gtest/gtest.h>

#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "tests/universe/mover_fixture.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/docking.h"
#include "universe/fake_mobile_mover.h"
#include "universe/internal/object_update_message.h"
#include "universe/object_registry.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

// Builds host messages bit by bit, passes them through the network dispatcher and checks what they
// do to objects in a small test universe. The fixture installs fake empires and a client link,
// then registers the message handler. Each test writes a message, and `deliver` reads it from its
// first byte as a client or as a host, so one message can be sent several times. Beside each
// accepted message stand ones that must be refused, because they reach the wrong side, stop too
// early or repeat what is already done.
class ClientLink : public NetworkLink {
public:
    bool isClient() const override { return true; }
};

class ObjectUpdateTest : public MoverTest {
protected:
    void SetUp() override
    {
        MoverTest::SetUp();
        empireLink.install(&empires);
        networkLink.install(&client);
        registerObjectUpdateMessage();
    }
    void TearDown() override
    {
        // The base goes down first, so whatever it destroys can still reach its owner through the
        // empire link.
        MoverTest::TearDown();
        empireLink.install(nullptr);
    }

    static void startUpdate(BitStream& out, const generic_object& object, uint8_t code)
    {
        // Every 138 message opens the same way: eight bits of message number, the compact UID of
        // the object it is about, eight bits of sub-code. The caller appends what its sub-code
        // needs.
        out.WriteBits(138, 8);
        writeCompactUint(out, object.getUID());
        out.WriteBits(code, 8);
    }
    static bool deliver(const BitStream& message, MessageSide side = MessageSide::client)
    {
        BitStream in(message.GetData(), message.GetNumberOfBytesUsed(), true);
        return dispatchNetworkMessage(in, side, nullptr);
    }
    Body* addReplica(const vector3df& at) { return addBody(kindHulled, at, std::make_unique<FakeMobileMover>()); }

    FakeEmpires empires;
    ClientLink client;
};

TEST_F(ObjectUpdateTest, AnOwnerChangeGivesTheNamedEmpireOrTheSpaceEmpire)
{
    struct Case {
        uint8_t wireID;
        int expected;
    };
    // 131 is the wire's "no owner"; an id no empire has is as good as none.
    const Case cases[] = {{1, 1}, {2, 2}, {255, 255}, {131, 255}, {77, 255}};
    Body* ship = addReplica({});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.wireID));
        // The ship starts with an owner other than the expected one: two() when one() is expected,
        // otherwise one(). A message that did nothing would therefore fail the check.
        ship->setOwner(empires.one() == empires.get(c.expected) ? empires.two() : empires.one());
        BitStream message;
        startUpdate(message, *ship, 0);
        message.WriteBits(c.wireID, 8);
        EXPECT_TRUE(deliver(message));
        EXPECT_EQ(ship->getOwner(), empires.get(c.expected));
    }

    // A host never takes it from a client, nor a short message anywhere.
    ship->setOwner(empires.one());
    BitStream message;
    startUpdate(message, *ship, 0);
    message.WriteBits(2, 8);
    EXPECT_FALSE(deliver(message, MessageSide::host));
    EXPECT_EQ(ship->getOwner(), empires.one());
    BitStream cut;
    // The header is whole but the owner byte is missing, so the reader has to notice the end
    // before it touches the owner.
    startUpdate(cut, *ship, 0);
    EXPECT_FALSE(deliver(cut));
    EXPECT_EQ(ship->getOwner(), empires.one());
}

TEST_F(ObjectUpdateTest, ADockedReplicaLeavesAtTheHostsPlaceAndHeading)
{
    Body* carrier = addBody(kindHulled, {100, 0, 0}, nullptr, 20);
    Body* ship = addReplica({130, 0, 0});
    BitStream docked;
    startUpdate(docked, *ship, 1);
    writeCompactUint(docked, carrier->getUID());
    ASSERT_TRUE(deliver(docked)) << "a client docks whatever the bay holds: the host decided";
    EXPECT_EQ(ship->getContainer(), carrier);
    ASSERT_EQ(carrier->getDockedObjects().size(), 1u);
    // The same bytes are refused the second time because the ship now has a container.
    EXPECT_FALSE(deliver(docked)) << "already docked";

    BitStream undocked;
    // Undocking names the carrier in the header and the ship in the body, the reverse of docking,
    // where the header names the ship.
    startUpdate(undocked, *carrier, 2);
    writeCompactUint(undocked, ship->getUID());
    undocked.WriteVector({90, 5, -12});
    undocked.Write(135.f);
    // Tries each shorter length, from the message number alone up to one byte less than the whole,
    // so a cut inside any field is covered.
    for (size_t cut = 1; cut < undocked.GetNumberOfBytesUsed(); ++cut) {
        BitStream in(undocked.GetData(), cut, true);
        EXPECT_FALSE(dispatchNetworkMessage(in, MessageSide::client, nullptr)) << cut;
    }
    EXPECT_EQ(ship->getContainer(), carrier) << "a cut message undocks nothing";
    ASSERT_TRUE(deliver(undocked));
    EXPECT_EQ(ship->getContainer(), nullptr);
    EXPECT_TRUE(carrier->getDockedObjects().empty());
    EXPECT_EQ(ship->getParent(), system);
    EXPECT_NEAR(ship->position.getDistanceFrom({90, 5, -12}), 0, 0.1);
    // The single float after the vector is the heading in degrees: 135 becomes the turn about Y,
    // with X and Z at 0.
    EXPECT_EQ(ship->rotation, vector3df(0, 135, 0));
    // The replica mover starts over from the new place: a tick keeps the ship there.
    ship->getMover()->tick(0.1f, *ship);
    EXPECT_NEAR(ship->position.getDistanceFrom({90, 5, -12}), 0, 0.1);

    BitStream self;
    startUpdate(self, *ship, 1);
    writeCompactUint(self, ship->getUID());
    EXPECT_FALSE(deliver(self)) << "an object never docks at itself";
}

TEST_F(ObjectUpdateTest, ADestroyedObjectDiesOnTheClientOnly)
{
    Body* ship = addReplica({});
    const unsigned uid = ship->getUID();
    BitStream killed, unknown;
    // The two messages differ only in their UID. This one carries the UID as a plain 32-bit value,
    // not in the compact form of the 138 messages.
    for (auto [out, id] : {std::pair{&killed, uid}, std::pair{&unknown, uid + 1000}}) {
        out->WriteBits(124, 8);
        out->Write(uint32_t(id));
        out->WriteBits(1, 1);
    }
    EXPECT_FALSE(deliver(killed, MessageSide::host)) << "a client never destroys the host's objects";
    ASSERT_NE(getObjectByID(uid), nullptr);
    releaseObject(getObjectByID(uid));

    BitStream cut;
    cut.WriteBits(124, 8);
    // Sixteen bits of UID where the message has thirty-two.
    cut.WriteBits(uid, 16);
    EXPECT_FALSE(deliver(cut));
    EXPECT_TRUE(deliver(unknown)) << "an unknown object: nothing happens";
    EXPECT_TRUE(deliver(killed));
    EXPECT_EQ(getObjectByID(uid), nullptr) << "killed: out of the registry";
}

} // namespace
} // namespace qvtest
