// An empire's designs through the empire's own operations: revisions and their names, foreign copies, the
// obsolete flag, the automatic revision when technology improves, and a client's design settings (message 135).
#include <cmath>
#include <functional>
#include <utility>

#include "design/internal/design_command.h"
#include "design/internal/design_message.h"
#include "design/internal/empire_design_link.h"
#include "design/empire_designs.h"
#include "empire/design_message.h"
#include "empire/empire_design_link.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "app/session_state.h"
#include "tests/design/hull_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/command_loopback.h"

using namespace qvtest;

namespace {

// Runs an empire's design operations on two empires, owner and other, and checks the resulting
// names, links, flags and messages. Designs are created in a test, entered in an empire's table,
// then revised, copied or toggled through the empire itself. The message tests go both ways: bytes
// made by a command are delivered to a host, and changes made locally are caught by a fake network
// or a command loopback. Tables hold raw pointers, so designs must be dropped and the tables
// cleared before a test ends or reuses them.
class EmpireDesigns : public HullTest {
protected:
    void SetUp() override
    {
        HullTest::SetUp();
        installEmpireDesignLink();
        owner.setValid(true);
        owner.name = L"Vorlan";
        other.name = L"Orin";
        // The two empires get different mask bits, 1 and 2, so neither can be taken for the other.
        other.mask = 2;
        owner.mask = 1;
    }
    void TearDown() override
    {
        // Covers only the two empires of the fixture; tests that make empires of their own have to
        // empty those tables themselves.
        for (empire* e : {&owner, &other}) {
            for (hull_list* d : e->designs)
                d->drop();
            e->designs.clear();
        }
        // The link goes after the designs and before the base fixture, so it does not stay
        // installed for later tests.
        empireDesigns.install(nullptr);
        HullTest::TearDown();
    }
    // A design entered in the empire's table under that name.
    hull_list* entered(empire& e, const std::wstring& name, const hullDraft& draft)
    {
        auto* d = new hull_list(draft, &e, false);
        // The name is set before the design is entered, because designs are looked up in the table
        // by name.
        d->name = name;
        enterDesign(e, d);
        return d;
    }
    hull_list* entered(empire& e, const std::wstring& name) { return entered(e, name, basic()); }
    hullDraft armed() const
    {
        hullDraft draft = basic();
        // The 0.25 is the gun's share in the gain worked out in the technology test; changing it
        // changes whether the thresholds there are passed.
        draft.entries.push_back({gun, 0.25f, {1, 0}, -1});
        return draft;
    }

