// The game start from the lobby's rows: one empire per row in row order, teams met, and the computer players'
// "registerTeam" and "registerHostilities" heard in pair order, against a recording "empire_ai" module.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <string>
#include <vector>

#include "app/IShellNetwork.h"
#include "app/game_settings.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/lobby_window.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/empire/diplomacy_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/log_capture.h"

using namespace AngelScript;

namespace {

// Puts rows straight into a bare LobbyWindow, runs createLobbyEmpires() on them and reads the
// outcome from the empires' met masks and from the notes this script module leaves. A test changes
// its game settings first, then calls rows(), then createLobbyEmpires(), and finds the resulting
// empires again by their row names. Script engines, game settings, notes and the lobby pointer
// live outside the fixture, so SetUp and TearDown prepare and restore them around each test.
const char* const recordingAI = R"(
void registerEmpireData(Empire@ e) {}
void registerTeam(Empire@ a, Empire@ b, int team) { note("team " + idOf(a) + " " + idOf(b) + " " + team); }
void registerHostilities(Empire@ a, Empire@ b) { note("war " + idOf(a) + " " + idOf(b)); }
)";

class LobbyGameStart : public ::testing::Test {
protected:
    // The empires are made after the script engines, and TearDown destroys them in the reverse
    // order.
    void SetUp() override
    {
        qvtest::clearScriptNotes();
        qvtest::setUpEmpireEngines();
        game = std::make_unique<qvtest::GameEmpires>();
        asIScriptModule* module = scriptState.serverEngine->GetModule("empire_ai", asGM_ALWAYS_CREATE);
        module->AddScriptSection("empire_ai", recordingAI);
        ASSERT_GE(module->Build(), 0) << log.text();
        // The module was just created anew, so hooks found in an earlier test's module must not be
        // used again.
        forgetLobbyScriptHooks();
        menusState.lobbyWindow = &lobby;
    }
    void TearDown() override
    {
        // The window is a member of the fixture, so the global pointer must not outlive it.
        menusState.lobbyWindow = nullptr;
        // Game settings are global; without these two lines a hostile or contact start would carry
        // over into the next test.
        setGameSetting(L"GAME_HOSTILE_START", 0);
        setGameSetting(L"GAME_CONTACT_START", 0);
        game.reset();
        qvtest::releaseEmpireEngines();
    }

    // Rows named "R0", "R1", ... on these teams.
    void rows(const std::vector<int>& teams)
    {
        // Names restart at R0 with each call, so a second call needs lobby.settings cleared first;
        // otherwise two rows would share a name and made() could not tell them apart.
        for (size_t i = 0; i < teams.size(); ++i) {
            auto record = std::make_unique<EmpireSettings>();
            record->name = L"R" + std::to_wstring(i);
            record->team = teams[i];
            record->isAI = true;
            lobby.settings.push_back(std::move(record));
        }
    }
    empire* made(int row) const { return findEmpireByName(L"R" + std::to_wstring(row)); }
    // Dereferences the lookup, so it may be used only once createLobbyEmpires() has made the row's
    // empire.
    int id(int row) const { return made(row)->ID; }
    // Must match the text built in recordingAI to the character: for empires with IDs 4 and 2 on
    // team 1 it is "team 4 2 1", the later row first.
    std::string team(int later, int earlier, int t) const
    {
        return "team " + std::to_string(id(later)) + " " + std::to_string(id(earlier)) + " " + std::to_string(t);
    }
    std::string war(int later, int earlier) const
    {
        return "war " + std::to_string(id(later)) + " " + std::to_string(id(earlier));
    }

    qvtest::LogCapture log;
    std::unique_ptr<qvtest::GameEmpires> game;
    LobbyWindow lobby;
};

TEST_F(LobbyGameStart, OneRowMakesOneEmpireAndCallsNoScript)
{
    const int before = getEmpireCount();
    rows({1});
    createLobbyEmpires();
    EXPECT_EQ(getEmpireCount(), before + 1);
    EXPECT_TRUE(isListedEmpire(made(0)));
    EXPECT_TRUE(qvtest::scriptNotes().empty());
}

TEST_F(LobbyGameStart, OneTeamMeetsAndIsRegisteredPairByPair)
{
    rows({1, 1, 1, 1});
    createLobbyEmpires();
    // The exact mask expected of each empire: the special empires and all four rows, its own bit
    // included. Comparing for equality also catches contact with anyone else.
    uint32_t all = getSpecialEmpireMask();
    for (int i = 0; i < 4; ++i)
        all |= made(i)->getMask();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(made(i)->getMetMask(), all) << "row " << i;
    // Four rows make 4 * 3 / 2 = 6 pairs, each heard once: every row in turn with all the rows
    // before it.
    EXPECT_EQ(qvtest::scriptNotes(), (std::vector<std::string>{team(1, 0, 1), team(2, 0, 1), team(2, 1, 1),
                                                               team(3, 0, 1), team(3, 1, 1), team(3, 2, 1)}));
}

