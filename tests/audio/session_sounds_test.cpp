// A session's sounds as its data files load them: every descriptor in "Sounds/" and the folders below it, across
// the mod chain.
#include <gtest/gtest.h>

#include "app/data_discovery.h"
#include "app/data_files.h"
#include "audio/internal/shell_audio.h"
#include "audio/sound_registry.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "tests/audio/audio_fixture.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// An install with the sounds of each kind in a folder of their own, and a mod that replaces one kind's descriptor;
// entered as the working folder, as the program's folder is.
class SessionSounds : public audiotest::AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        const std::string wave = shortWave(20);
        folder.write("Sounds/error.wav", wave);
        folder.write("Sounds/Interface/sfx.txt", "Sound: click\nFile: click.wav\n");
        folder.write("Sounds/Interface/click.wav", wave);
        folder.write("Sounds/Ships/sfx.txt", "Sound: boom\nFile: boom.wav\n");
        folder.write("Sounds/Ships/boom.wav", wave);
        folder.write("Sounds/Ships/Weapons/SFX.TXT", "Sound: shot\nFile: shot.wav\n");
        folder.write("Sounds/Ships/Weapons/shot.wav", wave);
        folder.write("Mods/loud/modinfo.txt", "Name: Loud\n");
        folder.write("Mods/loud/Sounds/Ships/sfx.txt", "Sound: bang\nFile: bang.wav\n");
        folder.write("Mods/loud/Sounds/Ships/bang.wav", wave);
        previousFolder = fs::current_path();
        fs::current_path(folder.path());
        rescanMods();
        forgetDataFiles();
        registerAudioWithShell();
    }
    void TearDown() override
    {
        audio::unloadSoundResources();
        forgetDataFiles();
        clearMods();
        foundationState.activeModName = "/";
        fs::current_path(previousFolder);
        AudioFixture::TearDown();
    }
    // What a session does: the folder callbacks, the mod switch that fills them, then its graphics phase.
    static void loadSessionSounds(const std::string& mod)
    {
        registerDiscoveryCallbacks(nullptr);
        foundationState.activeModName = mod;
        switchMod(mod);
        loadDataPhases(DataPhase::graphics, DataPhase::graphics);
    }
    static bool loaded(const wchar_t* name)
    {
        audio::ISoundSource* source = audio::findSound(name);
        return source && source != audio::fallbackSound();
    }

    qvtest::TempHome home;
    fs::path previousFolder;
};

TEST_F(SessionSounds, DescriptorsBelowTheSoundsFolderLoadAndAModReplacesOne)
{
    const struct {
        const char* mod;
        std::vector<std::pair<const wchar_t*, bool>> sounds; // name, loaded
    } cases[] = {
        {"/", {{L"click", true}, {L"boom", true}, {L"shot", true}, {L"bang", false}}},
        {"loud", {{L"click", true}, {L"boom", false}, {L"shot", true}, {L"bang", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mod);
        loadSessionSounds(c.mod);
        ASSERT_NE(audio::fallbackSound(), nullptr) << "the error sound loads first";
        for (const auto& [name, wanted] : c.sounds)
            EXPECT_EQ(loaded(name), wanted) << std::string(name, name + wcslen(name));
    }
}

}
