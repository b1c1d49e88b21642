// The game's own content in a whole session on the null device: a quick game on the default map loads every data
// file without a complaint, and every name the far look, the ship sets and the objects ask for resolves to content
// of its own, never to an error resource.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "app/IShellAudio.h"
#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_session.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "audio/sound_registry.h"
#include "foundation/foundation_state.h"
#include "render/render_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "render/resources/object_icons.h"
#include "render/resources/resource_registry.h"
#include "render/resources/ship_sets.h"
#include "render/resources/sprite_banks.h"
#include "tests/entry/null_device_session.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/planet_types.h"

#include <irrlicht/IGUISpriteBank.h>

namespace {

// The Model lines of a set file.
std::vector<std::wstring> modelsNamedBy(const std::string& path)
{
    std::vector<std::wstring> models;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const size_t key = line.find("Model");
        const size_t equals = line.find('=');
        if (key == std::string::npos || equals == std::string::npos || line.find("//") < key)
            continue;
        std::string name = line.substr(equals + 1);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t\r") + 1);
        models.emplace_back(name.begin(), name.end());
    }
    return models;
}

// What the watcher found unresolved while the galaxy was live, one line each.
std::vector<std::string> lookUpTheNames()
{
    std::vector<std::string> missing;
    auto note = [&](const std::string& what, const std::wstring& name) {
        missing.push_back(what + " " + std::string(name.begin(), name.end()));
    };
    std::vector<std::wstring> materials{L"shields", L"shields_static", L"fleet_leader", L"flagIcon", L"comet"};
    for (const std::wstring& atmosphere : getAtmosphereMaterials())
        materials.push_back(atmosphere);
    if (getAtmosphereMaterials().empty())
        missing.push_back("no atmosphere in the planet types file");
    for (const std::wstring& name : materials)
        if (findMaterial(name) == errorMaterial())
            note("material", name);
    if (objectIcons().empty())
        missing.push_back("no object icon");
    for (const ObjectIconDesc* icon : objectIcons())
        if (icon->material == errorMaterial() || icon->microMaterial == errorMaterial())
            missing.push_back("an object icon's material");
    for (const char* set : {"Default", "Spindle"}) {
        const std::string file = std::string("Game Data/ShipSets/") + set + ".txt";
        const std::vector<std::wstring> models = modelsNamedBy(file);
        if (models.empty())
            missing.push_back("no Model line in " + file);
        for (const std::wstring& model : models) {
            if (findModel(model) == &renderState.resources.errorModel) {
                note("model", model);
                continue;
            }
            std::wstring bank;
            unsigned sprite = 0;
            if (!findShipSetSprite(findModel(model), bank, sprite))
                note("sprite of", model);
            else if (irr::gui::IGUISpriteBank* sprites = findSpriteBank(std::string(bank.begin(), bank.end()));
                     !sprites || sprite >= sprites->getSprites().size())
                note("sprite bank", bank);
        }
    }
    for (const wchar_t* model : {L"sphereHi", L"sphereMd+", L"sphereMd", L"sphereLo", L"asteroid1_lodx"})
        if (findModel(model) == &renderState.resources.errorModel)
            note("model", model);
    if (!audio::fallbackSound())
        missing.push_back("no error sound");
    for (const wchar_t* sound : {L"button_clk", L"ship_rumble", L"ship_explosion", L"attack_warn", L"mass_driver"})
        if (!audio::findSound(sound) || audio::findSound(sound) == audio::fallbackSound())
            note("sound", sound);
    return missing;
}

TEST(DefaultLook, AQuickGameOnTheDefaultMapUsesNoErrorResource)
{
    qvtest::TempHome home;
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    setUserFolders();
    foundationState.activeModName = "/"; // the base game
    qvtest::NullDeviceSession session;
    ASSERT_TRUE(session.ready());
    initDeviceGlobals(appState.engineDevice); // as the program's start does: the graphics load on this device
    shellAudio->createSoundDevice(""); // OpenAL's null backend: the sounds load as they do with a sound card
    const int quality = configSettings.shaderQuality;
    configSettings.shaderQuality = 0; // the null driver compiles no shader: the materials take their plain forms
    configSettings.shadersEnabled = false;
    setGameSetting(L"SYSTEM_COUNT", 12);
    setGameSetting(L"AI_COUNT", 3);

    qvtest::LogCapture log;
    forgetMissedResourceNames();
    std::vector<std::string> missing;
    std::atomic<bool> live{false};
    qvtest::TestThread watcher([&] {
        live = qvtest::waitUntil([] { return appState.galaxyLive.load(std::memory_order_acquire); });
        if (live) {
            // A second of play: the objects' first updates build what they build lazily (shields).
            const double start = currentGameTime();
            (void)qvtest::waitUntil([&] { return currentGameTime() > start + 1.0; });
            missing = lookUpTheNames();
        }
        appState.sessionActive = false;
    });
    runGameSession("spiral");
    watcher.join();
    shellAudio->releaseSoundDevice();
    initDeviceGlobals(nullptr);
    configSettings.shaderQuality = quality;
    configSettings.shadersEnabled = quality >= 1;

    ASSERT_TRUE(live) << log.text();
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    std::wstring fellBack;
    for (const std::wstring& name : missedResourceNames())
        fellBack += name + L"; ";
    EXPECT_TRUE(fellBack.empty()) << "names that showed an error resource: " << std::string(fellBack.begin(), fellBack.end());
    for (const char* problem : {" error ", "Error", "WARNING", "not loaded", "Could not", "Unable", "missing"})
        EXPECT_EQ(log.text().find(problem), std::string::npos) << problem << " in:\n" << log.text();
}

} // namespace
