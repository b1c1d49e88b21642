// Object-creation records: a host's objects written into bytes and read by a client into replicas, the galaxy
// transfer's messages, and records the client must drop.
#include <algorithm>
#include <cstring>
#include <limits>

#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/docking.h"
#include "universe/fake_mobile_mover.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/internal/creation_record.h"
#include "universe/mobile_mover.h"
#include "universe/network_link.h"
#include "universe/object_creation.h"
#include "universe/oddity.h"
#include "universe/orbit_mover.h"
#include "universe/planet_types.h"
#include "universe/replicas.h"
#include "universe/star.h"

using namespace qvtest;
using irr::core::vector3df;

namespace {

// What the process is: a host while the records are written, a client while they are read.
class RoleLink : public NetworkLink {
public:
    // Read on each call, so becomeClient can turn the running process from host to client by
    // setting the flag, with the link still installed.
    bool isClient() const override { return client; }
    bool client = false;
};

// The designs a client finds or makes for its replicas, each a fresh fake layout the fixture keeps.
class ReplicaDesigns : public FakeDesign {
public:
    // The arguments of one replicaDesign call, kept so that a test can check what the record's
    // reader asked for.
    struct Asked {
        empire* owner;
        std::wstring name;
        float scale;
        int role;
    };
    // Gives the new layout the owner and name asked for; scale and role are recorded in asked but
    // do not reach the layout.
    hull_list* replicaDesign(empire* owner, const std::wstring& name, float scale, int role) override
    {
        asked.push_back({owner, name, scale, role});
        FakeLayout& layout = make();
        layout.owner = owner;
        layout.name = name;
        return as(&layout);
    }
    // Leaves asked untouched and counts apart, which lets a test tell the unknown design from one
    // found by name.
    hull_list* unknownReplicaDesign(empire* special) override
    {
        ++unknownAsked;
        FakeLayout& layout = make();
        layout.owner = special;
        layout.name = L"Unknown Hull Layout";
        return as(&layout);
    }

    // Must be set before the first design is asked for, since calling an empty std::function
    // throws. The fixture points it at its own layoutOf, which makes the layouts.
    std::function<FakeLayout&()> make;
    std::vector<Asked> asked;
    int unknownAsked = 0;
};

// One message as the sink received it: its own copy of the bytes, id byte first, and the channel
// it was to go out on.
struct Sent {
    std::vector<unsigned char> bytes;
    unsigned char channel;
};

// The host's objects of every record kind in system 1 (at 5000, 0, 0).
struct HostObjects {
    // These pointers die with the host's galaxy, so a test copies the UIDs and values it needs
    // before it calls becomeClient.
    solarSystem* system;
    objStar* star;
    objHabitation* planet;
    objHulled* ship;
    objHulled* fighter; // docked in the ship
    objOddity* comet;   // on an orbit
    objOddity* asteroid; // still
};

// Plays both ends of the wire in one process. A test builds host objects, write() collects their
// records as bytes, becomeClient() destroys the host's world and flips the role, and deliver()
// feeds the bytes to the reader. Replicas are then looked up by the UIDs noted beforehand. The
// order matters: the two worlds share one object registry, so host objects must be gone before
// replicas take their UIDs.
class ObjectCreation : public ObjectLinksTest {
protected:
    void SetUp() override
    {
        ObjectLinksTest::SetUp();
        // Set before the link is installed, so that no design can be asked for while make is
        // empty.
        designs.make = [this]() -> FakeLayout& { return layoutOf({}); };
        designLink.install(&designs);
        networkLink.install(&role);
    }
    void TearDown() override
    {
        ObjectLinksTest::TearDown();
        // The link points at a member of this fixture, which is destroyed after the test, so it
        // must not stay installed.
        networkLink.install(nullptr);
        unloadPlanetTypes(); // after the planets have gone
    }

