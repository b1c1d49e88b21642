// Image files from untrusted bytes: every accepted format decodes to its size and colours, and cut, bit-flipped,
// oversized and foreign files give one log line and the placeholder, never a crash. The engine's loaders never run.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "render/resources/image_files.h"
#include "render/resources/texture_queue.h"
#include "tests/render/image_encoders.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

using namespace irr;
using qvtest::Rgba;

namespace {

// Feeds encoded sample pictures and damaged variants of them to the decoder, directly and through
// a video driver, and checks the pixels, the log and the placeholder. The sample table pairs each
// encoder with the formula for its decoded pixels and a function that overwrites its stored sides,
// so that one loop covers all the formats. load() is the shared path through the driver; its
// caller must drop the image. Later tests use real files instead: a named pipe, the engine's
// sample pictures, the fuzzer's seeds and the shipped content.
struct Sample {
    const char* label;
    const char* name; // the file name the bytes arrive under
    std::function<std::string()> encode;
    unsigned width, height;
    std::function<Rgba(unsigned x, unsigned y)> expected;
    // The largest difference allowed in a colour channel; alpha must match exactly even for lossy
    // formats.
    int tolerance;
    // What the decoder must report in DecodedImage::alpha, apart from the pixels themselves.
    bool alpha;
    // Where the sides are stored, and how to write a pair of them (a huge or negative size).
    std::function<void(std::string& bytes, int64_t width, int64_t height)> setSides;
};

Rgba opaque(Rgba p)
{
    // Formats that store no alpha must decode to fully opaque pixels, while samplePixel's alpha
    // falls with x.
    p.a = 255;
    return p;
}

void putAt(std::string& bytes, size_t at, uint64_t value, int count, bool bigEndian)
{
    // Overwrites bytes in place, so the string must already reach at + count. The value is cut to
    // the field: -5 in four little-endian bytes is FB FF FF FF, in two it is FB FF, which reads as
    // 65531.
    for (int i = 0; i < count; ++i)
        bytes[at + (bigEndian ? count - 1 - i : i)] = char(value >> (8 * i) & 0xFF);
}

// A PNG's IHDR sides, its checksum made right again, so that only the size check can stop the file.
void setPngSides(std::string& bytes, int64_t width, int64_t height)
{
    // The width follows the 8-byte signature and the chunk's length and type, 4 bytes each; the
    // height comes next.
    putAt(bytes, 16, uint64_t(width), 4, true);
    putAt(bytes, 20, uint64_t(height), 4, true);
    // The checksum covers the 4-byte chunk type and the 13 data bytes, 17 from offset 12, and is
    // stored right behind them at 12 + 17 = 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
    putAt(bytes, 29, crc, 4, true);
}

void setJpegSides(std::string& bytes, int64_t width, int64_t height)
{
    // Searches for the frame header, marked FF C0 in a baseline file and FF C2 in a progressive
    // one. Behind the marker come a 2-byte length and a 1-byte precision, then the height at +5
    // and the width at +7. Without a match the bytes stay as they are.
    for (size_t at = 2; at + 9 < bytes.size(); ++at)
        if (uint8_t(bytes[at]) == 0xFF && (uint8_t(bytes[at + 1]) == 0xC0 || uint8_t(bytes[at + 1]) == 0xC2)) {
            putAt(bytes, at + 5, uint64_t(height), 2, true);
            putAt(bytes, at + 7, uint64_t(width), 2, true);
            return;
        }
}

void setBmpSides(std::string& bytes, int64_t width, int64_t height)
{
    // Both fields are four bytes and signed, so negative sides arrive as such; a negative height
    // alone is legal and means top-down rows.
    putAt(bytes, 18, uint64_t(width), 4, false);
    putAt(bytes, 22, uint64_t(height), 4, false);
}

void setTgaSides(std::string& bytes, int64_t width, int64_t height)
{
    // Two-byte fields cannot hold a negative or very large side: -1 and 0x7FFFFFFF are both stored
    // as 65535.
    putAt(bytes, 12, uint64_t(width), 2, false);
    putAt(bytes, 14, uint64_t(height), 2, false);
}

Rgba bmpPalette(unsigned x, unsigned y, unsigned colours)
{
    // Uses the encoder's own index and palette formulas, so a change there moves the expected
    // colours along with the file.
    return qvtest::paletteColour(qvtest::paletteIndex(x, y, colours));
}

std::vector<Sample> samples()
{
    using namespace qvtest;
    // Repeats the encoder's pairing of columns: x = 0 to 4 shows sample columns 0, 0, 2, 2, 4. The
    // lambdas below capture it by copy because they outlive this function.
    const auto tgaPixel = [](unsigned x, unsigned y) { return samplePixel(x / 2 * 2, y); };
    return {
        {"png", "a.png", [] { return encodePng(5, 3); }, 5, 3, samplePixel, 0, true, setPngSides},
        {"jpeg", "a.jpg", [] { return encodeJpeg(16, 16, false); }, 16, 16, jpegPixel, 6, false, setJpegSides},
        {"progressive jpeg", "a.jpeg", [] { return encodeJpeg(16, 16, true); }, 16, 16, jpegPixel, 6, false,
         setJpegSides},
        {"bmp 1-bit", "a.bmp", [] { return encodeBmp(5, 3, 1, false); }, 5, 3,
         [](unsigned x, unsigned y) { return bmpPalette(x, y, 2); }, 0, false, setBmpSides},
        {"bmp 4-bit", "a.bmp", [] { return encodeBmp(5, 3, 4, false); }, 5, 3,
         [](unsigned x, unsigned y) { return bmpPalette(x, y, 16); }, 0, false, setBmpSides},
        {"bmp 8-bit top-down", "a.bmp", [] { return encodeBmp(5, 3, 8, true); }, 5, 3,
         [](unsigned x, unsigned y) { return bmpPalette(x, y, 16); }, 0, false, setBmpSides},
        {"bmp packed 8-bit", "a.bmp", [] { return encodeBmpRle8(5, 3); }, 5, 3,
         [](unsigned x, unsigned y) { return bmpPalette(x / 2 * 2, y, 16); }, 0, false, setBmpSides},
        {"bmp 16-bit", "a.bmp", [] { return encodeBmp(5, 3, 16, false); }, 5, 3,
         [](unsigned x, unsigned y) { return opaque(samplePixel(x, y)); }, 8, false, setBmpSides},
        {"bmp 24-bit", "a.bmp", [] { return encodeBmp(5, 3, 24, false); }, 5, 3,
         [](unsigned x, unsigned y) { return opaque(samplePixel(x, y)); }, 0, false, setBmpSides},
        {"bmp 32-bit alpha top-down", "a.bmp", [] { return encodeBmp(5, 3, 32, true); }, 5, 3, samplePixel, 0, true,
         setBmpSides},
        {"tga 24-bit", "a.tga", [] { return encodeTga(5, 3, 2, 24, false); }, 5, 3,
         [=](unsigned x, unsigned y) { return opaque(tgaPixel(x, y)); }, 0, false, setTgaSides},
        {"tga 32-bit top-first", "a.TGA", [] { return encodeTga(5, 3, 2, 32, true); }, 5, 3, tgaPixel, 0, true,
         setTgaSides},
        {"tga packed 32-bit", "a.tga", [] { return encodeTga(5, 3, 10, 32, false); }, 5, 3, tgaPixel, 0, true,
         setTgaSides},
        {"tga colour-mapped", "a.tga", [] { return encodeTga(5, 3, 1, 8, false); }, 5, 3,
         [](unsigned x, unsigned y) { return bmpPalette(x / 2 * 2, y, 16); }, 0, false, setTgaSides},
        {"tga packed colour-mapped", "a.tga", [] { return encodeTga(5, 3, 9, 8, true); }, 5, 3,
         [](unsigned x, unsigned y) { return bmpPalette(x / 2 * 2, y, 16); }, 0, false, setTgaSides},
        {"tga grey", "a.tga", [] { return encodeTga(5, 3, 3, 8, false); }, 5, 3,
         [=](unsigned x, unsigned y) {
             // The encoder stores only the green value in a grey file, and the decoder must spread
             // it to all three channels.
             const uint8_t g = tgaPixel(x, y).g;
             return Rgba{g, g, g, 255};
         },
         0, false, setTgaSides},
        {"tga grey of one pixel", "a.tga", [] { return encodeTga(1, 1, 3, 8, false); }, 1, 1,
         [](unsigned, unsigned) {
             // The smallest picture of the table: an 18-byte header and one pixel byte, 30.
             const uint8_t g = samplePixel(0, 0).g;
             return Rgba{g, g, g, 255};
         },
         0, false, setTgaSides},
        {"tga packed grey", "a.tga", [] { return encodeTga(5, 3, 11, 8, false); }, 5, 3,
         [=](unsigned x, unsigned y) {
             const uint8_t g = tgaPixel(x, y).g;
             return Rgba{g, g, g, 255};
         },
         0, false, setTgaSides},
    };
}

class ImageFilesTest : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        driver = device->getVideoDriver();
        // Irrlicht asks the loader added last first, so one added here sees a file before the
        // built-in ones do. The device exists only after the base class's SetUp.
        addCheckedImageLoader(device);
    }

    // The bytes through the driver, as every texture load goes: the image (never null) and the lines logged.
    video::IImage* load(const std::string& name, const std::string& bytes, std::vector<std::string>& lines)
    {
        qvtest::LogCapture log;
        // The memory file reads from this buffer without owning it (the false below), so the copy
        // must live until the file is dropped. The engine also wants a non-const pointer, which
        // the caller's string cannot give.
        std::string copy = bytes;
        io::IReadFile* file =
            device->getFileSystem()->createMemoryReadFile(copy.data(), s32(copy.size()), name.c_str(), false);
        video::IImage* image = driver->createImageFromFile(file);
        file->drop();
        // Taken while the capture is still alive; it ends with this function, so lines logged
        // later are not counted for this image.
        lines = log.lines();
        return image;
    }

    // A damaged file gives exactly one line naming it and the placeholder, or (a harmless change) an image and no
    // line.
    void expectOneLineOrImage(const std::string& name, const std::string& bytes, const std::string& what)
    {
        std::vector<std::string> lines;
        video::IImage* image = load(name, bytes, lines);
        // A failed ASSERT leaves only this helper, not the test: the caller's loop goes on with
        // its next case.
        ASSERT_NE(image, nullptr) << what;
        // The image and the log must agree: a placeholder without a line hides the damage, and a
        // line beside a real picture is a false alarm.
        if (isPlaceholderImage(image)) {
            ASSERT_EQ(lines.size(), 1u) << what;
            EXPECT_NE(lines[0].find("Image \"" + name + "\" not loaded: "), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << what << ": " << (lines.empty() ? "" : lines[0]);
        }
        image->drop();
    }

    void expectRefused(const std::string& name, const std::string& bytes, const std::string& reason)
    {
        std::vector<std::string> lines;
        video::IImage* image = load(name, bytes, lines);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_TRUE(isPlaceholderImage(image)) << name;
        // Must be an ASSERT, since the next check reads lines[0].
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
        image->drop();
    }

    video::IVideoDriver* driver = nullptr;
};

