// Sound files for the audio tests, built in memory.
#include "tests/audio/sound_fixtures.h"

#include <cmath>
#include <atomic>

#include <unistd.h>

#include <vorbis/vorbisenc.h>

#include "tests/support/file_bytes.h"

namespace audiotest {

namespace {

// Builds wave files and Ogg Vorbis streams as byte strings and gives a test a folder to write them
// to. Integers are appended low byte first whatever the host's byte order, and makeWave stacks
// them into the RIFF layout with the help of chunk. toneSamples yields bare sample bytes, which
// can serve as a chunk body. encodeOgg runs the libvorbis encoder step by step and gathers the
// finished Ogg pages into one string.
void put16(std::string& out, std::uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

} // namespace

// Exactly four characters are read from the id, so it must have at least that many. The size
// counts the body alone: a 16-byte body gives 24 bytes in all.
std::string chunk(const char* id, const std::string& body)
{
    std::string out(id, 4);
    put32(out, std::uint32_t(body.size()));
    return out + body;
}

std::string makeWave(const WaveSpec& spec)
{
    std::string fmt;
    // In the extensible form this field only holds the marker; the format itself moves to
    // subFormat and spec.tag goes unused.
    put16(fmt, spec.extensible ? 0xFFFE : spec.tag);
    put16(fmt, spec.channels);
    put32(fmt, spec.rate);
    // Bytes per second: the defaults give 22050 * 1 * 16 / 8 = 44100.
    put32(fmt, spec.rate * spec.channels * spec.bits / 8);
    put16(fmt, std::uint16_t(spec.channels * spec.bits / 8));
    put16(fmt, spec.bits);
    if (spec.extensible) {
        put16(fmt, spec.extensionSize);
        put16(fmt, spec.bits);
        put32(fmt, 3);
        put16(fmt, spec.subFormat);
        // The explicit length keeps the zero bytes, at which a plain literal would stop. With the
        // two bytes of subFormat these make 16, so the extension is 2 + 4 + 16 = 22 bytes, the
        // default extensionSize.
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = std::string(spec.form, 4) + chunk("fmt ", fmt) + spec.between + "data";
    // The data header is written by hand because chunk would store the real length, while a test
    // may claim another one.
    put32(body, spec.dataSize);
    const size_t bytes = spec.dataBytes < 0 ? spec.dataSize : size_t(spec.dataBytes);
    for (size_t i = 0; i < bytes; ++i)
        body += char(i % 64);
    std::string out(spec.riff, 4);
    // This size is taken from the bytes really present, so a false data claim does not change it.
    // The defaults give 4 + 24 + 8 + 400 = 436.
    put32(out, std::uint32_t(body.size()));
    return out + body;
}

std::string toneSamples(double hz, long rate, double seconds)
{
    std::string out;
    const long n = long(double(rate) * seconds);
    // The value passes through a signed type first, since converting a negative double straight to
    // an unsigned one is undefined.
    for (long i = 0; i < n; ++i)
        put16(out, std::uint16_t(std::int16_t(12000 * std::sin(2 * M_PI * hz * double(i) / double(rate)))));
    return out;
}

namespace {

void appendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

// Takes every block the encoder has ready through analysis and the bitrate manager, then into the
// Ogg stream. Only filled pages come out here; a partly filled one stays in the stream until a
// later call or the final flush.
void drainPackets(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::string& out)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is asked for here because the bitrate manager hands them out below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                appendPage(out, page);
        }
    }
}

} // namespace

std::string encodeOgg(int channels, long rate, double seconds, int loudChannel)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    std::string out;
    ogg_page page;
    // Flushing closes the header pages even when they are not full, as Vorbis audio has to begin
    // on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);
    const long frames = long(double(rate) * seconds);
    for (long done = 0; done < frames;) {
        // The last step takes what remains: 2500 frames go in as 1024, 1024 and 452.
        const int step = int(std::min(1024L, frames - done));
        float** buffer = vorbis_analysis_buffer(&dsp, step);
        for (int c = 0; c < channels; ++c) {
            const double hz = loudChannel < 0 ? 220.0 * (c + 1) : 440.0;
            const float level = loudChannel < 0 || loudChannel == c ? 0.5f : 0.f;
            // The phase counts from the start of the stream, not of the step, so the wave has no
            // jump between steps.
            for (int i = 0; i < step; ++i)
                buffer[c][i] = level * float(std::sin(2 * M_PI * hz * double(done + i) / double(rate)));
        }
        vorbis_analysis_wrote(&dsp, step);
        drainPackets(dsp, block, stream, out);
        done += step;
    }
    // Writing zero frames tells the encoder that the input has ended, which releases its last
    // blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drainPackets(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page))
        appendPage(out, page);
    // Cleared in reverse order of set-up, because the encoder state still refers to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

TempFolder::TempFolder()
{
    // The process id separates test programs running side by side, and the counter separates
    // folders within one program. A folder left by an earlier process with the same id is emptied
    // below.
    static std::atomic<int> made{0};
    root = std::filesystem::temp_directory_path() /
           ("qv-audio-" + std::to_string(getpid()) + "-" + std::to_string(made.fetch_add(1)));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
}

TempFolder::~TempFolder()
{
    // The overload with an error code does not throw on a failed removal, which would end the
    // program if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& bytes) const
{
    qvtest::writeFileBytes(root / name, bytes);
    return root / name;
}

}