    // A ship of empire 1 with a design of `designOwner` (empire 1 unless named).
    objHulled* addShip(generic_object* parent, const vector3df& at, float thrust, bool ownDesign = true)
    {
        FakeLayout& layout = layoutOf({});
        // A null owner stands for a design whose owner the client will not find in its list; the
        // ship itself still belongs to empire 1.
        layout.owner = ownDesign ? empires.one() : nullptr;
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(thrust);
        auto* ship = new objHulled(std::move(mover), empires.one(), FakeDesign::as(&layout));
        ship->radius = 2;
        ship->setParent(parent);
        // Positions are relative to the parent: a ship at (100, 0, 0) in system 1 keeps those
        // numbers although the system lies at 5000.
        ship->position = at;
        return ship;
    }

    objHabitation* addPlanet(solarSystem* parent, const std::wstring& name)
    {
        auto* planet = new objHabitation(std::make_unique<MobileMover>(), empires.special());
        planet->name = name;
        planet->radius = 12;
        planet->setParent(parent);
        return planet;
    }

    HostObjects buildHost()
    {
        // The order of creation decides the order of the records, and tests index them by number:
        // 0 system, 1 star, 2 planet, 3 ship, 4 the fighter docked in it, 5 comet, 6 asteroid.
        // Adding or moving an object here shifts those indices.
        HostObjects host{};
        host.system = system(1);
        host.system->name = L"Vesk";
        host.system->addTag(L"Nebula");
        host.system->addTag(L"Home");
        host.star = new objStar();
        host.star->radius = 10;
        host.star->name = L"Vesk Star";
        host.star->colour = 0xFF112233;
        host.star->getOrCreateState(L"Temp K").val = 5000;
        host.star->setParent(host.system);
        // Longer than a record carries: of these 300 units the client is expected to get 255.
        host.planet = addPlanet(host.system, std::wstring(300, L'x'));
        host.planet->position = {0, 0, 200};
        host.planet->setOwner(empires.two());
        host.planet->setStructureSpace(144);
        host.planet->addExtension({2, 1, 0.5f, 3, 0.25f});
        auto* planetFlight = static_cast<MobileMover*>(host.planet->getMover());
        // Parked and orbiting are separate facts in the record: the replica's mover must report an
        // orbit and also that it cannot move.
        planetFlight->setParked(true);
        planetFlight->orbitAround(host.star, *host.planet);
        host.ship = addShip(host.system, {100, 0, 0}, 5);
        host.ship->bayCapacity = 1000;
        host.fighter = addShip(host.system, {110, 0, 0}, 1);
        // Docking takes the fighter out of the system's children and into the ship, which is why
        // the system has five children and not six. EXPECT is used because gtest's ASSERT macros
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(dockObject(host.ship, host.fighter));
        auto orbit = std::make_unique<OrbitMover>();
        orbit->setOrbit(90, 1, 35, 0.3f, 1.f, 0.2f, 2.5f, 0);
        orbit->active = true;
        orbit->centre = {1, 2, 3};
        host.comet = new objOddity(std::move(orbit), ODT_Comet);
        host.comet->setParent(host.system);
        // No mover at all, a case the record must carry so that the replica has none either.
        host.asteroid = new objOddity(nullptr, ODT_Asteroid);
        host.asteroid->setParent(host.system);
        host.asteroid->position = {7, 8, 9};
        host.asteroid->rotation = {10, 20, 30};
        return host;
    }

    std::vector<Sent> write(generic_object& object)
    {
        std::vector<Sent> sent;
        BitStream stream;
        writeObjectCreation(object, collect(sent), stream);
        return sent;
    }
    static CreationSink collect(std::vector<Sent>& into)
    {
        // Holds the vector by reference, so the vector must outlive the sink. The bytes are copied
        // out because the stream belongs to the writer; the used length is rounded up to whole
        // bytes, so the last one may hold padding bits.
        return [&into](BitStream& message, unsigned char channel) {
            const unsigned char* data = message.GetData();
            into.push_back({{data, data + message.GetNumberOfBytesUsed()}, channel});
        };
    }

