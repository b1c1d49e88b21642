// Saving and loading a running default game over every library: the same bytes after a load, the same objects and
// empires, and the failures that must cost the player nothing.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <csignal>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "app/ISessionEmpires.h"
#include "app/ISessionOrders.h"
#include "app/ISessionScripts.h"
#include "app/ISessionUniverse.h"
#include "app/app_state.h"
#include "app/data_discovery.h"
#include "app/data_files.h"
#include "app/load_game.h"
#include "app/game_settings.h"
#include "app/new_game.h"
#include "app/process_state.h"
#include "app/save_sections.h"
#include "app/save_game.h"
#include "app/session_content.h"
#include "app/session_state.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effects_file.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/research/research_web.h"
#include "empire/research/web_item_desc.h"
#include "empire/research/web_item.h"
#include "foundation/foundation_state.h"
#include "foundation/text_convert.h"
#include "empire/research/technology_registry.h"
#include "foundation/data_folders.h"
#include "foundation/mods.h"
#include "foundation/thread_data.h"
#include "design/hull_list.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"
#include "orders/construction/constructible.h"
#include "orders/construction/ship_constructible.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_registry.h"
#include "orders/kinds/move_order.h"
#include "orders/object_ai.h"
#include "foundation/formula.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "script/script_engines.h"
#include "foundation/user_folders.h"
#include "script/script_state.h"
#include "tests/entry/map_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/ui_marks.h"
#include "tests/support/xwd_image.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_names.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace fs = std::filesystem;

namespace {

// One line per object, depth first, with what a load must bring back.
void describeTree(const generic_object* object, std::ostringstream& out)
{
    const irr::core::vector3df at = object->position;
    out << object->getKind() << ' ' << object->getUID() << ' ' << std::string(object->name.begin(), object->name.end())
        << ' ' << at.X << ',' << at.Y << ',' << at.Z << " r" << object->radius << " o"
        << int(object->getOwner() ? object->getOwner()->ID : 255) << " s" << object->getStates().size() << " f"
        << object->getFlags() << " m" << (object->getMover() ? object->getMover()->getKind() : 0) << " ai"
        << (object->getAI() != nullptr);
    if (object->getKind() == 3) {
        const hullSystems& systems = static_cast<const objHulled*>(object)->getSystems();
        const hull_list* design = systems.getDesign();
        out << " design " << (design ? std::string(design->name.begin(), design->name.end()) : "none") << " hp";
        for (unsigned i = 0; i < systems.count(); ++i)
            out << ' ' << systems[i].HP;
    }
    out << '\n';
    for (const generic_object* child : object->getChildren())
        describeTree(child, out);
    for (const generic_object::StoredObject& stored : object->getDockedObjects())
        describeTree(stored.object, out);
}

// An empire's fleets in name order: each one's ID, commander and members, and whether the fleet-ID map finds it.
void describeFleets(const empire& e, std::ostringstream& out)
{
    for (unsigned i = 0; i < e.getFleetCount(); ++i) {
        const FleetAI* fleet = e.getFleet(i);
        const generic_object* commander = fleet->getCommander();
        const std::wstring name = fleet->getName();
        out << " fleet " << std::string(name.begin(), name.end()) << " id " << fleet->ID
            << " commander " << (commander ? commander->getUID() : 0) << " members";
        for (unsigned m = 0; m < fleet->getMemberCount(); ++m)
            out << ' ' << fleet->getMember(m)->getUID();
        FleetAI* mapped = findFleetByID(fleet->ID);
        out << (mapped == fleet ? " mapped" : " unmapped");
        if (mapped)
            mapped->drop();
    }
}

// An empire's copies of other empires' designs: the foreign design's owner and name, the copy's name and whether the
// copy is in the empire's own table.
void describeForeignHulls(const empire& e, std::ostringstream& out)
{
    std::vector<std::string> entries;
    for (const auto& [foreign, copy] : e.foreignHulls) {
        std::ostringstream entry;
        entry << " foreign " << int(foreign->owner->ID) << ' ' << std::string(foreign->name.begin(), foreign->name.end())
              << " as " << std::string(copy->name.begin(), copy->name.end())
              << (std::find(e.designs.begin(), e.designs.end(), copy) != e.designs.end() ? " listed" : " unlisted");
        entries.push_back(entry.str());
    }
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
        out << entry;
}

std::string describeEmpires()
{
    std::ostringstream out;
    for (int i = 0; i < getEmpireCount(); ++i) {
        const empire* e = getEmpire(i);
        out << int(e->ID) << ' ' << e->mask << ' ' << e->visibilityMask << ' ' << e->metMask << ' ' << e->enemyMask
            << ' ' << e->isAI() << ' ' << e->isValid() << ' ' << e->color << ' ' << e->getStat(L"Planet") << ' '
            << e->getSetting(L"Difficulty") << ' ' << e->getMessages().size() << ' ' << (e->aiObject != nullptr)
            << (e == getPlayerEmpire()) << " designs " << e->designs.size() << " research "
            << e->researchWeb->getResearchRate() << ' ' << e->researchWeb->getVisibleCount();
        describeFleets(*e, out);
        describeForeignHulls(*e, out);
        out << '\n';
    }
    return out.str();
}

std::string describeGame()
{
    std::ostringstream out;
    for (const auto& setting : gameSettings())
        out << std::string(setting.name.begin(), setting.name.end()) << '=' << setting.value << ' ';
    for (const auto& constant : formulaConstants())
        out << std::string(constant.name.begin(), constant.name.end()) << '=' << constant.value << ' ';
    out << '\n';
    describeTree(universeState.currentGalaxy, out);
    out << "next " << peekNextUID() << " gas " << galaxyGasSprites().size() << '\n';
    return out.str() + describeEmpires();
}

class SaveGame : public qvtest::MapFixture {
protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
        ASSERT_NE(appState.engineDevice, nullptr);
        foundationState.userFolders.saves = (home.path() / "Saves/").string();
        loadEffectsFile("Game Data/Effects/effects.txt");
    }
    void TearDown() override
    {
        if (withContent) {
            dropGalaxy();
            sessionEmpires->clearData(); // empires hold script objects and designs: before the definitions go
            sessionScripts->clearModules();
            unloadDataFiles();
            sessionScripts->releaseScripts();
            formulaConstants().clear(); // the content's constants file
            foundationState.activeModName = "/";
        }
        MapFixture::TearDown();
        clearEffects();
        appState.engineDevice->drop();
        appState.engineDevice = nullptr;
    }

    // The default map after `seconds` of play in steps of a tenth of a second.
    void playDefaultGame(int seconds)
    {
        setupNewGame(defaultMap());
        ASSERT_NE(universeState.currentGalaxy, nullptr);
        for (int step = 0; step < seconds * 10; ++step) {
            setGameTime(currentGameTime() + 0.1);
            universeState.currentGalaxy->tick(0.1f);
        }
    }

