// The OpenAL device on the null backend: loading files, the name pools, creating sounds and reaping them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "audio/internal/CDummySoundDevice.h"
#include "audio/sound_decoding.h"
#include "tests/audio/audio_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {

using audiotest::AudioFixture;
using audiotest::WaveSpec;

// These tests follow the reference counts. load hands over a source that the test must drop, while
// a created sound belongs to the device's playing list. A test that goes on using a sound grabs it
// first, because a reaper thread drops finished sounds at any moment. The free counts of the two
// pools show whether everything went back.
class SoundDevice : public AudioFixture { };

TEST_F(SoundDevice, OpensWithFullPools)
{
    EXPECT_EQ(device->sourceCount(), 128u);
    EXPECT_EQ(freeBuffers(), 64);
    EXPECT_EQ(freeSources(), 128);
    std::vector<std::string> names;
    device->getDeviceNames(names);
    EXPECT_FALSE(names.empty());
}

struct LoadCase {
    const char* file;
    std::string bytes;
    bool loads;
    const char* logged; // a part of the one line logged, or null for none
};

TEST_F(SoundDevice, LoadsByEndingAndLogsEachRefusalOnce)
{
    const std::string wave = shortWave(20);
    WaveSpec zeroRate;
    zeroRate.rate = 0;
    // The loader is chosen by the file's ending, without regard to case: the same wave bytes load
    // as "UPPER.WAV" and are refused as "tune.mp3". A wave with another format tag is called
    // unsupported, while broken contents of a known kind are called bad.
    const LoadCase cases[] = {
        {"plain.wav", wave, true, nullptr},
        {"UPPER.WAV", wave, true, nullptr},
        {"long.wave", wave, true, nullptr},
        {"music.ogg", audiotest::encodeOgg(2, 22050, 0.2), true, nullptr},
        {"tune.mp3", wave, false, "No loader can load \"tune.mp3\""},
        {"rate0.wav", audiotest::makeWave(zeroRate), false, "Bad File \""},
        {"odd.wav", audiotest::makeWave([] { WaveSpec s; s.dataSize = 3; return s; }()), false, "Bad File \""},
        {"mulaw.wav", audiotest::makeWave([] { WaveSpec s; s.tag = 7; return s; }()), false,
         "Unsupported file \""},
        {"broken.ogg", "OggS but not really", false, "Bad File \""},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.file);
        qvtest::LogCapture log;
        audio::ISoundSource* source = load(c.file, c.bytes);
        EXPECT_EQ(source != nullptr, c.loads);
        if (source)
            source->drop();
        if (c.logged) {
            ASSERT_EQ(log.lines().size(), 1u) << log.text();
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
    }
    EXPECT_EQ(freeBuffers(), 64) << "a failed load keeps its buffer";
    qvtest::LogCapture log;
    // A file that doesn't exist gives null without a log line, unlike the refusals above.
    EXPECT_EQ(device->loadSound((folder.path() / "missing.wav").wstring()), nullptr);
    EXPECT_EQ(log.text(), "");
}

// A sound named by a device or a pipe is refused unread with one line: /dev/zero would otherwise be read to the cap
// and played as silence, a pipe would hold the open for ever.
TEST_F(SoundDevice, ASoundThatIsNoRegularFileIsReportedOnce)
{
    const std::filesystem::path pipe = folder.path() / "pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.wav");
    // The link has a sound's ending and lies in an ordinary folder, so the check must look at what
    // it points to. /dev/zero has no ending at all, yet the line is about the kind of file and not
    // about a loader, so that check comes first.
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), folder.path() / "zero.wav", pipe}) {
        SCOPED_TRACE(path.string());
        qvtest::LogCapture log;
        EXPECT_EQ(device->loadSound(path.wstring()), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.text().find("is not a regular file"), std::string::npos) << log.text();
    }
    EXPECT_EQ(freeBuffers(), 64);
}

TEST_F(SoundDevice, The65thSourceHasNoBuffer)
{
    const std::string wave = shortWave(5);
    std::vector<audio::ISoundSource*> sources;
    // Loading the same file again takes another buffer each time; the device doesn't share them.
    // 64 loads therefore empty the pool.
    for (int i = 0; i < 64; ++i)
        sources.push_back(load("s.wav", wave));
    ASSERT_EQ(std::count(sources.begin(), sources.end(), nullptr), 0);
    qvtest::LogCapture log;
    EXPECT_EQ(load("s.wav", wave), nullptr);
    EXPECT_NE(log.text().find("Unable to create buffer"), std::string::npos) << log.text();
    sources.back()->drop();
    sources.pop_back();
    audio::ISoundSource* again = load("s.wav", wave);
    EXPECT_NE(again, nullptr) << "a dropped source gives its buffer back";
    sources.push_back(again);
    for (audio::ISoundSource* s : sources)
        s->drop();
}

