// The client engine's forms of `Object`'s methods: what a network client sends (field by field), what it changes
// at once, what it refuses for other empires' objects, and what the host does with each command, delivered
// in-process: applied for the sender's own objects, nothing for anyone else's.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/resources.h"
#include "foundation/wire_encodings.h"
#include "orders/construction/constructible.h"
#include "orders/object_ai.h"
#include "script/script_engines.h"
#include "script_universe/internal/outgoing_command.h"
#include "script_universe/object_commands.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/temp_home.h"
#include "universe/docking.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/mover_messages.h"
#include "universe/object_names.h"
#include "universe/solar_system.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// One queue item, known by its name.
class Item : public constructible {
public:
    explicit Item(std::wstring itemName) : text(std::move(itemName)) {}
    void build(generic_object*) override {}
    bool pay(generic_object*, float) override { return false; }
    std::wstring name() const override { return text; }
    std::wstring text;
};

std::wstring queueNames(const generic_object& object)
{
    std::wstring names;
    for (const constructible* item : object.getBuildQueue())
        names += item->name() + L";";
    return names;
}

hull_list* testDesign = nullptr;
hull_list* getTestDesign() { return testDesign; }

class ClientCommands : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        testDesign = new hull_list(one, 1.f, {});
        testDesign->name = L"Scout";
        clientEngine->RegisterGlobalFunction("const HullLayout@ testDesign()", asFUNCTION(getTestDesign), asCALL_CDECL);
        network.client = true;
    }
    void TearDown() override
    {
        UniverseScripts::TearDown();
        testDesign->drop();
        testDesign = nullptr;
    }

    // Runs the body on the client engine and hands back the one message it sent.
    RecordingNetwork::Sent sendOne(const char* body)
    {
        network.sent.clear();
        run(false, body);
        EXPECT_EQ(network.sent.size(), 1u) << body;
        return network.sent.empty() ? RecordingNetwork::Sent{} : network.sent.back();
    }

    // Hands the message to the host's handler of its id, as sent by a player of `sender`.
    bool deliver(const RecordingNetwork::Sent& message, empire* sender)
    {
        auto in = received(message);
        uint8_t id = 0;
        in->ReadBits(id, 8);
        switch (id) {
        case queueSettingMessage: return applyQueueSetting(*in, sender);
        case constructionMessage: return applyConstructionRequest(*in, sender);
        default: return false;
        }
    }

};

// The header of a message as each id lays it out: 118 object then sub-code, 117 a plain 32-bit UID then sub-code.
struct Header {
    uint8_t id = 0, code = 0;
    uint32_t object = 0;
};

Header readHeader(BitStream& in)
{
    Header h;
    in.ReadBits(h.id, 8);
    if (h.id == queueSettingMessage || h.id == objectUpdateMessage) {
        readCompactUint(in, h.object);
        in.ReadBits(h.code, 8);
    } else {
        in.Read(h.object);
        in.ReadBits(h.code, 8);
    }
    return h;
}

struct WireCase {
    const char* body;
    uint8_t id, code;
    MessageDelivery delivery;
    unsigned char channel;
    std::function<void(BitStream&)> fields; // reads and checks what follows the header
};

TEST_F(ClientCommands, EachCommandIsWrittenFieldByField)
{
    planet->addToQueue(new Item(L"a"));
    planet->addToQueue(new Item(L"b"));
    const auto ro = MessageDelivery::reliableOrdered;
    const WireCase cases[] = {
        {"planet.moveConstruction(0, 1); return 0;", 118, 2, ro, 2,
         [](BitStream& in) {
             uint32_t from = 9, to = 9;
             in.ReadCompressed(from);
             in.ReadCompressed(to);
             EXPECT_EQ(from * 10 + to, 1u);
         }},
        {"planet.removeConstruction(1); return 0;", 118, 3, ro, 2,
         [](BitStream& in) { uint32_t index = 9; in.ReadCompressed(index); EXPECT_EQ(index, 1u); }},
        {"planet.setRepeatQueue(true); return 0;", 118, 5, ro, 2, [](BitStream& in) { EXPECT_TRUE(in.ReadBit()); }},
        {"ship.setRally(planet); return 0;", 118, 6, ro, 0,
         [this](BitStream& in) { uint32_t uid = 0; readCompactUint(in, uid); EXPECT_EQ(uid, planet->getUID()); }},
        {"planet.setPauseQueue(true); return 0;", 118, 7, ro, 2, [](BitStream& in) { EXPECT_TRUE(in.ReadBit()); }},
        {"planet.makeShip(testDesign(), 3, true); return 0;", 117, 4, ro, 0,
         [](BitStream& in) {
             std::wstring name;
             readWideString(in, name);
             uint16_t count = 0;
             in.Read(count);
             EXPECT_EQ(name, L"Scout");
             EXPECT_EQ(count, 3u);
             EXPECT_TRUE(in.ReadBit());
         }},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.body);
        const RecordingNetwork::Sent sent = sendOne(c.body);
        EXPECT_EQ(sent.delivery, c.delivery);
        EXPECT_EQ(sent.channel, c.channel);
        auto in = received(sent);
        const Header h = readHeader(*in);
        EXPECT_EQ(h.id, c.id);
        EXPECT_EQ(h.code, c.code);
        EXPECT_TRUE(h.object == ship->getUID() || h.object == planet->getUID());
        c.fields(*in);
        EXPECT_EQ(in->GetNumberOfUnreadBits(), 0u) << "no field more than the layout";
    }
}

