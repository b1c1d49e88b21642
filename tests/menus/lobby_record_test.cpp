// The lobby's empire record: its defaults, reset, its copy into real empires, and the bytes of the messages a
// client sends for it.
#include <gtest/gtest.h>

#include "empire/empire.h"
#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/lobby_messages.h"
#include "tests/empire/empire_fixture.h"
#include "tests/menus/lobby_fixture.h"

namespace menutest {
namespace {

struct DefaultTexts {
    std::wstring raceName = menusState.defaultRaceName, description = menusState.defaultRaceDescription,
                 history = menusState.defaultRaceHistory;
    ~DefaultTexts()
    {
        menusState.defaultRaceName = raceName;
        menusState.defaultRaceDescription = description;
        menusState.defaultRaceHistory = history;
    }
};

TEST(EmpireSettingsRecord, StartsFromTheDefaultsAndResetKeepsOnlyTheRaceNameDefault)
{
    DefaultTexts keep;
    const EmpireSettings fresh;
    EXPECT_EQ(fresh.difficulty, 3);
    EXPECT_EQ(fresh.color, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.shipSet, L"neumon");
    EXPECT_TRUE(fresh.traits.empty());
    EXPECT_EQ(fresh.raceName, L"Riravive");
    EXPECT_EQ(fresh.raceDescription, L"");
    EXPECT_EQ(fresh.raceHistory, L"");

    // The lobby replaces the defaults with their translations when it opens.
    menusState.defaultRaceName = L"Translated race";
    menusState.defaultRaceDescription = L"Translated description";
    menusState.defaultRaceHistory = L"Translated history";
    EmpireSettings s;
    EXPECT_EQ(s.raceDescription, L"Translated description") << "a new record takes the defaults of the moment";
    // Fields that reset() must clear get values unlike their defaults, and name and colour get
    // values that must survive it.
    s.raceHistory = L"Old history";
    s.shipSet = L"other";
    s.name = L"Kept";
    s.color = 0xFF123456;
    // A null trait is a legal entry, so reset() has to drop it without following the pointer.
    s.traits[L"x"] = nullptr;
    s.reset();
    // The race name is read from menusState at the time of the reset, not remembered from
    // construction.
    EXPECT_EQ(s.raceName, L"Translated race");
    EXPECT_EQ(s.raceDescription, L"") << "reset empties the description instead of taking the default";
    EXPECT_EQ(s.raceHistory, L"");
    EXPECT_EQ(s.shipSet, L"neumon");
    EXPECT_TRUE(s.traits.empty());
    EXPECT_EQ(s.name, L"Kept");
    EXPECT_EQ(s.color, 0xFF123456u);
}

class ApplyToEmpire : public LobbyFixture {
protected:
    // As a member it is built before LobbyFixture::SetUp runs and destroyed after TearDown.
    qvtest::GameEmpires empires;
};

TEST_F(ApplyToEmpire, CopiesIdentitySettingsTeamAndKnownTraits)
{
    EmpireSettings s;
    s.name = L"Sable Reach";
    s.raceName = L"Sable";
    s.raceDescription = L"Quiet";
    s.raceHistory = L"Long";
    s.color = 0xFF0000FE; // no background is keyed by it
    s.flag = 2;
    s.portrait = 3;
    s.team = 7;
    s.personality = 2;
    s.difficulty = 5;
    s.isAI = true;
    s.shipSet = L"";
    s.traits[L"strong"] = findTrait(L"strong");
    s.traits[L"gone"] = nullptr; // written by another mod's traits
    empire* e = empires.add(1, L"before");
    // Set beforehand to tell a kept value from one that the record's empty text overwrote.
    e->shipSet = L"own";
    s.applyToEmpire(*e);
    EXPECT_EQ(e->name, L"Sable Reach");
    EXPECT_EQ(e->raceName, L"Sable");
    EXPECT_EQ(e->raceDescription, L"Quiet");
    EXPECT_EQ(e->raceHistory, L"Long");
    EXPECT_EQ(e->color, 0xFF0000FEu);
    EXPECT_EQ(e->flag, 2u);
    EXPECT_EQ(e->portrait, 3u);
    EXPECT_EQ(e->background, 0xFFFFFFFFu) << "an unknown colour has no background";
    EXPECT_TRUE(e->isAI());
    EXPECT_EQ(e->shipSet, L"own") << "an empty ship set keeps the empire's own";
    EXPECT_EQ(e->getSetting(L"Personality"), 2.f);
    EXPECT_EQ(e->getSetting(L"Difficulty"), 5.f);
    EXPECT_EQ(e->getSetting(L"Cheats"), 0.f);
    // The team arrives as a stat, while personality, difficulty and cheats arrive as settings.
    EXPECT_EQ(e->getStat(L"Team"), 7.0);
    EXPECT_EQ(e->traits.size(), 1u) << "the unknown trait id is skipped";
    EXPECT_EQ(e->traits.count(L"strong"), 1u);
    EXPECT_TRUE(e->hasTrait(L"strong"));
}

TEST_F(ApplyToEmpire, CheatsAreWrittenEitherWayAndTheLastLocalPlayerWins)
{
    EmpireSettings first, second;
    // Both records claim the local player, so the player empire is checked after each call to see
    // it move from the first to the second.
    first.isLocalPlayer = second.isLocalPlayer = true;
    second.cheats = true;
    second.shipSet = L"neumon";
    empire* a = empires.add(1, L"A");
    empire* b = empires.add(2, L"B");
    first.applyToEmpire(*a);
    EXPECT_EQ(getPlayerEmpire(), a);
    // The flag was never set on this record, and the setting still reads 0; the second record's
    // true becomes 1.
    EXPECT_TRUE(a->getSetting(L"Cheats") == 0.f);
    second.applyToEmpire(*b);
    EXPECT_EQ(getPlayerEmpire(), b);
    EXPECT_EQ(b->getSetting(L"Cheats"), 1.f);
    EXPECT_FALSE(b->isAI());
    EXPECT_EQ(b->shipSet, L"neumon");
}

// The messages 141 a client sends, byte for byte (big-endian numbers, texts as counted UTF-16 low byte first).
TEST_F(LobbyFixture, LobbyEditsHaveTheirWireBytes)
{
    EmpireSettings s;
    s.team = 0x1234; // only the low byte travels
    s.name = L"Ab";
    // Four different bytes, so that a wrong byte order would show.
    s.color = 0x11223344;
    s.raceName = L"R";
    s.raceDescription = L"";
    s.raceHistory = L"H";
    s.shipSet = L"s";
    s.flag = 0xFFFFFFFF;
    s.portrait = 5;
    // Put in before calm, yet calm comes first in the expected bytes: ids travel in sorted order,
    // not in the order they were added.
    s.traits[L"weak"] = findTrait(L"weak");
    s.traits[L"calm"] = findTrait(L"calm");
    using Bytes = std::vector<uint8_t>;
    // Each message is 141, the kind, then its content. The race message carries the name, race
    // name, description, history and ship set, each with a one-byte count (an empty text is a
    // single 0), then flag and portrait in four bytes each, four zero bytes, the colour, a
    // two-byte trait count (0, 2) and the trait ids.
    const struct {
        LobbyEdit kind;
        Bytes bytes;
    } cases[] = {
        {lobbyTeam, {141, 0, 0x34}},
        {lobbyName, {141, 1, 2, 'A', 0, 'b', 0}},
        {lobbyColor, {141, 3, 0x11, 0x22, 0x33, 0x44}},
        {lobbyRace, {141, 4, 2, 'A', 0, 'b', 0, 1, 'R', 0, 0, 1, 'H', 0, 1, 's', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                     0, 5, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0, 2, 4, 'c', 0, 'a', 0, 'l', 0, 'm', 0, 4, 'w', 0,
                     'e', 0, 'a', 0, 'k', 0}},
    };
    for (const auto& c : cases) {
        // A new stream for each case, since the comparison covers everything from its first byte.
        BitStream out;
        writeLobbyEdit(out, c.kind, s);
        EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()), c.bytes) << int(c.kind);
    }
    // Only a client sends; a host's edits travel with its lobby state.
    network.server = true;
    sendLobbyEdit(lobbyTeam, s);
    EXPECT_TRUE(sent().empty());
    network.server = false;
    network.client = true;
    sendLobbyEdit(lobbyColor, s);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], (Bytes{141, 3, 0x11, 0x22, 0x33, 0x44}));
}

}
}