    // The game's whole content as a session brings it, through the program's own function: every script module (the
    // empires' minds, the starter designs that homeworlds launch ships of) and every data file.
    // The test mod's mind keeps a memory far above 256 KB; without it the game's own minds read what they saved.
    void loadGameContent(bool testMind = true)
    {
        withContent = true;
        if (testMind)
            qvtest::writeFileBytes(home.path() / "Mods/maps/Game Data/scripts/server/empire_ai.as",
                                   qvtest::readFileBytes(QV_SOURCE_DIR "/tests/entry/saves/empire_ai.as"));
        foundationState.activeModName = "maps";
        clearEffects(); // the loader reads them again, against the game's own effect scripts
        freeThreadData(); // the fixture's bare engines go: the loader makes the session's own
        releaseScriptEngines();
        initThreadData();
        registerDiscoveryCallbacks(nullptr);
        switchMod(foundationState.activeModName);
        loadSessionContent({});
        foundationState.userFolders.saves = (home.path() / "Saves/").string(); // the mod's switch pointed it at the mod's own
    }

    // Every empire researches a technology it sees; the first two empires have a treaty running, the next two a
    // proposal open.
    void startPlaying()
    {
        ASSERT_GE(getTechnologyCount(), 1u);
        for (int i = 0; i < getEmpireCount(); ++i) {
            empire* e = getEmpire(i);
            if (!e->isValid())
                continue;
            RWLockGuard hold(e->memberLock(lockResearch), true);
            e->researchWeb->setResearchRate(3.0);
            for (unsigned t = 0; t < getTechnologyCount(); ++t)
                if (e->researchWeb->isTechVisible(getTechnology(t))) {
                    e->researchWeb->setActiveTech(getTechnology(t));
                    break;
                }
        }
        makeTreaties();
    }

    // Every ship sets off for a point far beyond its reach within a minute.
    void sendShipsAway()
    {
        std::vector<generic_object*> ships;
        collectShips(universeState.currentGalaxy, ships);
        ASSERT_FALSE(ships.empty()) << "the homeworlds launched no ships" << log.text();
        for (size_t i = 0; i < ships.size(); ++i) {
            const irr::core::vector3df far(100000.f * float(i % 3) - 100000.f, 0.f, 100000.f);
            ASSERT_NE(ships[i]->getAI(), nullptr);
            auto* mover = dynamic_cast<MobileMover*>(ships[i]->getMover());
            ASSERT_NE(mover, nullptr);
            EXPECT_GT(mover->getThrust(), 0.f) << "the ship's drive pushes it";
            ships[i]->getAI()->setOrder(std::make_unique<move_order>(far, 10.f), true);
        }
    }

    void makeTreaties()
    {
        std::vector<empire*> valid;
        for (int i = 0; i < getEmpireCount(); ++i)
            if (getEmpire(i)->isValid())
                valid.push_back(getEmpire(i));
        ASSERT_GE(valid.size(), 4u);
        ITreaty* running = createTreaty(valid[0], valid[1]);
        IClause* trade = createClause(L"trade", false);
        ASSERT_NE(trade, nullptr) << "the game's treaty clauses";
        running->addClause(trade);
        trade->drop();
        assignTreaty(running, true);
        running->drop();
        ITreaty* offered = createTreaty(valid[2], valid[3]);
        IClause* peace = createClause(L"peace", false);
        ASSERT_NE(peace, nullptr);
        offered->addClause(peace);
        peace->drop();
        EXPECT_TRUE(proposeTreaty(offered));
        offered->drop();
    }

    // Every empire takes a copy of the next empire's first design, as a ship built to it would.
    void copyForeignDesigns()
    {
        std::vector<empire*> valid;
        for (int i = 0; i < getEmpireCount(); ++i)
            if (getEmpire(i)->isValid())
                valid.push_back(getEmpire(i));
        for (size_t i = 0; i < valid.size(); ++i) {
            empire* theirs = valid[(i + 1) % valid.size()];
            ASSERT_FALSE(theirs->designs.empty()) << "empire " << int(theirs->ID) << " has no design";
            hull_list* copy = valid[i]->acquireForeignHull(theirs->designs[0]);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->owner, valid[i]);
            EXPECT_TRUE(valid[i]->hasForeignHull(theirs->designs[0]));
        }
    }

    // Every player empire gathers its first ship and up to two more into a fleet, as a script's createFleet does.
    void formFleets()
    {
        std::vector<generic_object*> ships;
        collectShips(universeState.currentGalaxy, ships);
        for (int i = 0; i < getEmpireCount(); ++i) {
            empire* e = getEmpire(i);
            if (!e->isValid())
                continue;
            std::vector<generic_object*> own;
            std::copy_if(ships.begin(), ships.end(), std::back_inserter(own), [e](const generic_object* ship) {
                return ship->getOwner() == e && ship->getAI() && !ship->getAI()->fleet;
            });
            ASSERT_GE(own.size(), 1u) << "empire " << int(e->ID) << " has no ship to lead a fleet";
            FleetAI* fleet = e->createFleet(own[0]);
            ASSERT_NE(fleet, nullptr);
            for (size_t m = 1; m < std::min<size_t>(own.size(), 3); ++m)
                fleet->addMember(own[m]);
            EXPECT_EQ(fleet->getMemberCount() + 1, std::min<size_t>(own.size(), 3));
        }
    }

    static void collectShips(generic_object* object, std::vector<generic_object*>& ships)
    {
        if (object->getKind() == 3)
            ships.push_back(object);
        for (generic_object* child : object->getChildren())
            collectShips(child, ships);
    }

    // The galaxy and the empires run as the frame loop runs them, a tenth of a second at a time.
    void play(int seconds)
    {
        for (int step = 0; step < seconds * 10; ++step) {
            setGameTime(currentGameTime() + 0.1);
            universeState.currentGalaxy->tick(0.1f);
            sessionEmpires->tickEmpires(0.1f);
        }
    }

    bool withContent = false;

    // What a session's end does before another game loads.
    void endGame()
    {
        dropGalaxy();
        clearGalaxyGasSprites();
        clearEmpires();
        sessionOrders->endGame();
        // A new session's engines have no map module, whose environment hook would run again at the load.
        scriptState.serverEngine->DiscardModule("map");
        clearObjectRegistry();
        resetHighestUIDSeen();
    }

    fs::path saveFile(const char* name) const { return home.path() / "Saves" / (std::string(name) + ".qvs"); }

    // The file after its description, which holds the date and time of the save.
    std::string sectionsOf(const char* name) const
    {
        SaveFileReader in(saveFile(name).string());
        in.readDescription();
        return qvtest::readFileBytes(saveFile(name)).substr(size_t(in.position()));
    }

    // The captions of the message boxes on the screen.
    std::vector<std::wstring> messageBoxes() const
    {
        std::vector<std::wstring> texts;
        for (irr::gui::IGUIElement* e : appState.engineDevice->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (e->getType() == irr::gui::EGUIET_MESSAGE_BOX)
                texts.emplace_back(e->getText());
        return texts;
    }
};

} // namespace

