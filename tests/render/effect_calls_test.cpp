// Effect-graphics calls between real objects on the null driver: what each kind makes, the points a call keeps
// from its firing, and message 129 delivered in-process between a host and a client.
#include <gtest/gtest.h>

#include <functional>

#include "app/session_state.h"
#include "design/effects/effector_def.h"
#include "design/effects/effector_registry.h"
#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "render/effects/effect_calls.h"
#include "render/effects/effect_message.h"
#include "render/effects/effect_parent_nodes.h"
#include "render/object_sounds.h"
#include "render/nodes/internal/beam_node.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/object_factory.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "tests/render/render_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/graphics_link.h"
#include "universe/network_link.h"
#include "universe/universe_state.h"

using namespace irr;

namespace {

using Bytes = std::vector<unsigned char>;

// The network as one process plays it: the role, and each message sent kept as its bytes.
class RecordingNetwork final : public NetworkLink {
public:
    bool isClient() const override { return client; }
    bool isServer() const override { return server; }
    // Copies the bytes out, because the stream belongs to the sender and the tests read, damage
    // and replay the message after the call has returned.
    void send(BitStream& message, MessageReliability delivery, unsigned char channel) override
    {
        EXPECT_EQ(delivery, MessageReliability::reliableOrdered);
        EXPECT_EQ(channel, 4);
        sent.emplace_back(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }
    // Both off is neither hosting nor a client; a test turns a role on for as long as it needs it.
    bool client = false, server = false;
    std::vector<Bytes> sent;
};

// Host and client share this one process, and so one effect queue: a test that sends and then
// delivers has to discard its queued calls in between, or it would count them along with the
// received ones.
class EffectCalls : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        registerThreadRandom();
        setGameTime(0);
        loadGraphicsResources();
        loadBuiltInSpheres();
        // Read before the next line replaces the link, so that TearDown can put the old one back.
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        networkLink.install(&network);
        createEffectNodes(device->getSceneManager());
        renderState.orbitCamera.position = {0, 0, 0};
        // The registry starts empty, so this definition gets id 0, which the expected bytes of the
        // message tests rely on.
        gun = registerEffector(L"Gun");
        galaxy = new objGalaxy();
        system = new solarSystem();
        system->setParent(galaxy);
        source = addShip({0, 0, 0});
        target = addShip({50, 0, 0});
    }
    void TearDown() override
    {
        // The order matters: queued calls refer to ships, so they go before the galaxy is killed,
        // and the object count is checked before the registry is cleared, which would hide an
        // object left behind.
        discardEffectGraphics();
        destroyEffectNodes();
        // The flag is global, so it is raised just for the kill and lowered again before the next
        // test.
        universeState.galaxyTearingDown.store(true);
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
        EXPECT_EQ(registeredObjectCount(), 0u) << "a call kept an object alive";
        clearObjectRegistry();
        clearEffectors();
        networkLink.install(nullptr);
        graphicsLink.install(previousLink);
        RenderTest::TearDown();
    }

    // The ship hangs under the fixture's system, so killing the galaxy in TearDown takes it along.
    // Without a model it gets the plain low-detail sphere mesh.
    generic_object* addShip(const core::vector3df& at, const ModelRef* model = nullptr)
    {
        auto* object = new qvtest::CountingObject();
        object->position = at;
        object->setParent(system);
        gfxMesh* mesh = model ? gfxMesh::fromModel(object, model) : gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh());
        object->setGraphics(mesh);
        return object;
    }
    // The beams and bolts under the effect parents.
    static std::vector<scene::CBeamNode*> effectBeams()
    {
        std::vector<scene::CBeamNode*> beams;
        // Goes by parent and then by child. As parents are handed out in turn from the first, the
        // first beams made come out in the order of their calls. The cast holds because nothing
        // but beam nodes is put under these parents.
        for (unsigned i = 0; i < effectParentCount; ++i)
            for (scene::ISceneNode* child : effectParent(i)->getChildren())
                beams.push_back(static_cast<scene::CBeamNode*>(child));
        return beams;
    }
    // Hosts just for the send, since deliver() picks its side from the same flag. The queue keeps
    // its calls. Earlier messages stay in the record, so a test can use this once, with at most
    // 255 calls queued.
    Bytes hostMessage()
    {
        network.server = true;
        sendEffectGraphics();
        network.server = false;
        EXPECT_EQ(network.sent.size(), 1u);
        return network.sent.empty() ? Bytes{} : network.sent.back();
    }
    // The receive loop of this process's side.
    bool deliver(const Bytes& bytes)
    {
        registerEffectGraphicsMessage();
        BitStream in(bytes.data(), bytes.size(), false);
        // The side depends on the server flag alone: with it off, the message is read as a client
        // would read it.
        return dispatchNetworkMessage(in, network.server ? MessageSide::host : MessageSide::client, nullptr);
    }

    RecordingNetwork network;
    GraphicsLink* previousLink = nullptr;
    effector_def* gun = nullptr;
    objGalaxy* galaxy = nullptr;
    solarSystem* system = nullptr;
    generic_object* source = nullptr;
    generic_object* target = nullptr;
};

