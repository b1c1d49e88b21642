// The sound and music descriptor files: entries, volumes, and the numbered line each mistake gets.
#include <gtest/gtest.h>

#include "audio/CMusicBox.h"
#include "audio/audio_state.h"
#include "audio/internal/CDummySoundDevice.h"
#include "audio/internal/effector_sounds.h"
#include "audio/sound_registry.h"
#include "design/effects/effector_resources.h"
#include "tests/audio/audio_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Each test writes a descriptor text beside two 20 ms waves, lets a loader read it into the table
// or a music box, then compares the log and the resulting entries. The entries hold sources, and
// the sources hold the device's buffers, so the free buffer count shows whether a replaced or
// cleared source was really let go.
class Descriptors : public audiotest::AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        folder.write("Sounds/Weapons/laser.wav", shortWave(20));
        folder.write("Sounds/Weapons/boom.wav", shortWave(20));
    }
    // Writes to the same file name on each call, so a later text takes the place of the earlier
    // one. It sits in the folder of the two waves because a File value is looked up relative to
    // its descriptor.
    std::string descriptor(const std::string& text) const
    {
        return folder.write("Sounds/Weapons/sfx.txt", text).string();
    }
    // The lines logged that name a data-file error, each cut to "(line) error Code".
    static std::vector<std::string> codes(const qvtest::LogCapture& log)
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines()) {
            // Searching backwards from ") error " finds the bracket that opens the line number,
            // even if the path has brackets of its own. "/tmp/x/sfx.txt(2) error Snd005: Must
            // load" is cut to "(2) error Snd005". Without ") error " the search starts at the end
            // of the line, and the result goes unused.
            const size_t open = line.rfind('(', line.find(") error "));
            if (line.find(") error Snd") != std::string::npos)
                found.push_back(line.substr(open, line.find(':', open) - open));
            else if (line.rfind("Sound Error", 0) == 0)
                found.push_back("Sound Error");
        }
        return found;
    }
    audio::SoundTable table;
};

// One descriptor text with what it must log, in order, and the entries it must leave. An entry
// with false is in the table by name but holds no source.
struct DescriptorCase {
    const char* what;
    const char* text;
    std::vector<std::string> codes;
    std::vector<std::pair<std::wstring, bool>> entries; // name, has a source
};

TEST_F(Descriptors, SoundFilesFillTheTableAndNumberEachMistake)
{
    // Lines count from 1, comment lines included. What an unrecognized key gets depends on how far
    // the entry has come: Snd006 with no sound open, Snd005 while the sound has no source, Snd004
    // once it has one. The key case row walks through all three. A refused duplicate closes the
    // entry, so the File line after it gets Snd006 instead of replacing the first laser.
    const DescriptorCase cases[] = {
        {"a sound loads relative to its descriptor", "Sound: laser\nFile: laser.wav\nVolume: 0.5\n", {},
         {{L"laser", true}}},
        {"three settings on one line", "Sound: laser; File: laser.wav; Volume: 2\n", {}, {{L"laser", true}}},
        {"volume before the file", "Sound: laser\nVolume: 0.5\nFile: laser.wav\n", {"(2) error Snd005"},
         {{L"laser", true}}},
        {"empty key and value", "Sound: laser\n: x\nFile:\n", {"(2) error Snd001", "(3) error Snd002"},
         {{L"laser", false}}},
        {"a setting before any sound", "// header\nFile: laser.wav\n", {"(2) error Snd006"}, {}},
        {"key case matters", "sound: laser\nSound: boom\nfile: boom.wav\nFile: boom.wav\nvolume: 1\n",
         {"(1) error Snd006", "(3) error Snd005", "(5) error Snd004"}, {{L"boom", true}}},
        {"duplicates keep the first", "Sound: laser\nFile: laser.wav\nSound: laser\nFile: boom.wav\n",
         {"(3) error Snd003", "(4) error Snd006"}, {{L"laser", true}}},
        {"a file that does not load", "Sound: laser\nFile: none.wav\nVolume: 1\n", {"(3) error Snd005"},
         {{L"laser", false}}},
        {"unknown key", "Sound: laser\nFile: laser.wav\nPitch: 2\n", {"(3) error Snd004"}, {{L"laser", true}}},
        {"a file outside the data folders", "Sound: laser\nFile: ../../../etc/passwd.wav\nFile: /tmp/x.wav\n",
         {"Sound Error", "Sound Error"}, {{L"laser", false}}},
    };
    for (const DescriptorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases name a sound "laser"; left over from the case before, it would be reported as
        // a duplicate.
        table.clear();
        qvtest::LogCapture log;
        audio::loadSoundDescriptors(table, descriptor(c.text), *device);
        EXPECT_EQ(codes(log), c.codes) << log.text();
        for (const auto& [name, loaded] : c.entries) {
            bool found = false;
            // A null source alone can't tell an unknown name from an entry whose file didn't load,
            // which is why find also reports through its second argument whether the name exists.
            EXPECT_EQ(table.find(name, found) != nullptr, loaded);
            EXPECT_TRUE(found);
        }
    }
    table.clear();
    // With the table empty all 64 buffers are free again, so neither the loaded entries nor the
    // refused lines kept one.
    EXPECT_EQ(freeBuffers(), 64);
}

