// What a joining client learns of the empires: the game set-up's empire records, the spectator empire, and the
// state of the empire a player is given, with cut and forged messages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "empire/empire_wire.h"
#include "empire/research/internal/CNetworkedWeb.h"
#include "empire/research/internal/research_sync.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "empire/session_records.h"
#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"

namespace qvtest {
namespace {

// A copy of the first `bits` of a message, as a peer's cut message arrives.
std::unique_ptr<BitStream> cutCopy(const BitStream& whole, size_t bits)
{
    // The used bytes go in whole and the write offset is then pulled back to `bits`, so a cut may
    // fall inside a byte: with 13 bits, a reader gets the first byte and five bits of the second.
    auto cut = std::make_unique<BitStream>(whole.GetData(), whole.GetNumberOfBytesUsed(), true);
    cut->SetWriteOffset(bits);
    return cut;
}

// Traits this client knows; a trait the host's empire has but the client lacks travels by name only.
class KnownTraits {
public:
    // Two traits go into the registry by id, each with one tag. The ghost gets an id and nothing
    // else, so a lookup by name cannot find it, while a host's empire can still point at it.
    KnownTraits()
    {
        add(L"hardy", L"tough");
        add(L"nomad", L"roaming");
        ghost.id = L"ghost";
    }
    // The registry outlasts a single test, so what was added here is taken out again before the
    // next one starts.
    ~KnownTraits() { clearTraits(); }
    ITrait ghost; // never registered

private:
    static void add(const wchar_t* id, const wchar_t* tag)
    {
        auto trait = std::make_unique<ITrait>();
        trait->id = id;
        trait->tags = {tag};
        // The registry takes over ownership; `trait` is empty after this.
        traitsById()[id] = std::move(trait);
    }
};

// What a set-up record carries of an empire.
struct RecordView {
    // The cases and viewOf fill this struct by position, so a field added or moved here has to be
    // added or moved in both. The cases leave `mask` at 0, because it is known only once the
    // host's empire exists.
    unsigned char id;
    bool valid, ai, reserved;
    uint32_t color, mask;
    std::wstring name, emperor, player, shipSet, race, description, history;
    uint32_t flag, portrait, background;
    // Ids instead of pointers, so that the views of two different empires can be compared.
    std::set<std::wstring> traits;
    bool operator==(const RecordView&) const = default;
};

RecordView viewOf(const empire& e)
{
    // The trailing {} starts the traits empty; the loop below adds their ids.
    RecordView v{e.ID, e.isValid(), e.isAI(), e.isReserved(), e.color, e.getMask(), e.name, e.emperor.name,
                 e.getPlayerName(), e.shipSet, e.raceName, e.raceDescription, e.raceHistory, e.flag, e.portrait,
                 e.background, {}};
    for (const auto& [id, trait] : e.traits)
        v.traits.insert(id);
    return v;
}

// Gives a host's empire what the view says (its traits from the registry, or the ghost).
void fill(empire& e, const RecordView& v, ITrait& ghost)
{
    // The id and the mask are not set here: the id was given to game.add, and the test reads the
    // mask back from the empire.
    e.setValid(v.valid);
    e.playerControlled = !v.ai;
    e.setReserved(v.reserved);
    e.color = v.color;
    e.name = v.name, e.emperor.name = v.emperor, e.shipSet = v.shipSet;
    e.raceName = v.race, e.raceDescription = v.description, e.raceHistory = v.history;
    e.setPlayerName(v.player);
    e.flag = v.flag, e.portrait = v.portrait, e.background = v.background;
    for (const std::wstring& id : v.traits)
        e.traits[id] = id == ghost.id ? &ghost : findTrait(id);
}

class SetupRecords : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so `game` goes first and no empire is
    // left pointing at a destroyed trait.
    KnownTraits known; // outlives the empires that point at its traits
    GameEmpires game;
};

TEST_F(SetupRecords, ARecordMakesTheEmpireItDescribes)
{
    const std::wstring longName(300, L'x');
    struct Case {
        RecordView sent;
        std::wstring expectedName;
    } cases[] = {
        {{7, true, true, false, 0xFF102030, 0, L"Aurora", L"Vel", L"", L"angular", L"Aurans", L"Tall", L"Old",
          1, 2, 3, {L"hardy", L"ghost", L"nomad"}},
         L"Aurora"},
        {{9, false, false, true, 0x80FFFFFF, 0, longName, L"", L"Ana \u00e9\U0001F680", L"", L"", L"", L"",
          0xFFFFFFFF, 0, 0x80000000, {}},
         std::wstring(255, L'x')}, // texts are cut to 255 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.id);
        BitStream out;
        // Starts as what was sent and is then corrected in three places: the mask from the host's
        // empire, the name cut to its limit, and the trait that the reader cannot know.
        RecordView expected = c.sent;
        {
            // `host` lives in its own block because clearEmpires below ends the empire it points
            // at.
            empire* host = game.add(c.sent.id, L"");
            ASSERT_NE(host, nullptr);
            fill(*host, c.sent, known.ghost);
            expected.mask = host->getMask();
            writeEmpireSetupRecord(out, *host);
        }
        // Host and client share one process, so the host's empires have to go before the record is
        // read; otherwise its id would already be taken and nothing would be made.
        clearEmpires(); // the joining client's fresh game
        createSpecialEmpires();
        // The special empires are counted here already, so the new empire has to be listed at
        // index `before`.
        const int before = getEmpireCount();

        ASSERT_TRUE(readEmpireSetupRecord(out));
        // Nothing left over shows that the reader takes exactly as many bits as the writer put in,
        // also where the name was cut from 300 units to 255.
        EXPECT_EQ(out.GetNumberOfUnreadBits(), 0u);
        ASSERT_EQ(getEmpireCount(), before + 1);
        empire* made = getEmpireByID(c.sent.id);
        ASSERT_EQ(made, getEmpire(before));
        expected.name = c.expectedName;
        expected.traits.erase(L"ghost"); // unknown here
        EXPECT_EQ(viewOf(*made), expected);
        // The first case has "hardy" and so must show its tag "tough"; the second has no traits
        // and must not.
        EXPECT_EQ(made->hasTraitTag(L"tough"), expected.traits.count(L"hardy") != 0) << "trait values recomputed";
        EXPECT_EQ(made->visibilityMask.load(), expected.mask | getSpecialEmpireMask());
    }
}

// Every cut of a record, wherever it falls, makes nothing.
TEST_F(SetupRecords, ACutRecordMakesNoEmpire)
{
    const RecordView sent{12, true, false, false, 0xFF00FF00, 0, L"Cut", L"Emperor", L"Player", L"ships", L"Race",
                          L"Described", L"History", 4, 5, 6, {L"hardy", L"nomad"}};
    BitStream whole;
    {
        empire* host = game.add(sent.id, L"");
        fill(*host, sent, known.ghost);
        writeEmpireSetupRecord(whole, *host);
    }
    clearEmpires();
    createSpecialEmpires();
    const int before = getEmpireCount();
    // Stops one bit short of the full length, since the whole record would rightly make the
    // empire.
    for (size_t bits = 0; bits < whole.GetNumberOfBitsUsed(); ++bits) {
        // Each length gets a fresh copy, so the read position left by one attempt does not carry
        // over to the next.
        auto cut = cutCopy(whole, bits);
        ASSERT_FALSE(readEmpireSetupRecord(*cut)) << "cut at bit " << bits;
        ASSERT_EQ(getEmpireCount(), before) << "cut at bit " << bits;
        // An id that nobody has gives the placeholder empire, not null.
        ASSERT_EQ(getEmpireByID(sent.id), invalidEmpire()) << "cut at bit " << bits;
    }
}

// A record whose id is taken is read past, so that the next record of the message still makes its empire.
TEST_F(SetupRecords, ARecordNamingATakenIdMakesNothing)
{
    empire* listed = game.add(3, L"Listed");
    // Four ways for an id to be unavailable: a listed empire has it, or it is one of the three
    // reserved ids. The spectator's is refused although this test never calls spectatorEmpire().
    const unsigned char taken[] = {3, specialEmpireID, noEmpireID, spectatorEmpireId};
    for (unsigned char id : taken) {
        SCOPED_TRACE(int(id));
        BitStream out;
        // Two records go into one message, first the taken id and then the free id 40.
        for (unsigned char recordId : {id, static_cast<unsigned char>(40)}) {
            empire* writer = game.add(200, L"");
            ASSERT_NE(writer, nullptr);
            writer->name = recordId == 40 ? L"Next" : L"Impostor";
            // The writer is made under the free id 200 and takes the record's id just for the
            // write. Moving it to 201 afterwards frees 200 for the next writer and keeps the
            // lookups below from finding the writer instead of an empire made by the reader.
            writer->ID = recordId;
            writeEmpireSetupRecord(out, *writer);
            writer->ID = 201; // no longer found by either id
        }
        // The two writers stay listed, so the count is taken after them.
        const int before = getEmpireCount();
        EXPECT_FALSE(readEmpireSetupRecord(out));
        EXPECT_EQ(getEmpireCount(), before);
        EXPECT_EQ(listed->name, L"Listed");
        EXPECT_NE(getEmpireByID(id)->name, L"Impostor");
        ASSERT_TRUE(readEmpireSetupRecord(out)) << "the next record follows";
        EXPECT_EQ(getEmpireByID(40)->name, L"Next");
        getEmpireByID(40)->ID = 202; // out of the next case's way
    }
}

TEST(SpectatorEmpire, IsFoundByItsIdButNeverWalked)
{
    // Held by pointer so that the session can be ended in the middle of the test.
    auto game = std::make_unique<GameEmpires>();
    empire* first = game->add(1, L"First");
    empire* second = game->add(2, L"Second");
    // Taken before the first call of spectatorEmpire(), so the later comparison shows that making
    // the spectator adds nothing to the list.
    const int count = getEmpireCount();

    empire& spectator = spectatorEmpire();
    EXPECT_EQ(&spectatorEmpire(), &spectator) << "one per session";
    EXPECT_EQ(spectator.name, L"Spectator");
    EXPECT_EQ(spectator.emperor.getName(), L"You");
    EXPECT_EQ(spectator.ID, spectatorEmpireId);
    EXPECT_FALSE(spectator.isValid());
    EXPECT_FALSE(spectator.isAI());
    EXPECT_TRUE(spectator.seesAll());
    EXPECT_EQ(spectator.getMask(), 0u);
    EXPECT_EQ(spectator.visibilityMask.load(), invalidEmpire()->visibilityMask.load());
    // It has no mask bit of its own, yet its met mask holds the bits of the special empire and
    // both listed ones.
    EXPECT_EQ(spectator.getMetMask(), getSpecialEmpireMask() | first->getMask() | second->getMask());

    EXPECT_EQ(getEmpireByID(spectatorEmpireId), &spectator);
    BitStream named;
    named.WriteBits(spectatorEmpireId, 8);
    empire* read = nullptr;
    ASSERT_TRUE(readEmpireRef(named, read));
    EXPECT_EQ(read, &spectator) << "a message naming 176 finds it";
    EXPECT_FALSE(isListedValidEmpire(read)) << "but no peer may act for it";
    EXPECT_EQ(getEmpireCount(), count);
    for (int i = 0; i < getEmpireCount(); ++i)
        EXPECT_NE(getEmpire(i), &spectator);
    EXPECT_FALSE(isListedEmpire(&spectator));

    // The pointers and the reference taken above belong to the ended session and are not used
    // after this.
    game.reset(); // clearEmpires
    EXPECT_EQ(getEmpireByID(spectatorEmpireId), invalidEmpire());
    GameEmpires next;
    // A lookup by id does not make the spectator; the call of spectatorEmpire() below does.
    EXPECT_EQ(getEmpireByID(spectatorEmpireId), invalidEmpire()) << "the next session makes its own";
    EXPECT_EQ(spectatorEmpire().ID, spectatorEmpireId);
}

// A host's empire and the client's copy of it in one process: the copy is made while the network plays the client,
// so its research web is a mirror.
class PlayerState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The technologies are loaded before the first empire is added, so they exist when the
        // research webs are made.
        loadTechnologies(data.write("Game Data/Technologies/t.txt",
                                    "Technology: Alpha\nStartLevel: 1\nMaxLevel: 5\nCost: 10\nLink: Beta[4]\n\n"
                                    "Technology: Beta\nMaxLevel: 3\nCost: 20\n"));
        host = game.add(1, L"Host", true);
        // Added without the flag that host and twin get; the last test relies on this empire
        // having no mirror.
        third = game.add(3, L"Third");
        // The network plays the client just while the twin is made and goes back to being the
        // host's at once. The assertion below checks that this gave the twin a mirror, without
        // which reading a state would stop at the start.
        net.client = true, net.server = false;
        twin = game.add(2, L"Twin", true);
        net.client = false, net.server = true;
        ASSERT_NE(dynamic_cast<research::CNetworkedWeb*>(twin->researchWeb.get()), nullptr);
    }
    void TearDown() override
    {
        // `game` is destroyed after TearDown, which would be too late: the empires have to go
        // while the technologies of their webs still exist.
        clearEmpires();
        clearTechnologies();
    }

    DataFolder data;
    GameEmpires game;
    FakeNetwork net{false, true};
    empire* host = nullptr;
    empire* third = nullptr;
    empire* twin = nullptr;
};