void expectPixels(video::IImage* image, const Sample& sample)
{
    // The size comes first, because the loop below reads pixels by the sample's sides and would
    // leave a smaller image.
    ASSERT_EQ(image->getDimension(), core::dimension2du(sample.width, sample.height)) << sample.label;
    ASSERT_FALSE(isPlaceholderImage(image)) << sample.label;
    for (unsigned y = 0; y < sample.height; ++y)
        for (unsigned x = 0; x < sample.width; ++x) {
            const video::SColor got = image->getPixel(x, y);
            // Both sides count rows from the top, so a bottom-up file decoded upside down fails
            // here.
            const Rgba want = sample.expected(x, y);
            const int t = sample.tolerance;
            EXPECT_NEAR(int(got.getRed()), want.r, t) << sample.label << " at " << x << "," << y;
            EXPECT_NEAR(int(got.getGreen()), want.g, t) << sample.label << " at " << x << "," << y;
            EXPECT_NEAR(int(got.getBlue()), want.b, t) << sample.label << " at " << x << "," << y;
            EXPECT_EQ(int(got.getAlpha()), want.a) << sample.label << " at " << x << "," << y;
        }
}

TEST_F(ImageFilesTest, EveryAcceptedFormatDecodesToItsSizeAndColours)
{
    for (const Sample& sample : samples()) {
        const std::string bytes = sample.encode();
        // Decoded twice: directly, for the alpha flag and the reason of a failure, then through
        // the driver, for the pixels and a silent log.
        DecodedImage decoded;
        std::string why;
        ASSERT_TRUE(decodeImageFile(sample.name, bytes, decoded, why)) << sample.label << ": " << why;
        EXPECT_EQ(decoded.alpha, sample.alpha) << sample.label;
        std::vector<std::string> lines;
        video::IImage* image = load(sample.name, bytes, lines);
        ASSERT_NE(image, nullptr) << sample.label;
        expectPixels(image, sample);
        EXPECT_TRUE(lines.empty()) << sample.label << ": " << (lines.empty() ? "" : lines[0]);
        image->drop();
    }
}

