// The wave and Ogg Vorbis readers on bytes in memory: what they accept, and the message each bad file gets.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound_decoding.h"
#include "tests/audio/sound_fixtures.h"

namespace {

using audio::SLoadError;
using audiotest::WaveSpec;

// Feeds generated wave and Ogg Vorbis bytes to decodeWave and decodeOgg, and checks either the
// decoded sound or the message and isBadFile flag of the SLoadError thrown. Wave cases change a
// default WaveSpec, which makeWave turns into bytes; Ogg cases encode a short stream and pass it
// whole, capped, cut or damaged. In both case tables a null message means that the bytes must
// load.
struct WaveCase {
    const char* what;
    WaveSpec spec;
    const char* message; // null: loads
    // The isBadFile flag expected with the message; unused when the case loads. Not every refusal
    // sets it: a file that is not RIFF expects false, 24-bit samples expect true.
    bool badFile;
};

// Starts from the default spec, so a case states only what differs from a plain file. It takes a
// plain function pointer, so the lambdas passed here cannot capture anything.
WaveSpec with(void (*change)(WaveSpec&))
{
    WaveSpec spec;
    change(spec);
    return spec;
}

// The size cases sit on both sides of the limit: 128,000,001 is refused for its size alone, while
// 128,000,000 passes that check and fails because the samples are not there.
const WaveCase waveCases[] = {
    {"plain mono 16-bit", {}, nullptr, false},
    {"stereo 8-bit", with([](WaveSpec& s) { s.channels = 2, s.bits = 8; }), nullptr, false},
    {"0 channels loads (as mono)", with([](WaveSpec& s) { s.channels = 0; }), nullptr, false},
    {"extensible PCM stereo", with([](WaveSpec& s) { s.extensible = true, s.channels = 2; }), nullptr, false},
    {"one fact chunk is passed over", with([](WaveSpec& s) { s.between = audiotest::chunk("fact", "abcd"); }),
     nullptr, false},
    {"not RIFF", with([](WaveSpec& s) { s.riff = "RIFX"; }), "Can only load WAVE formats", false},
    {"not WAVE", with([](WaveSpec& s) { s.form = "AVI "; }), "Can only load WAVE formats", false},
    {"mu-law", with([](WaveSpec& s) { s.tag = 7; }), "Can only load WAVE files with PCM encoded data", false},
    {"extension size not 22", with([](WaveSpec& s) { s.extensible = true, s.extensionSize = 20; }),
     "Can only load WAVE files with PCM encoded data", false},
    {"extensible float", with([](WaveSpec& s) { s.extensible = true, s.subFormat = 3; }),
     "Can only load uncompressed PCM-formatted WAVE files", true},
    {"3 channels", with([](WaveSpec& s) { s.channels = 3; }), "Can only load 1 or 2 channel WAVE files", true},
    {"24-bit", with([](WaveSpec& s) { s.bits = 24; }), "Can only load 8 or 16 bit sampled WAVE files", true},
    {"a list chunk before the data", with([](WaveSpec& s) { s.between = audiotest::chunk("LIST", "INFOxxxx"); }),
     "WAVE file missing data portion", true},
    {"two fact chunks", with([](WaveSpec& s) { s.between = audiotest::chunk("fact", "a") + audiotest::chunk("fact", "b"); }),
     "WAVE file missing data portion", true},
    {"data over 128 MB", with([](WaveSpec& s) { s.dataSize = 128'000'001, s.dataBytes = 16; }),
     "WAVE files greater than 128MB not supported", true},
    {"a size past the file's end", with([](WaveSpec& s) { s.dataSize = 4'000'000, s.dataBytes = 100; }),
     "File did not contain sufficient samples", true},
    {"size at the cap but nothing behind it", with([](WaveSpec& s) { s.dataSize = 128'000'000, s.dataBytes = 2; }),
     "File did not contain sufficient samples", true},
};

TEST(WaveReader, AcceptsPcmAndNamesEachBadFile)
{
    for (const WaveCase& c : waveCases) {
        SCOPED_TRACE(c.what);
        // Must stay alive as long as the decoded wave, whose samples point into this string.
        const std::string bytes = audiotest::makeWave(c.spec);
        if (!c.message) {
            const audio::WaveData wave = audio::decodeWave(bytes);
            // For the case with 0 channels this expects 0: the reader passes the header's value on
            // unchanged.
            EXPECT_EQ(wave.channels, c.spec.channels);
            EXPECT_EQ(wave.bitsPerSample, c.spec.bits);
            EXPECT_EQ(wave.sampleRate, c.spec.rate);
            // Stops the test on a mismatch, because the pointer check below relies on this size.
            ASSERT_EQ(wave.size, c.spec.dataSize);
            // The samples are the file's own bytes, not a copy.
            EXPECT_EQ(reinterpret_cast<const char*>(wave.samples) + wave.size, bytes.data() + bytes.size());
            continue;
        }
        try {
            audio::decodeWave(bytes);
            // Reached only if nothing was thrown; without it a bad file that loads would pass
            // unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const SLoadError& error) {
            EXPECT_STREQ(error.message, c.message);
            EXPECT_EQ(error.isBadFile, c.badFile);
        }
    }
}

// Every prefix of a good file is refused with a message, never read past its end (ASan checks the reads).
TEST(WaveReader, EveryCutOfAGoodFileIsRefused)
{
    // The extra chunk makes some cuts fall inside a chunk that the reader passes over, not just in
    // the format or data parts.
    const std::string whole = audiotest::makeWave(with([](WaveSpec& s) { s.between = audiotest::chunk("fact", "abcd"); }));
    // Runs from the empty string to one byte short of the whole file; the full length is left out
    // because it loads.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string cut = whole.substr(0, length);
        EXPECT_THROW(audio::decodeWave(cut), SLoadError);
    }
}

