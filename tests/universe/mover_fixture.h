// Shared pieces of the mover tests: bodies of any kind, a one-system galaxy, and a network link that records what
// the movers broadcast.
#pragma once
#include <vector>

#include "foundation/bit_stream.h"
#include "tests/universe/universe_fixture.h"
#include "universe/mobile_mover.h"
#include "universe/network_link.h"

namespace qvtest {

// An object that answers the kind it is given (planets and ships without their classes).
class Body : public generic_object {
public:
    Body(int bodyKind, std::unique_ptr<MoveHandler> moveHandler, unsigned objectUid = 0)
        : generic_object(std::move(moveHandler), nullptr, nullptr, objectUid), kind(bodyKind)
    {
    }
    int getKind() const override { return kind; }

private:
    int kind;
};

// A server that keeps a copy of every message the universe sends to all peers.
class RecordingServer : public NetworkLink {
public:
    bool isServer() const override { return true; }
    void sendToAllPeers(BitStream& message) override
    {
        sent.emplace_back(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }
    std::vector<std::vector<unsigned char>> sent;
};

class MoverTest : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        setFakeRotation(false);
        makeGalaxy({{1000, 0, 0}});
        system = galaxy->getSystem(0);
    }
    void TearDown() override
    {
        networkLink.install(nullptr);
        UniverseTest::TearDown();
    }

    // A body in `parent` (the system by default) at `at` in the parent's frame, kept alive by its world reference.
    Body* addBody(int kind, const irr::core::vector3df& at, std::unique_ptr<MoveHandler> mover = nullptr,
                  float radius = 1, generic_object* parent = nullptr)
    {
        auto* body = new Body(kind, std::move(mover));
        body->radius = radius;
        body->setParent(parent ? parent : system);
        body->position = at; // after the move: a new parent converts the position from absolute
        return body;
    }

    // A ship with a fresh MobileMover of the given thrust (its mass is 1: acceleration = thrust).
    Body* addShip(const irr::core::vector3df& at, float thrust, float radius = 1, generic_object* parent = nullptr)
    {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(thrust);
        return addBody(kindHulled, at, std::move(mover), radius, parent);
    }

    static MobileMover& moverOf(generic_object* object) { return dynamic_cast<MobileMover&>(*object->getMover()); }

    // Ticks only the mover, as the object tick does after its other steps.
    static void tickMover(generic_object* object, float dt, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            object->getMover()->tick(dt, *object);
    }

    solarSystem* system = nullptr;
};

} // namespace qvtest