TEST_F(ImageFilesTest, CutFilesGiveOneLineAndThePlaceholder)
{
    for (const Sample& sample : samples()) {
        const std::string bytes = sample.encode();
        // The 19-byte grey TGA shows both ends: 1 percent is 0 bytes, raised to 1 because an empty
        // file behaves differently (below), and 90 percent is 17 bytes, one short of its header.
        for (const int percent : {1, 5, 25, 50, 90})
            expectRefused(sample.name, bytes.substr(0, std::max<size_t>(1, bytes.size() * percent / 100)), "not loaded: ");
        expectRefused(sample.name, bytes.substr(0, 1), "not loaded: ");
        // An empty file is one the file archive refused and named already: the placeholder, without a second line.
        std::vector<std::string> lines;
        video::IImage* image = load(sample.name, "", lines);
        ASSERT_NE(image, nullptr) << sample.name;
        EXPECT_TRUE(isPlaceholderImage(image)) << sample.name;
        EXPECT_TRUE(lines.empty()) << sample.name << ": " << (lines.empty() ? "" : lines[0]);
        image->drop();
    }
}

TEST_F(ImageFilesTest, FlippedBitsGiveOneLineOrAnImage)
{
    for (const Sample& sample : samples()) {
        const std::string bytes = sample.encode();
        for (size_t place = 0; place < 20; ++place) {
            std::string damaged = bytes;
            // A fixed stride spreads the 20 places over the file and gives the same bits in each
            // run. In the 19-byte grey TGA (152 bits) place 1 is 7922 % 152 = bit 18, which is bit
            // 2 of byte 2 and turns type 3 into 7.
            const size_t bit = (place * 7919 + 3) % (damaged.size() * 8);
            damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << bit % 8));
            // Either outcome passes, since a flipped bit may hit padding or a pixel value and
            // leave a valid file.
            expectOneLineOrImage(sample.name, damaged, std::string(sample.label) + " bit " + std::to_string(bit));
        }
    }
}