// The default game with its whole content after ten minutes: ships under way, a fleet and a copy of a foreign
// design in every empire, research, treaties, and minds whose saved state is far above 256 KB (which a fixed buffer of that size would cut).
TEST_F(SaveGame, ARunningDefaultGameSavesLoadsAndSavesAgainToTheSameBytes)
{
    loadGameContent();
    setupNewGame(defaultMap());
    ASSERT_NE(universeState.currentGalaxy, nullptr) << log.text();
    startPlaying();
    play(540);
    formFleets();
    copyForeignDesigns();
    sendShipsAway();
    play(60);
    std::vector<generic_object*> ships;
    collectShips(universeState.currentGalaxy, ships);
    ASSERT_FALSE(ships.empty());
    EXPECT_TRUE(std::any_of(ships.begin(), ships.end(), [](const generic_object* ship) {
        return ship->getAI() && ship->getAI()->getOrderCount() > 0;
    })) << "no ship is still under way";
    const std::string before = describeGame();
    writeSaveGame("first", 0);
    ASSERT_TRUE(fs::exists(saveFile("first"))) << log.text();
    EXPECT_GT(fs::file_size(saveFile("first")), 4u * 256000u) << "the minds' state was cut";

    endGame();
    ASSERT_TRUE(loadSavedGame("first")) << log.text();
    // The loaded treaties take their places through the empires' jobs, which the first frame runs.
    for (int i = 0; i < getEmpireCount(); ++i)
        getEmpire(i)->runJobs();
    EXPECT_EQ(describeGame(), before);
    writeSaveGame("second", 0);
    ASSERT_TRUE(fs::exists(saveFile("second"))) << log.text();
    // Loading changes what the rules say it changes (an exploring scout's check interval comes back capped at half
    // a second, and a target its order had not yet taken up is dropped), so the second save is the one a further
    // load must give back byte for byte.
    endGame();
    ASSERT_TRUE(loadSavedGame("second")) << log.text();
    for (int i = 0; i < getEmpireCount(); ++i)
        getEmpire(i)->runJobs();
    writeSaveGame("third", 0);
    ASSERT_TRUE(fs::exists(saveFile("third"))) << log.text();
    const std::string first = sectionsOf("second"), second = sectionsOf("third");
    const auto [at, unused] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    EXPECT_TRUE(first == second) << "a load changed what is saved, from byte " << (at - first.begin())
                                 << " after the description of " << first.size() << " and " << second.size();
    EXPECT_TRUE(messageBoxes().empty());

    // A fleet made after the load takes a number of its own: the loaded fleet keeps its place in the list.
    std::vector<generic_object*> loadedShips;
    collectShips(universeState.currentGalaxy, loadedShips);
    const auto spare = std::find_if(loadedShips.begin(), loadedShips.end(), [](const generic_object* ship) {
        const ObjectAI* ai = ship->getAI();
        return ship->getOwner()->getFleetCount() > 0 && ai && ai->fleet != ai;
    });
    ASSERT_NE(spare, loadedShips.end()) << "no ship that commands no fleet";
    if (FleetAI* serving = (*spare)->getAI()->fleet)
        serving->removeMember(*spare);
    empire* owner = (*spare)->getOwner();
    const unsigned loadedFleets = owner->getFleetCount();
    FleetAI* loadedFleet = owner->getFleet(loadedFleets - 1);
    FleetAI* made = owner->createFleet(*spare);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(owner->getFleetCount(), loadedFleets + 1);
    EXPECT_TRUE(owner->listsFleet(loadedFleet));
    EXPECT_NE(made->getName(), loadedFleet->getName());
}

// Where a save name from the save window, the console or a script lands: always one file inside Saves.
TEST_F(SaveGame, ANameFromOutsideStaysInsideSavesAndAnEmptyOneIsRefused)
{
    playDefaultGame(0);
    writeSaveGame("../escape", 0);
    EXPECT_TRUE(fs::exists(saveFile("escape")));
    EXPECT_FALSE(fs::exists(home.path() / "escape.qvs"));
    writeSaveGame("sub/dir/../../deep", 0);
    EXPECT_TRUE(fs::exists(saveFile("deep")));
    EXPECT_TRUE(messageBoxes().empty());

    for (const char* name : {"", "..", "nothing/"}) {
        SCOPED_TRACE(name);
        writeSaveGame(name, 0);
        ASSERT_FALSE(messageBoxes().empty());
        EXPECT_EQ(messageBoxes().back(), L"Error saving game");
        EXPECT_NE(log.text().find("Error saving save file: No file name specified"), std::string::npos);
    }
}

// A load name from the command line, the console or a menu reads only a save inside Saves: folders in the name
// are dropped, so a path to a save elsewhere loads the save of that file name in Saves, or nothing.
TEST_F(SaveGame, ALoadNameReadsOnlyASaveInsideSaves)
{
    playDefaultGame(0);
    writeSaveGame("outside", 0);
    fs::rename(saveFile("outside"), home.path() / "outside.qvs");
    writeSaveGame("inside", 0);
    endGame();
    const std::string elsewhere = (home.path() / "outside.qvs").string();
    for (const std::string& name : {elsewhere, std::string("../outside"), std::string("../outside.qvs")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(loadSavedGame(name));
        EXPECT_EQ(universeState.currentGalaxy, nullptr);
        endGame();
    }
    for (const std::string& name : {(home.path() / "Saves/inside.qvs").string(), std::string("x/../../inside")}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(loadSavedGame(name)) << log.text();
        endGame();
    }
}

TEST_F(SaveGame, ANetworkClientMayNotSaveAndTouchesNoFile)
{
    playDefaultGame(0);
    // The network library's own answer, from its manager: the role it holds while a client plays.
    ASSERT_NE(netState.networkManager, nullptr);
    netState.networkManager->client = true;
    writeSaveGame("client", 0);
    netState.networkManager->client = false;
    EXPECT_FALSE(fs::exists(saveFile("client")));
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0], L"Error saving game");
    EXPECT_NE(log.text().find("Error saving save file: Only servers may save the game."), std::string::npos);
}

// The tutorial asks how many saves the player made: the autosave and a save that failed are not among them.
TEST_F(SaveGame, OnlyTheSavesThePlayerAskedForAndThatWereWrittenAreCounted)
{
    playDefaultGame(0);
    const struct {
        const char* name;
        unsigned counted;
    } cases[] = {{"autosave", 0}, {"mine", 1}, {"quicksave", 1}, {"..", 0}};
    for (const auto& c : cases) {
        const unsigned before = playerSavesWritten();
        writeSaveGame(c.name, 0);
        EXPECT_EQ(playerSavesWritten() - before, c.counted) << c.name;
    }
}

// A disk that fills up (here: a file-size limit) fails the save; the previous save of that name stays whole.
TEST_F(SaveGame, AFailedWriteKeepsThePreviousSave)
{
    playDefaultGame(0);
    writeSaveGame("keep", 0);
    const std::string previous = qvtest::readFileBytes(saveFile("keep"));
    ASSERT_GT(previous.size(), 8192u);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    writeSaveGame("keep", 0);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(qvtest::readFileBytes(saveFile("keep")), previous);
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0], L"Error saving game");
    EXPECT_NE(log.text().find("Error saving save file: Error writing file"), std::string::npos);
    endGame();
    EXPECT_TRUE(loadSavedGame("keep")) << log.text();
}