// Each command a client sends for its own object, delivered to the host as if from the owner's player, from another
// empire's player, and cut short.
struct HostCase {
    std::string body;
    std::function<void()> reset;   // undoes what the client changed at once
    std::function<bool()> applied; // whether the host applied the command
};

TEST_F(ClientCommands, TheHostAppliesACommandOnlyForTheOwnersPlayer)
{
    const auto refill = [this] {
        planet->clearQueue();
        planet->addToQueue(new Item(L"a"));
        planet->addToQueue(new Item(L"b"));
    };
    const HostCase cases[] = {
        {"planet.setRepeatQueue(true); return 0;", [this] { planet->setRepeatQueue(false); },
         [this] { return planet->getRepeatQueue(); }},
        {"planet.setPauseQueue(true); return 0;", [this] { planet->setPauseQueue(false); },
         [this] { return planet->getPauseQueue(); }},
        {"ship.setRally(planet); return 0;", [this] { ship->setRally(nullptr); },
         [this] { return ship->getRally() == planet; }},
        {"planet.moveConstruction(0, 1); return 0;", refill, [this] { return queueNames(*planet) == L"b;a;"; }},
        {"planet.removeConstruction(0); return 0;", refill, [this] { return queueNames(*planet) == L"b;"; }},
    };
    refill();
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.body);
        network.client = true;
        network.host = false;
        const RecordingNetwork::Sent message = sendOne(c.body.c_str());
        network.client = false;
        network.host = true;
        c.reset();
        EXPECT_FALSE(deliver(message, two)) << "another empire's player";
        EXPECT_FALSE(deliver(message, nullptr)) << "a sender without an empire";
        for (size_t bits : {message.bits - 1, message.bits / 2}) {
            RecordingNetwork::Sent cut = message;
            cut.bits = bits;
            EXPECT_FALSE(deliver(cut, one)) << "cut to " << bits << " bits";
        }
        EXPECT_FALSE(c.applied());
        EXPECT_TRUE(deliver(message, one)) << "the owner's player";
        EXPECT_TRUE(c.applied());
        network.host = false;
        EXPECT_FALSE(deliver(message, one)) << "only a host applies commands";
    }
}

// A client script asks for changes to an object of another empire: it sends only what it cannot check, and the host
// changes nothing.
TEST_F(ClientCommands, ACommandOnAnotherEmpiresObjectChangesNothing)
{
    const char* sentAnyway[] = {"foreign.removeConstruction(0); return 0;", "foreign.moveConstruction(0, 1); return 0;"};
    for (const char* body : sentAnyway) {
        SCOPED_TRACE(body);
        network.client = true;
        network.host = false;
        const RecordingNetwork::Sent message = sendOne(body);
        network.client = false;
        network.host = true;
        EXPECT_FALSE(deliver(message, one));
    }

    network.client = true;
    network.host = false;
    network.sent.clear();
    run(false, "foreign.setRepeatQueue(true); foreign.setRally(planet); return 0;");
    EXPECT_TRUE(network.sent.empty()) << "the client refuses these itself";
    EXPECT_EQ(foreignShip->getRally(), nullptr);
}