TEST_F(ImageFilesTest, HugeAndNegativeSidesAreRefusedBeforeTheyAreAllocated)
{
    // 8193 beside 1 tests each side on its own, as a limit on the area alone would let such a
    // narrow picture through. Fields of two bytes turn the negative sides into large ones, so
    // these cases must fail there as well.
    const std::vector<std::pair<int64_t, int64_t>> sides = {
        {65535, 65535}, {8193, 1}, {1, 8193}, {0, 3}, {5, 0}, {-5, 3}, {0x7FFFFFFF, 0x7FFFFFFF}, {-1, -1}};
    for (const Sample& sample : samples())
        for (const auto& [width, height] : sides) {
            std::string bytes = sample.encode();
            sample.setSides(bytes, width, height);
            const std::string what = std::string(sample.label) + " " + std::to_string(width) + "x" +
                                     std::to_string(height);
            std::vector<std::string> lines;
            video::IImage* image = load(sample.name, bytes, lines);
            ASSERT_NE(image, nullptr) << what;
            EXPECT_TRUE(isPlaceholderImage(image)) << what;
            // Only the number of lines is checked; which reason is given may differ between the
            // formats and the sides.
            EXPECT_EQ(lines.size(), 1u) << what;
            image->drop();
        }
}

// What the engine's own loaders crashed on: none of it reaches them.
TEST_F(ImageFilesTest, OtherFormatsAndForeignBytesAreRefused)
{
    // 4 + 124 bytes make up the 128-byte PCX header; what follows it is pixel data.
    std::string pcx = std::string("\x0A\x05\x01\x08", 4) + std::string(124, '\0');
    pcx[8] = pcx[9] = char(0xFF); // 65536 wide
    pcx += std::string(64, char(0xFF)); // runs that overrun
    expectRefused("overrun.pcx", pcx, "format not accepted (.pcx)");
    // The explicit length keeps the zero bytes; built from the bare literal, the string would end
    // after two bytes.
    expectRefused("huge.rgb", std::string("\x01\xDA\x00\x01\x00\x03\xFF\xFF\xFF\xFF\x00\x04", 12) + std::string(500, '\0'),
                  "format not accepted (.rgb)");
    expectRefused("a.psd", "8BPS" + std::string(40, '\0'), "format not accepted (.psd)");
    expectRefused("a.ppm", "P6 3 2 255\n" + std::string(18, 'x'), "format not accepted (.ppm)");
    expectRefused("noextension", std::string(30, 'x'), "format not accepted");
    expectRefused("one.png", "x", "cut");
    // The name's extension picks the decoder, so the same text is reported as a bad PNG here and
    // as a bad JPEG in the next line.
    expectRefused("text.png", "not a picture at all", "damaged: no PNG signature");
    expectRefused("text.jpg", "not a picture at all", "damaged: no JPEG signature");
    // Starts from a valid file and changes one header field, so that nothing else can cause the
    // refusal. Byte 30 is the low byte of the compression field.
    std::string bmpJpeg = qvtest::encodeBmp(5, 3, 24, false);
    bmpJpeg[30] = 4; // a JPEG inside
    expectRefused("jpeg.bmp", bmpJpeg, "BMP of 24 bits with compression 4 not accepted");
    std::string tgaType = qvtest::encodeTga(5, 3, 2, 24, false);
    tgaType[2] = 32; // Huffman-coded
    expectRefused("huffman.tga", tgaType, "TGA type 32 not accepted");
}

