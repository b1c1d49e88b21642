// The queue family's commands (messages 117, 118 and 136 sub-code 1): every kind acts at once in single play, goes
// from a client to the host and acts there only for the owner's player; the bytes of each kind as the host reads
// them; and the requests the host drops even from the owner.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/formula.h"
#include "foundation/rwlock.h"
#include "foundation/wire_encodings.h"
#include "orders/construction/constructible.h"
#include "script_universe/queue_commands.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/command_loopback.h"
#include "universe/clear_queue_command.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_lock_guard.h"
#include "universe/solar_system.h"

namespace qvtest {
namespace {

// One queue item, known by its name.
class Item : public constructible {
public:
    // A stand-alone item for filling queues: build() does nothing and pay() returns false, so only
    // its name and its place in the queue matter.
    explicit Item(std::wstring itemName) : text(std::move(itemName)) {}
    void build(generic_object*) override {}
    bool pay(generic_object*, float) override { return false; }
    std::wstring name() const override { return text; }
    std::wstring text;
};

// Joins the names in queue order with a semicolon after each, so a and b give "a;b;" and an empty
// queue gives an empty text. One string then shows both a changed order and a missing item.
std::string queueNames(const generic_object& object)
{
    std::string names;
    for (const constructible* item : object.getBuildQueue())
        for (wchar_t c : item->name() + L";")
            names += char(c);
    // Each wide character was cut to a char, which is enough for the plain ASCII names used in
    // these tests.
    return names;
}

// Adds to the base fixture three subsystem definitions that differ in being unlocked and in being
// a structure, a ship design of one's and an unowned planet. The helpers put the planet's queue
// and structures into a known state before a command is tried.
class QueueCommands : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        // The host finds the reader for an incoming message among the registered commands, so this
        // has to happen before a test delivers one.
        registerQueueCommands();
        // The last argument is the availability formula: "1" is unlocked, "0" is not. The tag
        // Structure is what makes a subsystem buildable on a planet, so Vault and Drill each fail
        // just one of the two conditions.
        mine = define(L"Mine", {L"Structure"}, L"1");
        locked = define(L"Vault", {L"Structure"}, L"0");
        notAStructure = define(L"Drill", {}, L"1");
        one->updateSubSystems(); // the mine is the one structure the empire has unlocked
        // Named before it is entered, because build requests refer to a design by its name and not
        // by an ID.
        scout = new hull_list(one, 1.f, {});
        scout->name = L"Scout";
        // Entering a design changes the empire's designs, so their lock is held for it. The guard
        // lives until the end of SetUp.
        RWLockGuard hold(one->memberLock(lockDesigns), true);
        enterDesign(*one, scout);
        free = new objHabitation(nullptr, nullptr);
        free->setParent(home);
    }
    void TearDown() override
    {
        // The universe goes first and the definitions after it, so that structures are not left
        // pointing at definitions already cleared.
        UniverseScripts::TearDown();
        clearSubSystemDefs();
    }

    // Builds and registers a definition whose availability is given as formula text. The registry
    // takes ownership, and the caller gets a pointer to read from.
    static const SubSystemDef* define(const std::wstring& name, std::set<std::wstring> tags, const wchar_t* available)
    {
        auto definition = std::make_unique<SubSystemDef>();
        definition->name = name;
        definition->tags = std::move(tags);
        // Set before updateSubSystems() runs in SetUp, which works out from it what the empire has
        // unlocked.
        definition->availability = std::make_unique<Formula>(makeFormula(available));
        definition->finalize();
        return registerSubSystemDef(name, std::move(definition));
    }

    // Empties the queue directly under the object's lock, without going through a command, so that
    // no message is sent for it.
    void emptyQueue(generic_object& object)
    {
        ObjectLockGuard hold(object);
        object.emptyQueue();
    }
    // Always starts from "a;b;", so removing item 0 shows as "b;" and a move shows as a changed
    // order.
    void refill()
    {
        emptyQueue(*planet);
        planet->addToQueue(new Item(L"a"));
        planet->addToQueue(new Item(L"b"));
    }
    // One structure of the mine, built at a level below the empire's, so that a rebuild improves it.
    void oneOldMine()
    {
        emptyQueue(*planet);
        // Index 0 is removed again and again, since the remaining structures move down after each
        // removal.
        while (planet->getStructureTotal() > 0)
            planet->removeStructure(0);
        // Room for 3 with one Mine standing leaves two free slots, just enough for the two
        // structures the build case asks for.
        planet->setStructureSpace(3);
        planet->addStructure(mine);
        // A negative levelIndex means the definition has no level value to lower, so it is checked
        // before it is turned into an index.
        if (mine->levelIndex >= 0 && planet->getStructureTotal() > 0)
            planet->getStructure(0).instance->values[size_t(mine->levelIndex)] -= 1;
    }