// The layouts that planets' natives send (the governor, structures) and the construction
// requests, written as a client writes them and applied by the host only for the owner's player.
struct BuiltCase {
    const char* what;
    std::function<void()> write;   // sends one message as a network client
    std::function<void()> reset;
    std::function<bool()> applied; // whether the host applied it (always-false for a refused request)
};

TEST_F(ClientCommands, TheHostAppliesTheOtherTypesCommandsOnlyForTheOwnersPlayer)
{
    const auto refill = [this] {
        planet->clearQueue();
        planet->addToQueue(new Item(L"a"));
    };
    const BuiltCase cases[] = {
        {"118/1 governor", [this] { OutgoingCommand::queueSetting(*planet, qsUseGovernor).bit(true).send(); },
         [this] { planet->setUseGovernor(false); }, [this] { return planet->usesGovernor(); }},
        {"118/4 governor type",
         [this] { OutgoingCommand::queueSetting(*planet, qsGovernorType).text(L"Farmer").send(); },
         [this] { planet->setGovernorType(L"Other"); },
         [this] { return planet->getGovernorType() && *planet->getGovernorType() == L"Farmer"; }},
        {"117/5 clear queue", [this] { OutgoingCommand::construction(*planet, ccClearQueue).send(); }, refill,
         [this] { return planet->getBuildQueue().empty(); }},
    };
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.what);
        network.client = true;
        network.host = false;
        network.sent.clear();
        c.write();
        ASSERT_EQ(network.sent.size(), 1u);
        const RecordingNetwork::Sent message = network.sent.back();
        network.client = false;
        network.host = true;
        c.reset();
        EXPECT_FALSE(deliver(message, two)) << "another empire's player";
        RecordingNetwork::Sent cut = message;
        cut.bits = message.bits - 1;
        EXPECT_FALSE(deliver(cut, one)) << "a message one bit short";
        EXPECT_FALSE(c.applied());
        EXPECT_TRUE(deliver(message, one)) << "the owner's player";
        EXPECT_TRUE(c.applied());
    }
}

// Requests that change what players may not change, name what the sender may not build from, or what is not
// there, are dropped whole, even on the sender's own objects.
TEST_F(ClientCommands, TheHostDropsRequestsItMustNotHonour)
{
    testDesign->owner = two;
    struct Request {
        const char* what;
        std::function<void()> write;
    };
    const Request requests[] = {
        {"ships of a design the sender does not have",
         [this] { OutgoingCommand::construction(*planet, ccShips).text(L"Scout").word16(2).bit(false).send(); }},
        {"rebuilding a structure the planet does not have",
         [this] { OutgoingCommand::construction(*planet, ccRebuildStructure).word32(7).send(); }},
        {"removing a structure the planet does not have",
         [this] { OutgoingCommand::construction(*planet, ccRemoveStructure).word32(0).send(); }},
        {"structures of a definition that does not exist",
         [this] { OutgoingCommand::construction(*planet, ccBuildStructure).word32(0xFFFFFF).word16(3).send(); }},
        {"structures on a ship", [this] { OutgoingCommand::construction(*ship, ccBuildStructure).word32(1).word16(1).send(); }},
        {"an unknown sub-code", [this] { OutgoingCommand::construction(*planet, 9).send(); }},
        {"a rally point that does not exist",
         [this] {
             OutgoingCommand rally = OutgoingCommand::queueSetting(*ship, qsRally, true);
             writeCompactUint(rally.stream(), 999999);
             rally.send();
         }},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.what);
        network.client = true;
        network.host = false;
        network.sent.clear();
        r.write();
        ASSERT_EQ(network.sent.size(), 1u);
        network.client = false;
        network.host = true;
        EXPECT_FALSE(deliver(network.sent.back(), one));
    }
}

// A client asks for many ships at once: no more placeholders, and no larger count on the wire, than the cap.
TEST_F(ClientCommands, AShipRequestIsCappedBeforeAnythingIsQueued)
{
    const RecordingNetwork::Sent sent = sendOne("planet.makeShip(testDesign(), 60000, false); return 0;");
    EXPECT_EQ(planet->getBuildQueue().size(), size_t(maxRequestedItems));
    auto in = received(sent);
    readHeader(*in);
    std::wstring name;
    readWideString(*in, name);
    uint16_t count = 0;
    in->Read(count);
    EXPECT_EQ(count, maxRequestedItems);
}

} // namespace
} // namespace qvtest