// A packed TGA whose last run reaches past the image must not write past its pixels.
TEST_F(ImageFilesTest, RunsPastTheImageAreRefused)
{
    std::string tga = qvtest::encodeTga(2, 2, 10, 24, false);
    // Keeps the 18-byte header alone, which still claims 2x2 packed pixels; type 10 has no colour
    // map behind it.
    tga.resize(18);
    tga += std::string("\xFF\x01\x02\x03", 4); // a run of 128 pixels into a 4-pixel image
    expectRefused("run.tga", tga, "a run passes the image's end");
}

// Each progressive scan walks the whole image again: a small file of endless scans must not hold the loader.
TEST_F(ImageFilesTest, AJpegOfEndlessScansIsRefused)
{
    const std::string jpeg = qvtest::encodeJpeg(16, 16, true);
    // FF DA starts a scan and FF D9 ends the file. Compressed data cannot imitate them, because a
    // data byte FF is followed by 00 there.
    const size_t lastScan = jpeg.rfind("\xFF\xDA");
    const size_t end = jpeg.rfind("\xFF\xD9");
    ASSERT_NE(lastScan, std::string::npos);
    std::string scans;
    for (int i = 0; i < 400; ++i)
        scans += jpeg.substr(lastScan, end - lastScan);
    // The copies go in front of the end marker, so each is read as one more scan of the same image
    // and only their number is unusual.
    expectRefused("scans.jpg", jpeg.substr(0, end) + scans + "\xFF\xD9", "too many scans");
}

// A progressive file keeps every coefficient of the image: a tiny one claiming the largest sides is refused before
// libjpeg allocates hundreds of megabytes for them.
TEST_F(ImageFilesTest, AProgressiveJpegThatWouldNeedTooMuchMemoryIsRefused)
{
    std::string jpeg = qvtest::encodeJpeg(16, 16, true);
    // Sides exactly at the limit, so that the refusal has to come from the memory bound and not
    // from the size check.
    setJpegSides(jpeg, imageSideLimit, imageSideLimit);
    DecodedImage image;
    std::string why;
    EXPECT_FALSE(decodeImageFile("big.jpg", jpeg, image, why));
    // The text is libjpeg's own: it appears when the decoder's arrays exceed its memory limit and
    // it would need a temporary file for the rest.
    EXPECT_NE(why.find("Backing store not supported"), std::string::npos) << why;
}

// A file whose scans stop before the pixels its header claims is damaged, not an image of made-up grey: without
// the check a few hundred bytes would have the decoder fill the largest image.
TEST_F(ImageFilesTest, AJpegWhoseScansEndEarlyIsRefused)
{
    // Baseline and progressive files are read in different ways, so both must notice the missing
    // data.
    for (const bool progressive : {false, true}) {
        std::string jpeg = qvtest::encodeJpeg(16, 16, progressive);
        // The header now claims 64 blocks of 8x8 pixels in each component, while the scans hold
        // the 4 blocks of a 16x16 picture.
        setJpegSides(jpeg, 64, 64);
        expectRefused(progressive ? "short-progressive.jpg" : "short.jpg", jpeg, "a scan ends before its pixels");
    }
}