    // The host's galaxy goes, and the client's empty galaxy takes its UID, so that the systems' records find it.
    void becomeClient()
    {
        // The UID is noted before the galaxy dies and set as the next one to hand out, so the new
        // galaxy must be the first object created afterwards. The role flips last, once the host's
        // world is gone. A failed ASSERT here returns from this function but does not end the
        // calling test.
        const unsigned galaxyUID = galaxy->getUID();
        galaxy->kill(true);
        ASSERT_EQ(registeredObjectCount(), 0u);
        setNextUID(galaxyUID);
        galaxy = new objGalaxy();
        ASSERT_EQ(galaxy->getUID(), galaxyUID);
        role.client = true;
    }

    // Reads a record (its first `bytes` bytes) as the client's receive loop would, after the id byte.
    static bool deliver(const Sent& record, size_t bytes = std::numeric_limits<size_t>::max())
    {
        // The smaller of the two lengths is used, so the default limit means the whole record,
        // while a small one gives the reader a stream that ends early.
        BitStream in(record.bytes.data(), std::min(bytes, record.bytes.size()), true);
        uint8_t id = 0;
        // The id must be read first, as the reader starts behind it. The result is false for a
        // short or foreign message and also when the reader makes no object.
        return in.ReadBits(id, 8) && id == objectCreationMessage && readObjectCreation(in);
    }
    static bool deliverAll(const std::vector<Sent>& records)
    {
        // In the loop deliver stands left of &&, so the remaining records are still read after one
        // has failed; the other way round they would be skipped.
        bool all = true;
        for (const Sent& record : records)
            all = deliver(record) && all;
        return all;
    }

    template <class T>
    static T* replica(unsigned uid)
    {
        // Null both when the cast is given null and when the object is of another class, so one
        // check covers a missing and a wrong replica.
        return dynamic_cast<T*>(findObjectByID(uid));
    }

    RoleLink role;
    ReplicaDesigns designs;
};

TEST_F(ObjectCreation, EveryKindReachesTheClientAsItsReplica)
{
    const HostObjects host = buildHost();
    const unsigned systemUID = host.system->getUID(), starUID = host.star->getUID(),
                   planetUID = host.planet->getUID(), shipUID = host.ship->getUID(),
                   fighterUID = host.fighter->getUID(), cometUID = host.comet->getUID(),
                   asteroidUID = host.asteroid->getUID();
    // Copied by value, since the comet and its mover are destroyed in becomeClient.
    const OrbitBlock cometOrbit = static_cast<OrbitMover*>(host.comet->getMover())->getBlock();
    const std::vector<Sent> records = write(*host.system);
    ASSERT_EQ(records.size(), 7u) << "the system, its five children and the docked fighter";
    for (const Sent& record : records)
        EXPECT_EQ(record.channel, creationChannel);

    becomeClient();
    ASSERT_TRUE(deliverAll(records));
    // The seven replicas and the client's own galaxy.
    EXPECT_EQ(registeredObjectCount(), 8u);
    // The mark must lie at least one past the largest UID received: if that were 9, at least 10.
    EXPECT_GE(highestUIDSeen(), int(std::max({fighterUID, asteroidUID, cometUID})) + 1);

    auto* system = replica<solarSystem>(systemUID);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getParent(), galaxy);
    EXPECT_EQ(system->name, L"Vesk");
    EXPECT_EQ(system->position, vector3df(5000, 0, 0));
    EXPECT_FLOAT_EQ(system->radiusSquared, system->radius * system->radius);
    EXPECT_TRUE(system->hasTag(L"Nebula") && system->hasTag(L"Home"));

