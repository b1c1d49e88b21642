// A new game made in-process over every library: the empires of the settings, the map, the homeworlds, the opening
// message, and the one-system galaxy a map that builds nothing leaves behind.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "app/ISessionEmpires.h"
#include "app/app_state.h"
#include "app/game_settings.h"
#include "app/new_game.h"
#include "app/process_state.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/random.h"
#include "script/script_files.h"
#include "script/script_limits.h"
#include "tests/entry/map_fixture.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/planet_types.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

namespace {

// A map of `systems` systems with their stars, and the homeworld hook left to the script's own text.
std::string mapOf(int systems, const std::string& extra = "")
{
    return "void makeMap(Galaxy@ g) {\n  for (int i = 0; i < " + std::to_string(systems) +
           "; ++i) {\n    System_Desc d;\n    d.Position = vector(i * 3000.f, 0, 0);\n    makeSystem(g, d);\n  }\n}\n" +
           extra;
}

class NewGame : public qvtest::MapFixture {
protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
        ASSERT_NE(appState.engineDevice, nullptr);
    }
    void TearDown() override
    {
        MapFixture::TearDown();
        appState.engineDevice->drop();
        appState.engineDevice = nullptr;
    }

    // The computer empires of the game, in list order.
    static std::vector<empire*> computerEmpires()
    {
        std::vector<empire*> found;
        for (int i = 0; i < getEmpireCount(); ++i)
            if (getEmpire(i)->isValid() && getEmpire(i) != getPlayerEmpire())
                found.push_back(getEmpire(i));
        return found;
    }

    // The captions of the message boxes on the screen.
    static std::vector<std::wstring> messageBoxes()
    {
        std::vector<std::wstring> captions;
        for (irr::gui::IGUIElement* e : appState.engineDevice->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (e->getType() == irr::gui::EGUIET_MESSAGE_BOX)
                captions.emplace_back(e->getText());
        return captions;
    }

    // The planets the empire owns in the galaxy.
    static std::vector<objHabitation*> planetsOf(const empire* e)
    {
        std::vector<objHabitation*> owned;
        for (unsigned s = 0; s < universeState.currentGalaxy->getSystemCount(); ++s)
            for (generic_object* child : universeState.currentGalaxy->getSystem(s)->getChildren())
                if (child->getKind() == kindPlanet && child->getOwner() == e)
                    owned.push_back(static_cast<objHabitation*>(child));
        return owned;
    }
};

TEST_F(NewGame, WithoutSettingsThreeComputerEmpiresJoinThePlayerAndEachGetsAHomeworld)
{
    setupNewGame(map("three.as", mapOf(6)));
    empire* player = getPlayerEmpire();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->isAI());
    EXPECT_EQ(getActiveEmpire(), player);
    const std::vector<empire*> computers = computerEmpires();
    ASSERT_EQ(computers.size(), 3u);
    for (const empire* e : computers) {
        EXPECT_TRUE(e->isAI());
        EXPECT_FLOAT_EQ(e->getSetting(L"Difficulty"), 3.f);
        EXPECT_FLOAT_EQ(e->getSetting(L"Cheats"), 0.f);
    }
    EXPECT_NE(player->visibilityMask.load(), 0xFFFFFFFFu) << "contact is off";
    std::set<const objHabitation*> homes;
    for (const empire* e : {player, computers[0], computers[1], computers[2]}) {
        const std::vector<objHabitation*> owned = planetsOf(e);
        ASSERT_EQ(owned.size(), 1u) << "one homeworld each, made by the plain fallback";
        homes.insert(owned[0]);
    }
    EXPECT_EQ(homes.size(), 4u);
    EXPECT_EQ(universeState.currentGalaxy->getSystemCount(), 6u);
    EXPECT_TRUE(messageBoxes().empty());
    // The special empire's first design stands in for ship designs a client was never sent.
    const empire* space = getEmpireByID(specialEmpireID);
    ASSERT_EQ(space->designs.size(), 1u);
    EXPECT_EQ(space->designs[0]->name, L"Unknown Hull Layout");
    EXPECT_EQ(space->designs[0]->roleCode, 5);
    EXPECT_EQ(space->designs[0]->subsystemCount(), 0u);

