// The music box over the null backend: track choice, loads that a stop cancels, the end of an unloadable list,
// and threads that never outlive the box's stop.
#include <gtest/gtest.h>

#include "audio/CMusicBox.h"
#include "audio/ISoundDevice.h"
#include "audio/audio_state.h"
#include "tests/audio/audio_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {

// A request returns at once while the box loads the file on a thread of its own, and a watcher
// moves on when a track ends. The tests therefore wait on conditions with a time limit. Tracks of
// 2000 ms or more are meant to outlast a test, while those of 60 and 80 ms are meant to end during
// it.
class MusicBox : public audiotest::AudioFixture {
protected:
    void TearDown() override
    {
        // The box's threads use the device, so they must have ended before the base fixture tears
        // down.
        box.stopPlaying();
        EXPECT_FALSE(box.threadsRunning());
        AudioFixture::TearDown();
    }
    std::wstring track(const std::string& name, int ms)
    {
        return folder.write(name, shortWave(ms)).wstring();
    }
    bool settled() const { return !box.loading(); }
    // The index changes as soon as a track is requested, before its file is loaded. Only a name
    // other than "Idle" shows that the track has started.
    bool playing(int index) const { return box.getCurrentTrackIndex() == index && box.getCurrentTrackName() != L"Idle"; }

    audio::CMusicBox box;
};

TEST_F(MusicBox, IdleAnswers)
{
    EXPECT_EQ(box.getCurrentTrackName(), L"Idle");
    EXPECT_EQ(box.getCurrentTrackTimeLeft(), 0);
    EXPECT_EQ(box.getCurrentTrackIndex(), -1);
    // A null name is replaced by the file's name without folder and ending, here "theme". An empty
    // name is kept as it is.
    box.addTrack(L"Sounds/Music/theme.ogg", nullptr);
    box.addTrack(L"x.ogg", L"");
    ASSERT_EQ(box.tracks().size(), 2u);
    EXPECT_EQ(box.tracks()[0].name, L"theme");
    EXPECT_EQ(box.tracks()[1].name, L"");
    EXPECT_FALSE(box.threadsRunning()) << "no thread before the first request";
}

TEST_F(MusicBox, ShuffleAlwaysPicksTheOtherOfTwoTracks)
{
    box.addTrack(track("a.wav", 2000), L"A");
    box.addTrack(track("b.wav", 2000), L"B");
    box.playTrackIndex(0);
    // With two tracks, 1 - before is the other one. Twelve changes starting from 0 end on 0 again,
    // which is the track awaited below.
    for (int i = 0; i < 12; ++i) {
        const int before = box.getCurrentTrackIndex();
        box.next();
        EXPECT_EQ(box.getCurrentTrackIndex(), 1 - before);
    }
    ASSERT_TRUE(qvtest::waitUntil([&] { return settled() && playing(0); }));
    EXPECT_EQ(box.getCurrentTrackName(), L"A");
}

TEST_F(MusicBox, InOrderAFileOutsideTheListIsFollowedByTrackZero)
{
    box.setShuffle(false);
    box.addTrack(track("a.wav", 2000), L"A");
    box.addTrack(track("b.wav", 2000), L"B");
    // The theme has index -1, so the next in order is -1 + 1 = 0. Its 60 ms must outlast the pause
    // between two polls, or the wait for its name would miss it.
    box.playFile(track("theme.wav", 60), L"Theme");
    EXPECT_EQ(box.getCurrentTrackIndex(), -1);
    ASSERT_TRUE(qvtest::waitUntil([&] { return box.getCurrentTrackName() == L"Theme"; }));
    // The theme ends and the watcher hands over to the list.
    ASSERT_TRUE(qvtest::waitUntil([&] { return playing(0); }));
    box.next();
    EXPECT_EQ(box.getCurrentTrackIndex(), 1);
    box.next();
    EXPECT_EQ(box.getCurrentTrackIndex(), 0);
}

TEST_F(MusicBox, RequestsOutsideTheListChangeNothing)
{
    box.addTrack(track("a.wav", 3000), L"A");
    box.playTrackIndex(0);
    ASSERT_TRUE(qvtest::waitUntil([&] { return playing(0); }));
    // The list holds one track, so -1 and 1 are the nearest indexes outside it. The name "a" is
    // refused as well, since track names match by exact case.
    for (int index : {-1, 1})
        box.playTrackIndex(index);
    box.playTrack(L"a");
    EXPECT_TRUE(playing(0));
    EXPECT_FALSE(box.loading());
    EXPECT_GT(box.getCurrentTrackTimeLeft(), 0);
}