TEST_F(EffectCalls, EachKindHasItsRecord)
{
    // A record is the kind, the effector id, the source, the target except for an area effect, and
    // then the kind's floats; an instant effect has none.
    queueEffectGraphics(new EffGfxInstant(*gun->gfx, source, target));
    queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f));
    // The two floats travel in the reverse of the constructor's order: 2 (0x40000000) comes first,
    // then 4 (0x40800000).
    queueEffectGraphics(new EffGfxBullet(*gun->gfx, source, target, 4.f, 2.f));
    queueEffectGraphics(new EffGfxAOE(*gun->gfx, source, 2.f));
    const unsigned s = source->getUID(), t = target->getUID();
    // The expected bytes are laid out for ids of this size, high byte first; a larger id would not
    // fit the two bytes.
    ASSERT_LT(std::max(s, t), 0x8000u); // two bytes each
    const unsigned char sh = s >> 8, sl = s & 0xFF, th = t >> 8, tl = t & 0xFF;
    // Effector id 0 compresses to 0xF0; floats are big-endian.
    const Bytes expected{129, 0, 4,
                         0, 0xF0, sh, sl, th, tl,
                         1, 0xF0, sh, sl, th, tl, 0x3F, 0, 0, 0,
                         2, 0xF0, sh, sl, th, tl, 0x40, 0, 0, 0, 0x40, 0x80, 0, 0,
                         3, 0xF0, sh, sl, 0x40, 0, 0, 0};
    EXPECT_EQ(hostMessage(), expected);
    EXPECT_EQ(queuedEffectGraphicsCount(), 4u) << "sending leaves the calls for this frame's flush";
}

TEST_F(EffectCalls, NothingIsSentOutsideHostingOrForAnEmptyQueue)
{
    sendEffectGraphics();
    // Left in the queue for the next send, so that the role and not an empty queue is what stops
    // it.
    queueEffectGraphics(new EffGfxInstant(*gun->gfx, source, target));
    sendEffectGraphics(); // not hosting
    network.server = true;
    discardEffectGraphics();
    sendEffectGraphics(); // hosting, nothing queued
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(EffectCalls, BeamsAndBoltsAreMadeUnderTheEffectParents)
{
    queueEffectGraphics(new EffGfxInstant(*gun->gfx, source, target));
    queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f));
    queueEffectGraphics(new EffGfxBullet(*gun->gfx, source, target, 100.f, 0.5f));
    flushEffectGraphics();
    EXPECT_EQ(queuedEffectGraphicsCount(), 0u);
    // Three calls give two nodes: the instant effect puts nothing under the effect parents.
    ASSERT_EQ(effectBeams().size(), 2u);
    EXPECT_EQ(effectBeams()[0]->getParent(), effectParent(0));
    EXPECT_EQ(effectBeams()[1]->getParent(), effectParent(1));
}

TEST_F(EffectCalls, HiddenOrFadedEndsShowNothing)
{
    graphicsObject* far = sceneGraphics(source->getGraphics());
    graphicsObject* near = sceneGraphics(target->getGraphics());
    // The beam made here stays in the scene to the end of the test, so a count still at 1 further
    // down means that the later calls added nothing.
    far->relativeDistance = 0.6f;
    queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f)); // one end faded: still shown
    flushEffectGraphics();
    EXPECT_EQ(effectBeams().size(), 1u);
    near->relativeDistance = 0.6f;
    queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f)); // both faded
    flushEffectGraphics();
    EXPECT_EQ(effectBeams().size(), 1u);
    // The target is no longer faded, which leaves being hidden as its one reason not to show. One
    // hidden end is enough, while fading takes both.
    near->relativeDistance = 0;
    near->setHidden(false, hideDocked);
    queueEffectGraphics(new EffGfxBullet(*gun->gfx, source, target, 10.f, 1.f)); // one hidden
    queueEffectGraphics(new EffGfxInstant(*gun->gfx, source, target));
    flushEffectGraphics();
    EXPECT_EQ(effectBeams().size(), 1u);
}