    empire other{empire::PlaceholderTag{}};
};

TEST_F(EmpireDesigns, ARevisionRenamesTheOldDesignAndTakesItsName)
{
    hull_list* scout = entered(owner, L"Scout");
    entered(owner, L"Scout r1"); // taken: the old design moves on to r2
    // Not entered by hand: reviseLayout puts the new design in the table, as the lookup by name
    // and the final count show.
    hull_list* newer = new hull_list(basic(), &owner, false);
    newer->name = L"Scout";
    EXPECT_EQ(owner.reviseLayout(scout, newer), newer);
    EXPECT_EQ(scout->name, L"Scout r2");
    EXPECT_TRUE(scout->obsolete);
    EXPECT_EQ(scout->supercededBy, newer);
    EXPECT_EQ(owner.getCurrentLayout(L"Scout", 0), newer);
    EXPECT_EQ(owner.getNewestLayout(scout, 0), newer) << "an obsolete design leads to its revision";

    // Has the same name but belongs to the other empire. It is handed back as it came, and the
    // owner's design stays current.
    hull_list* foreign = entered(other, L"Scout");
    EXPECT_EQ(owner.reviseLayout(newer, foreign), foreign);
    EXPECT_FALSE(newer->obsolete) << "another empire's design revises nothing";
    // Revising a design with itself must not make it obsolete or link it to itself.
    EXPECT_EQ(owner.reviseLayout(newer, newer), newer);
    EXPECT_FALSE(newer->obsolete);

    hull_list* courier = new hull_list(basic(), &owner, false);
    courier->name = L"Courier";
    // The call names scout, which is already superseded by newer. The link is followed first, so
    // newer gets the new revision and scout keeps its old link.
    EXPECT_EQ(owner.reviseLayout(scout, courier), courier) << "the newest of the chain is what gets revised";
    EXPECT_EQ(newer->supercededBy, courier);
    EXPECT_EQ(newer->name, L"Scout r3") << "r1 and r2 are taken";
    EXPECT_EQ(scout->supercededBy, newer);
    // The four are scout, the design entered as r1, newer and courier; the foreign one stays in
    // the other empire's table.
    EXPECT_EQ(owner.designs.size(), 4u);
}

TEST_F(EmpireDesigns, BetterTechnologyRevisesADesignOnceTheGainOutweighsItsThreshold)
{
    // The level is set before the design is made, so the design starts out with level 1 technology
    // and the later rise to 3 counts as a gain.
    armory.set(L"Level", 1);
    hull_list* lancer = entered(owner, L"Lancer", armed());
    armory.set(L"Level", 3); // gain (0.25 * 2 * 4 - 0.25 * 2 * 2) * 0.25 = 0.25
    lancer->updateThreshold = 1;
    EXPECT_EQ(owner.getNewestLayout(lancer, -1), lancer) << "15 x 1 is more than the gain";
    // The bar is now 15 x 0.01 = 0.15, below the gain of 0.25, so asking for the newest layout
    // creates the revision.
    lancer->updateThreshold = 0.01f;
    hull_list* revised = owner.getNewestLayout(lancer, -1);
    ASSERT_NE(revised, lancer);
    EXPECT_EQ(revised->name, L"Lancer");
    EXPECT_EQ(revised->revision, 2);
    // The old design gives up its plain name to the revision, so a lookup of Lancer finds the
    // improved one.
    EXPECT_EQ(lancer->name, L"Lancer r1");
    EXPECT_EQ(owner.designs.size(), 2u);

    // Moves the clock ahead of the last update, so that the pass has elapsed time to act on.
    setGameTime(2.0);
    owner.lastDesignUpdate = 0;
    owner.updateDesigns();
    EXPECT_EQ(owner.designs.size(), 2u) << "the pass finds nothing left to revise";
    // Game time is not part of the fixture, so it is put back for the tests that follow.
    setGameTime(0);
}

TEST_F(EmpireDesigns, ForeignDesignsAreCopiedOnceUnderAFreeName)
{
    other.name = L"Vorlan Reach"; // its designs begin with its name: copies keep theirs
    entered(owner, L"Vorlan Lancer");
    hull_list* theirs = entered(other, L"Vorlan Lancer");
    // Same name and owner but a separate object, which shows that copies are remembered by design
    // and not by name.
    hull_list* theirsToo = entered(other, L"Vorlan Lancer");
    EXPECT_FALSE(owner.hasForeignHull(theirs));
    hull_list* copy = owner.acquireForeignHull(theirs);
    ASSERT_NE(copy, theirs);
    EXPECT_EQ(copy->owner, &owner);
    EXPECT_EQ(copy->name, L"Vorlan Lancer I");
    EXPECT_EQ(owner.acquireForeignHull(theirs), copy) << "one copy per design";
    EXPECT_EQ(owner.acquireForeignHull(theirsToo)->name, L"Vorlan Lancer II");
    EXPECT_TRUE(owner.hasForeignHull(theirs));
    EXPECT_TRUE(owner.hasForeignHull(copy)) << "its own design";
    EXPECT_FALSE(owner.hasForeignHull(nullptr));
    EXPECT_EQ(owner.getNewestLayout(theirs, 0), copy) << "a foreign design is built as the copy";
    // The owner's own design and two copies; the repeated request and the lookup of the newest
    // layout added none.
    EXPECT_EQ(owner.designs.size(), 3u);
}

TEST_F(EmpireDesigns, ToggledTwiceTheFlagReturnsButTheRevisionLinkIsGone)
{
    hull_list* scout = entered(owner, L"Scout");
    hull_list* newer = entered(owner, L"Courier");
    // The link is set by hand to see what each toggle does to it: switching the flag on keeps it,
    // switching it off clears it.
    scout->supercededBy = newer;
    CommandLoopback client;
    // Puts this machine in the client role, so commands are collected in the loopback's sent list.
    client.client = true;
    owner.toggleObsolete(L"Scout");
    EXPECT_TRUE(scout->obsolete) << "the client shows the change at once";
    EXPECT_EQ(scout->supercededBy, newer);
    owner.toggleObsolete(L"Scout");
    EXPECT_FALSE(scout->obsolete);
    EXPECT_EQ(scout->supercededBy, nullptr);
    // An unknown name changes nothing and sends nothing, which is why two messages are expected
    // after three calls.
    owner.toggleObsolete(L"Nothing");
    ASSERT_EQ(client.sent.size(), 2u) << "a client tells the server of each change it made";

    const Bytes& sent = client.sent[0].bytes;
    BitStream stream(sent.data(), sent.size(), false);
    uint8_t id = 0, code = 0, flag = 0;
    std::wstring name;
    float threshold = 0;
    // The reads follow the order on the wire: message number, sub-code, name, threshold and a
    // single bit for the flag. The chain stops at the first read that fails.
    ASSERT_TRUE(stream.Read(id) && stream.Read(code) && readWideString(stream, name) && stream.Read(threshold) &&
                stream.ReadBits(flag, 1));
    EXPECT_EQ(id, 135);
    EXPECT_EQ(code, designSettingsCode);
    EXPECT_EQ(name, L"Scout");
    EXPECT_EQ(threshold, scout->updateThreshold);
    // The first message carries the state after the first toggle, so the bit is 1 although the
    // design is no longer obsolete by now.
    EXPECT_EQ(flag, 1);
}

// What a client sends for a command of its player.
Bytes messageOf(const PlayerCommand& command)
{
    BitStream out;
    // The message number comes first in 8 bits, followed by whatever body the command writes.
    out.WriteBits(command.kind().message, 8);
    command.write(out);
    return FakeNetwork::bytesOf(out);
}

// The host reads the message against the sender's own designs only.
TEST_F(EmpireDesigns, TheHostAppliesDesignSettingsOnlyToTheSendersOwnDesigns)
{
    GameEmpires empires;
    empire* red = empires.add(1, L"Red");
    empire* blue = empires.add(2, L"Blue");
    hull_list* redScout = entered(*red, L"Scout");
    hull_list* blueCourier = entered(*blue, L"Courier");
    // Every message is built for red, whatever design it names, so refusals have to come from the
    // name, the sender or the content. Cut removes that many bytes from the end.
    auto message = [&](const std::wstring& name, float threshold, bool obsolete, size_t cut) {
        Bytes bytes = messageOf(DesignSettingsCommand(*red, {name, threshold, obsolete}));
        bytes.resize(bytes.size() - cut);
        return bytes;
    };
    const struct {
        const char* what;
        Bytes bytes;
        empire* sender;
        bool applied;
    } cases[] = {
        {"another empire's design", message(L"Courier", 3, true, 0), red, false},
        {"cut short", message(L"Scout", 3, true, 3), red, false},
        {"no sender empire", message(L"Scout", 3, true, 0), nullptr, false},
        {"a threshold that is no number", message(L"Scout", std::nanf(""), true, 0), red, false},
        {"its own design", message(L"Scout", 3, true, 0), red, true},
    };
    // The accepted case has to stay last. Nothing resets redScout between cases, so a refused case
    // after it would find the flag already set.
    for (const auto& c : cases) {
        EXPECT_EQ(deliverToHost(c.bytes, c.sender), c.applied) << c.what;
        EXPECT_FALSE(blueCourier->obsolete) << c.what;
        // Still the threshold the design was created with; blue's design must stay untouched even
        // when the message names it.
        EXPECT_EQ(blueCourier->updateThreshold, 1.0f) << c.what;
        EXPECT_EQ(redScout->obsolete, c.applied) << c.what;
    }
    EXPECT_EQ(redScout->updateThreshold, 3.0f);
    // These empires are local to the test and unknown to TearDown, so their designs are dropped
    // here while the empires still exist.
    for (empire* e : {red, blue}) {
        for (hull_list* d : e->designs)
            d->drop();
        e->designs.clear();
    }
}

// Sub-code 2: the host links two designs of the sender's own empire or changes nothing. Clearing a fighter is a
// change a player makes on its own machine only: an empty fighter name from a client clears nothing on the host.
TEST_F(EmpireDesigns, TheHostLinksADefaultFighterOnlyBetweenTheSendersOwnDesigns)
{
    GameEmpires empires;
    empire* red = empires.add(1, L"Red");
    empire* blue = empires.add(2, L"Blue");
    hull_list* carrier = entered(*red, L"Carrier");
    hull_list* wasp = entered(*red, L"Wasp");
    hull_list* gnat = entered(*red, L"Gnat");
    entered(*blue, L"Hornet");
    auto message = [&](const std::wstring& design, const std::wstring& fighter) {
        return messageOf(DefaultFighterCommand(*red, design, fighter));
    };
    // A valid message short of its last byte, to check that an incomplete read changes nothing.
    Bytes cut = message(L"Carrier", L"Wasp");
    cut.pop_back();
    const struct {
        const char* what;
        Bytes bytes;
        empire* sender;
        bool applied;
    } cases[] = {
        {"a fighter of another empire", message(L"Carrier", L"Hornet"), red, false},
        {"a design it does not have", message(L"Cruiser", L"Wasp"), red, false},
        {"no fighter", message(L"Carrier", L""), red, false},
        {"another empire's player", message(L"Carrier", L"Wasp"), blue, false},
        {"cut short", cut, red, false},
        {"two of its own designs", message(L"Carrier", L"Wasp"), red, true},
    };
    for (const auto& c : cases) {
        // Starts each case from a third design, so a refusal (still gnat), a wrongly cleared link
        // (null) and a success (wasp) can be told apart.
        carrier->defaultFighter = gnat;
        EXPECT_EQ(deliverToHost(c.bytes, c.sender), c.applied) << c.what;
        EXPECT_EQ(carrier->defaultFighter, c.applied ? wasp : gnat) << c.what;
    }
    // Submitted directly instead of delivered as a client's message, the empty name is accepted
    // and removes the link.
    EXPECT_TRUE(submit(DefaultFighterCommand(*red, L"Carrier", L""))) << "single play";
    EXPECT_EQ(carrier->defaultFighter, nullptr) << "the player's own machine clears it";
    for (empire* e : {red, blue}) {
        for (hull_list* d : e->designs)
            d->drop();
        e->designs.clear();
    }
}

// Where a design that changed here goes: from a host to the player of its owner, from a client (its player's own
// design) to the host as the player's command, in single play nowhere.
TEST_F(EmpireDesigns, AChangedDesignGoesToThePeerThatKeepsTheOtherCopy)
{
    // Each caller changes a design of the owner and gives the message that must travel.
    const struct {
        const char* what;
        // Makes the change and returns the expected bytes. The message is built afterwards because
        // it describes the design in its final state.
        std::function<Bytes()> change;
    } callers[] = {
        {"a revision, naming the older design as the other peer knows it",
         [this] {
             hull_list* scout = entered(owner, L"Scout");
             auto* newer = new hull_list(basic(), &owner, false);
             newer->name = L"Scout";
             owner.reviseLayout(scout, newer);
             BitStream out;
             out.WriteBits(designMessageID, 8);
             // The other peer still has the older design as Scout, so the message gives that name
             // to find it and Scout r1 as its new one.
             const std::wstring olderName = L"Scout";
             writeDesignBody(out, *newer, &olderName, L"Scout r1");
             return FakeNetwork::bytesOf(out);
         }},
        {"a copy of another empire's design",
         [this] {
             hull_list* copy = owner.acquireForeignHull(entered(other, L"Lancer"));
             BitStream out;
             writeDesignMessage(out, *copy);
             return FakeNetwork::bytesOf(out);
         }},
    };
    // The possible destinations; each role must use exactly this one and leave the other route
    // empty.
    enum class Goes { nowhere, toPlayer, toHost };
    const struct {
        const char* role;
        bool client, server, ownerPlayedRemotely;
        empire* playerEmpire;
        Goes goes;
    } roles[] = {
        {"single play", false, false, false, &owner, Goes::nowhere},
        {"a host whose player plays the owner", false, true, true, nullptr, Goes::toPlayer},
        {"a host where nobody remote plays the owner", false, true, false, nullptr, Goes::nowhere},
        {"a client playing the owner", true, false, false, &owner, Goes::toHost},
        {"a client playing another empire", true, false, false, &other, Goes::nowhere},
    };
    // Two callers in five roles give ten runs, each with its own network and transport, so the
    // counts below start at zero.
    for (const auto& caller : callers)
        for (const auto& role : roles) {
            SCOPED_TRACE(std::string(caller.what) + ", " + role.role);
            FakeNetwork network(role.client, role.server);
            // Being a host is not enough: a message goes out only if the owner is among the
            // empires played remotely.
            if (role.ownerPlayedRemotely)
                network.remotePlayers.insert(&owner);
            CommandLoopback transport;
            transport.client = role.client;
            setPlayerEmpire(role.playerEmpire);
            const Bytes expected = caller.change();
            // Cleared before the assertions, which can leave the test early and would otherwise
            // let the player's empire remain set for later tests.
            setPlayerEmpire(nullptr);
            // Fatal checks, since the code below reads the first entry of whichever list should
            // hold one.
            ASSERT_EQ(network.toPlayers.size(), role.goes == Goes::toPlayer ? 1u : 0u);
            ASSERT_EQ(transport.sent.size(), role.goes == Goes::toHost ? 1u : 0u);
            if (role.goes == Goes::toPlayer) {
                EXPECT_EQ(network.toPlayers[0].player, &owner);
                EXPECT_EQ(network.toPlayers[0].bytes, expected);
                EXPECT_EQ(network.toPlayers[0].channel, 0);
                EXPECT_EQ(network.toPlayers[0].reliability, MessageReliability::reliable);
            }
            if (role.goes == Goes::toHost) {
                // Compares addresses, so it must be the one shared kind object for designs and not
                // an equal one.
                EXPECT_EQ(transport.sent[0].kind, &designKind);
                EXPECT_EQ(transport.sent[0].bytes, expected);
            }
            // The next run enters the same names again. A leftover Scout r1 would push the renamed
            // design to r2, and the expected message would no longer match.
            for (empire* e : {&owner, &other}) {
                for (hull_list* d : e->designs)
                    d->drop();
                e->designs.clear();
                // This record of copies would otherwise still refer to designs that have just been
                // dropped.
                e->foreignHulls.clear();
            }
        }
}

} // namespace