TEST_F(PlayerState, TheStateReachesThePlayersEmpire)
{
    host->researchWeb->addPoints(findTechnology(L"Alpha"), 6, *host);
    host->colonizing = {100, 200};
    host->claimedColonizeTargets = {300};
    host->storeSetting(L"Difficulty", 2.5f);
    host->storeSetting(L"Auto", 1.f);
    host->getRelation(third).atWar = true;
    host->getRelation(getEmpireByID(specialEmpireID)).allied = true;
    // The twin starts with values of its own that differ from the host's, so that adding can be
    // told from replacing.
    twin->colonizing = {7};
    twin->claimedColonizeTargets = {8};
    twin->storeSetting(L"Old", 3.f);
    twin->storeSetting(L"Auto", 0.f);
    twin->getRelation(third).allied = true;

    BitStream out;
    writePlayerEmpireState(out, *host);
    ASSERT_TRUE(readPlayerEmpireState(out, *twin));
    EXPECT_EQ(out.GetNumberOfUnreadBits(), 0u);

    float level = 0, progress = 0, cost = 0, maxLevel = 0, hostProgress = 0;
    twin->researchWeb->getItem(findTechnology(L"Alpha"))->getLevels(level, progress, cost, maxLevel);
    host->researchWeb->getItem(findTechnology(L"Alpha"))->getLevels(level, hostProgress, cost, maxLevel);
    // Without this the comparison below would also pass if both were 0.
    EXPECT_GT(hostProgress, 0.f);
    EXPECT_EQ(progress, hostProgress) << "the research web";
    EXPECT_EQ(twin->colonizing, (std::set<uint32_t>{7, 100, 200})) << "added to what was there";
    EXPECT_EQ(twin->claimedColonizeTargets, (std::set<uint32_t>{8, 300}));
    EXPECT_EQ(twin->getSetting(L"Difficulty"), 2.5f);
    EXPECT_EQ(twin->getSetting(L"Auto"), 1.f);
    EXPECT_EQ(twin->getSetting(L"Old"), 3.f);
    EXPECT_TRUE(twin->getRelation(third).atWar);
    EXPECT_FALSE(twin->getRelation(third).allied) << "the host's flags replace the record's";
    EXPECT_TRUE(twin->getRelation(getEmpireByID(specialEmpireID)).allied);
}