// Stands in for the device's format lookup that decodeOgg is given: 0 means no format for that
// channel count. With 3 or 5 channels it returns 0, and the decoder answers "Invalid vorbis
// format".
int formatsOfTheNullBackend(int channels)
{
    return channels == 1 || channels == 2 || channels == 4 || channels == 6 ? 1 : 0;
}

struct OggCase {
    const char* what;
    int channels;
    const char* message;
    bool badFile;
};

TEST(OggReader, DecodesOneToSixChannelsAndRefusesOthers)
{
    const OggCase cases[] = {
        {"mono", 1, nullptr, false},
        {"stereo", 2, nullptr, false},
        {"quad", 4, nullptr, false},
        {"3 channels", 3, "Invalid vorbis format", false},
        {"5 channels", 5, "Invalid vorbis format", false},
    };
    for (const OggCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = audiotest::encodeOgg(c.channels, 22050, 0.5);
        if (!c.message) {
            const audio::OggData ogg = audio::decodeOgg(bytes, formatsOfTheNullBackend);
            EXPECT_EQ(ogg.channels, c.channels);
            EXPECT_EQ(ogg.sampleRate, 22050);
            // Samples are 16-bit, so a frame takes two bytes per channel, and the size must be a
            // whole number of frames.
            EXPECT_EQ(ogg.size % size_t(c.channels * 2), 0u);
            // Compares frames, not bytes: half a second at 22,050 Hz is 11,025 frames, which for
            // four channels is 88,200 bytes. The length may be off by up to 2,048 frames.
            EXPECT_NEAR(double(ogg.size) / (c.channels * 2), 22050 * 0.5, 2048);
            continue;
        }
        try {
            audio::decodeOgg(bytes, formatsOfTheNullBackend);
            ADD_FAILURE() << "decoded";
        } catch (const SLoadError& error) {
            EXPECT_STREQ(error.message, c.message);
            EXPECT_EQ(error.isBadFile, c.badFile);
        }
    }
}