    // Returns a factory rather than a command, so each call gives a fresh one. The arguments are
    // copied when the table is built, so UIDs and IDs are those of that moment.
    template <class Command, class... Fields>
    static std::function<std::unique_ptr<PlayerCommand>()> make(Fields... fields)
    {
        return [=] { return std::make_unique<Command>(fields...); };
    }

    // The structure that requests may build: unlocked and tagged Structure.
    const SubSystemDef* mine = nullptr;
    const SubSystemDef* locked = nullptr;        // a structure the empire has not unlocked
    const SubSystemDef* notAStructure = nullptr; // unlocked, but no structure
    hull_list* scout = nullptr;
    objHabitation* free = nullptr;
};

// The bits of a 117 message up to the end of its fields before the count: id, UID, sub-code, then `more`.
size_t constructionBits(size_t more) { return 8 + 32 + 8 + more; }

TEST_F(QueueCommands, EveryKindActsForItsOwnerAlone)
{
    // Read once here, since the factories in the table copy the numbers.
    const uint32_t atPlanet = planet->getUID(), atShip = ship->getUID();
    const auto queue = [this] { return queueNames(*planet); };
    // The design's name as it travels: a wide text after the header.
    BitStream name;
    // Written to a stream only to measure it. The number of bits depends on the encoding, so it is
    // taken from the same writer instead of being worked out by hand.
    writeWideString(name, L"Scout", 255);
    // Each row gives a label, a factory for the command, a reading of the state as text, and a
    // reset that puts the state back to one the command will visibly change. The two build rows
    // also give the length at which a message may end without its count; for structures that is 8
    // + 32 + 8 + 32 = 80 bits.
    const std::vector<CommandCase> table = {
        {"use governor", make<UseGovernorCommand>(atPlanet, true),
         [this] { return std::to_string(planet->usesGovernor()); }, [this] { planet->setUseGovernor(false); }},
        {"governor type", make<GovernorTypeCommand>(atPlanet, std::wstring(L"Farmer")),
         [this] { return std::to_string(planet->getGovernorType() && *planet->getGovernorType() == L"Farmer"); },
         [this] { planet->setGovernorType(L"Other"); }},
        {"move queue item", make<MoveQueueItemCommand>(atPlanet, 0u, 1u), queue, [this] { refill(); }},
        {"remove queue item", make<RemoveQueueItemCommand>(atPlanet, 0u), queue, [this] { refill(); }},
        {"repeat queue", make<QueueFlagCommand>(atPlanet, qsRepeat, true),
         [this] { return std::to_string(planet->getRepeatQueue()); }, [this] { planet->setRepeatQueue(false); }},
        {"pause queue", make<QueueFlagCommand>(atPlanet, qsPause, true),
         [this] { return std::to_string(planet->getPauseQueue()); }, [this] { planet->setPauseQueue(false); }},
        {"rally point", make<RallyPointCommand>(atShip, atPlanet),
         [this] { return std::to_string(ship->getRally() == planet); }, [this] { ship->setRally(nullptr); }},
        {"build structures", make<BuildStructuresCommand>(atPlanet, mine->ID, 2u), queue,
         [this] { oneOldMine(); }, {constructionBits(32)}},
        {"rebuild structure", make<StructureCommand>(atPlanet, ccRebuildStructure, 0u),
         [this] { return std::to_string(planet->getBuildQueue().size()); }, [this] { oneOldMine(); }},
        {"remove structure", make<StructureCommand>(atPlanet, ccRemoveStructure, 0u),
         [this] { return std::to_string(planet->getStructureTotal()); }, [this] { oneOldMine(); }},
        {"build ships", make<BuildShipsCommand>(atPlanet, std::wstring(L"Scout"), 3u, false),
         [this] { return std::to_string(planet->getBuildQueue().size()); }, [this] { emptyQueue(*planet); },
         {constructionBits(name.GetNumberOfBitsUsed())}},
        {"colonise mark", [this] { return std::make_unique<ColonizeMarkCommand>(*one, free->getUID(), true); },
         [this] { return std::to_string(one->isColonizing(free)); },
         [this] {
             // Both empires are cleared, because the row is tried with two as well and its mark
             // must not linger either.
             one->removeColonizing(free);
             two->removeColonizing(free);
         }},
    };
    // one owns planet and ship and is the player who may command them; two is the one who may not.
    for (const CommandCase& row : table)
        checkCommandCase(row, one, two);
    // Ties the table to the library's kinds for these three messages, so a kind added to them
    // needs a row above.
    expectEveryKindCovered("script_universe", table, {117, 118, 136});

    // The cleared queue is universe's record, read by this library's 117 reader.
    const std::vector<CommandCase> universe = {
        {"clear queue", make<ClearQueueCommand>(atPlanet), queue, [this] { refill(); }},
    };
    // Checked the same way as the rows above, but counted under "universe", where the command is
    // defined.
    checkCommandCase(universe[0], one, two);
    expectEveryKindCovered("universe", universe);
}