// The texture queue's own reader: a named pipe would block an ordinary open for ever.
TEST_F(ImageFilesTest, TheTextureQueueRefusesANamedPipe)
{
    write("Textures/good.png", qvtest::encodePng(5, 3));
    // Nothing ever opens this pipe for writing, so a plain blocking open for reading would not
    // return.
    ASSERT_EQ(mkfifo((data.path() / "Textures/pipe.png").c_str(), 0644), 0);
    qvtest::LogCapture log;
    TextureQueue queue;
    queue.start();
    video::SMaterial pipeMaterial;
    video::SMaterial goodMaterial;
    queue.requestTexture(0, "Textures/pipe.png", &pipeMaterial, 0, 1u << 20);
    // Asked for after the pipe, so its texture also shows that the queue went on to the next
    // request.
    queue.requestTexture(0, "Textures/good.png", &goodMaterial, 0, 1u << 20);
    ASSERT_TRUE(qvtest::waitUntil([&] {
        // The queue has to be updated from this thread for finished textures to reach their
        // materials, so the wait does it on each try.
        queue.updateTextureQueue(true);
        return queue.idle();
    }));
    queue.stop();
    EXPECT_NE(goodMaterial.getTexture(0), nullptr);
    EXPECT_NE(pipeMaterial.getTexture(0), nullptr); // the error image
    EXPECT_NE(log.text().find("Image \"Textures/pipe.png\" not loaded: "), std::string::npos) << log.text();
}

std::string gunzipFile(const std::filesystem::path& path)
{
    gzFile in = gzopen(path.c_str(), "rb");
    std::string bytes;
    char buffer[65536];
    int got = 0;
    // gzread returns 0 at the end and -1 on an error, and both stop the loop. A file that cannot
    // be opened gives an empty string, a damaged one the bytes read so far.
    while (in && (got = gzread(in, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, size_t(got));
    if (in)
        gzclose(in);
    return bytes;
}

// The engine keeps paletted BMPs in 5 bits a channel, and its JPEG decoding steps differ from libjpeg's defaults
// along sharp edges: a JPEG is compared by its mean colour, the others pixel by pixel.
void expectSameColours(video::IImage* ours, video::IImage* theirs, const std::string& name, const std::string& extension)
{
    // Both images are read with these sides, so the caller must have found the sizes equal.
    const core::dimension2du size = theirs->getDimension();
    const bool jpeg = extension == ".jpg";
    // Five bits a channel are steps of 8, so a paletted BMP can be off by 7 without an error of
    // ours.
    const int tolerance = extension == ".bmp" ? 8 : 3;
    // First index 0 for our image and 1 for the engine's, second index the channel.
    int64_t sums[2][3] = {};
    for (unsigned y = 0; y < size.Height; ++y)
        for (unsigned x = 0; x < size.Width; ++x) {
            const video::SColor a = ours->getPixel(x, y);
            const video::SColor b = theirs->getPixel(x, y);
            const int channels[2][3] = {{int(a.getRed()), int(a.getGreen()), int(a.getBlue())},
                                        {int(b.getRed()), int(b.getGreen()), int(b.getBlue())}};
            for (int c = 0; c < 3; ++c) {
                sums[0][c] += channels[0][c];
                sums[1][c] += channels[1][c];
                if (!jpeg) {
                    // Stops at the first wrong pixel; an EXPECT would print a line for each one of
                    // a large picture.
                    ASSERT_NEAR(channels[0][c], channels[1][c], tolerance) << name << " at " << x << "," << y;
                }
            }
        }
    const int64_t pixels = int64_t(size.Width) * size.Height;
    // The means may differ by 3 / 2.0 + 0.5 = 2 for a JPEG and by 4.5 for a BMP. This is the only
    // colour check a JPEG gets, and a second one for the rest.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(double(sums[0][c]) / pixels, double(sums[1][c]) / pixels, tolerance / 2.0 + 0.5) << name << " channel " << c;
}

// Debian's sample pictures for the engine, read by the engine's loaders on a second device (they are trusted
// here) for the size and colours to expect.
TEST_F(ImageFilesTest, TheEngineSamplePicturesDecode)
{
    const std::filesystem::path media = "/usr/share/doc/libirrlicht-dev/media";
    if (!std::filesystem::is_directory(media))
        GTEST_SKIP() << "libirrlicht-doc is not installed";
    // The null driver needs no window or graphics card. The checked loader was added to the
    // fixture's device only, so this one decodes with the engine's loaders.
    IrrlichtDevice* reference = createDevice(video::EDT_NULL);
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(media)) {
        std::string name = entry.path().filename().string();
        std::string bytes;
        if (name.size() > 3 && name.ends_with(".gz")) {
            // Removes ".gz", so that the picture's own extension is found below and the decoders
            // see the name of the unpacked file.
            name.resize(name.size() - 3);
            bytes = gunzipFile(entry.path());
        } else {
            bytes = qvtest::readFileBytes(entry.path());
        }
        std::string extension = std::filesystem::path(name).extension().string();
        for (char& c : extension)
            c = char(std::tolower(c));
        if (extension != ".png" && extension != ".jpg" && extension != ".bmp" && extension != ".tga")
            continue;
        std::vector<std::string> lines;
        video::IImage* ours = load(name, bytes, lines);
        io::IReadFile* file =
            reference->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), name.c_str(), false);
        video::IImage* theirs = reference->getVideoDriver()->createImageFromFile(file);
        file->drop();
        ASSERT_NE(theirs, nullptr) << name;
        EXPECT_FALSE(isPlaceholderImage(ours)) << name << ": " << (lines.empty() ? "" : lines[0]);
        EXPECT_EQ(ours->getDimension(), theirs->getDimension()) << name;
        // The size mismatch is reported above without leaving the loop; comparing pixels then
        // would read outside the smaller image.
        if (ours->getDimension() == theirs->getDimension())
            expectSameColours(ours, theirs, name, extension);
        ours->drop();
        theirs->drop();
        ++checked;
    }
    reference->drop();
    // Guards against passing on nothing, for example when the folder holds few pictures or the
    // extension filter matches none.
    EXPECT_GT(checked, 10);
}

}

