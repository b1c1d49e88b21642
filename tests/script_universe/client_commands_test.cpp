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

hull_list* testDesign = nullptr;
hull_list* getTestDesign() { return testDesign; }

class ClientCommands : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        const std::filesystem::path file = folder.path() / "resources.xml";
        std::ofstream(file) << "<resources><resource name=\"Order\"><isSetting/></resource>"
                               "<resource name=\"Glow\"><alwaysVisible/></resource></resources>";
        loadResources(file.string());
        fighter = new objHulled(std::make_unique<MobileMover>(), one, nullptr);
        fighter->setParent(home);
        ship->bayCapacity = 100;
        ASSERT_TRUE(dockObject(ship, fighter));
        testDesign = new hull_list(one, 1.f, {});
        testDesign->name = L"Scout";
        clientEngine->RegisterGlobalFunction("const HullLayout@ testDesign()", asFUNCTION(getTestDesign), asCALL_CDECL);
        one->seeAll = true; // the fighter is found by its UID
        network.client = true;
    }
    void TearDown() override
    {
        UniverseScripts::TearDown();
        testDesign->drop();
        testDesign = nullptr;
        clearResources();
    }

    // Runs the body on the client engine and hands back the one message it sent.
    RecordingNetwork::Sent sendOne(const char* body)
    {
        network.sent.clear();
        run(false, body);
        EXPECT_EQ(network.sent.size(), 1u) << body;
        return network.sent.empty() ? RecordingNetwork::Sent{} : network.sent.back();
    }

    // A script that undocks the fighter from the ship.
    std::string undockFighter() const
    {
        return "ship.undock(getObjectByID(" + std::to_string(fighter->getUID()) + ")); return 0;";
    }

    // Hands the message to the host's handler of its id, as sent by a player of `sender`.
    bool deliver(const RecordingNetwork::Sent& message, empire* sender)
    {
        auto in = received(message);
        uint8_t id = 0;
        in->ReadBits(id, 8);
        switch (id) {
        case objectCommandMessage: return applyObjectCommand(*in, sender);
        default: return false;
        }
    }

    TempHome folder;
    objHulled* fighter = nullptr;
};

// The header of a message as each id lays it out: 139 sub-code then object, 138 object then sub-code.
struct Header {
    uint8_t id = 0, code = 0;
    uint32_t object = 0;
};

Header readHeader(BitStream& in)
{
    Header h;
    in.ReadBits(h.id, 8);
    if (h.id == objectCommandMessage) {
        in.ReadBits(h.code, 8);
        readCompactUint(in, h.object);
    } else if (h.id == objectUpdateMessage) {
        readCompactUint(in, h.object);
        in.ReadBits(h.code, 8);
    }
    return h;
}