    auto* star = replica<objStar>(starUID);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getParent(), system);
    EXPECT_EQ(star->colour, 0xFF112233u);
    // The host set 5000 as this state's val; on the replica it is expected as the max.
    EXPECT_FLOAT_EQ(star->findState(L"Temp K")->max, 5000.f);
    EXPECT_FLOAT_EQ(star->findState(L"Damage")->max, 1000.f * 1000000.f);
    EXPECT_NE(dynamic_cast<FakeMobileMover*>(star->getMover()), nullptr);

    auto* planet = replica<sgHabitation>(planetUID);
    ASSERT_NE(planet, nullptr);
    EXPECT_EQ(planet->name, std::wstring(255, L'x')) << "a name is cut at 255 units";
    EXPECT_EQ(planet->getOwner(), empires.two());
    EXPECT_FLOAT_EQ(planet->getStructureSpace(), 144.f);
    ASSERT_EQ(planet->getExtensions().size(), 1u);
    EXPECT_EQ(planet->getExtensions()[0].extension, 2);
    EXPECT_FLOAT_EQ(planet->getExtensions()[0].orbitSpeed, 0.25f);
    auto* planetMover = dynamic_cast<FakeMobileMover*>(planet->getMover());
    ASSERT_NE(planetMover, nullptr);
    EXPECT_TRUE(planetMover->isOrbiting());
    // Compared with the replica star, so the orbit's centre must have been resolved to the
    // client's own object.
    EXPECT_EQ(planetMover->getOrbit().getCentre(), star);
    EXPECT_FALSE(planetMover->canMove());

    auto* ship = replica<sgHulled>(shipUID);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->getParent(), system);
    EXPECT_EQ(ship->getOwner(), empires.one());
    EXPECT_TRUE(ship->position.equals({100, 0, 0}, 0.01f)) << "compressed on the wire";
    EXPECT_TRUE(ship->getMover()->canMove());
    // Guards the indexing below. Entry 0 is the carrier's design, because its record comes before
    // the fighter's.
    ASSERT_FALSE(designs.asked.empty());
    EXPECT_EQ(designs.asked[0].owner, empires.one());
    EXPECT_EQ(designs.asked[0].name, L"Fake");
    EXPECT_FLOAT_EQ(designs.asked[0].scale, 2.f);
    EXPECT_EQ(designs.asked[0].role, 5);

    auto* fighter = replica<sgHulled>(fighterUID);
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(fighter->getContainer(), ship) << "a docked ship is placed through its carrier";
    EXPECT_EQ(fighter->getParent(), nullptr);
    // The mover is asked of the carrier, which holds it while the fighter is docked. The fighter
    // had a thrust of 1, so it must be able to move.
    auto* fighterMover = dynamic_cast<FakeMobileMover*>(getDockedObjectMover(ship, fighter));
    ASSERT_NE(fighterMover, nullptr);
    EXPECT_TRUE(fighterMover->canMove());

    auto* comet = replica<objOddity>(cometUID);
    ASSERT_NE(comet, nullptr);
    EXPECT_EQ(comet->getOddityType(), ODT_Comet);
    auto* cometMover = dynamic_cast<OrbitMover*>(comet->getMover());
    ASSERT_NE(cometMover, nullptr);
    EXPECT_TRUE(cometMover->active);
    EXPECT_EQ(cometMover->centre, vector3df(1, 2, 3));
    // A byte comparison: the orbit's numbers must arrive exactly, unlike the positions, which are
    // allowed an error of 0.01.
    EXPECT_EQ(std::memcmp(&cometOrbit, &static_cast<const OrbitBlock&>(cometMover->getBlock()), sizeof cometOrbit), 0);

    auto* asteroid = replica<objOddity>(asteroidUID);
    ASSERT_NE(asteroid, nullptr);
    EXPECT_EQ(asteroid->getOddityType(), ODT_Asteroid);
    EXPECT_EQ(asteroid->getMover(), nullptr);
    EXPECT_TRUE(asteroid->position.equals({7, 8, 9}, 0.01f)) << "compressed on the wire";
    EXPECT_TRUE(asteroid->rotation.equals({10, 20, 30}, 0.01f));
}