// Without a sound device (the silent one stands in) nothing loads, yet a file's settings are no mistake: only what
// would be wrong with a device is logged, so a machine without sound starts without a line per setting.
TEST_F(Descriptors, WithoutADeviceOnlyRealMistakesAreLogged)
{
    audio::ISoundDevice* silent = new audio::CDummySoundDevice;
    const DescriptorCase cases[] = {
        {"a whole entry", "Sound: laser\nFile: laser.wav\nVolume: 0.5\n", {}, {{L"laser", false}}},
        {"two entries on one line each", "Sound: laser; File: laser.wav; Volume: 2\nSound: boom; File: boom.wav\n",
         {}, {{L"laser", false}, {L"boom", false}}},
        {"volume before the file", "Sound: laser\nVolume: 0.5\nFile: laser.wav\n", {"(2) error Snd005"},
         {{L"laser", false}}},
        {"the next entry has no file yet", "Sound: laser\nFile: laser.wav\nSound: boom\nVolume: 1\n",
         {"(4) error Snd005"}, {{L"laser", false}, {L"boom", false}}},
        {"unknown key", "Sound: laser\nFile: laser.wav\nPitch: 2\n", {"(3) error Snd004"}, {{L"laser", false}}},
    };
    for (const DescriptorCase& c : cases) {
        SCOPED_TRACE(c.what);
        table.clear();
        qvtest::LogCapture log;
        audio::loadSoundDescriptors(table, descriptor(c.text), *silent);
        EXPECT_EQ(codes(log), c.codes) << log.text();
        for (const auto& [name, loaded] : c.entries) {
            bool found = false;
            EXPECT_EQ(table.find(name, found) != nullptr, loaded);
            EXPECT_TRUE(found);
        }
    }
    silent->drop();
}

TEST_F(Descriptors, VolumesReachTheSourceAndNegativeOnesAreIgnored)
{
    // The second Volume line must leave the first one's 0.5 in place, neither clamping it to 0 nor
    // storing -0.5.
    audio::loadSoundDescriptors(table, descriptor("Sound: laser\nFile: laser.wav\nVolume: 0.5\nVolume: -0.5\n"),
                                *device);
    bool found = false;
    ASSERT_NE(table.find(L"laser", found), nullptr);
    EXPECT_FLOAT_EQ(table.find(L"laser", found)->getVolume(), 0.5f);
}

// A second File line replaces the entry's source; the replaced one must give its buffer back.
TEST_F(Descriptors, ASecondFileLineDropsTheSourceItReplaces)
{
    audio::loadSoundDescriptors(table, descriptor("Sound: laser\nFile: laser.wav\nFile: boom.wav\nFile: laser.wav\n"),
                                *device);
    // Three File lines load three sources, but only the last stays: 64 - 1 = 63. If the replaced
    // ones kept their buffers, 61 would be free.
    EXPECT_EQ(freeBuffers(), 63);
}

TEST_F(Descriptors, MissingFilesLogOneLine)
{
    qvtest::LogCapture log;
    audio::loadSoundDescriptors(table, (folder.path() / "none.txt").string(), *device);
    EXPECT_NE(log.text().find("Failed to load sound descriptors file"), std::string::npos);
    audio::CMusicBox box;
    audio::loadMusicDescriptors((folder.path() / "none.txt").string(), box);
    EXPECT_NE(log.text().find("Failed to load music descriptors file"), std::string::npos);
    EXPECT_EQ(box.getTrackCount(), 0);
}

TEST_F(Descriptors, MusicListNamesTracksAndRefusesOtherKeys)
{
    const std::string path = folder.write("music.txt",
        "File: first.ogg\nMusic: Two Parts\nFile: a.ogg\nFile: b.ogg\nVolume: 1\nFile:\nFile: ../up.ogg\n").string();
    audio::CMusicBox box;
    qvtest::LogCapture log;
    audio::loadMusicDescriptors(path, box);
    EXPECT_EQ(codes(log), (std::vector<std::string>{"(5) error Snd005", "(6) error Snd002", "Sound Error"}));
    const std::vector<audio::CMusicBox::Track> tracks = box.tracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].name, L"");
    EXPECT_EQ(tracks[1].name, L"Two Parts");
    EXPECT_EQ(tracks[2].name, L"Two Parts");
    EXPECT_EQ(tracks[2].file, L"b.ogg");
}

