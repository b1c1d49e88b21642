// A fixture with a real OpenAL device on the null backend as the program's sound device, sound on.
#pragma once
#include <gtest/gtest.h>

#include "audio/audio_state.h"
#include "audio/internal/CSoundDevice.h"
#include "tests/audio/sound_fixtures.h"

namespace audiotest {

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = new audio::CSoundDevice(nullptr);
        device->setVolume(1);
        audio::audioState.soundDevice = device;
    }
    void TearDown() override
    {
        audio::audioState.soundDevice = nullptr;
        device->drop();
    }

    // Free names in a pool, counted by taking them all and giving them back in the same order.
    template <class Take, class Give>
    static int countFree(Take take, Give give)
    {
        std::vector<unsigned> names;
        for (unsigned n = take(); n != audio::noAudioName; n = take())
            names.push_back(n);
        for (unsigned n : names)
            give(n);
        return int(names.size());
    }
    int freeBuffers() const
    {
        return countFree([this] { return device->takeBuffer(); }, [this](unsigned n) { device->returnBuffer(n); });
    }
    int freeSources() const
    {
        return countFree([this] { return device->takeSource(); }, [this](unsigned n) { device->returnSource(n); });
    }
    audio::ISoundSource* load(const std::string& name, const std::string& bytes)
    {
        return device->loadSound(std::filesystem::path(folder.write(name, bytes)).wstring());
    }
    // A 16-bit mono wave of `ms` milliseconds of a 440 Hz tone at 22,050 Hz.
    static std::string shortWave(int ms)
    {
        WaveSpec spec;
        const std::string samples = toneSamples(440, 22050, ms / 1000.0);
        spec.dataSize = std::uint32_t(samples.size());
        std::string bytes = makeWave(spec);
        bytes.replace(bytes.size() - samples.size(), samples.size(), samples);
        return bytes;
    }

    audio::CSoundDevice* device = nullptr;
    TempFolder folder;
};

}