namespace {

// The fuzz target's seeds (tools/make_image_fuzz_seeds.py) start the fuzzer inside each decoder's layouts: each
// must decode, the refused PCX aside. Their first byte picks the name.
TEST(ImageFuzzSeeds, EverySeedOfAnAcceptedFormatDecodes)
{
    const std::filesystem::path seeds = qvtest::sourceDir() / "fuzz/seeds/image_files_fuzz";
    const char* names[] = {"a.png", "a.jpg", "a.bmp", "a.tga", "a.pcx"};
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string bytes = qvtest::readFileBytes(entry.path());
        // The first byte is read below as the selector, so an empty seed must stop the test.
        ASSERT_FALSE(bytes.empty());
        DecodedImage image;
        std::string why;
        // The selector is not part of the picture: a seed starting with 1 is decoded from its
        // second byte on as "a.jpg".
        const bool decoded = decodeImageFile(names[uint8_t(bytes[0]) % 5], std::string_view(bytes).substr(1), image, why);
        // Seeds must start with 0 to 4: a 9 would pick "a.pcx" through the remainder as well, yet
        // be expected to decode.
        EXPECT_EQ(decoded, uint8_t(bytes[0]) != 4) << entry.path().filename() << ": " << why;
    }
}

}

namespace {

// The default content keeps loading: every picture our folders ship decodes, none to the error image.
TEST(DefaultContentImages, EveryShippedImageDecodes)
{
    int checked = 0;
    for (const char* folder : {"Images", "Materials", "Game Data", "Mods", "Models", "Particles", "fonts"}) {
        const std::filesystem::path root = qvtest::sourceDir() / folder;
        // A source tree without one of these folders is accepted; only finding no picture at all
        // fails, at the end.
        if (!std::filesystem::is_directory(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string extension = entry.path().extension().string();
            for (char& c : extension)
                c = char(std::tolower(c));
            if (extension != ".png" && extension != ".jpg" && extension != ".bmp" && extension != ".tga")
                continue;
            DecodedImage image;
            std::string why;
            // An EXPECT, so that one run names all the pictures that fail and not just the first.
            // No device is needed, as the decoder is called directly.
            EXPECT_TRUE(decodeImageFile(entry.path().string(), qvtest::readFileBytes(entry.path()), image, why))
                << entry.path() << ": " << why;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}