TEST_F(MusicBox, StopCancelsALoadAndTheNewestRequestWins)
{
    box.addTrack(track("a.wav", 3000), L"A");
    box.addTrack(track("b.wav", 3000), L"B");
    box.playTrackIndex(0);
    box.stop();
    ASSERT_TRUE(qvtest::waitUntil([&] { return settled(); }));
    EXPECT_EQ(box.getCurrentTrackName(), L"Idle");
    box.playTrackIndex(0);
    box.playTrackIndex(1);
    // Waiting until no load is running matters for the buffer count below: a load of track 0 still
    // under way could hold a second buffer.
    ASSERT_TRUE(qvtest::waitUntil([&] { return settled() && playing(1); }));
    EXPECT_EQ(box.getCurrentTrackName(), L"B");
    EXPECT_EQ(freeBuffers(), 63) << "the load of track 0, stale, was dropped";
}

TEST_F(MusicBox, StoppedTrackDoesNotMoveOnAndTheOldWatcherLeavesTheNextAlone)
{
    box.setShuffle(false);
    box.addTrack(track("a.wav", 80), L"A");
    box.addTrack(track("b.wav", 3000), L"B");
    box.playTrackIndex(0);
    ASSERT_TRUE(qvtest::waitUntil([&] { return playing(0); }));
    box.stop();
    // Well past the short track's end: nothing follows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(box.getCurrentTrackName(), L"Idle");
    box.playTrackIndex(1);
    ASSERT_TRUE(qvtest::waitUntil([&] { return playing(1); }));
    // If the first track's watcher were still acting, it would ask for the next track, and in
    // order that is 0 after 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(playing(1));
}

TEST_F(MusicBox, AnUnloadableListStopsAfterOnePass)
{
    box.setShuffle(false);
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        box.addTrack(folder.write(name, "RIFF but broken").wstring(), nullptr);
    qvtest::LogCapture log;
    box.playTrackIndex(0);
    ASSERT_TRUE(qvtest::waitUntil([&] { return log.text().find("No music track could be loaded") != std::string::npos; }));
    ASSERT_TRUE(qvtest::waitUntil([&] { return settled(); }));
    size_t badFiles = 0;
    for (const std::string& line : log.lines())
        badFiles += line.find("Unsupported file") != std::string::npos;
    // One refusal for each of the three files: the box went through the list once and didn't start
    // over.
    EXPECT_EQ(badFiles, 3u);
    EXPECT_EQ(box.getCurrentTrackName(), L"Idle");
}

TEST_F(MusicBox, VolumeReachesThePlayingTrack)
{
    box.addTrack(track("a.wav", 3000), L"A");
    box.setVolume(0.5f);
    box.playTrackIndex(0);
    ASSERT_TRUE(qvtest::waitUntil([&] { return playing(0); }));
    EXPECT_FLOAT_EQ(box.getVolume(), 0.5f);
    box.setVolume(0.25f);
    EXPECT_FLOAT_EQ(box.getVolume(), 0.25f);
}

// The shutdown order: the box's stop ends its threads (a load in flight included), then the device's last drop
// frees everything; nothing of the box may touch the device afterwards.
TEST(MusicBoxShutdown, DroppingTheDeviceMidLoadLeavesNoThread)
{
    audiotest::TempFolder folder;
    const std::string song = audiotest::encodeOgg(2, 44100, 4.0);
    // Where the stop falls within the load varies from run to run, so several rounds are tried.
    for (int round = 0; round < 3; ++round) {
        audio::CSoundDevice* device = new audio::CSoundDevice(nullptr);
        device->setVolume(1);
        audio::audioState.soundDevice = device;
        audio::CMusicBox box;
        box.addTrack(folder.write("song.ogg", song).wstring(), L"Song");
        box.playTrackIndex(0);
        EXPECT_TRUE(box.threadsRunning());
        // Must come before the device is dropped. The box itself is destroyed only at the end of
        // the round, after the device is gone, so by then it must have nothing left to release.
        box.stopPlaying();
        EXPECT_FALSE(box.threadsRunning());
        EXPECT_FALSE(box.loading());
        EXPECT_EQ(box.getCurrentTrackName(), L"Idle");
        audio::audioState.soundDevice = nullptr;
        device->drop();
    }
}

}