// A session ends a loaded game as it ends a new one: the kill drops the world's hold, then the session lets its
// own go. A loaded galaxy without the session's hold is freed by the kill and written to after it.
TEST_F(SaveGame, ALoadedGalaxyIsHeldAsANewOneIsAndTheSessionEndsIt)
{
    playDefaultGame(0);
    // The world's and the session's holds, and those of the galaxy's children and neighbours, which a load makes
    // again in the same number.
    const int newHolds = universeState.currentGalaxy->getRefCount();
    writeSaveGame("held", 0);
    endGame();
    ASSERT_TRUE(loadSavedGame("held")) << log.text();
    ASSERT_NE(universeState.currentGalaxy, nullptr);
    EXPECT_EQ(universeState.currentGalaxy->getRefCount(), newHolds);
    sessionUniverse->destroyGalaxy();
    EXPECT_EQ(universeState.currentGalaxy, nullptr);
    EXPECT_EQ(registeredObjectCount(), 0u);
    endGame();
}

// An autosave on a full disk, tried again and again, must not shift the older copies over each other: a failed
// save changes no file, leaves no temporary file, and the next save that works rotates as usual.
TEST_F(SaveGame, AFailedSaveRotatesNothingAndLeavesNoTemporaryFile)
{
    playDefaultGame(0);
    const fs::path saves = home.path() / "Saves";
    writeSaveGame("autosave", 0);
    const std::string newest = qvtest::readFileBytes(saveFile("autosave"));
    for (const char* name : {"autosave1", "autosave2"})
        qvtest::writeFileBytes(saves / (std::string(name) + ".qvs"), name);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int attempt = 0; attempt < 3; ++attempt)
        writeSaveGame("autosave", 3);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(qvtest::readFileBytes(saveFile("autosave")), newest);
    EXPECT_EQ(qvtest::readFileBytes(saves / "autosave1.qvs"), "autosave1");
    EXPECT_EQ(qvtest::readFileBytes(saves / "autosave2.qvs"), "autosave2");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(saves))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"autosave.qvs", "autosave1.qvs", "autosave2.qvs"}));

    writeSaveGame("autosave", 3);
    EXPECT_EQ(qvtest::readFileBytes(saves / "autosave1.qvs"), newest);
    EXPECT_EQ(qvtest::readFileBytes(saves / "autosave2.qvs"), "autosave1");
    EXPECT_NO_THROW(SaveFileReader(saveFile("autosave").string()));
}

TEST_F(SaveGame, RotationShiftsTheCopiesAndOneKeptCopyIsRefreshed)
{
    playDefaultGame(0);
    const fs::path saves = home.path() / "Saves";
    for (const char* name : {"quicksave", "quicksave1", "quicksave2", "quicksave3", "quicksave4", "quicksave5"})
        qvtest::writeFileBytes(saves / (std::string(name) + ".qvs"), name);
    writeSaveGame("quicksave", 6);
    EXPECT_EQ(qvtest::readFileBytes(saves / "quicksave1.qvs"), "quicksave");
    EXPECT_EQ(qvtest::readFileBytes(saves / "quicksave2.qvs"), "quicksave1");
    EXPECT_EQ(qvtest::readFileBytes(saves / "quicksave5.qvs"), "quicksave4");
    EXPECT_FALSE(fs::exists(saves / "quicksave6.qvs"));
    EXPECT_NO_THROW(SaveFileReader((saves / "quicksave").string()));

    qvtest::writeFileBytes(saves / "once.qvs", "newer");
    qvtest::writeFileBytes(saves / "once1.qvs", "older");
    writeSaveGame("once", 1);
    EXPECT_EQ(qvtest::readFileBytes(saves / "once1.qvs"), "newer");
    EXPECT_FALSE(fs::exists(saves / "once2.qvs"));

    writeSaveGame("plain", 0);
    writeSaveGame("plain", 0);
    EXPECT_FALSE(fs::exists(saves / "plain1.qvs"));
}

// Damaged saves fail with their message, leave no fix-ups behind, and the game can load a good save afterwards.
TEST_F(SaveGame, ADamagedSaveFailsWithItsMessageAndLeavesNothingBehind)
{
    playDefaultGame(0);
    writeSaveGame("good", 0);
    const std::string good = qvtest::readFileBytes(saveFile("good"));
    size_t sections = 0;
    {
        SaveFileReader in(saveFile("good").string());
        in.readDescription();
        sections = size_t(in.position());
    }
    // Settings (count 0, marker), constants (count 0, marker), clock (8 bytes, marker), then the strings.
    const size_t clockMarker = sections + 16 + 8, stringCount = clockMarker + 4;
    struct Case {
        const char* what;
        size_t at;        // where the bytes go (npos: the file is cut at `cut`)
        std::string bytes;
        size_t cut;
        const char* message;
    };
    const Case cases[] = {
        {"a wrong clock marker", clockMarker, std::string(4, '\0'), 0,
         "Files does not appear to be a valid Quorvane save file"},
        {"no common strings", stringCount, std::string(4, '\0'), 0, "Invalid CommonStrings list"},
        {"a hostile string count", stringCount, "\xff\xff\xff\x7f", 0, "Unexpected EOF"},
        {"a file cut in the object tree", std::string::npos, "", good.size() * 2 / 3, "Unexpected EOF"},
        {"a file cut after its header", std::string::npos, "", 12, "Unexpected EOF"},
    };
    endGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = c.at == std::string::npos ? good.substr(0, c.cut) : good;
        if (c.at != std::string::npos)
            bad.replace(c.at, c.bytes.size(), c.bytes);
        qvtest::writeFileBytes(saveFile("bad"), bad);
        EXPECT_FALSE(loadSavedGame("bad"));
        EXPECT_NE(log.text().find(std::string("Error loading save file: ") + c.message), std::string::npos);
        EXPECT_EQ(postLoadStepCount(), 0u);
        EXPECT_EQ(loadCommonStringCount(), 0u);
        endGame();
    }
    EXPECT_TRUE(loadSavedGame("good")) << log.text();
}

// A save cut anywhere fails cleanly and keeps nothing of what it read: an empire cut after its designs frees
// them (a sanitizer build reports what a failed load leaks), and a good save loads afterwards.
TEST_F(SaveGame, ASaveCutAnywhereFailsAndKeepsNothing)
{
    loadGameContent();
    setupNewGame(defaultMap());
    ASSERT_NE(universeState.currentGalaxy, nullptr) << log.text();
    writeSaveGame("whole", 0);
    const std::string whole = qvtest::readFileBytes(saveFile("whole"));
    endGame();
    constexpr size_t cuts = 40;
    for (size_t i = 1; i < cuts; ++i) {
        const size_t cut = whole.size() * i / cuts;
        SCOPED_TRACE(cut);
        qvtest::writeFileBytes(saveFile("cut"), whole.substr(0, cut));
        EXPECT_FALSE(loadSavedGame("cut"));
        EXPECT_EQ(postLoadStepCount(), 0u);
        endGame();
    }
    EXPECT_TRUE(loadSavedGame("whole")) << log.text();
}