    const std::vector<empire::Message> messages = player->getMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              L"The " + player->name + L" set out from their homeworld to claim a place among the stars.");
    EXPECT_EQ(messages[0].category, "misc");
}

// The settings' edges: counts beyond the empire list, difficulties outside 0 to 5, contact from the start, and no
// opening message when it is switched off.
TEST_F(NewGame, TheSettingsAreKeptInsideTheirBounds)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, float>> settings;
        size_t computers;
        float difficulty;
        bool contact, message;
    };
    const Case cases[] = {
        {"forty computer empires", {{L"AI_COUNT", 40}}, 27, 3, false, true},
        {"a difficulty above the top", {{L"AI_DIFFICULTY", 7}, {L"AI_COUNT", 1}}, 1, 5, false, true},
        {"a difficulty below the bottom", {{L"AI_DIFFICULTY", -1}, {L"AI_COUNT", 2.9f}}, 2, 0, false, true},
        {"no computer empires, contact and no message",
         {{L"AI_COUNT", -4}, {L"GAME_CONTACT_START", 1}, {L"FLIGHT_MESSAGE", 0}}, 0, 3, true, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameSettings().clear();
        for (const auto& [name, value] : c.settings)
            setGameSetting(name, value);
        const std::string name = "bounds" + std::to_string(run++) + ".as";
        setupNewGame(map(name.c_str(), mapOf(2)));
        const std::vector<empire*> computers = computerEmpires();
        EXPECT_EQ(computers.size(), c.computers);
        EXPECT_LE(getEmpireCount(), maxEmpires);
        for (const empire* e : computers)
            EXPECT_FLOAT_EQ(e->getSetting(L"Difficulty"), c.difficulty);
        ASSERT_NE(getPlayerEmpire(), nullptr);
        EXPECT_EQ(getPlayerEmpire()->visibilityMask.load() == 0xFFFFFFFFu, c.contact);
        EXPECT_EQ(getPlayerEmpire()->getMessages().size(), c.message ? 1u : 0u);
        dropGalaxy();
    }
}