// The whole of each numbered line the two loaders log for a damaged file: CR LF ends, no line end at the end, a NUL
// byte, settings split by ';'. Each line from the file's name on, in the order logged.
TEST_F(Descriptors, DamagedFilesLogTheseLinesWordForWord)
{
    // Built by count, since a string made from a literal would end at the NUL. The text field
    // below is a std::string for the same reason.
    const std::string nul(1, '\0');
    const struct {
        const char* what;
        bool music;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"sounds", false,
         "Sound: laser\r\n: x\r\nFile: laser.wav; Pitch: 2\r\nSound: laser\r\nVolume:\r\nSound: x" + nul + "y\r\nVolume: 1",
         {"sfx.txt(2) error Snd001: Empty Key\n", "sfx.txt(3) error Snd004: Unrecognized Key 'Pitch'\n",
          "sfx.txt(4) error Snd003: Duplicate Sound 'laser'\n", "sfx.txt(5) error Snd002: Empty Value for Key 'Volume'\n",
          "sfx.txt(7) error Snd005: Must load a sound file before other settings\n"}},
        {"music", true, "Music: A\r\n:\r\nFile: a.ogg\r\nVolume: 1\r\nMusic:" + nul + "\r\nTempo: 2",
         {"sfx.txt(2) error Snd001: Empty Key\n",
          "sfx.txt(4) error Snd005: Must load a sound file before other settings\n",
          "sfx.txt(6) error Snd005: Must load a sound file before other settings\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table.clear();
        const std::string path = descriptor(c.text);
        qvtest::LogCapture log;
        audio::CMusicBox box;
        if (c.music)
            audio::loadMusicDescriptors(path, box);
        else
            audio::loadSoundDescriptors(table, path, *device);
        std::vector<std::string> lines;
        // Only lines that begin with the descriptor's path and a bracket are compared. The
        // temporary folder is cut off, as it differs between runs; the line end stays.
        for (const std::string& line : log.lines())
            if (line.rfind(path + "(", 0) == 0)
                lines.push_back(line.substr(path.size() - std::string("sfx.txt").size()));
        EXPECT_EQ(lines, c.lines) << log.text();
    }
    table.clear();
}
}

namespace {

// The program's table as the effector definitions see it: loaded names give their source, others the error sound
// ("sounds/error.wav" of the default content, found without regard to case from the build folder).
TEST_F(Descriptors, EffectorLookupsAnswerFromTheProgramTable)
{
    // installEffectorSounds replaces the program-wide lookups, so the earlier ones are kept and
    // put back at the end for the tests that follow.
    EffectorResources* before = effectorResources.get();
    installEffectorSounds();
    audio::loadSoundResources({descriptor("Sound: laser\nFile: laser.wav\n")});
    audio::ISoundSource* laser = effectorResources->findSound(L"laser");
    EXPECT_NE(laser, nullptr);
    EXPECT_FALSE(effectorResources->isErrorSound(laser));
    EXPECT_NE(audio::fallbackSound(), nullptr) << "the default error sound did not load";
    // Names in the table match by exact case, so "Laser" is unknown and gets the error sound.
    EXPECT_EQ(effectorResources->findSound(L"Laser"), audio::fallbackSound());
    EXPECT_TRUE(effectorResources->isErrorSound(effectorResources->findSound(L"Laser")));
    EXPECT_TRUE(effectorResources->isErrorMaterial(nullptr)) << "materials still go to the lookups below";
    audio::unloadSoundResources();
    EXPECT_EQ(audio::fallbackSound(), nullptr);
    effectorResources.install(before);
    EXPECT_EQ(freeBuffers(), 64);
}

// With the silent device nothing loads, the error sound included: an effector's sound is then no error to report,
// or a machine without sound would log one for every effector that names one.
TEST_F(Descriptors, WithoutADeviceEffectorsReportNoSound)
{
    EffectorResources* before = effectorResources.get();
    installEffectorSounds();
    audio::ISoundDevice* silent = new audio::CDummySoundDevice;
    audio::audioState.soundDevice = silent;
    audio::loadSoundResources({descriptor("Sound: laser\nFile: laser.wav\n")});
    // One listed name and one unlisted. Both the sound found and the error sound are missing here,
    // so merely comparing the two would call them equal and report an error.
    for (const wchar_t* name : {L"laser", L"Laser"})
        EXPECT_FALSE(effectorResources->isErrorSound(effectorResources->findSound(name)))
            << std::string(name, name + wcslen(name));
    audio::unloadSoundResources();
    // The real device goes back into the shared state before the silent one is dropped, so the
    // state doesn't point at a device that is gone.
    audio::audioState.soundDevice = device;
    silent->drop();
    effectorResources.install(before);
}

}