// The seeds of the load-game fuzz target (tools/make_load_fuzz_seeds.py): one small game per older file version,
// each in its version's layout. Every one loads whole: the player's empire, the galaxy and its system (with its
// render group's record from version 39 on), the clock, and the next UID (saved from version 38, the highest UID
// read plus one before).
TEST_F(SaveGame, ASmallGameOfEveryOlderVersionLoads)
{
    const fs::path seeds = fs::path(QV_SOURCE_DIR) / "fuzz/seeds/load_game_fuzz";
    std::vector<fs::path> files;
    // The small games the seed tool writes are named for their version ("v07.qvs"); other seeds are real saves.
    for (const fs::directory_entry& entry : fs::directory_iterator(seeds)) {
        const std::string stem = entry.path().stem().string();
        if (stem.size() > 1 && stem[0] == 'v' && stem.find_first_not_of("0123456789", 1) == std::string::npos)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 20u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        qvtest::writeFileBytes(saveFile("seed"), qvtest::readFileBytes(file));
        ASSERT_TRUE(loadSavedGame("seed")) << log.text();
        ASSERT_NE(getPlayerEmpire(), nullptr);
        EXPECT_EQ(getPlayerEmpire()->name, L"Vask");
        ASSERT_NE(universeState.currentGalaxy, nullptr);
        EXPECT_EQ(universeState.currentGalaxy->getSystemCount(), 1u);
        EXPECT_DOUBLE_EQ(currentGameTime(), 125.5);
        EXPECT_EQ(peekNextUID(), 3u);
        EXPECT_TRUE(messageBoxes().empty());
        endGame();
    }
}

namespace {

// The player's ships built to the design of that name, by UID.
std::set<unsigned> playerShipsOfDesign(const generic_object* object, const wchar_t* design)
{
    std::set<unsigned> found;
    if (object->getKind() == 3 && object->getOwner() == getPlayerEmpire()) {
        const hull_list* hull = static_cast<const objHulled*>(object)->getSystems().getDesign();
        if (hull && hull->name == design)
            found.insert(object->getUID());
    }
    for (const generic_object* child : object->getChildren())
        found.merge(playerShipsOfDesign(child, design));
    return found;
}

const generic_object* findByUID(const generic_object* object, unsigned uid)
{
    if (object->getUID() == uid)
        return object;
    for (const generic_object* child : object->getChildren())
        if (const generic_object* inside = findByUID(child, uid))
            return inside;
    return nullptr;
}

// The planet of the player's empire nearest to `ship` in the ship's own system, or null.
const generic_object* playerPlanetBeside(const generic_object* ship)
{
    const generic_object* nearest = nullptr;
    for (const generic_object* sibling : ship->getParent()->getChildren())
        if (sibling->getKind() == 1 && sibling->getOwner() == getPlayerEmpire() &&
            (!nearest || sibling->position.getDistanceFrom(ship->position) <
                             nearest->position.getDistanceFrom(ship->position)))
            nearest = sibling;
    return nearest;
}

// A program under test driven by keys: its log and saves waited on with deadlines, lines typed into its console.
struct DrivenProgram {
    std::filesystem::path logFile;
    std::filesystem::path saves;
    std::string display;
    std::string text; // the log as last read

    // True once `wanted` stands in the log `times` times, from byte `from` on.
    bool logged(const std::string& wanted, size_t times, std::chrono::seconds limit, size_t from = 0)
    {
        using namespace std::chrono_literals;
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            text = qvtest::readFileBytes(logFile);
            size_t found = 0;
            for (size_t at = text.find(wanted, from); at != std::string::npos; at = text.find(wanted, at + 1))
                ++found;
            return found >= times;
        }, limit);
    }
    bool saved(const char* name) const
    {
        using namespace std::chrono_literals;
        const fs::path file = saves / (std::string(name) + ".qvs");
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(100ms);
            return fs::exists(file) && fs::file_size(file) > 0;
        }, 60s);
    }
    bool type(const char* line) const
    {
        return qvtest::runXdotool({"type", "--delay", "50", line}, display) &&
               qvtest::runXdotool({"key", "Return"}, display);
    }
};

} // namespace

// The state dump that end-to-end tests read in the program's log: the player's current designs, its research target,
// each item of its planets' queues with its count and each order of its ships with its target, and nothing of
// another empire's ships.
TEST_F(SaveGame, TheStateDumpTellsThePlayersDesignsTargetQueuesAndOrders)
{
    loadGameContent();
    setupNewGame(defaultMap());
    ASSERT_NE(universeState.currentGalaxy, nullptr) << log.text();
    startPlaying();
    play(5);
    empire* player = getPlayerEmpire();
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(player->designs.empty());
    std::vector<generic_object*> ships;
    collectShips(universeState.currentGalaxy, ships);
    const auto own = std::find_if(ships.begin(), ships.end(), [player](const generic_object* ship) {
        return ship->getOwner() == player && ship->getAI();
    });
    const auto foreign = std::find_if(ships.begin(), ships.end(), [player](const generic_object* ship) {
        return ship->getOwner() && ship->getOwner() != player;
    });
    ASSERT_NE(own, ships.end());
    ASSERT_NE(foreign, ships.end());
    generic_object* ship = *own;
    ship->getAI()->setOrder(std::make_unique<move_order>(irr::core::vector3df(1234.f, 0.f, -5678.f), 10.f), true);
    auto* planet = const_cast<generic_object*>(playerPlanetBeside(ship));
    ASSERT_NE(planet, nullptr);
    hull_list* design = player->designs[0];
    const size_t queued = planet->getBuildQueue().size();
    planet->addToQueue(new ShipConstructible(design, 3));
    ASSERT_EQ(planet->getBuildQueue().size(), queued + 1);

    log.clear();
    sessionOrders->logPlayerState("probe");
    const std::string dump = log.text();
    EXPECT_EQ(dump.find("State dump: begin probe empire \"" + toNarrow(player->name) + "\""), 0u) << dump;
    EXPECT_EQ(dump.size() - dump.rfind("State dump: end probe\n"), std::string("State dump: end probe\n").size());
    for (const hull_list* d : player->designs)
        EXPECT_EQ(dump.find("State: design \"" + toNarrow(d->name) + "\"") != std::string::npos, !d->supercededBy)
            << toNarrow(d->name) << "\n" << dump;
    int32_t link = 0;
    const research::IWebItem* target = player->researchWeb->getActiveTech(link);
    ASSERT_NE(target, nullptr);
    EXPECT_NE(dump.find("State: research \"" + toNarrow(target->getDescriptor()->getId()) + "\" link -1\n"),
              std::string::npos) << dump;
    EXPECT_NE(dump.find("State: queue " + std::to_string(planet->getUID()) + " \"" +
                        toNarrow(readObjectName(*planet)) + "\" item \"" + toNarrow(design->name) + "\" count 3\n"),
              std::string::npos) << dump;
    const std::regex moving("State: unit " + std::to_string(ship->getUID()) +
                            " \"[^\"]*\" at \\S+ \\S+ \\S+ order OrdT_Move target point 1234 0 -5678\n");
    EXPECT_TRUE(std::regex_search(dump, moving)) << dump;
    EXPECT_EQ(dump.find("State: unit " + std::to_string((*foreign)->getUID()) + " "), std::string::npos) << dump;
}