// The sounds a weapon's shots start, counted: one-shots or looping.
class CountingSounds : public ObjectSoundLink {
public:
    audio::ISound* playSoundAt(audio::ISoundSource*, const core::vector3df&, bool loop, bool) override
    {
        (loop ? looped : shots) += 1;
        // The handle is a running number, never null because a counter has just gone up. It points
        // at nothing and must not be followed.
        return reinterpret_cast<audio::ISound*>(uintptr_t(looped + shots));
    }
    bool isLooping(const audio::ISound*) const override { return false; }
    // Never finished, so the gun has no reason to let go of its sounds before the test counts
    // them.
    bool isFinished(const audio::ISound*) const override { return false; }
    int looped = 0, shots = 0;
};

// Every kind of shot is heard at the gun that fired it, once its sounds are in earshot (its upkeep found it near
// and shown); a gun whose sounds are muted fires silently.
TEST_F(EffectCalls, EveryKindOfShotIsHeardAtTheGunInEarshot)
{
    CountingSounds counting;
    ObjectSoundLink* soundsBefore = objectSounds.get();
    objectSounds.install(&counting);
    // CountingSounds ignores the source it is given, so any address other than null will do here.
    gun->gfx->sound = reinterpret_cast<audio::ISoundSource*>(1);
    generic_object* muted = addShip({0, 0, 10});
    graphicsObject* gunGraphics = sceneGraphics(source->getGraphics());
    ASSERT_NE(gunGraphics->addSoundToObject(gun->gfx->sound, true), nullptr);
    // The second ship gets neither this upkeep nor a sound of its own, so its four calls stay
    // silent.
    gunGraphics->updateObjectSounds(); // near and shown: in earshot from now on
    for (generic_object* from : {source, muted}) {
        queueEffectGraphics(new EffGfxInstant(*gun->gfx, from, target));
        queueEffectGraphics(new EffGfxBeam(*gun->gfx, from, target, 0.5f));
        queueEffectGraphics(new EffGfxBullet(*gun->gfx, from, target, 100.f, 0.5f));
        queueEffectGraphics(new EffGfxAOE(*gun->gfx, from, 2.f));
    }
    flushEffectGraphics();
    EXPECT_EQ(counting.shots, 4) << "one per kind, all from the gun in earshot";
    // The sound added at the start and the four shots.
    EXPECT_EQ(gunGraphics->getSounds().size(), 5u) << "kept with the gun";
    EXPECT_TRUE(sceneGraphics(muted->getGraphics())->getSounds().empty());
    // The graphics go while the counting link is still installed, because the handles they hold
    // are its numbers and not real sounds. The old link must be back before the local one goes out
    // of scope.
    gun->gfx->sound = nullptr;
    gunGraphics->remove(true);
    muted->getGraphics()->remove(true);
    objectSounds.install(soundsBefore);
}

TEST_F(EffectCalls, ABeamKeepsTheGunPickedWhenItFired)
{
    ModelRef model;
    model.setMesh(findModel(L"sphereLo")->getMesh());
    // The firing point sits one unit along z from the middle of the model.
    readFiringPoint(L"point, 0, 0, 1, 0, 0, 1, 180", model.firingPoints);
    generic_object* ship = addShip({0, 0, 0}, &model);
    sceneGraphics(ship->getGraphics())->getNode()->setScale({2, 2, 2});
    queueEffectGraphics(new EffGfxBeam(*gun->gfx, ship, target, 1.f));
    // The frame moves the node before the call is made into a beam: the beam leaves from where the gun is now.
    sceneGraphics(ship->getGraphics())->getNode()->setPosition({5, 0, 0});
    flushEffectGraphics();
    ASSERT_EQ(effectBeams().size(), 1u);
    // The point (0, 0, 1) doubled by the scale is (0, 0, 2), and the node's move adds 5 on x.
    EXPECT_EQ(effectBeams()[0]->getStart(), core::vector3df(5, 0, 2));
    // The graphics were made from the local model, so they are removed before it goes out of
    // scope; TearDown would come too late.
    ship->getGraphics()->remove(true);
}