// The layouts the host's readers read, field by field: 118 the object's compact UID and then the sub-code, 117 the
// full UID and then the sub-code, 136 the sub-code first.
TEST_F(QueueCommands, EachKindIsWrittenAsTheHostReadsIt)
{
    // A command and its layout written out by hand. The expected side uses plain stream calls, so
    // a change in a command's write() shows up here instead of changing both sides together.
    struct Case {
        std::unique_ptr<PlayerCommand> command;
        std::function<void(BitStream&)> expected;
    };
    // 300 does not fit into one byte, so a UID cut to its low bits would show. Being static
    // constants, both can be used in the lambdas without capture.
    static constexpr uint32_t uid = 300, rally = 7;
    // Neither header contains the message ID, because write() produces only what follows it.
    const auto header118 = [](BitStream& out, uint8_t code) {
        writeCompactUint(out, uid);
        out.Write(code);
    };
    const auto header117 = [](BitStream& out, uint8_t code) {
        out.Write(uid);
        out.Write(code);
    };
    // One command class can serve several sub-codes: QueueFlagCommand writes 5 for repeat and 7
    // for pause, and StructureCommand 2 for rebuilding and 3 for removing. Both values of a flag
    // appear, as a single 1 bit and a single 0 bit.
    Case cases[] = {
        {std::make_unique<UseGovernorCommand>(uid, true), [&](BitStream& out) { header118(out, 1), out.Write1(); }},
        {std::make_unique<MoveQueueItemCommand>(uid, 2u, 9u),
         [&](BitStream& out) {
             header118(out, 2);
             // The casts fix the type that is written, and with it the width the stream starts
             // compressing from.
             out.WriteCompressed(uint32_t(2));
             out.WriteCompressed(uint32_t(9));
         }},
        {std::make_unique<RemoveQueueItemCommand>(uid, 4u),
         [&](BitStream& out) { header118(out, 3), out.WriteCompressed(uint32_t(4)); }},
        {std::make_unique<GovernorTypeCommand>(uid, L"Miner"),
         [&](BitStream& out) { header118(out, 4), writeWideString(out, L"Miner", 255); }},
        {std::make_unique<QueueFlagCommand>(uid, qsRepeat, true), [&](BitStream& out) { header118(out, 5), out.Write1(); }},
        {std::make_unique<RallyPointCommand>(uid, rally), [&](BitStream& out) { header118(out, 6), writeCompactUint(out, rally); }},
        {std::make_unique<QueueFlagCommand>(uid, qsPause, false), [&](BitStream& out) { header118(out, 7), out.Write0(); }},
        {std::make_unique<BuildStructuresCommand>(uid, 0x1234u, 70000u),
         [&](BitStream& out) {
             header117(out, 1);
             // Definition ID in full 32 bits, count in 16. The 70000 given to the command is above
             // what 16 bits can hold.
             out.Write(uint32_t(0x1234));
             out.Write(uint16_t(maxRequestedItems)); // capped, never cut to its low bits
         }},
        {std::make_unique<StructureCommand>(uid, ccRebuildStructure, 5u),
         [&](BitStream& out) { header117(out, 2), out.Write(uint32_t(5)); }},
        {std::make_unique<StructureCommand>(uid, ccRemoveStructure, 6u),
         [&](BitStream& out) { header117(out, 3), out.Write(uint32_t(6)); }},
        {std::make_unique<BuildShipsCommand>(uid, L"Scout", 3u, true),
         [&](BitStream& out) {
             header117(out, 4);
             // The name comes before the count, so the count's position depends on the length of
             // the name.
             writeWideString(out, L"Scout", 255);
             out.Write(uint16_t(3));
             out.Write1();
         }},
        {std::make_unique<ClearQueueCommand>(uid), [&](BitStream& out) { header117(out, 5); }},
        {std::make_unique<ColonizeMarkCommand>(*one, uid, true),
         [&](BitStream& out) {
             // Unlike 117 and 118, the sub-code leads here, followed by the full UID and the flag
             // as one bit.
             out.Write(uint8_t(1));
             out.Write(uid);
             out.Write1();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command->kind().name);
        BitStream written, expected;
        c.command->write(written);
        c.expected(expected);
        // Lengths are compared in bits first, because bytes alone can hide a difference: 33 and 40
        // bits both fill 5 bytes. It is an ASSERT, so the bytes are compared only when the lengths
        // agree.
        ASSERT_EQ(written.GetNumberOfBitsUsed(), expected.GetNumberOfBitsUsed());
        EXPECT_EQ(std::vector<unsigned char>(written.GetData(), written.GetData() + written.GetNumberOfBytesUsed()),
                  std::vector<unsigned char>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()));
    }
    // How each goes, as the catalogue gives it.
    EXPECT_EQ(UseGovernorCommand::kind_.reliability, MessageReliability::reliable);
    EXPECT_EQ(UseGovernorCommand::kind_.channel, 2);
    // The rally point travels in message 118 like the governor and queue flags, yet goes on
    // channel 0 and not 2.
    EXPECT_EQ(RallyPointCommand::kind_.channel, 0);
    EXPECT_EQ(QueueFlagCommand::repeatKind.channel, 2);
    EXPECT_EQ(BuildShipsCommand::kind_.channel, 0);
}

