// The players' commands to one object: every kind acts in single play, travels from a client to the host through
// the message table, and changes nothing for another empire's player or when cut; the client engine's natives write
// them as the host reads them; the host refuses values players may not give.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/resources.h"
#include "foundation/named_values.h"
#include "foundation/wire_encodings.h"
#include "orders/object_ai.h"
#include "script_universe/object_commands.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/command_loopback.h"
#include "tests/support/temp_home.h"
#include "universe/docking.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"
#include "universe/object_names.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

namespace qvtest {
namespace {

// One's ship with a fighter docked in its bay, and a gunship of one's with a weapon aimed at two's ship; "Order" is
// a resource players may set, "Glow" one they may not.
class ObjectCommands : public UniverseScripts {
protected:
    // The order matters: the resources are loaded before a state is named, the bay has capacity
    // before the fighter docks, and the gunship has its armed layout before it is given a target.
    // The two ASSERTs stop a test early if this starting position wasn't reached, since the cases
    // below would otherwise pass or fail for the wrong reason.
    void SetUp() override
    {
        UniverseScripts::SetUp();
        const std::filesystem::path file = folder.path() / "resources.xml";
        // The isSetting element is what separates the two resources: the host accepts state values
        // for "Order" and refuses them for "Glow".
        std::ofstream(file) << "<resources><resource name=\"Order\"><isSetting/></resource>"
                               "<resource name=\"Glow\"><alwaysVisible/></resource></resources>";
        loadResources(file.string());
        fighter = new objHulled(std::make_unique<MobileMover>(), one, nullptr);
        fighter->setParent(home);
        ship->bayCapacity = 100;
        ASSERT_TRUE(dockObject(ship, fighter));
        // Built with a weapon because the cease fire case needs a target to lose. With one target
        // at the start, the command's effect can be seen in getTargetCount().
        gunship = new objHulled(std::make_unique<MobileMover>(), one, armedDesign());
        gunship->setParent(home);
        gunship->setTarget(foreignShip, true);
        ASSERT_EQ(gunship->getTargetCount(), 1u);
        one->seeAll = true; // the client engine finds the fighter by its UID
    }
    void TearDown() override
    {
        // The base fixture goes down first, then the tables that SetUp and armedDesign() filled,
        // so no definition or resource is left registered for the next test.
        UniverseScripts::TearDown();
        clearSubSystemDefs();
        clearResources();
    }

    // A layout of one weapon, held by the ship made with it.
    hull_list* armedDesign()
    {
        // The definition is finalized before registration, which takes ownership of it. From then
        // on only the returned `cannon` pointer may be used, and the subsystem in the slot is
        // built from that.
        auto definition = std::make_unique<SubSystemDef>();
        definition->hasWeapon = true;
        definition->finalize();
        const SubSystemDef* cannon = registerSubSystemDef(L"Cannon", std::move(definition));
        NameSpaces spaces;
        std::vector<hull_list::slot> slots(1);
        slots[0].instance = std::make_unique<subSystem>(*cannon, spaces);
        slots[0].instance->effectors.emplace_back();
        slots[0].instance->effectors.back().range = 100;
        auto* layout = new hull_list(one, 1.f, std::move(slots));
        // The fixture keeps hold of the layout through heldLayout, so the returned pointer is
        // borrowed and callers must not drop it.
        heldLayout.reset(layout);
        return layout;
    }

    // Does nothing when the fighter is already in a container, so it can serve as a reset before a
    // case whether or not the previous one undocked it.
    void redock()
    {
        if (!fighter->getContainer()) {
            ASSERT_TRUE(dockObject(ship, fighter));
        }
    }
    // Compares with `ship` itself, so a fighter inside some other container would read as free.
    std::string docked() const { return fighter->getContainer() == ship ? "docked" : "free"; }
    // Puts the four values in one string, so that a command changing just one of them is noticed.
    // It uses findState, which lets a missing state read as "none"; getOrCreateState would add the
    // state merely by looking.
    std::string orderState() const
    {
        const State* state = ship->findState(L"Order");
        return state ? std::to_string(state->val) + "," + std::to_string(state->max) + "," +
                           std::to_string(state->required) + "," + std::to_string(state->inCargo)
                     : "none";
    }
    // Zeroes the state but leaves it on the ship, so orderState() afterwards gives four zeros and
    // not "none".
    void clearOrderState()
    {
        State& state = ship->getOrCreateState(L"Order");
        state.val = state.max = state.required = state.inCargo = 0;
    }
    // The cast is unchecked: pass only objects whose mover is a MobileMover, as the ships built
    // here are.
    bool parked(generic_object* object) const { return static_cast<MobileMover*>(object->getMover())->isParked(); }