TEST_F(EffectCalls, BulletsLeadTheirTargetAndArriveAfterTheTravelTime)
{
    // The 100 units at speed 50 take 2 seconds, in which the target moves 2 x 10 up. The flight
    // time comes from the 3 seconds given, not from that distance. The flight ends one bolt length
    // (2) short of the aim, so that the tip touches it.
    const BulletFlight flight = planBulletFlight({0, 0, 0}, {100, 0, 0}, {0, 10, 0}, {}, 50.f, 3.f, 2.f);
    // Two seconds at the projectile speed: the target will be 20 units on.
    EXPECT_EQ(flight.to + flight.direction, core::vector3df(100, 20, 0));
    EXPECT_NEAR(flight.direction.getLength(), 2.f, 1e-5f);
    EXPECT_EQ(flight.flightMs, 3000u);
    // A speed of 0 must not be divided by: the target's own speed is then left out of the aim.
    const BulletFlight still = planBulletFlight({0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {}, 0.f, 0.f, 1.f);
    EXPECT_EQ(still.to + still.direction, core::vector3df(10, 0, 0)) << "no speed, no lead";
    EXPECT_EQ(still.flightMs, 0u);
}

TEST_F(EffectCalls, AClientMakesWhatTheHostSent)
{
    for (int i = 0; i < 300; ++i)
        queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f));
    network.server = true;
    sendEffectGraphics();
    network.server = false;
    // The host's own 300 calls would otherwise be counted with the received ones.
    discardEffectGraphics();
    ASSERT_EQ(network.sent.size(), 2u) << "a count is a byte: 300 calls go as two messages";
    EXPECT_EQ(network.sent[0][2], 255);
    EXPECT_EQ(network.sent[1][2], 45);
    network.client = true;
    for (const Bytes& message : network.sent)
        EXPECT_TRUE(deliver(message));
    EXPECT_EQ(queuedEffectGraphicsCount(), 300u);
    flushEffectGraphics();
    // More beams than parents: the pool is gone round again and parents hold several beams each.
    EXPECT_EQ(effectBeams().size(), 300u);
}

TEST_F(EffectCalls, AHostDropsWhatAClientSent)
{
    queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f));
    const Bytes message = hostMessage();
    discardEffectGraphics();
    // hostMessage() has switched hosting off again; with it back on, deliver() reads the message
    // as the host.
    network.server = true;
    EXPECT_FALSE(deliver(message));
    EXPECT_EQ(queuedEffectGraphicsCount(), 0u);
}

// One way to spoil a good message, and the number of calls that must still reach the queue.
struct DamagedCase {
    const char* what;
    std::function<void(Bytes&)> damage;
    size_t queued;
};

TEST_F(EffectCalls, AClientSkipsUnknownNamesAndStopsAtDamage)
{
    queueEffectGraphics(new EffGfxInstant(*gun->gfx, source, target)); // bytes 3 to 8
    queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f)); // 9 to 18
    queueEffectGraphics(new EffGfxAOE(*gun->gfx, target, 1.f)); // 19 to 26
    const Bytes message = hostMessage();
    discardEffectGraphics();
    // A record with an unknown name still has a known length, so it is passed over and the next
    // one is read. An unknown kind has no known length, so reading ends there. Calls read before
    // the damage stay queued: the cut at 17 bytes falls in the beam's float (15 to 18) and leaves
    // the instant effect.
    const DamagedCase cases[] = {
        {"whole", [](Bytes&) {}, 3},
        {"unknown source", [](Bytes& b) { b[5] = 0x7F, b[6] = 0xFF; }, 2},
        {"unknown effector", [](Bytes& b) { b[10] = 0xF5; }, 2}, // the compressed 5: no such definition
        {"kind 4 ends the message", [](Bytes& b) { b[9] = 4; }, 1},
        {"cut inside the beam's float", [](Bytes& b) { b.resize(17); }, 1},
        {"the count above what follows", [](Bytes& b) { b[2] = 200; }, 3},
        {"no count", [](Bytes& b) { b.resize(2); }, 0},
    };
    network.client = true;
    for (const DamagedCase& c : cases) {
        // Each case spoils its own copy, so the damage does not add up.
        Bytes bytes = message;
        c.damage(bytes);
        deliver(bytes);
        EXPECT_EQ(queuedEffectGraphicsCount(), c.queued) << c.what;
        // Empties the shared queue, so that the next case counts from zero.
        discardEffectGraphics();
    }
}

} // namespace