TEST_F(LobbyGameStart, HostilitiesComeOnlyWithTheSettingAboveOneHalf)
{
    struct Case {
        float hostile;
        bool wars;
    };
    // Exactly 0.5 is the boundary and must still count as off.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.hostile);
        // Assigning alone would build the new empires while the old ones still exist, so the old
        // set goes first.
        game.reset();
        game = std::make_unique<qvtest::GameEmpires>();
        lobby.settings.clear();
        qvtest::clearScriptNotes();
        setGameSetting(L"GAME_HOSTILE_START", c.hostile);
        rows({1, 2, 3, 4});
        createLobbyEmpires();
        const std::vector<std::string> expected =
            c.wars ? std::vector<std::string>{war(1, 0), war(2, 0), war(2, 1), war(3, 0), war(3, 1), war(3, 2)}
                   : std::vector<std::string>{};
        EXPECT_EQ(qvtest::scriptNotes(), expected);
        // Checked in the hostile case too: being at war does not count as having met.
        EXPECT_EQ(made(1)->getMetMask() & made(0)->getMask(), 0u) << "other teams have not met";
    }
}

TEST_F(LobbyGameStart, ContactMeetsEveryoneWhateverTheTeams)
{
    setGameSetting(L"GAME_CONTACT_START", 1);
    rows({1, 2, 2});
    createLobbyEmpires();
    // Goes over every listed empire, not just the three rows, and expects all 32 bits, even those
    // no empire holds.
    for (int i = 0, n = getEmpireCount(); i < n; ++i)
        EXPECT_EQ(getEmpire(i)->getMetMask(), 0xFFFFFFFFu) << i;
}

TEST_F(LobbyGameStart, MixedTeamsAreHeardInRowPairOrder)
{
    setGameSetting(L"GAME_HOSTILE_START", 1);
    rows({1, 2, 1});
    createLobbyEmpires();
    // Rows 1 and 0 differ in team, rows 2 and 0 share team 1, rows 2 and 1 differ: the two kinds
    // of call come interleaved in one pass over the pairs.
    EXPECT_EQ(qvtest::scriptNotes(), (std::vector<std::string>{war(1, 0), team(2, 0, 1), war(2, 1)}));
}

TEST_F(LobbyGameStart, WithoutTheModuleTeamsStillMeet)
{
    scriptState.serverEngine->DiscardModule("empire_ai");
    // SetUp built the module, so any hook still held would point into the discarded one.
    forgetLobbyScriptHooks();
    rows({1, 1});
    createLobbyEmpires();
    EXPECT_NE(made(0)->getMetMask() & made(1)->getMask(), 0u);
    EXPECT_TRUE(qvtest::scriptNotes().empty());
}

// An empire whose ID is taken is left out with a log line: it is neither listed nor paired.
TEST_F(LobbyGameStart, ARefusedEmpireTakesNoPart)
{
    game->add(2, L"Taken"); // the ID the first row's empire draws next
    rows({1, 1});
    // Cleared last, so that the line searched for below can only come from createLobbyEmpires().
    log.clear();
    createLobbyEmpires();
    EXPECT_FALSE(isListedEmpire(made(0)));
    ASSERT_TRUE(isListedEmpire(made(1)));
    EXPECT_NE(log.text().find("cannot be listed"), std::string::npos) << log.text();
    EXPECT_TRUE(qvtest::scriptNotes().empty()) << "no pair with the refused empire";
}

// Records which player receives which empire.
class HandingShell : public IShellNetwork {
public:
    void deleteIrcWindow() override {}
    void shutdownNetworkManager() override {}
    // The same id as row 0's player in the test below, which makes that row the host's own.
    unsigned localPlayerId() const override { return 7; }
    void assignPlayerEmpire(unsigned playerId, empire& played) override { handed.emplace_back(playerId, &played); }

    std::vector<std::pair<unsigned, empire*>> handed;
};

// On a host every connected player's row becomes that player's empire; the host's own row and the computer players
// are no one's to hand out.
TEST_F(LobbyGameStart, AHostHandsEachPlayerTheEmpireOfItsRow)
{
    HandingShell shell;
    IShellNetwork* before = shellNetwork.get();
    shellNetwork.install(&shell);
    rows({1, 2, 3, 4});
    // Row 2 gets no player and so stands for a computer player. The others keep the isAI that
    // rows() set, so it is the player that decides who is handed an empire.
    for (const auto& [at, id] : {std::pair{0, 7u}, {1, 21u}, {3, 23u}})
        lobby.settings[size_t(at)]->player = std::make_shared<LobbyPlayer>(LobbyPlayer{id, L"P"});
    lobby.isHost = true;
    createLobbyEmpires();
    // The shell is a local object, so the former one goes back before the test ends.
    shellNetwork.install(before);
    EXPECT_EQ(shell.handed, (std::vector<std::pair<unsigned, empire*>>{{21u, made(1)}, {23u, made(3)}}));
}

}