    // Each row holds a label, a maker for the command, a reader that turns the affected state into
    // text, and a reset. The reset must leave a value that differs from what the command sets, or
    // the effect could not be seen: the stance goes back to Engage before Defend, the range to -1
    // before 250, the name to "Before" before "Dart #2". A new command kind needs a row here.
    std::vector<CommandCase> table()
    {
        // Copied by value into the makers that capture with [=], so they stay usable after table()
        // has returned.
        const uint32_t uid = ship->getUID();
        return {
            {"undock all", [=] { return std::make_unique<UndockAllCommand>(uid); }, [this] { return docked(); },
             [this] { redock(); }},
            {"stance", [=] { return std::make_unique<StanceCommand>(uid, uint8_t(AIS_Defend)); },
             [this] { return std::to_string(int(ship->getAI()->stance)); },
             [this] { ship->getAI()->stance = AIS_Engage; }},
            {"parked", [=] { return std::make_unique<ParkedCommand>(uid, true, false); },
             [this] { return std::to_string(parked(ship)); },
             [this] { static_cast<MobileMover*>(ship->getMover())->setParked(false); }},
            {"cease fire", [this] { return std::make_unique<CeaseFireCommand>(gunship->getUID()); },
             [this] { return std::to_string(gunship->getTargetCount()); },
             [this] { gunship->setTarget(foreignShip, true); }},
            {"defend range", [=] { return std::make_unique<DefendRangeCommand>(uid, 250.f); },
             [this] { return std::to_string(ship->getAI()->defendRange); },
             [this] { ship->getAI()->defendRange = -1; }},
            {"object flag", [=] { return std::make_unique<ObjectFlagCommand>(uid, objSetting03, true); },
             [this] { return std::to_string(ship->getFlag(objSetting03)); },
             [this] { ship->setFlag(objSetting03, false); }},
            {"state values", [=] { return std::make_unique<StateValuesCommand>(uid, L"Order", 1.f, 2.f, 3.f, 4.f); },
             [this] { return orderState(); }, [this] { clearOrderState(); }},
            {"undock one", [this] { return std::make_unique<UndockOneCommand>(ship->getUID(), fighter->getUID()); },
             [this] { return docked(); }, [this] { redock(); }},
            {"rename", [=] { return std::make_unique<RenameCommand>(uid, L"Dart #2"); },
             [this] { return narrow(readObjectName(*ship)); }, [this] { storeObjectName(*ship, L"Before"); }},
        };
    }
    // Cuts each wide character down to a char, which is good enough for the ASCII names used in
    // these tests but would garble others.
    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    // The host's dispatch of the message that a client's `command` is (nothing predicted here), from `sender`'s player.
    static bool fromPlayer(const PlayerCommand& command, empire* sender)
    {
        // The message id takes the first 8 bits and the command writes the rest itself. The result
        // is the dispatcher's: true when the command was accepted, false when the host refused it.
        BitStream message;
        message.WriteBits(command.kind().message, 8);
        command.write(message);
        return dispatchNetworkMessage(message, MessageSide::host, sender);
    }