// A message the owner's player sends that names what may not be done is dropped whole.
TEST_F(QueueCommands, TheHostDropsRequestsItMustNotHonour)
{
    // Leaves one Mine at index 0 with two slots free, so the indexes 1 and 7 below name structures
    // that are not there, and a refused build is not refused for lack of room.
    oneOldMine();
    struct Request {
        const char* what;
        std::unique_ptr<PlayerCommand> command;
    };
    // The sender and the form of each message are in order; what is wrong is the thing it names.
    // 999999 and 0xFFFFFF serve as a UID and a definition ID that nothing in the test has.
    Request requests[] = {
        {"ships of a design the sender does not have",
         std::make_unique<BuildShipsCommand>(planet->getUID(), L"Nonesuch", 2u, false)},
        {"rebuilding a structure the planet does not have",
         std::make_unique<StructureCommand>(planet->getUID(), ccRebuildStructure, 7u)},
        {"removing a structure the planet does not have",
         std::make_unique<StructureCommand>(planet->getUID(), ccRemoveStructure, 1u)},
        {"structures of a definition that does not exist",
         std::make_unique<BuildStructuresCommand>(planet->getUID(), 0xFFFFFFu, 3u)},
        {"structures on a ship", std::make_unique<BuildStructuresCommand>(ship->getUID(), mine->ID, 1u)},
        {"a structure the empire has not unlocked",
         std::make_unique<BuildStructuresCommand>(planet->getUID(), locked->ID, 1u)},
        {"an unlocked subsystem that is no structure",
         std::make_unique<BuildStructuresCommand>(planet->getUID(), notAStructure->ID, 1u)},
        {"a governor of a ship", std::make_unique<UseGovernorCommand>(ship->getUID(), true)},
        {"a rally point that does not exist", std::make_unique<RallyPointCommand>(ship->getUID(), 999999u)},
        {"removing a queue item that is not there", std::make_unique<RemoveQueueItemCommand>(planet->getUID(), 0u)},
        {"a mark on a ship", std::make_unique<ColonizeMarkCommand>(*one, ship->getUID(), true)},
        {"a mark on nothing", std::make_unique<ColonizeMarkCommand>(*one, 999999u, true)},
    };
    CommandLoopback loop;
    // As a client, submit() sends the command instead of carrying it out, so the message can be
    // handed to the host afterwards.
    loop.client = true;
    for (const Request& r : requests) {
        SCOPED_TRACE(r.what);
        loop.sent.clear();
        submit(*r.command);
        // The request must really leave the client. Otherwise the refusal below would not be the
        // host's.
        ASSERT_EQ(loop.sent.size(), 1u);
        // Removes anything the client put in its own queue, so an item found afterwards would come
        // from the host. It also makes sure that there is no queue item 0 to remove.
        emptyQueue(*planet);
        // Delivered as coming from one, who owns planet and ship, so the refusal cannot be a
        // matter of ownership.
        EXPECT_FALSE(CommandLoopback::deliver(loop.sent[0], one));
        EXPECT_TRUE(planet->getBuildQueue().empty());
    }
    // Checked once after the loop, since nothing in it restores these: a single request that got
    // through would still show.
    EXPECT_EQ(planet->getStructureTotal(), 1u);
    EXPECT_EQ(ship->getRally(), nullptr);
    EXPECT_FALSE(one->isColonizing(ship));

    // Sub-codes no kind has.
    for (const std::vector<unsigned char>& bytes :
         {std::vector<unsigned char>{117, 0, 0, 0, 1, 9}, std::vector<unsigned char>{118, 1, 42, 1}}) {
        // Given as raw bytes from the message ID on, because no command class writes such a
        // sub-code. The dispatcher has to refuse them by itself.
        BitStream in(bytes.data(), bytes.size(), true);
        EXPECT_FALSE(dispatchNetworkMessage(in, MessageSide::host, one)) << int(bytes[0]);
    }
}

