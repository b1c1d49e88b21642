// Shared pieces of the fleet tests: the empires' fleet link installed, fleets made as the empires make them, and a
// host that records what it tells each empire's player.
#pragma once
#include <vector>

#include "empire/fleet_link.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_registry.h"
#include "orders/internal/empire_fleet_link.h"
#include "tests/orders/orders_fixture.h"
#include "universe/network_link.h"

namespace qvtest {

// A hosting server that keeps each message it sends to one empire's player.
class RecordingHost : public NetworkLink {
public:
    bool isServer() const override { return true; }
    void sendToEmpire(BitStream& message, const empire* owner) override
    {
        sent.push_back({owner, {message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()}});
    }
    struct Sent {
        const empire* to;
        std::vector<unsigned char> bytes;
    };
    std::vector<Sent> sent;
};

// A fleet led by `lead` with `members` as members, listed with the owner as the empires list it, and held in
// `made` (the test's hold: the fleet outlives its dissolution until the test ends).
inline FleetAI* heldFleet(generic_object* lead, const std::vector<generic_object*>& members,
                          std::vector<FleetAI*>& made)
{
    FleetAI* fleet = lead->getOwner()->createFleet(lead);
    EXPECT_NE(fleet, nullptr);
    if (!fleet)
        return nullptr;
    for (generic_object* member : members)
        fleet->addMember(member);
    fleet->grab();
    made.push_back(fleet);
    return fleet;
}

class FleetTest : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        installEmpireFleetLink();
        clearFleetRegistry();
    }
    void TearDown() override
    {
        // Fleets hold their ships: they go before the fixture counts the objects left.
        for (FleetAI* fleet : made) {
            fleet->disband();
            fleet->drop();
        }
        clearFleetRegistry();
        made.clear();
        OrdersTest::TearDown();
        fleetLink.install(nullptr);
    }

    // A fleet led by `lead` with `members` as members, listed with the owner as the empires list it.
    FleetAI* fleetOf(generic_object* lead, const std::vector<generic_object*>& members = {})
    {
        return heldFleet(lead, members, made);
    }
    // Ships of the owner in a row along z, `apart` from each other.
    std::vector<generic_object*> ships(unsigned count, empire* owner, const irr::core::vector3df& from,
                                       float apart = 3)
    {
        std::vector<generic_object*> list;
        for (unsigned i = 0; i < count; ++i)
            list.push_back(ship(from + irr::core::vector3df(0, 0, apart * float(i)), owner));
        return list;
    }

    std::vector<FleetAI*> made;
};

} // namespace qvtest