TEST_F(SoundDevice, AllSourcesInUseRefusesUntilOneIsReaped)
{
    audio::ISoundSource* looped = load("loop.wav", shortWave(50));
    audio::ISoundSource* brief = load("brief.wav", shortWave(30));
    ASSERT_TRUE(looped && brief);
    std::vector<audio::ISound*> held;
    // Starts 127 looping sounds and leaves one of the 128 sources for the brief one. Adding to i,
    // not subtracting from the count, avoids wrapping round if the count were 0.
    for (size_t i = 0; i + 1 < device->sourceCount(); ++i) {
        audio::ISound* sound = device->createSound(looped, true, false);
        ASSERT_NE(sound, nullptr);
        sound->grab();
        held.push_back(sound);
    }
    // This sound isn't grabbed: the playing list holds the only reference, so the reaper's drop
    // alone frees its source.
    ASSERT_NE(device->createSound(brief, false, false), nullptr) << "the last free source";
    EXPECT_EQ(device->createSound(looped, true, false), nullptr);
    EXPECT_TRUE(held.front()->isPlaying()) << "nothing is taken from a playing sound";
    // The brief sound ends, the reaper drops it, its source is free again. (The reaper takes a sound off the list
    // before it drops it: the list's count comes first, the free source a moment later.)
    ASSERT_TRUE(qvtest::waitUntil([&] { return device->playingCount() == held.size() && freeSources() == 1; }));
    audio::ISound* next = device->createSound(brief, false, false);
    EXPECT_NE(next, nullptr);
    for (audio::ISound* sound : held) {
        // A looping sound doesn't finish by itself, so without the stop it would stay on the
        // playing list and the wait below would run out.
        sound->stop();
        sound->drop();
    }
    ASSERT_TRUE(qvtest::waitUntil([&] { return device->playingCount() == 0; }));
    EXPECT_TRUE(qvtest::waitUntil([&] { return freeSources() == int(device->sourceCount()); }));
    looped->drop();
    brief->drop();
}

// A looping sound never finishes: at shutdown the device stops it and lets go of it, so the sound no longer holds its
// source, nor the source the device, and the owner's drop closes the device.
TEST_F(SoundDevice, StoppingAllSoundsLetsGoOfThoseThatNeverEnd)
{
    audio::ISoundSource* looped = load("loop.wav", shortWave(50));
    ASSERT_NE(looped, nullptr);
    ASSERT_NE(device->createSound(looped, true, false), nullptr);
    device->stopAllSounds();
    // Checked without waiting: the call itself empties the list and doesn't leave that to the
    // reaper.
    EXPECT_EQ(device->playingCount(), 0u);
    EXPECT_EQ(freeSources(), int(device->sourceCount())) << "the sound is gone and gave its OpenAL source back";
    device->stopAllSounds(); // a second call (and the destructor's) does nothing
    looped->drop();
}

TEST_F(SoundDevice, RefusesSoundsWhileOffOrOutOfTheGalaxy)
{
    audio::ISoundSource* source = load("a.wav", shortWave(20));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with any limit, so a plain "greater than" check would let it through. The
    // other two are too far out in either direction, on different axes.
    for (const irr::core::vector3df& at : {irr::core::vector3df(nan, 0, 0), irr::core::vector3df(0, 2e32f, 0),
             irr::core::vector3df(0, 0, -2e32f)})
        EXPECT_EQ(device->createSoundAt(source, at, false, false), nullptr);
    EXPECT_EQ(device->createSound(nullptr, false, false), nullptr);
    // Zero and negative volumes both count as off. Only creating sounds is refused then.
    for (float volume : {0.f, -1.f}) {
        device->setVolume(volume);
        EXPECT_EQ(device->createSound(source, false, false), nullptr) << volume;
        audio::ISoundSource* loaded = load("b.wav", shortWave(20));
        EXPECT_NE(loaded, nullptr) << "loading goes on while sound is off";
        if (loaded)
            loaded->drop();
    }
    device->setVolume(0.5f);
    audio::ISound* placed = device->createSoundAt(source, {100, 0, 100}, false, true);
    ASSERT_NE(placed, nullptr);
    placed->grab();
    placed->stop(); // paused, it would never finish: the playing list would keep the device alive
    placed->drop();
    source->drop();
}