// The fields after the research web, written by hand.
struct Tail {
    // The counts are kept apart from the lists so that a message can claim more entries than it
    // carries. Left at its defaults, a tail is four zero counts.
    std::vector<uint32_t> colonizing{}, claimed{};
    uint32_t colonizingCount = 0, claimedCount = 0;
    uint16_t settingCount = 0;
    std::vector<std::pair<std::wstring, float>> settings{};
    uint8_t relationCount = 0;
    std::vector<std::pair<unsigned char, uint16_t>> relations{};
};

void writeTail(BitStream& out, const Tail& t)
{
    // The order and widths have to match what readPlayerEmpireState reads: two lists with 32-bit
    // counts, the settings with a 16-bit count, the relations with an 8-bit one.
    out.Write(t.colonizingCount);
    for (uint32_t uid : t.colonizing)
        out.Write(uid);
    out.Write(t.claimedCount);
    for (uint32_t uid : t.claimed)
        out.Write(uid);
    out.Write(t.settingCount);
    for (const auto& [name, value] : t.settings) {
        writeWideString(out, name);
        out.Write(value);
    }
    out.Write(t.relationCount);
    for (const auto& [id, flags] : t.relations) {
        out.WriteBits(id, 8);
        out.Write(flags);
    }
}

// A pair naming an empire nobody has is read past; the pairs around it apply.
TEST_F(PlayerState, ARelationNamingAnUnknownEmpireIsSkipped)
{
    BitStream out;
    research::writeWebItems(out, *host->researchWeb);
    // The good pair comes last: it applies only if each skipped pair was read in full, 8 bits of
    // id and 16 of flags.
    writeTail(out, {.relationCount = 3, .relations = {{99, 0x0101}, {noEmpireID, 0x0001}, {3, 0x0100}}});
    ASSERT_TRUE(readPlayerEmpireState(out, *twin));
    EXPECT_TRUE(twin->getRelation(third).atWar);
    EXPECT_FALSE(twin->isAllied(invalidEmpire())) << "nothing recorded about the placeholder";
}