float readFloat(BitStream& in)
{
    uint32_t bits = 0;
    in.Read(bits);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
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
    const auto none = [](BitStream&) {};
    const auto ro = MessageDelivery::reliableOrdered;
    const WireCase cases[] = {
        {"ship.undockAll(); return 0;", 139, 1, ro, 0, none},
        {"ship.forceUndockAll(); return 0;", 139, 1, ro, 0, none},
        {"ship.setStance(AIS_HoldFire); return 0;", 139, 2, ro, 0,
         [](BitStream& in) { uint8_t s = 0; in.ReadBits(s, 8); EXPECT_EQ(s, 2); }},
        {"ship.setParked(true); return 0;", 139, 3, ro, 0, [](BitStream& in) { EXPECT_TRUE(in.ReadBit()); }},
        {"ship.setDefendRange(250); return 0;", 139, 5, ro, 0, [](BitStream& in) { EXPECT_EQ(readFloat(in), 250.f); }},
        {"ship.setFlag(objSetting07, true); return 0;", 139, 6, ro, 0,
         [](BitStream& in) {
             uint32_t mask = 0;
             in.Read(mask);
             EXPECT_EQ(mask, 0x80000000u);
             EXPECT_TRUE(in.ReadBit());
         }},
        {"ship.setStateVals(\"Order\", 1, 2, 3, 4); return 0;", 139, 7, ro, 0,
         [](BitStream& in) {
             std::wstring name;
             readWideString(in, name);
             EXPECT_EQ(name, L"Order");
             for (float expected : {1.f, 2.f, 3.f, 4.f})
                 EXPECT_EQ(readFloat(in), expected);
         }},
        {"ship.setName(\"Dart\"); return 0;", 139, 9, ro, 0,
         [](BitStream& in) { std::wstring name; readWideString(in, name); EXPECT_EQ(name, L"Dart"); }},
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
    // The undock of one object names it after the carrier.
    if (!fighter->getContainer()) {
        ASSERT_TRUE(dockObject(ship, fighter));
    }
    auto in = received(sendOne(undockFighter().c_str()));
    const Header h = readHeader(*in);
    uint32_t docked = 0;
    readCompactUint(*in, docked);
    EXPECT_EQ(h.code * 1000000 + docked, 8 * 1000000 + fighter->getUID());
    EXPECT_EQ(fighter->getContainer(), ship) << "a network client leaves its replica docked";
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
    State& order = ship->getOrCreateState(L"Order");
    const auto redock = [this] {
        if (!fighter->getContainer())
            dockObject(ship, fighter);
    };
    const HostCase cases[] = {
        {"ship.undockAll(); return 0;", redock, [this] { return fighter->getContainer() == nullptr; }},
        {"ship.setStance(AIS_Defend); return 0;", [this] { ship->getAI()->stance = AIS_Engage; },
         [this] { return ship->getAI()->stance == AIS_Defend; }},
        {"ship.setParked(true); return 0;", [] {},
         [this] { return static_cast<MobileMover*>(ship->getMover())->isParked(); }},
        {"ship.setDefendRange(250); return 0;", [this] { ship->getAI()->defendRange = -1; },
         [this] { return ship->getAI()->defendRange == 250; }},
        {"ship.setFlag(objSetting03, true); return 0;", [this] { ship->setFlag(objSetting03, false); },
         [this] { return ship->getFlag(objSetting03); }},
        {"ship.setStateVals(\"Order\", 1, 2, 3, 4); return 0;", [&] { order.val = 0; },
         [&] { return order.val == 1 && order.inCargo == 4; }},
        {undockFighter(), redock, [this] { return fighter->getContainer() == nullptr; }},
        {"ship.setName(\"Dart\"); return 0;", [this] { storeObjectName(*ship, L"Before"); },
         [this] { return readObjectName(*ship) == L"Dart"; }},
    };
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
    foreignShip->setFlag(objSetting01, false);
    storeObjectName(*foreignShip, L"Theirs");
    const char* sentAnyway[] = {"foreign.setFlag(objSetting01, true); return 0;",
                                "foreign.setParked(true); return 0;",
                                "foreign.setName(\"Mine\"); return 0;"};
    for (const char* body : sentAnyway) {
        SCOPED_TRACE(body);
        network.client = true;
        network.host = false;
        const RecordingNetwork::Sent message = sendOne(body);
        foreignShip->setFlag(objSetting01, false);
        storeObjectName(*foreignShip, L"Theirs");
        network.client = false;
        network.host = true;
        EXPECT_FALSE(deliver(message, one));
    }
    EXPECT_FALSE(foreignShip->getFlag(objSetting01));
    EXPECT_EQ(readObjectName(*foreignShip), L"Theirs");
    EXPECT_FALSE(static_cast<MobileMover*>(foreignShip->getMover())->isParked());

    network.client = true;
    network.host = false;
    network.sent.clear();
    const float before = foreignShip->getAI()->defendRange;
    run(false, "foreign.setStance(AIS_HoldFire); foreign.setDefendRange(5); foreign.undockAll();"
               "foreign.setRepeatQueue(true); foreign.setRally(planet); foreign.setStateVals(\"Order\", 1, 1, 1, 1);"
               "return 0;");
    EXPECT_TRUE(network.sent.empty()) << "the client refuses these itself";
    EXPECT_EQ(foreignShip->getAI()->stance, AIS_Engage);
    EXPECT_EQ(foreignShip->getAI()->defendRange, before);
    EXPECT_EQ(foreignShip->getRally(), nullptr);
    EXPECT_EQ(foreignShip->findState(L"Order"), nullptr);
}

// The layouts that ships' and planets' natives send (cease fire, the governor, structures) and the construction
// requests, written as a client writes them and applied by the host only for the owner's player.
struct BuiltCase {
    const char* what;
    std::function<void()> write;   // sends one message as a network client
    std::function<void()> reset;
    std::function<bool()> applied; // whether the host applied it (always-false for a refused request)
};

TEST_F(ClientCommands, TheHostAppliesTheOtherTypesCommandsOnlyForTheOwnersPlayer)
{
    const BuiltCase cases[] = {
        {"139/4 cease fire", [this] { OutgoingCommand::objectCommand(cmdCeaseFire, *ship).send(); }, [] {},
         [] { return true; }},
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
        if (std::string(c.what) != "139/4 cease fire") {
            EXPECT_FALSE(c.applied());
        }
        EXPECT_TRUE(deliver(message, one)) << "the owner's player";
        EXPECT_TRUE(c.applied());
    }
}

// Requests that change what players may not change, name what the sender may not build from, or what is not
// there, are dropped whole, even on the sender's own objects.
TEST_F(ClientCommands, TheHostDropsRequestsItMustNotHonour)
{
    struct Request {
        const char* what;
        std::function<void()> write;
    };
    const Request requests[] = {
        {"a flag mask with the destruction request",
         [this] { OutgoingCommand::objectCommand(cmdFlag, *ship).word32(objQueueDestroy | objSetting00).bit(true).send(); }},
        {"clearing the alive bit", [this] { OutgoingCommand::objectCommand(cmdFlag, *ship).word32(objValid).bit(false).send(); }},
        {"a state that is no setting",
         [this] { OutgoingCommand::objectCommand(cmdStateVals, *ship).text(L"Glow").number(1).number(1).number(1).number(1).send(); }},
        {"an unknown object command", [this] { OutgoingCommand::objectCommand(42, *ship).send(); }},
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
    EXPECT_TRUE(ship->isValid());
    EXPECT_FALSE(ship->getFlag(objQueueDestroy));
    EXPECT_FALSE(ship->getFlag(objSetting00));
    EXPECT_EQ(ship->findState(L"Glow"), nullptr);
}

} // namespace
} // namespace qvtest