TEST(OggReader, AStreamOverTheCapKeepsWholeChunksUpToIt)
{
    const std::string bytes = audiotest::encodeOgg(2, 44100, 3.0); // about 529,200 decoded bytes
    const audio::OggData whole = audio::decodeOgg(bytes, formatsOfTheNullBackend);
    // Shows that the uncapped decode really is longer than the cap used next, and keeps the memcmp
    // below inside its buffer.
    ASSERT_GT(whole.size, 500'000u);
    const audio::OggData cut = audio::decodeOgg(bytes, formatsOfTheNullBackend, 250'000);
    EXPECT_EQ(cut.size, 200'000u); // two chunks of 100,000; the third would pass the cap
    // The cap may only shorten the sound: what is kept must equal the start of the full decode.
    EXPECT_EQ(std::memcmp(cut.samples.get(), whole.samples.get(), cut.size), 0);
}

TEST(OggReader, DamagedStreamsFailOrStopWithoutReadingPastTheirBytes)
{
    const std::string good = audiotest::encodeOgg(1, 22050, 0.5);
    for (const auto& [what, bytes] : std::initializer_list<std::pair<const char*, std::string>>{
             {"empty", ""}, {"not ogg", "RIFF....WAVEfmt "}, {"headers cut", good.substr(0, 40)}}) {
        SCOPED_TRACE(what);
        try {
            audio::decodeOgg(bytes, formatsOfTheNullBackend);
            ADD_FAILURE() << "decoded";
        } catch (const SLoadError& error) {
            EXPECT_STREQ(error.message, "Unable to open ogg stream reader");
            EXPECT_TRUE(error.isBadFile);
        }
    }
    // Damage in the audio pages: the decoder keeps what it can and ends.
    std::string flipped = good;
    // Starts halfway through to leave the headers alone, then changes every 97th byte. XOR with a
    // nonzero mask alters each byte it touches.
    for (size_t i = flipped.size() / 2; i < flipped.size(); i += 97)
        flipped[i] = char(flipped[i] ^ 0x5A);
    // Both outcomes are accepted, a decoded sound or an error with a message; what matters is that
    // the decoder ends within its bounds.
    try {
        const audio::OggData ogg = audio::decodeOgg(flipped, formatsOfTheNullBackend);
        // One second of mono 16-bit sound, 44,100 bytes, is twice what was encoded, so damage must
        // not make the result grow beyond that.
        EXPECT_LE(ogg.size, 22050u * 2);
    } catch (const SLoadError& error) {
        EXPECT_TRUE(error.message != nullptr);
    }
    // Cut in its audio pages (the headers take the first few kilobytes): the first part plays.
    const std::string longer = audiotest::encodeOgg(2, 44100, 8.0);
    const audio::OggData half = audio::decodeOgg(longer.substr(0, longer.size() / 2), formatsOfTheNullBackend);
    // One second of this stream is 44,100 frames of 4 bytes, 176,400 bytes. Half the file must
    // give more than that, but less than the full eight seconds, 1,411,200 bytes.
    EXPECT_GT(half.size, 44100u * 4);
    EXPECT_LT(half.size, 44100u * 4 * 8);
}

// Vorbis puts the centre second; OpenAL expects it third.
TEST(OggReader, SixChannelsComeInOpenAlOrder)
{
    // Channel 1, counted from 0, is the centre in Vorbis order; after decoding its sound must be
    // found at index 2.
    const std::string bytes = audiotest::encodeOgg(6, 22050, 0.5, 1);
    const audio::OggData ogg = audio::decodeOgg(bytes, formatsOfTheNullBackend);
    double energy[6] = {};
    const auto* s = reinterpret_cast<const std::int16_t*>(ogg.samples.get());
    // A frame is 12 bytes: six channels of two bytes each.
    for (size_t frame = 0; frame < ogg.size / 12; ++frame) {
        for (int c = 0; c < 6; ++c)
            energy[c] += double(s[frame * 6 + c]) * s[frame * 6 + c];
    }
    for (int c = 0; c < 6; ++c) {
        if (c != 2) {
            // Lossy coding can leave traces in the other channels, so each may hold up to a
            // hundredth of the centre's energy instead of none. The strict comparison also fails
            // if everything is silent, since 0 is not less than 0.
            EXPECT_LT(energy[c] * 100, energy[2]) << "channel " << c;
        }
    }
}

}