// The real program in a quick-start game: the homeworld at the start view's centre is clicked and the console saves,
// cheats a frigate in beside it, saves again under a plain name and loads that save, which ends the game and starts
// the loaded one. Read back here, the second save holds the first one's frigates and the cheated one beside the
// homeworld.
TEST_F(SaveGame, AFrigateCheatedInFromTheConsoleIsInTheSaveItLoads)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    using namespace std::chrono_literals;
    const fs::path user = home.path() / "Documents/My Games/Quorvane";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, qvtest::homeEnvironment(home.path(), x.display()));
    ASSERT_TRUE(program.started()) << program.problem();
    DrivenProgram driven{user / "log.txt", user / "Saves", x.display(), {}};
    const fs::path& logFile = driven.logFile;
    std::string& text = driven.text;
    const auto logged = [&](const std::string& wanted, size_t times, std::chrono::seconds limit) {
        return driven.logged(wanted, times, limit);
    };
    const auto saved = [&](const char* name) { return driven.saved(name); };
    const auto type = [&](const char* line) { return driven.type(line); };
    ASSERT_TRUE(logged("Game loop start ", 1, 120s)) << text << program.output();
    std::this_thread::sleep_for(2s); // the view settles on the homeworld

    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    // The cheat makes the ship beside the selected object: the homeworld at the centre must be the one selected (on a
    // loaded machine a click before the view settles picks a ship passing in front, or nothing).
    std::smatch homeworldName; // the player's empire is set up first
    ASSERT_TRUE(std::regex_search(text, homeworldName, std::regex("Homeworld of [^:\n]+: ([^\n]+)"))) << text;
    const std::string selectedHome = "Selection panel: " + homeworldName[1].str() + "\n";
    bool selected = false;
    for (int attempt = 0; attempt < 4 && !selected; ++attempt) {
        ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "640", "512"}, x.display()));
        std::this_thread::sleep_for(500ms); // a few frames hover it
        ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
        selected = logged(selectedHome, 1, 20s);
    }
    ASSERT_TRUE(selected) << "the homeworld is selected\n" << text;
    ASSERT_TRUE(qvtest::runXdotool({"key", "grave"}, x.display()));
    ASSERT_TRUE(type("save_game before"));
    ASSERT_TRUE(saved("before")) << qvtest::readFileBytes(logFile) << program.output();
    for (const char* line : {"sv_cheats 1", "create_ship Frigate", "save_game cheat1"})
        ASSERT_TRUE(type(line));
    ASSERT_TRUE(saved("cheat1")) << qvtest::readFileBytes(logFile) << program.output();

    ASSERT_TRUE(type("load_game cheat1"));
    EXPECT_TRUE(logged("Loading saved game '", 1, 120s)) << text << program.output();
    EXPECT_NE(text.find("cheat1.qvs"), std::string::npos) << text;
    EXPECT_TRUE(logged("Save game loaded\n", 1, 120s)) << text << program.output();
    EXPECT_TRUE(logged("Game loop start ", 2, 120s)) << "the loaded game runs\n" << text << program.output();

    loadGameContent(false);
    foundationState.userFolders.saves = (user / "Saves/").string();
    ASSERT_TRUE(loadSavedGame("before")) << log.text();
    const std::set<unsigned> before = playerShipsOfDesign(universeState.currentGalaxy, L"Frigate");
    endGame();
    ASSERT_TRUE(loadSavedGame("cheat1")) << log.text();
    const std::set<unsigned> after = playerShipsOfDesign(universeState.currentGalaxy, L"Frigate");
    std::vector<unsigned> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u) << "one frigate more than the save before the cheat";
    EXPECT_EQ(after.size(), before.size() + 1) << "the frigates already there stay";
    const generic_object* frigate = findByUID(universeState.currentGalaxy, added[0]);
    ASSERT_NE(frigate, nullptr);
    const generic_object* homeworld = playerPlanetBeside(frigate);
    ASSERT_NE(homeworld, nullptr) << "the frigate is in no system of the player's planets";
    EXPECT_LT(frigate->position.getDistanceFrom(homeworld->position), 4.f * homeworld->radius + 100.f)
        << "the frigate is made next to the selected homeworld";
}

namespace {

// The colours empires draw from: every line of the colour file after the first (space's own).
std::vector<uint32_t> empireColours()
{
    std::vector<uint32_t> colours;
    std::ifstream file("Game Data/EmpireColors.txt");
    bool first = true;
    for (std::string line; std::getline(file, line);) {
        std::istringstream bytes(line);
        unsigned a = 0, r = 0, g = 0, b = 0;
        if (line.rfind("//", 0) == 0 || !(bytes >> std::hex >> a >> r >> g >> b))
            continue;
        if (!first)
            colours.push_back(a << 24 | r << 16 | g << 8 | b);
        first = false;
    }
    return colours;
}

// A pixel of `colour` drawn at a fifth of its strength or more over black space.
bool tintedBy(const qvtest::Rgb& p, uint32_t colour)
{
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    const int brightest = std::max({r, g, b}), shown = std::max({p.r, p.g, p.b});
    if (brightest == 0 || shown * 5 < brightest)
        return false;
    const double k = double(shown) / brightest;
    return std::abs(p.r - k * r) <= 12 && std::abs(p.g - k * g) <= 12 && std::abs(p.b - k * b) <= 12;
}

// Per colour, the pixels between 40 and 320 pixels from the window's centre and below the windows along the top of
// the screen that it tints: the rim of a system's disc seen from afar, not the homeworld at the centre nor a window.
std::vector<int> tintedAroundTheCentre(const qvtest::XwdImage& image, int cx, int cy,
                                       const std::vector<uint32_t>& colours)
{
    std::vector<int> counts(colours.size());
    for (int y = std::max(240, cy - 320); y < std::min(image.height(), cy + 320); ++y)
        for (int x = std::max(0, cx - 320); x < std::min(image.width(), cx + 320); ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 < 40 * 40 || d2 > 320 * 320)
                continue;
            for (size_t i = 0; i < colours.size(); ++i)
                counts[i] += tintedBy(image.at(x, y), colours[i]);
        }
    return counts;
}

} // namespace

