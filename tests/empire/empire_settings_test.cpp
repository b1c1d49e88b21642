// Empire settings and message 130 between a client and its server, trait variables, research rates and the
// galaxy-wide research figures.
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "empire/empire_player_commands.h"
#include "empire/empire_state.h"
#include "empire/research/technology_registry.h"
#include "empire/internal/research_levels.h"
#include "empire/internal/setting_message.h"
#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "foundation/formula.h"
#include "foundation/wire_encodings.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/command_loopback.h"
#include "tests/support/log_capture.h"

namespace qvtest {
namespace {

// The bytes a client sends when its player changes the setting.
Bytes settingMessage(empire& e, const std::wstring& name, float value)
{
    BitStream out;
    out.WriteBits(empireSettingKind.message, 8);
    EmpireSettingCommand(e, name, value).write(out);
    return FakeNetwork::bytesOf(out);
}

TEST(EmpireSettings, ReadAsZeroUntilSetThenOverwritten)
{
    GameEmpires game;
    empire* e = game.add(1, L"One");
    EXPECT_EQ(e->getSetting(L"Difficulty"), 0.f);
    e->setSetting(L"Difficulty", 3);
    e->setSetting(L"Difficulty", 4);
    e->setSetting(L"Cheats", 1);
    EXPECT_EQ(e->getSetting(L"Difficulty"), 4.f);
    EXPECT_EQ(e->getSetting(L"Cheats"), 1.f);
}

// The client's player changes a setting; the server applies the message to the sender's own empire only.
TEST(EmpireSettings, AClientsChangeReachesItsOwnEmpireOnTheServer)
{
    GameEmpires game;
    empire* mine = game.add(1, L"Mine", true);
    empire* theirs = game.add(2, L"Theirs");
    setPlayerEmpire(mine);
    CommandLoopback client;
    client.client = true;
    mine->setSetting(L"autoPark", 1);
    theirs->setSetting(L"autoPark", 1);
    client.client = false;
    ASSERT_EQ(client.sent.size(), 1u) << "only the player's own empire sends";
    EXPECT_EQ(client.sent[0].kind->channel, 6);
    EXPECT_EQ(mine->getSetting(L"autoPark"), 1.f) << "the local copy changes at once";
    mine->storeSetting(L"autoPark", 0); // now play the server's part
    theirs->storeSetting(L"autoPark", 0);
    EXPECT_TRUE(deliverToHost(client.sent[0].bytes, mine));
    EXPECT_EQ(mine->getSetting(L"autoPark"), 1.f);
    EXPECT_EQ(theirs->getSetting(L"autoPark"), 0.f);
    setPlayerEmpire(nullptr);
}

// The message names no empire, so the sender's empire is the only one it can change; without a listed empire
// (a spectator not yet assigned, the placeholder) or with a message cut short it changes nothing.
TEST(EmpireSettings, TheServerChangesNothingElse)
{
    GameEmpires game;
    empire* sender = game.add(1, L"Sender");
    empire* other = game.add(2, L"Other");
    const Bytes bytes = settingMessage(*sender, L"autoPark", 5);
    EXPECT_FALSE(deliverToHost(bytes, nullptr));
    EXPECT_FALSE(deliverToHost(bytes, invalidEmpire()));
    EXPECT_EQ(invalidEmpire()->getSetting(L"autoPark"), 0.f);
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(deliverToHost({bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)}, sender));
    }
    EXPECT_EQ(sender->getSetting(L"autoPark"), 0.f);
    EXPECT_TRUE(deliverToHost(bytes, sender));
    EXPECT_EQ(sender->getSetting(L"autoPark"), 5.f);
    EXPECT_EQ(other->getSetting(L"autoPark"), 0.f);
}

// What the lobby set (cheats, the computer's difficulty and personality) no client changes in the game, whatever
// its player sends; the host's own player and scripts still set them.
TEST(EmpireSettings, TheHostKeepsTheLobbysSettingsFromClients)
{
    GameEmpires game;
    empire* sender = game.add(1, L"Sender", true);
    LogCapture log;
    for (const wchar_t* name : {L"Cheats", L"Difficulty", L"Personality"}) {
        SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
        sender->storeSetting(name, 2);
        EXPECT_FALSE(deliverToHost(settingMessage(*sender, name, 5), sender));
        EXPECT_EQ(sender->getSetting(name), 2.f);
        EXPECT_NE(log.text().find("lobby's setting"), std::string::npos) << log.text();
        sender->setSetting(name, 3); // single play, or the host's own
        EXPECT_EQ(sender->getSetting(name), 3.f);
    }
    EXPECT_TRUE(deliverToHost(settingMessage(*sender, L"cheats", 1), sender)) << "names are exact: another setting";
    EXPECT_EQ(sender->getSetting(L"Cheats"), 3.f);
}

TEST(EmpireSettings, ALongNameArrivesCutTo255Units)
{
    GameEmpires game;
    empire* sender = game.add(1, L"Sender");
    const std::wstring longName(300, L'x');
    EXPECT_TRUE(deliverToHost(settingMessage(*sender, longName, 2), sender));
    EXPECT_EQ(sender->getSetting(longName.substr(0, 255)), 2.f);
    EXPECT_EQ(sender->getSetting(longName), 0.f);
}