    TempHome folder;
    objHulled* fighter = nullptr;
    objHulled* gunship = nullptr;
    // The layout is released with drop() and not with delete, because the gunship made with it
    // holds it as well.
    struct DropLayout {
        void operator()(hull_list* layout) const { layout->drop(); }
    };
    std::unique_ptr<hull_list, DropLayout> heldLayout;
};

TEST_F(ObjectCommands, EveryKindActsForItsOwnerOnly)
{
    const std::vector<CommandCase> cases = table();
    for (const CommandCase& row : cases)
        checkCommandCase(row, one, two);
    // 139 is the message id that the native test below expects at the start of each object
    // command.
    expectEveryKindCovered("script_universe", cases, {139});
}

// A host keeps its players' names free of markup and tells every client the name it stored.
TEST_F(ObjectCommands, AHostEscapesANameAndTellsTheClients)
{
    // As host, the rename has to be announced as well as stored, which is why exactly one sent
    // message is expected below.
    network.host = true;
    EXPECT_TRUE(fromPlayer(RenameCommand(ship->getUID(), L"Dart #2"), one));
    // A `#` is doubled when the name is stored, so "Dart #2" becomes "Dart ##2". The clients must
    // receive this stored form, not the text the player typed.
    EXPECT_EQ(readObjectName(*ship), L"Dart ##2");
    ASSERT_EQ(network.sent.size(), 1u);
    auto in = received(network.sent.front());
    uint8_t id = 0, code = 0;
    uint32_t object = 0;
    std::wstring name;
    // The && chain reads the fields strictly in order and stops at the first that is missing. In
    // this message the object comes before the sub-code, while in the players' commands the
    // sub-code comes before the object.
    ASSERT_TRUE(in->ReadBits(id, 8) && readCompactUint(*in, object) && in->ReadBits(code, 8) &&
                readWideString(*in, name));
    // Checks both numbers at once. An 8-bit code stays below 1000, so no other pair of id and code
    // can also give 138005.
    EXPECT_EQ(id * 1000 + code, 138 * 1000 + 5);
    EXPECT_EQ(object, ship->getUID());
    EXPECT_EQ(name, L"Dart ##2");
}

// Values that players may not give are dropped whole by the host, even for the sender's own objects.
TEST_F(ObjectCommands, TheHostRefusesWhatPlayersMayNotGive)
{
    // Known starting values, so that the checks after the loop can tell a refused command from one
    // that was partly applied.
    storeObjectName(*ship, L"Before");
    clearOrderState();
    const uint32_t uid = ship->getUID();
    struct Refused {
        const char* what;
        std::function<std::unique_ptr<PlayerCommand>()> make;
    };
    // The first row mixes a forbidden flag with objSetting00, which is an ordinary setting. The
    // whole mask has to be refused, so objSetting00 must still be off afterwards. The stance row
    // uses 4, the first value past the valid range of 0 to 3.
    const Refused cases[] = {
        {"a flag mask with the destruction request",
         [=] { return std::make_unique<ObjectFlagCommand>(uid, objQueueDestroy | objSetting00, true); }},
        {"clearing the alive bit", [=] { return std::make_unique<ObjectFlagCommand>(uid, objValid, false); }},
        {"an empty flag mask", [=] { return std::make_unique<ObjectFlagCommand>(uid, 0, true); }},
        {"a state that is no setting",
         [=] { return std::make_unique<StateValuesCommand>(uid, L"Glow", 1.f, 1.f, 1.f, 1.f); }},
        {"a state of no resource",
         [=] { return std::make_unique<StateValuesCommand>(uid, L"Unheard", 1.f, 1.f, 1.f, 1.f); }},
        {"a stance past the last", [=] { return std::make_unique<StanceCommand>(uid, uint8_t(4)); }},
        {"an empty name", [=] { return std::make_unique<RenameCommand>(uid, L""); }},
        {"cease fire for a planet", [this] { return std::make_unique<CeaseFireCommand>(planet->getUID()); }},
        {"undocking what is not docked there",
         [this] { return std::make_unique<UndockOneCommand>(planet->getUID(), fighter->getUID()); }},
        {"undocking what does not exist", [=] { return std::make_unique<UndockOneCommand>(uid, 999999u); }},
        {"an object that does not exist", [] { return std::make_unique<DefendRangeCommand>(999999u, 5.f); }},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        // The sender is `one`, who owns the ship, so these refusals come from the values or the
        // objects named and not from ownership.
        EXPECT_FALSE(fromPlayer(*c.make(), one));
    }
    EXPECT_TRUE(ship->isValid());
    EXPECT_FALSE(ship->getFlag(objQueueDestroy));
    EXPECT_FALSE(ship->getFlag(objSetting00));
    // Null here means that the refused command didn't even create an empty state on the ship.
    EXPECT_EQ(ship->findState(L"Glow"), nullptr);
    EXPECT_EQ(int(ship->getAI()->stance), int(AIS_Engage));
    EXPECT_EQ(readObjectName(*ship), L"Before");
    EXPECT_EQ(fighter->getContainer(), ship);

    // A sub-code no command has.
    BitStream unknown;
    // Written by hand because no command class has this sub-code. The message id and the object
    // are valid, which leaves 42 as the reason for the refusal.
    unknown.WriteBits(objectCommandMessage, 8);
    unknown.WriteBits(42, 8);
    writeCompactUint(unknown, uid);
    unknown.WriteBits(0, 8);
    unknown.SetReadOffset(0);
    EXPECT_FALSE(dispatchNetworkMessage(unknown, MessageSide::host, one));
}

// The client engine's natives on a network client: each sends its command in the layout the host reads: the id,
// the sub-code, the object, then the fields with no gap.
struct NativeCase {
    // `fields` writes only what follows the object's UID, since the loop below writes the id, the
    // sub-code and the UID for every case.
    std::string body;
    uint8_t code;
    std::function<void(BitStream&)> fields;
};

// Writes the float's 32 bits unchanged through an integer. For example, 250 goes out as
// 0x437A0000. Copying with memcpy avoids reading a float through a pointer of another type.
void writeNumber(BitStream& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.Write(bits);
}

TEST_F(ObjectCommands, TheClientEnginesNativesSendTheirCommands)
{
    const auto none = [](BitStream&) {};
    // undockAll and forceUndockAll share sub-code 1 and carry no fields, so the host can't tell
    // them apart. The other sub-codes appear once each.
    const NativeCase cases[] = {
        {"ship.undockAll();", 1, none},
        {"ship.forceUndockAll();", 1, none},
        {"ship.setStance(AIS_HoldFire);", 2, [](BitStream& out) { out.WriteBits(2, 8); }},
        {"ship.setParked(true);", 3, [](BitStream& out) { out.WriteBit(true); }},
        {"ship.toHulledObj().ceaseFire();", 4, none},
        {"ship.setDefendRange(250);", 5, [](BitStream& out) { writeNumber(out, 250); }},
        {"ship.setFlag(objSetting07, true);", 6,
         [](BitStream& out) {
             // The flag travels as its full 32-bit mask, in which objSetting07 is the top bit,
             // followed by a single bit for on or off.
             out.Write(uint32_t(0x80000000u));
             out.WriteBit(true);
         }},
        {"ship.setStateVals(\"Order\", 1, 2, 3, 4);", 7,
         [](BitStream& out) {
             writeWideString(out, L"Order", 255);
             for (float value : {1.f, 2.f, 3.f, 4.f})
                 writeNumber(out, value);
         }},
        {"ship.undock(getObjectByID(" + std::to_string(fighter->getUID()) + "));", 8,
         [this](BitStream& out) { writeCompactUint(out, fighter->getUID()); }},
        {"ship.setName(\"Dart\");", 9, [](BitStream& out) { writeWideString(out, L"Dart", 255); }},
    };
    CommandLoopback loop;
    for (const NativeCase& c : cases) {
        SCOPED_TRACE(c.body);
        // An earlier case may have freed the fighter, because undockAll takes effect on the client
        // at once. Docking it again happens before loop.client is set, so the repair isn't done in
        // the client's role.
        redock();
        loop.client = true;
        // Cleared for each case, so the single message expected below can only come from this
        // body.
        loop.sent.clear();
        run(false, c.body + " return 0;");
        loop.client = false;
        ASSERT_EQ(loop.sent.size(), 1u);
        const CommandLoopback::Sent& sent = loop.sent.front();
        EXPECT_EQ(sent.kind->channel, 0);
        EXPECT_EQ(sent.kind->reliability, MessageReliability::reliableOrdered);
        // The expected message is built with the same bit writer, field by field. For
        // setParked(true) that is 8 bits of id, 8 of sub-code, the compact UID and then 1 bit.
        BitStream expected;
        expected.WriteBits(139, 8);
        expected.WriteBits(c.code, 8);
        writeCompactUint(expected, ship->getUID());
        c.fields(expected);
        // The bit count is compared as well as the bytes, because the bytes are rounded up: an
        // extra zero bit inside the last byte would otherwise go unnoticed.
        EXPECT_EQ(sent.bits, expected.GetNumberOfBitsUsed());
        EXPECT_EQ(sent.bytes, std::vector<unsigned char>(expected.GetData(),
                                                         expected.GetData() + expected.GetNumberOfBytesUsed()));
    }
    EXPECT_TRUE(network.sent.empty()) << "commands leave through the command transport only";
}

// Some natives change the client's own copy at once and others only send. This test fixes which is
// which: the first script's three commands leave the fighter docked and the ship unparked, while
// in the second the stance, range, name and mass undocking show immediately.
TEST_F(ObjectCommands, AClientShowsOnlyWhatItsCommandPredicts)
{
    CommandLoopback loop;
    loop.client = true;
    const std::string undockFighter = "ship.undock(getObjectByID(" + std::to_string(fighter->getUID()) + "));";
    run(false, undockFighter + "ship.setParked(true); ship.toHulledObj().ceaseFire(); return 0;");
    EXPECT_EQ(fighter->getContainer(), ship) << "one object undocks on the host only";
    EXPECT_FALSE(parked(ship));

    // Starts from a stance other than the one the script sets, so that reading HoldFire proves the
    // client changed it.
    gunship->getAI()->stance = AIS_Engage;
    run(false, "Object@ gun = getObjectByID(" + std::to_string(gunship->getUID()) +
                   "); gun.setStance(AIS_HoldFire); gun.setDefendRange(40); ship.setName(\"A#1\"); "
                   "ship.undockAll(); return 0;");
    EXPECT_EQ(int(gunship->getAI()->stance), int(AIS_HoldFire));
    EXPECT_EQ(gunship->getTargetCount(), 1u) << "the ship keeps firing until the host's state arrives";
    EXPECT_EQ(gunship->getAI()->defendRange, 40.f);
    // The client doubles the `#` just as the host does, so the predicted name matches the one the
    // host will store.
    EXPECT_EQ(readObjectName(*ship), L"A##1");
    EXPECT_EQ(fighter->getContainer(), nullptr) << "undocking everything shows at once";
    // Three commands from the first script and four from the second. Those without a visible
    // effect on the client are sent all the same.
    EXPECT_EQ(loop.sent.size(), 7u);
}

// The client engine refuses to command another empire's objects where it can tell; what it sends anyway the host
// refuses.
TEST_F(ObjectCommands, AnotherEmpiresObjectIsNotCommanded)
{
    CommandLoopback loop;
    loop.client = true;
    // Records or sets the starting values before any command, so that the later comparisons show
    // whether the foreign ship was touched.
    foreignShip->setFlag(objSetting01, false);
    storeObjectName(*foreignShip, L"Theirs");
    const float range = foreignShip->getAI()->defendRange;
    // Covers seven calls that the client engine must stop by itself. The last asks for
    // objQueueDestroy, whereas the objSetting01 flag in the next script does get sent.
    run(false, "foreign.setStance(AIS_HoldFire); foreign.setDefendRange(5); foreign.undockAll();"
               "foreign.forceUndockAll(); foreign.toHulledObj().ceaseFire();"
               "foreign.setStateVals(\"Order\", 1, 1, 1, 1); foreign.setFlag(objQueueDestroy, true); return 0;");
    EXPECT_TRUE(loop.sent.empty()) << "the client refuses these itself";
    EXPECT_EQ(int(foreignShip->getAI()->stance), int(AIS_Engage));
    EXPECT_EQ(foreignShip->getAI()->defendRange, range);
    EXPECT_EQ(foreignShip->findState(L"Order"), nullptr);

    // For these three the client engine sends without refusing, so it is the host's ownership
    // check that has to stop them.
    run(false, "foreign.setFlag(objSetting01, true); foreign.setParked(true); foreign.setName(\"Mine\"); return 0;");
    ASSERT_EQ(loop.sent.size(), 3u);
    loop.client = false;
    // The client may already show its own changes on this shared object. Putting the old values
    // back before delivery means that anything found below was done by the host's handling.
    foreignShip->setFlag(objSetting01, false);
    storeObjectName(*foreignShip, L"Theirs");
    // Delivered as messages from `one`'s player, who doesn't own the ship. Each must be reported
    // as refused and must also leave the flag, name and parking as they were.
    for (const CommandLoopback::Sent& sent : loop.sent)
        EXPECT_FALSE(CommandLoopback::deliver(sent, one));
    EXPECT_FALSE(foreignShip->getFlag(objSetting01));
    EXPECT_EQ(readObjectName(*foreignShip), L"Theirs");
    EXPECT_FALSE(parked(foreignShip));
}

} // namespace
} // namespace qvtest