// A record for a UID the client already has: a ship is made again, anything else stays as it is.
TEST_F(ObjectCreation, AKnownUIDReplacesOnlyAShip)
{
    const HostObjects host = buildHost();
    const std::vector<Sent> records = write(*host.system);
    becomeClient();
    ASSERT_TRUE(deliverAll(records));
    // The record numbers follow buildHost's order, with 3 the ship. Its case loses one object: the
    // old ship and its docked fighter go, one new ship comes, so 8 registered objects become 7.
    const struct {
        size_t record;
        bool replaced;
        unsigned lost; // objects gone with the old one
    } cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 0}, {3, true, 1}, {5, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        uint32_t uid = 0;
        BitStream in(records[c.record].bytes.data(), records[c.record].bytes.size(), false);
        // The offset counts bits, so this skips the id byte and leaves the UID next.
        in.SetReadOffset(8);
        ASSERT_TRUE(readCompactUint(in, uid));
        generic_object* known = findObjectByID(uid);
        ASSERT_NE(known, nullptr);
        // The name marks the old instance: it survives if the object is kept and is gone if a new
        // one was made.
        known->name = L"old";
        // Taken anew for each case, since the ship's case lowers the count for those after it.
        const unsigned count = registeredObjectCount();
        EXPECT_EQ(deliver(records[c.record]), c.replaced);
        EXPECT_EQ(registeredObjectCount(), count - c.lost) << "the old ship's docked fighter goes with it";
        // Looked up again because known points at a destroyed ship once the record has replaced
        // it.
        EXPECT_EQ(findObjectByID(uid)->name == L"old", !c.replaced);
    }
}

// Records the client cannot place change nothing: cut in their leading fields, or naming an unknown parent or
// carrier.
TEST_F(ObjectCreation, ARecordTheClientCannotPlaceChangesNothing)
{
    const HostObjects host = buildHost();
    const std::vector<Sent> records = write(*host.system);
    becomeClient();
    // Id, UID and parent (16 bits each for these small UIDs), kind, owner and the 32-bit radius.
    constexpr size_t leadingBytes = 11;
    // A refused record must not use up a UID either, so the counter is compared as well as the
    // number of objects.
    const unsigned nextUID = peekNextUID();
    constexpr size_t whole = std::numeric_limits<size_t>::max();
    // The cuts fall at field ends: 1 byte leaves just the id, 3 add the UID, 5 add the parent, and
    // 10 of the 11 leading bytes break off inside the radius.
    const struct {
        size_t record;
        size_t bytes;
    } cases[] = {
        {2, whole}, // a planet before its system
        {4, whole}, // a docked fighter before its carrier
        {0, 1}, {0, 3}, {0, 5}, {0, leadingBytes - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << " cut at " << c.bytes);
        EXPECT_FALSE(deliver(records[c.record], c.bytes));
        EXPECT_EQ(registeredObjectCount(), 1u) << "only the galaxy";
        EXPECT_EQ(peekNextUID(), nextUID);
    }
    ASSERT_TRUE(deliver(records[0]));
    // The star's record was not delivered, so the planet is accepted although the star it orbits
    // is unknown; it is the parent that must exist.
    ASSERT_TRUE(deliver(records[2])) << "the planet, once its system is known";
    EXPECT_FALSE(deliver(records[4])) << "the fighter, while its carrier is not";
    EXPECT_EQ(registeredObjectCount(), 3u);
}

TEST_F(ObjectCreation, APlanetTypeTravelsAsItsPlaceInTheTable)
{
    TempHome home;
    const std::filesystem::path path = home.path() / "PlanetTypes.xml";
    // Two entries, so that index 1 can be told from index 0, which is also where a type outside
    // the table ends up.
    writeFileBytes(path, "<t><physical><tag name=\"barren\"/><tag name=\"ocean\"/></physical></t>");
    loadPlanetTypes(path.string());
    ASSERT_EQ(getPlanetTypeCount(), 2u);
    // Host and client share the one loaded table in this process, so the types can be compared by
    // pointer.
    const struct {
        const PlanetPhysicalType* sent;
        const PlanetPhysicalType* received;
    } cases[] = {
        {getPlanetType(1), getPlanetType(1)},
        {placeholderPlanetType(), getPlanetType(0)}, // not in the table: index 0
    };
    std::vector<unsigned> uids;
    for (const auto& c : cases) {
        objHabitation* planet = addPlanet(system(0), L"p");
        planet->setPhysicalType(c.sent);
        // Pushed in the order of the cases, so uids[i] belongs to cases[i] below.
        uids.push_back(planet->getUID());
    }
    const std::vector<Sent> records = write(*system(0));
    becomeClient();
    ASSERT_TRUE(deliverAll(records));
    for (size_t i = 0; i < uids.size(); ++i) {
        auto* planet = replica<sgHabitation>(uids[i]);
        ASSERT_NE(planet, nullptr);
        EXPECT_EQ(planet->getPhysicalType(), cases[i].received) << i;
    }
}