// A client may change every setting its empire has, but new names stop at a bound: each would cost the host
// memory and a place in every save for the rest of the game.
TEST(EmpireSettings, AnEmpireKeepsABoundedNumberOfSettings)
{
    GameEmpires game;
    empire* sender = game.add(1, L"Sender");
    LogCapture log;
    sender->storeSetting(L"autoPark", 1); // one the game made itself
    auto message = [&](const std::wstring& name, float value) { return settingMessage(*sender, name, value); };
    for (size_t i = 1; i < mostEmpireSettings; ++i)
        ASSERT_TRUE(deliverToHost(message(L"s" + std::to_wstring(i), 1), sender)) << i;
    EXPECT_TRUE(log.text().empty()) << log.text();
    deliverToHost(message(L"one too many", 1), sender);
    EXPECT_EQ(sender->getSetting(L"one too many"), 0.f);
    EXPECT_NE(log.text().find("the new setting 'one too many' is not kept"), std::string::npos) << log.text();
    EXPECT_TRUE(deliverToHost(message(L"autoPark", 4), sender)) << "a setting it has still changes";
    EXPECT_EQ(sender->getSetting(L"autoPark"), 4.f);
    EXPECT_TRUE(deliverToHost(message(L"s7", 9), sender));
    EXPECT_EQ(sender->getSetting(L"s7"), 9.f);
}

class NamedTrait : public ITrait {
public:
    NamedTrait(const wchar_t* traitId, std::vector<std::wstring> traitTags)
    {
        id = traitId;
        tags = std::move(traitTags);
    }
};

// As a data-file formula of the empire reads it.
float traitVariable(empire& e, const wchar_t* name)
{
    const Formula formula = makeFormula(std::wstring(L"Traits.") + name);
    float value = -1;
    EXPECT_TRUE(e.traitVariables.get(name, value)) << "no variable " << name;
    EXPECT_EQ(calculateFormula(&formula, e.formulaSpaces), value);
    return value;
}

TEST(EmpireTraits, TheEmpiresTraitsAreOneAndEveryOtherKnownTraitZero)
{
    traitsById()[L"Hardy"] = std::make_unique<NamedTrait>(L"Hardy", std::vector<std::wstring>{L"biology", L"tough"});
    traitsById()[L"Swift"] = std::make_unique<NamedTrait>(L"Swift", std::vector<std::wstring>{L"engines"});
    GameEmpires game;
    empire* e = game.add(1, L"One");
    EXPECT_EQ(traitVariable(*e, L"Hardy"), 0.f) << "a new empire publishes every known trait";
    e->traits[L"Hardy"] = findTrait(L"Hardy");
    e->updateTraitValues();
    EXPECT_EQ(traitVariable(*e, L"Hardy"), 1.f);
    EXPECT_EQ(traitVariable(*e, L"tough"), 1.f);
    EXPECT_EQ(traitVariable(*e, L"Swift"), 0.f);
    EXPECT_EQ(traitVariable(*e, L"engines"), 0.f);
    EXPECT_TRUE(e->hasTrait(L"Hardy"));
    EXPECT_TRUE(e->hasTraitTag(L"biology"));
    EXPECT_FALSE(e->hasTraitTag(L"engines"));
    e->traits.clear();
    e->updateTraitValues();
    EXPECT_EQ(traitVariable(*e, L"tough"), 0.f) << "a trait taken away takes its tags along";
    EXPECT_FALSE(e->hasTraitTag(L"tough"));
    clearTraits();
}

TEST(EmpireResearch, RatesAddUp)
{
    GameEmpires game;
    empire* e = game.add(1, L"One");
    e->modResearchRate(2.5f);
    e->modResearchRate(-1.f);
    EXPECT_DOUBLE_EQ(e->getResearchRate(), 1.5);
}

class ResearchFigures : public ::testing::Test {
protected:
    void SetUp() override
    {
        constants = formulaConstants();
        getOrAddNamedFloat(formulaConstants(), L"PIP_BASE_SCALE").value = 10;
        getOrAddNamedFloat(formulaConstants(), L"LEVEL_GAIN_CURVE").value = 1.5f;
        getOrAddNamedFloat(formulaConstants(), L"RES_START_LEVEL").value = 1;
    }
    void TearDown() override
    {
        formulaConstants() = constants;
        clearTechnologies();
    }
    NamedRegistry<float> constants;
};

TEST_F(ResearchFigures, WithoutCountedEmpiresTheScaleIsTheBase)
{
    GameEmpires game; // the special empire does not count
    game.add(1, L"Gone")->setValid(false);
    updateResearchLevelStats();
    EXPECT_EQ(empireState.researchLevels.averageResearchLevel, 0.f);
    EXPECT_EQ(empireState.researchLevels.maxResearchLevel, 0.f);
    EXPECT_EQ(empireState.researchLevels.pipScale, 10.f);
    EXPECT_EQ(empireState.researchLevels.resStartLevel, 1.f);
}

TEST_F(ResearchFigures, LevelsAreGainsPerTechnologyAboveTheStart)
{
    GameEmpires game;
    game.add(1, L"Slow")->modifyStat(L"ResLevels", statAdd, 4);
    game.add(2, L"Fast")->modifyStat(L"ResLevels", statAdd, 12);
    updateResearchLevelStats();
    EXPECT_EQ(empireState.researchLevels.maxResearchLevel, 1.f) << "no technologies: nothing counts as gained, never NaN";
    for (int i = 0; i < 4; ++i)
        addTechnology(std::make_unique<research::CWebItemDesc>(L"tech" + std::to_wstring(i)));
    updateResearchLevelStats();
    EXPECT_FLOAT_EQ(empireState.researchLevels.averageResearchLevel, (2.f + 4.f) / 2);
    EXPECT_FLOAT_EQ(empireState.researchLevels.maxResearchLevel, 4.f);
    EXPECT_FLOAT_EQ(empireState.researchLevels.pipScale, 10.f * std::pow(1.5f, 4.f));
}

} // namespace
} // namespace qvtest