// A map that is missing, fails, makes nothing or has no makeMap starts no game: a galaxy of one empty system with
// every empire homeless is no game. The log and a message say why.
TEST_F(NewGame, AMapThatBuildsNothingStartsNoGameAndSaysWhy)
{
    struct Case {
        const char* text; // null: the map file is missing
        const char* logged;
    };
    const Case cases[] = {
        {"void makeMap(Galaxy@ g) {}\n", "made no systems: the game does not start"},
        {"void makeMap(Galaxy@ g) { int[] none; none[3] = 1; }\n", "Map Error: Error executing map script"},
        {"void notAMap() {}\n", "does not contain a 'void makeMap(Galaxy@)' function"},
        {"void makeMap(Galaxy@ g) { broken( }\n", "could not be loaded or built"},
        {nullptr, "could not be loaded or built"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        const std::string path = c.text ? map("nothing.as", c.text) : map("nothing.as", "") + ".gone";
        EXPECT_FALSE(setupNewGame(path));
        ASSERT_NE(universeState.currentGalaxy, nullptr);
        EXPECT_EQ(universeState.currentGalaxy->getSystemCount(), 0u) << "no stand-in system";
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_NE(log.text().find("the game does not start"), std::string::npos);
        EXPECT_EQ(messageBoxes(), std::vector<std::wstring>{L"Error loading map"});
        EXPECT_TRUE(getPlayerEmpire()->getMessages().empty()) << "no opening message in a game that cannot start";
        log.clear();
        appState.engineDevice->getGUIEnvironment()->clear();
        dropGalaxy();
        discardScriptModules();
        clearScriptSourceCache();
    }
}

// The map's hook makes the homeworlds; for an empire where it fails, the plain planet stands in.
TEST_F(NewGame, TheMapsHomeworldHookGivesEachEmpireItsWorldAndAFailureOnlyCostsThatOne)
{
    setGameSetting(L"AI_COUNT", 2);
    const std::string hook =
        "int calls = 0;\n"
        "Planet@ setupHomeworld(System@ sys, Empire@ owner) {\n"
        "  if (!owner.isValid()) return null;\n"
        "  if (++calls == 2) { int[] none; none[1] = 0; }\n"
        "  Planet_Desc p;\n  p.PlanetRadius = 9;\n  Planet@ home = sys.makePlanet(p);\n"
        "  home.toObject().setOwner(owner);\n  return home;\n}\n";
    setupNewGame(map("hooked.as", mapOf(3, hook)));
    std::vector<empire*> everyone = computerEmpires();
    everyone.insert(everyone.begin(), getPlayerEmpire());
    ASSERT_EQ(everyone.size(), 3u);
    std::vector<float> radii;
    for (const empire* e : everyone) {
        const std::vector<objHabitation*> owned = planetsOf(e);
        ASSERT_EQ(owned.size(), 1u);
        radii.push_back(owned[0]->radius);
    }
    EXPECT_EQ(radii, (std::vector<float>{9.f, 5.f, 9.f})) << "the second empire's hook failed: the fallback's planet";
    EXPECT_NE(log.text().find("Homeworld of "), std::string::npos);
}

// A homeworld far out grows its system after the galaxy took its measure: the galaxy grows with it, as a loaded
// game measures it, so that saving and loading a new game keeps its size.
TEST_F(NewGame, TheGalaxyTakesInTheSystemsItsHomeworldsGrew)
{
    setGameSetting(L"AI_COUNT", 1);
    const std::string hook = "Planet@ setupHomeworld(System@ sys, Empire@ owner) {\n"
                             "  if (!owner.isValid()) return null;\n"
                             "  Planet_Desc p;\n  Orbit_Desc o;\n  o.Radius = 5000.f;\n  p.setOrbit(o);\n"
                             "  Planet@ home = sys.makePlanet(p);\n  home.toObject().setOwner(owner);\n  return home;\n}\n";
    setupNewGame(map("far.as", mapOf(2, hook)));
    ASSERT_NE(universeState.currentGalaxy, nullptr);
    float largest = 0;
    for (unsigned i = 0; i < universeState.currentGalaxy->getSystemCount(); ++i) {
        const solarSystem* system = universeState.currentGalaxy->getSystem(i);
        largest = std::max(largest, system->radius);
        EXPECT_GE(universeState.currentGalaxy->radius, system->position.getLength() + system->radius + 1000.f);
    }
    EXPECT_GT(largest, 5000.f) << "a homeworld's orbit grew its system";
}

// A hook that never returns is stopped with the reason, and every empire still gets its plain planet.
TEST_F(NewGame, AHomeworldHookThatNeverEndsIsStoppedAndTheFallbackServes)
{
    setGameSetting(L"AI_COUNT", 1);
    capScriptTimeLimits(std::chrono::milliseconds(200));
    const std::string stuck = "Planet@ setupHomeworld(System@ sys, Empire@ owner) { while (true) {} return null; }\n";
    setupNewGame(map("stuck.as", mapOf(2, stuck)));
    EXPECT_NE(log.text().find("Map Error: setupHomeworld was stopped: it ran for more than 0.2 seconds\n"),
              std::string::npos)
        << log.text();
    for (const empire* e : {getPlayerEmpire(), computerEmpires()[0]})
        EXPECT_EQ(planetsOf(e).size(), 1u);
}

// The game's own map: a galaxy of SYSTEM_COUNT systems with stars, planets and the player's homeworld on a world
// fit to live on; every system's name is its own.
TEST_F(NewGame, TheDefaultMapMakesTheGalaxyOfTheSettings)
{
    setGameSetting(L"SYSTEM_COUNT", 40);
    setupNewGame(defaultMap());
    ASSERT_EQ(universeState.currentGalaxy->getSystemCount(), 40u) << log.text();
    std::set<std::wstring> names;
    size_t planets = 0;
    for (unsigned s = 0; s < 40; ++s) {
        const solarSystem* system = universeState.currentGalaxy->getSystem(s);
        names.insert(system->name);
        for (const generic_object* child : system->getChildren())
            planets += child->getKind() == kindPlanet;
    }
    EXPECT_EQ(names.size(), 40u);
    EXPECT_GE(planets, 40u);
    const std::vector<objHabitation*> homeworlds = planetsOf(getPlayerEmpire());
    ASSERT_EQ(homeworlds.size(), 1u);
    EXPECT_EQ(*homeworlds[0]->getPhysicalType()->name, L"temperate");
    EXPECT_GT(homeworlds[0]->getPopulation(), 0.f);
    for (const char* problem : {"Error", "error"})
        EXPECT_EQ(log.text().find(problem), std::string::npos) << log.text();
}

// One seed makes one galaxy: whatever the main thread drew after the session was seeded (the loading screens pick
// tips at random), the default map builds the same systems in the same places again. A missing or unusable seed
// is replaced by a drawn one that the setting then holds, so the log and a save name the seed really used.
TEST_F(NewGame, OneSeedMakesOneGalaxyAndAMissingSeedIsChosenAndKept)
{
    setGameSetting(L"SYSTEM_COUNT", 12);
    auto describe = [] {
        std::wostringstream out;
        for (unsigned s = 0; s < universeState.currentGalaxy->getSystemCount(); ++s) {
            const solarSystem* system = universeState.currentGalaxy->getSystem(s);
            out << system->position.X << ',' << system->position.Z << ' ' << system->getChildren().size() << ';';
        }
        return out.str();
    };
    std::wstring first;
    for (const unsigned drawsBefore : {0u, 7u, 300u}) {
        SCOPED_TRACE(drawsBefore);
        setGlobalRandomSeed(4321);
        freeThreadRandom();
        for (unsigned i = 0; i < drawsBefore; ++i)
            rand15();
        setupNewGame(defaultMap());
        ASSERT_NE(universeState.currentGalaxy, nullptr);
        if (first.empty())
            first = describe();
        else
            EXPECT_EQ(describe(), first);
        dropGalaxy();
    }
    setGlobalRandomSeed(0);

    struct Case {
        bool present;
        float setting;
        unsigned seed; // 0: drawn
    };
    const Case cases[] = {{true, 77.f, 77},  {true, 5.75f, 5}, {false, 0, 0},
                          {true, 0.f, 0},     {true, -4.f, 0},  {true, std::numeric_limits<float>::quiet_NaN(), 0},
                          {true, 3e9f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        gameSettings().clear();
        if (c.present)
            setGameSetting(L"SEED", c.setting);
        const unsigned seed = chooseSessionSeed();
        if (c.seed != 0) {
            EXPECT_EQ(seed, c.seed);
        }
        EXPECT_GE(seed, 1u);
        EXPECT_LT(seed, 16777216u);
        EXPECT_EQ(getGameSetting(L"SEED", 0), c.seed != 0 ? c.setting : float(seed)) << "the setting names the seed";
    }
}

// Each empire takes the next flag and portrait, from the player's random start round to the start of each list.
TEST_F(NewGame, EmpiresTakeTheNextFlagAndPortraitInTurn)
{
    sessionEmpires->createEmpires();
    NewGameEmpires settings;
    settings.aiCount = 2;
    settings.flagCount = 3;
    settings.firstFlag = 2;
    settings.portraitCount = 2;
    settings.firstPortrait = 1;
    sessionEmpires->createEmpiresFromSettings(settings);
    std::vector<std::pair<uint32_t, uint32_t>> looks;
    for (const empire* e : {getPlayerEmpire(), computerEmpires()[0], computerEmpires()[1]})
        looks.emplace_back(e->flag, e->portrait);
    EXPECT_EQ(looks, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {0, 0}, {1, 1}}));
}

}