// A ship whose design's owner the client does not list gets the special empire's unknown design.
TEST_F(ObjectCreation, AShipOfAnUnlistedDesignOwnerTakesTheUnknownDesign)
{
    addShip(system(0), {0, 0, 0}, 0, false); // the design's owner goes as the no-owner id
    const std::vector<Sent> records = write(*system(0));
    becomeClient();
    ASSERT_TRUE(deliverAll(records));
    // The lookup by owner and name must not even be tried when the owner is not listed.
    EXPECT_TRUE(designs.asked.empty());
    EXPECT_EQ(designs.unknownAsked, 1);
}

TEST_F(ObjectCreation, TheGalaxyGoesSystemBySystemWithItsProgressThenDeepSpace)
{
    buildHost();
    // Its parent is the galaxy itself, so it belongs to no system's records and has to be sent
    // separately.
    const objHulled* wanderer = addShip(galaxy, {5000, 0, 0}, 3); // between the systems
    // sendGalaxy takes no galaxy as an argument; it is given through this shared state, which is
    // cleared again right after the call.
    universeState.currentGalaxy = galaxy;
    std::vector<Sent> sent;
    sendGalaxy(collect(sent));
    universeState.currentGalaxy = nullptr;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().bytes[0], galaxyGasMessage);
    std::vector<float> progress;
    size_t records = 0;
    for (const Sent& message : sent) {
        const uint8_t id = message.bytes[0];
        // Object records go on their own channel; the other messages of the transfer share
        // another.
        EXPECT_EQ(message.channel, id == objectCreationMessage ? creationChannel : transferChannel);
        records += id == objectCreationMessage;
        if (id != galaxyProgressMessage)
            continue;
        BitStream in(message.bytes.data(), message.bytes.size(), false);
        in.SetReadOffset(8);
        float value = -1;
        ASSERT_TRUE(in.Read(value));
        progress.push_back(value);
    }
    EXPECT_EQ(records, 9u) << "system 0, then system 1 with its seven records, then the ship in deep space";
    const Sent& last = sent.back();
    ASSERT_EQ(last.bytes[0], objectCreationMessage) << "deep space follows the last system's progress";
    BitStream in(last.bytes.data(), last.bytes.size(), false);
    in.SetReadOffset(8);
    EXPECT_EQ(readCompactUint(in), wanderer->getUID());
    const unsigned n = galaxy->getSystemCount();
    ASSERT_EQ(progress.size(), n);
    EXPECT_FLOAT_EQ(progress.front(), 0.f);
    // Progress counts the systems before the current one, scaled to stay below 1: with two systems
    // the values are 0 and 1/2 * 0.99 = 0.495.
    EXPECT_FLOAT_EQ(progress.back(), float(n - 1) / float(n) * 0.99f);
}

TEST_F(ObjectCreation, TheClientReadsRecordsAndGasThroughTheMessageTable)
{
    registerObjectCreationMessages();
    const NetworkMessageRow* records = findNetworkMessage(objectCreationMessage, MessageSide::client);
    const NetworkMessageRow* gas = findNetworkMessage(galaxyGasMessage, MessageSide::client);
    ASSERT_NE(records, nullptr);
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(records->channel, 4);
    EXPECT_EQ(records->reliability, MessageReliability::reliableOrdered);
    EXPECT_EQ(gas->channel, 0);

    const std::vector<Sent> sent = write(*system(1));
    becomeClient();
    // The stream still starts at the id byte, which the dispatcher needs to find the row.
    BitStream in(sent[0].bytes.data(), sent[0].bytes.size(), true);
    EXPECT_TRUE(dispatchNetworkMessage(in, MessageSide::client, nullptr));
    // The galaxy and the system, as just the first record was dispatched.
    EXPECT_EQ(registeredObjectCount(), 2u);
}

} // namespace