// A count the rest of the message cannot hold ends it: that list and everything after it stay as they were.
TEST_F(PlayerState, ACountBeyondTheMessageChangesNothingAfterIt)
{
    // The messages carry 9 for this setting, so a value still at 1 shows that the settings were
    // not applied.
    twin->storeSetting(L"Kept", 1.f);
    const std::set<uint32_t> none;
    // The two sets at the end are what the twin should hold afterwards. In the second case the
    // colonising list is complete and is kept as {5}, while the claimed list after it, announcing
    // far more than its two entries, adds nothing.
    struct Case {
        const char* what;
        Tail tail;
        std::set<uint32_t> colonizing, claimed;
    } cases[] = {
        {"colonising set", {.colonizing = {1, 2}, .colonizingCount = 0xFFFFFFFF, .settingCount = 1,
                            .settings = {{L"Kept", 9.f}}, .relationCount = 1, .relations = {{3, 0x0100}}},
         none, none},
        {"claimed targets", {.colonizing = {5}, .claimed = {6, 7}, .colonizingCount = 1, .claimedCount = 0x7FFFFFFF,
                             .settingCount = 1, .settings = {{L"Kept", 9.f}}},
         {5}, none},
        {"settings", {.settingCount = 0xFFFF, .settings = {{L"Kept", 9.f}}, .relationCount = 1,
                      .relations = {{3, 0x0100}}},
         none, none},
        {"relations", {.relationCount = 255, .relations = {{3, 0x0100}}}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case leaves 5 behind, so the sets are emptied for each case. The setting and
        // the relation need no reset, as no case may change them.
        twin->colonizing.clear();
        twin->claimedColonizeTargets.clear();
        BitStream out;
        research::writeWebItems(out, *host->researchWeb);
        writeTail(out, c.tail);
        EXPECT_FALSE(readPlayerEmpireState(out, *twin));
        EXPECT_EQ(out.GetNumberOfUnreadBits(), 0u) << "the message ends at the count";
        EXPECT_EQ(twin->colonizing, c.colonizing);
        EXPECT_EQ(twin->claimedColonizeTargets, c.claimed);
        EXPECT_EQ(twin->getSetting(L"Kept"), 1.f);
        EXPECT_FALSE(twin->getRelation(third).atWar);
    }
}

// Only a client's mirror takes the host's web: a host's own web would leave the rest to be read from its items.
TEST_F(PlayerState, AnEmpireWithoutAMirrorReadsNothing)
{
    BitStream out;
    writePlayerEmpireState(out, *host);
    const size_t before = out.GetNumberOfUnreadBits();
    EXPECT_FALSE(readPlayerEmpireState(out, *third));
    // The message itself is a good one; an unchanged bit count shows that the refusal comes before
    // anything is read.
    EXPECT_EQ(out.GetNumberOfUnreadBits(), before);
}

} // namespace
} // namespace qvtest