TEST_F(SoundDevice, ASoundStopsOnceAndThenIgnoresEverything)
{
    audio::ISoundSource* source = load("a.wav", shortWave(200));
    // Looped and paused, so it neither ends nor moves while it is examined. The position read
    // after the seek is then exactly 100, within the wave's 200 ms.
    audio::ISound* sound = device->createSound(source, true, true);
    ASSERT_NE(sound, nullptr);
    sound->grab();
    EXPECT_FALSE(sound->isFinished()) << "paused is not finished";
    EXPECT_TRUE(sound->isLooping());
    sound->seek(100);
    EXPECT_EQ(sound->getPlayPosition(), 100);
    EXPECT_EQ(sound->getSource(), source);
    const int before = freeSources();
    sound->stop();
    sound->stop();
    // A source name returned twice could be handed to two sounds at once, so the second stop must
    // do nothing.
    EXPECT_EQ(freeSources(), before + 1) << "the name went back once";
    EXPECT_TRUE(sound->isFinished());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(sound->isLooping());
    EXPECT_EQ(sound->getPlayPosition(), 0);
    // A stopped sound no longer has a source to measure, and -1 keeps that apart from a real
    // length of 0. The position simply reads 0.
    EXPECT_EQ(sound->getLength(), -1);
    EXPECT_EQ(sound->getSource(), nullptr);
    sound->setPosition(1, 2, 3);
    sound->play();
    EXPECT_TRUE(sound->isFinished());
    sound->drop();
    source->drop();
}

TEST_F(SoundDevice, LengthFollowsTheBuffer)
{
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t rate, bytes;
        int length;
    };
    // The length in ms is bytes / (channels * bits / 8) / rate * 1000, rounded down. 176400 / 4 /
    // 44100 is one second, or 1000, and 11025 / 1 / 22050 is half a second, or 500. Two bytes are
    // a single 16-bit sample, 0.125 ms at 8000, which gives 0.
    for (const Case& c : {Case{2, 16, 44100, 176400, 1000}, Case{1, 8, 22050, 11025, 500}, Case{1, 16, 8000, 2, 0}}) {
        WaveSpec spec;
        spec.channels = c.channels, spec.bits = c.bits, spec.rate = c.rate, spec.dataSize = c.bytes;
        audio::ISoundSource* source = load("len.wav", audiotest::makeWave(spec));
        ASSERT_NE(source, nullptr);
        // Created paused, so that it can't end before its length is read; the 0 ms one would be
        // over at once.
        audio::ISound* sound = device->createSound(source, false, true);
        ASSERT_NE(sound, nullptr);
        sound->grab(); // once stopped, the reaper may drop the list's reference at any time
        EXPECT_EQ(sound->getLength(), c.length) << c.bytes;
        sound->stop();
        sound->drop();
        source->drop();
    }
}

TEST(SilentDevice, AnswersEverythingWithNothing)
{
    auto* silent = new audio::CDummySoundDevice;
    EXPECT_EQ(silent->takeSource(), audio::noAudioName);
    EXPECT_EQ(silent->takeBuffer(), audio::noAudioName);
    EXPECT_EQ(silent->loadSound(L"Sounds/error.wav"), nullptr);
    // The list starts with one name to show that the silent device neither clears it nor adds to
    // it.
    std::vector<std::string> names{"kept"};
    silent->getDeviceNames(names);
    EXPECT_EQ(names.size(), 1u);
    silent->drop();
}

TEST(SoundDeviceStart, AMissingNamedDeviceFallsBackToTheDefault)
{
    qvtest::LogCapture log;
    audio::ISoundDevice* opened = audio::createSoundDevice("Generic Software");
    EXPECT_NE(log.text().find("Unable to instance sound device \"Generic Software\""), std::string::npos);
    // The cast gives null for anything but the silent device, so this shows that the fallback
    // opened a real one.
    EXPECT_EQ(dynamic_cast<audio::CDummySoundDevice*>(opened), nullptr);
    opened->drop();
}

}