// The real program on a test map where a warship of an empire at war waits in the player's home system from the
// start. The player's message log gets one attack warning naming the system; seen from afar the system's disc shows
// the player's arc in the player's colour; saved and loaded through the console, the system answers the same ring
// colour (told by a test module of the interface). Read back here, the save holds that one warning.
TEST_F(SaveGame, AnEnemyWarshipInThePlayersSystemWarnsOnceAndTheDiscShowsThePlayersArc)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    using namespace std::chrono_literals;
    const fs::path user = home.path() / "Documents/My Games/Quorvane";
    const fs::path mod = user / "Mods/testmaps";
    fs::create_directories(mod / "Maps");
    fs::create_directories(mod / "Game Data/gui");
    qvtest::writeFileBytes(mod / "modinfo.txt", "Name: Test maps\n");
    fs::copy_file(QV_SOURCE_DIR "/tests/render/maps/system_attack.as", mod / "Maps/system_attack.as");
    fs::copy_file(QV_SOURCE_DIR "/tests/render/gui/system_probe.as", mod / "Game Data/gui/system_probe.as");
    // The disc's arc is the only thing drawn in an empire's colour: the far objects' icons are off.
    qvtest::writeFileBytes(user / "config.cfg", "[Graphics]\niShipIcons=5\niStationIcons=5\niPlanetIcons=5\n");
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SETTINGS"] = "AI_COUNT=1";
    environment["QUORVANE_TEST_SEED"] = "5150";
    qvtest::RunningProgram program({"-quickstart", "+map", "system_attack", "+mod", "testmaps", "-verbose"},
                                   environment);
    ASSERT_TRUE(program.started()) << program.problem();
    DrivenProgram driven{user / "log.txt", mod / "Saves", x.display(), {}};
    ASSERT_TRUE(driven.logged("Game loop start ", 1, 180s)) << driven.text << program.output();
    std::smatch made;
    ASSERT_TRUE(std::regex_search(driven.text, made, std::regex("attack map: player's homeworld \\d+ in system (\\d+)")))
        << driven.text;
    const std::string warning = "war #col:red##link:o" + made[1].str() + "#";
    ASSERT_TRUE(driven.logged(warning, 1, 60s)) << "the probe told no warning\n" << driven.text << program.output();

    // Eight steps out from the homeworld at the centre: the whole system in view, its rim some 150 pixels out.
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 10s);
    ASSERT_NE(window.id, 0u);
    const int cx = window.width / 2, cy = window.height / 2;
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(cx), std::to_string(cy)},
                                     x.display()));
    for (int step = 0; step < 8; ++step)
        ASSERT_TRUE(qvtest::runXdotool({"click", "5"}, x.display()));
    const std::vector<uint32_t> colours = empireColours();
    ASSERT_GE(colours.size(), 4u);
    // Once a full update has seen the system from afar, the screen is taken until two in a row agree (the view
    // has settled).
    ASSERT_TRUE(driven.logged("system probe: ring colour C8", 1, 60s)) << driven.text;
    std::vector<int> tinted, before;
    std::string why;
    const bool arcShown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        const qvtest::XwdImage far = qvtest::captureScreen(x.display(), home.path().string(), why);
        if (far.width() == 0)
            return false;
        before.swap(tinted);
        tinted = tintedAroundTheCentre(far, cx, cy, colours);
        return tinted == before && *std::max_element(tinted.begin(), tinted.end()) >= 15;
    }, 60s);
    EXPECT_TRUE(arcShown) << "no settled arc in an empire's colour: " << testing::PrintToString(tinted) << " " << why;

    // Saved and loaded through the console: the loaded game, seen from afar again, gives the system the colour it
    // had when it was saved.
    ASSERT_TRUE(qvtest::runXdotool({"key", "grave"}, x.display()));
    ASSERT_TRUE(driven.type("save_game attacked"));
    ASSERT_TRUE(driven.saved("attacked")) << driven.text << program.output();
    std::smatch saved;
    ASSERT_TRUE(driven.logged("system probe: saved with ring colour ", 1, 30s)) << driven.text;
    ASSERT_TRUE(std::regex_search(driven.text, saved, std::regex("system probe: saved with ring colour ([0-9A-F]{8})")))
        << driven.text;
    const std::string colour = saved[1];
    EXPECT_EQ(colour.substr(0, 2), "C8") << "the system was seen from afar, holding owned objects";
    ASSERT_TRUE(driven.type("load_game attacked"));
    ASSERT_TRUE(driven.logged("Save game loaded\n", 1, 120s)) << driven.text << program.output();
    ASSERT_TRUE(driven.logged("Game loop start ", 2, 120s)) << driven.text << program.output();
    const size_t loadedAt = driven.text.rfind("Game loop start ");
    // The old session's end hid the console: the loaded game starts without it, and a wheel over it would turn
    // the console's lines instead of zooming the galaxy.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(cx), std::to_string(cy)},
                                     x.display()));
    for (int step = 0; step < 16; ++step)
        ASSERT_TRUE(qvtest::runXdotool({"click", "5"}, x.display()));
    EXPECT_TRUE(driven.logged("system probe: ring colour " + colour, 1, 60s, loadedAt))
        << driven.text.substr(loadedAt) << program.output();

    loadGameContent(false);
    foundationState.userFolders.saves = (mod / "Saves/").string();
    ASSERT_TRUE(loadSavedGame("attacked")) << log.text();
    const empire* player = getPlayerEmpire();
    ASSERT_NE(player, nullptr);
    int warnings = 0;
    for (const empire::Message& message : player->getMessages())
        warnings += message.category == "war" &&
                    std::string(message.text.begin(), message.text.end()).find(warning.substr(4)) == 0;
    EXPECT_EQ(warnings, 1) << "one warning for the attack that goes on";
    const auto own = std::find(colours.begin(), colours.end(), player->color);
    ASSERT_NE(own, colours.end()) << std::hex << player->color;
    EXPECT_GE(tinted[size_t(own - colours.begin())], 15) << "the arc is not in the player's colour: "
                                                         << testing::PrintToString(tinted);
}

namespace {

bool clickAt(int x, int y, const std::string& display, const char* button = "1")
{
    return qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(x), std::to_string(y)}, display) &&
           qvtest::runXdotool({"click", button}, display);
}

// Pixels near the colour within a rectangle.
int pixelsNear(const qvtest::XwdImage& image, const qvtest::UiRect& rect, qvtest::Rgb colour)
{
    auto near = [](int a, int b) { return a - b < 12 && b - a < 12; };
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.h && y < image.height(); ++y)
        for (int x = rect.x; x < rect.x + rect.w && x < image.width(); ++x) {
            const qvtest::Rgb p = image.at(x, y);
            count += near(p.r, colour.r) && near(p.g, colour.g) && near(p.b, colour.b);
        }
    return count;
}

// The player's planets' queued items and the player's ships with a move order, over the whole galaxy.
void playerQueuesAndMoves(const generic_object* object, std::vector<std::wstring>& queued, int& moving)
{
    if (object->getOwner() == getPlayerEmpire()) {
        if (object->getKind() == 1)
            for (const constructible* item : object->getBuildQueue())
                queued.push_back(item->name());
        if (object->getKind() == 3 && object->getAI())
            for (unsigned i = 0; i < object->getAI()->getOrderCount(); ++i)
                if (object->getAI()->getOrder(i)->getType() == OrdT_Move) {
                    ++moving;
                    break;
                }
    }
    for (const generic_object* child : object->getChildren())
        playerQueuesAndMoves(child, queued, moving);
}

} // namespace