// The client engine refuses another empire's objects where it can tell; what it sends anyway the host refuses.
TEST_F(QueueCommands, AnotherEmpiresObjectIsNotCommanded)
{
    CommandLoopback loop;
    loop.client = true;
    // Run on the client engine as one, while foreign is two's ship. Here the client drops both
    // calls without a message.
    run(false, "foreign.setRepeatQueue(true); foreign.setRally(planet); return 0;");
    EXPECT_TRUE(loop.sent.empty()) << "the client refuses these itself";
    EXPECT_EQ(foreignShip->getRally(), nullptr);

    run(false, "foreign.removeConstruction(0); foreign.moveConstruction(0, 1); return 0;");
    loop.client = false;
    // These two calls are sent despite the foreign owner, so the host's own check is what stops
    // them.
    ASSERT_EQ(loop.sent.size(), 2u);
    for (const CommandLoopback::Sent& sent : loop.sent)
        EXPECT_FALSE(CommandLoopback::deliver(sent, one));
}

// A construction request without its count asks for one item; a count is capped; a count cut short is damage.
TEST_F(QueueCommands, AConstructionCountIsOneWhenMissingAndNeverAboveTheCap)
{
    oneOldMine();
    // Much more room than the 1000 asked for, so the number queued is limited by the cap and not
    // by the free slots.
    planet->setStructureSpace(2000);
    CommandLoopback loop;
    loop.client = true;
    submit(BuildStructuresCommand(planet->getUID(), mine->ID, 1000));
    submit(BuildShipsCommand(planet->getUID(), L"Scout", 1000, false));
    loop.client = false;
    ASSERT_EQ(loop.sent.size(), 2u);
    // Clears what the two submits may have queued on the client side before the host's results are
    // counted.
    emptyQueue(*planet);
    // Message ID, UID, sub-code and definition ID: 8 + 32 + 8 + 32 = 80 bits. The 16 bits of the
    // count follow, 96 in all.
    const size_t structureBits = constructionBits(32);
    // How many bits of a message the host gets, whether it accepts that, and how many items it
    // then queues. The message is a reference into loop.sent, which must not change while the
    // table is in use. A ship message ends with 16 bits of count and 1 flag bit: 17 bits less
    // leaves the count out and means one ship, while 1 bit less loses only the flag and is
    // refused. For structures, 80 + 8 bits stop halfway through the count.
    struct Cut {
        const CommandLoopback::Sent& message;
        size_t bits;
        bool taken;
        size_t queued;
    } cuts[] = {
        {loop.sent[0], loop.sent[0].bits, true, maxRequestedItems},
        {loop.sent[0], structureBits, true, 1},
        {loop.sent[0], structureBits + 8, false, 0},
        {loop.sent[1], loop.sent[1].bits, true, maxRequestedItems},
        {loop.sent[1], loop.sent[1].bits - 17, true, 1},
        {loop.sent[1], loop.sent[1].bits - 1, false, 0},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits of " + std::to_string(c.message.bits));
        // Without this the items of the previous row would be counted again and would take up
        // slots.
        emptyQueue(*planet);
        EXPECT_EQ(CommandLoopback::deliver(c.message, one, c.bits), c.taken);
        EXPECT_EQ(planet->getBuildQueue().size(), c.queued);
    }
}

} // namespace
} // namespace qvtest
