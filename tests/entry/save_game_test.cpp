// Saving and loading a running default game over every library: the same bytes after a load, the same objects and
// empires, and the failures that must cost the player nothing.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/load_game.h"
#include "app/game_settings.h"
#include "app/new_game.h"
#include "app/process_state.h"
#include "app/save_game.h"
#include "app/session_state.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effects_file.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/formula.h"
#include "foundation/save_file.h"
#include "script/script_engines.h"
#include "foundation/user_folders.h"
#include "tests/entry/map_fixture.h"
#include "tests/support/file_bytes.h"
#include "universe/current_galaxy.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/object_registry.h"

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
        << (object->getAI() != nullptr) << '\n';
    for (const generic_object* child : object->getChildren())
        describeTree(child, out);
    for (const generic_object::StoredObject& stored : object->getDockedObjects())
        describeTree(stored.object, out);
}

std::string describeEmpires()
{
    std::ostringstream out;
    for (int i = 0; i < getEmpireCount(); ++i) {
        const empire* e = getEmpire(i);
        out << int(e->ID) << ' ' << e->mask << ' ' << e->visibilityMask << ' ' << e->metMask << ' ' << e->enemyMask
            << ' ' << e->isAI() << ' ' << e->isValid() << ' ' << e->color << ' ' << e->getStat(L"Planet") << ' '
            << e->getSetting(L"Difficulty") << ' ' << e->getMessages().size() << ' ' << (e->aiObject != nullptr)
            << (e == getPlayerEmpire()) << '\n';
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
    describeTree(currentGalaxy, out);
    out << "next " << peekNextUID() << " gas " << galaxyGasSprites().size() << '\n';
    return out.str() + describeEmpires();
}

class SaveGame : public qvtest::MapFixture {
protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
        ASSERT_NE(engineDevice, nullptr);
        userFolders.saves = (home.path() / "Saves/").string();
        loadEffectsFile("Game Data/Effects/effects.txt");
    }
    void TearDown() override
    {
        MapFixture::TearDown();
        clearEffects();
        engineDevice->drop();
        engineDevice = nullptr;
    }

    // The default map after `seconds` of play in steps of a tenth of a second.
    void playDefaultGame(int seconds)
    {
        setupNewGame(defaultMap());
        ASSERT_NE(currentGalaxy, nullptr);
        for (int step = 0; step < seconds * 10; ++step) {
            setGameTime(currentGameTime() + 0.1);
            currentGalaxy->tick(0.1f);
        }
    }

    // What a session's end does before another game loads.
    void endGame()
    {
        dropGalaxy();
        clearGalaxyGasSprites();
        clearEmpires();
        // A new session's engines have no map module, whose environment hook would run again at the load.
        serverEngine->DiscardModule("map");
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

    std::vector<std::wstring> messageBoxes() const
    {
        std::vector<std::wstring> texts;
        for (irr::gui::IGUIElement* e : engineDevice->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (e->getType() == irr::gui::EGUIET_MESSAGE_BOX)
                texts.emplace_back(e->getText());
        return texts;
    }
};

} // namespace

TEST_F(SaveGame, ARunningDefaultGameSavesLoadsAndSavesAgainToTheSameBytes)
{
    playDefaultGame(600);
    const std::string before = describeGame();
    writeSaveGame("first", 0);
    ASSERT_TRUE(fs::exists(saveFile("first"))) << log.text();

    endGame();
    ASSERT_TRUE(loadSavedGame("first")) << log.text();
    EXPECT_EQ(describeGame(), before);
    writeSaveGame("second", 0);
    ASSERT_TRUE(fs::exists(saveFile("second"))) << log.text();
    const std::string first = sectionsOf("first"), second = sectionsOf("second");
    const auto [at, unused] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    EXPECT_TRUE(first == second) << "a load changed what is saved, from byte " << (at - first.begin())
                                 << " after the description of " << first.size() << " and " << second.size();
    EXPECT_TRUE(messageBoxes().empty());
}