// The game's own interface played with the mouse in a quick start: the homeworld clicked (the selection panel names
// it) and opened with a double click, a Scout queued in its window (its queue paused), the ships around it boxed and
// sent to empty space, the game paused and set to twice its speed from the top bar, and saved from the escape menu
// under a name. Read back here, the save holds the queued Scout and the move orders.
TEST_F(SaveGame, TheInterfacePlayedWithTheMouseQueuesOrdersSetsTheSpeedAndSaves)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    using namespace std::chrono_literals;
    const fs::path user = home.path() / "Documents/My Games/Quorvane";
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    environment["QUORVANE_TEST_GAME_SECONDS"] = "400";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    const fs::path logFile = user / "log.txt";
    std::string text;
    const auto logged = [&](const std::string& wanted, std::chrono::seconds limit) {
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            text = qvtest::readFileBytes(logFile);
            return text.find(wanted) != std::string::npos;
        }, limit);
    };
    const auto marked = [&](const std::string& name, qvtest::UiRect& rect, std::chrono::seconds limit) {
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            text = qvtest::readFileBytes(logFile);
            const std::optional<qvtest::UiRect> shown = qvtest::shownUiRect(text, name);
            if (shown)
                rect = *shown;
            return shown.has_value();
        }, limit);
    };
    const auto clickMark = [&](const std::string& name, const char* button = "1") {
        qvtest::UiRect rect;
        return marked(name, rect, 60s) && clickAt(rect.centreX(), rect.centreY(), x.display(), button);
    };
    ASSERT_TRUE(logged("Game loop start ", 120s)) << text << program.output();
    qvtest::UiRect pause;
    ASSERT_TRUE(marked("top_bar.pause", pause, 60s)) << text;
    std::this_thread::sleep_for(2s); // the view settles on the homeworld
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));

    // The resource icons and the top bar's frame at their marks.
    std::string why;
    const std::optional<qvtest::UiRect> metals = qvtest::shownUiRect(text, "top_bar.resource:Metals");
    const std::optional<qvtest::UiRect> fuel = qvtest::shownUiRect(text, "top_bar.resource:Fuel");
    const std::optional<qvtest::UiRect> bar = qvtest::shownUiRect(text, "top_bar");
    ASSERT_TRUE(metals && fuel && bar) << text;
    const qvtest::XwdImage start = qvtest::captureScreen(x.display(), home.path().string(), why);
    ASSERT_GT(start.width(), 0) << why;
    EXPECT_GT(pixelsNear(start, *metals, {170, 176, 188}), 20) << "the Metals icon";
    EXPECT_GT(pixelsNear(start, *fuel, {220, 70, 50}), 20) << "the Fuel icon";
    EXPECT_EQ(bar->x, 0);
    EXPECT_EQ(bar->w, start.width()) << "the top bar spans the screen";

    // The homeworld at the centre: a click selects it and the panel names it.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "640", "512"}, x.display()));
    std::this_thread::sleep_for(500ms); // a few frames hover it
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    ASSERT_TRUE(logged("Selection panel: ", 60s)) << text;
    std::smatch named;
    ASSERT_TRUE(std::regex_search(text, named, std::regex("Selection panel: ([^\\n]+)")));
    EXPECT_NE(text.find(": " + named[1].str() + "\n"), std::string::npos) << "a homeworld named in the log\n" << text;

    // A double click on it opens its window, where a Scout is queued.
    ASSERT_TRUE(qvtest::runXdotool({"click", "--repeat", "2", "--delay", "120", "1"}, x.display()));
    qvtest::UiRect window;
    const bool planetWindow = marked("planet_window", window, 30s);
    EXPECT_TRUE(planetWindow) << "the planet window opens";
    if (planetWindow) {
        qvtest::XwdImage opened;
        const bool drawn = qvtest::screenUntil(x.display(), home.path().string(), opened, [&](const qvtest::XwdImage& shown) {
            return qvtest::changedAlongEdge(start, shown, window) > (window.w + window.h) * 4;
        }, 200ms, 60s, why);
        EXPECT_TRUE(drawn) << "the window's frame at its mark " << why;
        // The planet's queue paused first, so that the Scout is still queued when the game is saved.
        EXPECT_TRUE(clickMark("planet_window.pause"));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(clickMark("planet_window.build:Scout"));
        EXPECT_TRUE(logged("Planet window: queued 1 Scout", 60s)) << text;
    }
    ASSERT_TRUE(qvtest::runXdotool({"key", "Escape"}, x.display())); // closes the newest window

    // The ships around the homeworld boxed, then sent to empty space by a right click there.
    ASSERT_TRUE(qvtest::runXdotool({"click", "--repeat", "8", "--delay", "50", "5"}, x.display()));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "60", "240"}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"mousedown", "1"}, x.display()));
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "600", "500"}, x.display()));
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "1220", "840"}, x.display()));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(qvtest::runXdotool({"mouseup", "1"}, x.display()));
    const bool boxed = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        text = qvtest::readFileBytes(logFile);
        return text.find("Selection panel: ", text.find("Selection panel: ") + 1) != std::string::npos;
    }, 30s);
    EXPECT_TRUE(boxed) << "the panel shows the boxed ships\n" << text;
    ASSERT_TRUE(clickAt(1260, 1000, x.display(), "3"));
    std::this_thread::sleep_for(300ms);

    // Pause (the ships keep their orders while the game stands), then two steps up from the pause: normal speed,
    // then twice that; paused again for the save.
    ASSERT_TRUE(clickAt(pause.centreX(), pause.centreY(), x.display()));
    EXPECT_TRUE(logged("Top bar: speed Paused", 30s)) << text;
    ASSERT_TRUE(clickMark("top_bar.speed_up"));
    EXPECT_TRUE(logged("Top bar: speed x1\n", 30s)) << text;
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(clickMark("top_bar.speed_up"));
    EXPECT_TRUE(logged("Top bar: speed x2\n", 30s)) << "the text from getGameSpeedFactor\n" << text;
    ASSERT_TRUE(clickAt(pause.centreX(), pause.centreY(), x.display()));
    const bool pausedAgain = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        text = qvtest::readFileBytes(logFile);
        return text.rfind("Top bar: speed Paused") > text.rfind("Top bar: speed x2");
    }, 30s);
    EXPECT_TRUE(pausedAgain) << text;

    // Escape until the escape menu shows (the system window closes first), then Save under a name.
    std::optional<qvtest::UiRect> save;
    const bool menu = qvtest::waitUntil([&] {
        if (!qvtest::runXdotool({"key", "Escape"}, x.display()))
            return false;
        std::this_thread::sleep_for(700ms);
        text = qvtest::readFileBytes(logFile);
        save = qvtest::shownUiRect(text, "gui.escape.save");
        return save.has_value();
    }, 30s);
    ASSERT_TRUE(menu) << text;
    ASSERT_TRUE(clickAt(save->centreX(), save->centreY(), x.display()));
    // The save window sits at the screen's centre, its name box near its bottom.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(clickAt(start.width() / 2 - 52, start.height() / 2 + 142, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", "played"}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "Return"}, x.display()));
    const fs::path file = user / "Saves/played.qvs";
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        return fs::exists(file) && fs::file_size(file) > 0;
    }, 60s)) << qvtest::readFileBytes(logFile) << program.output();

    // Quit from the escape menu.
    std::optional<qvtest::UiRect> quit;
    const bool quitShown = qvtest::waitUntil([&] {
        if (!qvtest::runXdotool({"key", "Escape"}, x.display()))
            return false;
        std::this_thread::sleep_for(700ms);
        text = qvtest::readFileBytes(logFile);
        quit = qvtest::shownUiRect(text, "gui.escape.quit");
        return quit.has_value();
    }, 30s);
    EXPECT_TRUE(quitShown) << text;
    if (quitShown) {
        EXPECT_TRUE(clickAt(quit->centreX(), quit->centreY(), x.display()));
    }
    const qvtest::ProgramEnd end = program.wait(120s);
    EXPECT_TRUE(end.ended) << program.output();
    text = qvtest::readFileBytes(logFile);
    EXPECT_EQ(text.find("Script Exception"), std::string::npos) << text;

    loadGameContent(false);
    foundationState.userFolders.saves = (user / "Saves/").string();
    ASSERT_TRUE(loadSavedGame("played")) << log.text();
    std::vector<std::wstring> queued;
    int moving = 0;
    playerQueuesAndMoves(universeState.currentGalaxy, queued, moving);
    EXPECT_NE(std::find(queued.begin(), queued.end(), L"Scout"), queued.end()) << "the Scout queued in the window";
    EXPECT_GE(moving, 1) << "the boxed ships move to the clicked point";
}
