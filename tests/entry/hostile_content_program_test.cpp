// End to end: a data folder full of damaged and hostile images and models. Every texture and model format the game
// accepts is cut, bit-flipped, given huge and negative sizes, shrunk to one byte or nothing, replaced by a named pipe
// and by a link to /dev/zero; the real program loads the lot at the start of a game, names each refused file in one
// error line, and plays on to its normal end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// How many error lines a damaged file may give: a cut PNG always fails, a flipped bit in a pixel may not.
enum class Lines { exactlyOne, atMostOne };

struct HostileFile {
    std::string name; // the file's name in the data folder, unique in the log
    std::string bytes;
    Lines lines = Lines::exactlyOne;
    enum Kind { plain, namedPipe, linkToZero } kind = plain;
};

std::string sourceFile(const std::string& relative) { return qvtest::readFileBytes(fs::path(QV_SOURCE_DIR) / relative); }

// A small file of the extension from the mesh fuzz seeds, else empty.
std::string seedWithExtension(const std::string& folder, const std::string& extension)
{
    std::error_code ec;
    std::vector<fs::path> seeds;
    for (const auto& entry : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "fuzz/seeds" / folder, ec))
        if (entry.path().extension() == extension)
            seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    return seeds.empty() ? std::string() : qvtest::readFileBytes(seeds.front());
}

// The image fuzz seed's picture: its first byte only picks the name the fuzzer gives it.
std::string imageSeed(const std::string& name)
{
    const std::string seed = sourceFile("fuzz/seeds/image_files_fuzz/" + name);
    return seed.empty() ? seed : seed.substr(1);
}

void putLittle(std::string& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

void putBig(std::string& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * (size - 1 - i))) & 0xFF);
}

uint32_t crc32(const std::string& bytes, size_t from, size_t to)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < to; ++i) {
        crc ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG whose header claims other sizes, with the header's checksum made right so that only the sizes are wrong.
std::string pngSized(std::string png, uint32_t width, uint32_t height)
{
    putBig(png, 16, width, 4);
    putBig(png, 20, height, 4);
    putBig(png, 29, crc32(png, 12, 29), 4);
    return png;
}

std::string bmpSized(std::string bmp, uint32_t width, uint32_t height)
{
    putLittle(bmp, 18, width, 4);
    putLittle(bmp, 22, height, 4);
    return bmp;
}

std::string tgaSized(std::string tga, uint32_t width, uint32_t height)
{
    putLittle(tga, 12, width, 2);
    putLittle(tga, 14, height, 2);
    return tga;
}

// The first start-of-frame segment's sizes (baseline or progressive).
std::string jpegSized(std::string jpeg, uint32_t width, uint32_t height)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
            putBig(jpeg, i + 5, height, 2);
            putBig(jpeg, i + 7, width, 2);
            break;
        }
    return jpeg;
}

// The counts of an MD2 header: vertices per frame, triangles and frames.
std::string md2Counted(std::string md2, uint32_t vertices, uint32_t triangles, uint32_t frames)
{
    putLittle(md2, 24, vertices, 4);
    putLittle(md2, 32, triangles, 4);
    putLittle(md2, 40, frames, 4);
    return md2;
}

// A 4 by 4 picture in the two simple formats, written here so that the corpus needs no tool.
std::string smallBmp()
{
    std::string bmp(54 + 4 * 4 * 3, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLittle(bmp, 2, uint32_t(bmp.size()), 4);
    putLittle(bmp, 10, 54, 4);
    putLittle(bmp, 14, 40, 4);
    putLittle(bmp, 18, 4, 4);
    putLittle(bmp, 22, 4, 4);
    putLittle(bmp, 26, 1, 2);
    putLittle(bmp, 28, 24, 2);
    for (size_t i = 54; i < bmp.size(); ++i)
        bmp[i] = char(i * 37);
    return bmp;
}

std::string smallTga()
{
    std::string tga(18 + 4 * 4 * 4, '\0');
    tga[2] = 2;
    putLittle(tga, 12, 4, 2);
    putLittle(tga, 14, 4, 2);
    tga[16] = 32;
    tga[17] = 8;
    for (size_t i = 18; i < tga.size(); ++i)
        tga[i] = char(i * 53);
    return tga;
}

struct Format {
    std::string extension;
    std::string valid;
    bool cutsAlwaysFail; // a text file cut at a line end is still a file, and a JPEG's decoder pads a cut scan
    std::vector<std::string> badSizes;
};

std::vector<Format> formats()
{
    const std::string png = sourceFile("Materials/textures/flag_icon.png");
    const std::string jpeg = imageSeed("jpeg_grey");
    const std::string bmp = smallBmp(), tga = smallTga();
    const std::string obj = sourceFile("Models/station.obj");
    const std::string md2 = seedWithExtension("mesh_files_fuzz", ".md2");
    return {
        {".png", png, true, {pngSized(png, 0x7FFFFFFF, 0x7FFFFFFF), pngSized(png, 0x80000000, 4), pngSized(png, 65536, 65536)}},
        {".jpg", jpeg, false, {jpegSized(jpeg, 65535, 65535), jpegSized(jpeg, 0, 0)}},
        {".bmp", bmp, true, {bmpSized(bmp, 65535, 65535), bmpSized(bmp, uint32_t(-65535), 4),
                                bmpSized(bmp, 4, uint32_t(INT32_MIN)), bmpSized(bmp, 0x7FFFFFFF, 0x7FFFFFFF)}},
        {".tga", tga, true, {tgaSized(tga, 65535, 65535), tgaSized(tga, 0, 0)}},
        {".obj", obj, false, {obj + "\nf 1 2 4294967296\n", obj + "\nf -99999999 1 2\n",
                                 obj + "\nv 1e45 0 0\nf 1 2 -1\n", obj + "\nf 1 2 99999999999999999999999\n"}},
        {".md2", md2, true, {md2Counted(md2, 0x7FFFFFFF, 1, 1), md2Counted(md2, 1, 0x7FFFFFFF, 1),
                                md2Counted(md2, 1, 1, uint32_t(-1)), md2Counted(md2, uint32_t(-1), uint32_t(-1), 0x7FFFFFFF)}},
    };
}

// The corpus of one format: every case named after what was done to the file.
void addCorpus(const Format& format, std::vector<HostileFile>& out)
{
    const std::string tag = "hx_" + format.extension.substr(1) + "_";
    const std::string& valid = format.valid;
    const Lines cutLines = format.cutsAlwaysFail ? Lines::exactlyOne : Lines::atMostOne;
    for (int percent : {1, 5, 25, 50, 90}) {
        const size_t size = std::max<size_t>(1, valid.size() * percent / 100);
        out.push_back({tag + "cut" + std::to_string(percent) + format.extension, valid.substr(0, size), cutLines});
    }
    for (int i = 0; i < 20; ++i) {
        std::string flipped = valid;
        const size_t at = (valid.size() * (2 * i + 1)) / 40;
        flipped[at] = char(flipped[at] ^ (1 << (i % 8)));
        out.push_back({tag + "flip" + std::to_string(i) + format.extension, flipped, Lines::atMostOne});
    }
    for (size_t i = 0; i < format.badSizes.size(); ++i)
        out.push_back({tag + "size" + std::to_string(i) + format.extension, format.badSizes[i], Lines::exactlyOne});
    out.push_back({tag + "onebyte" + format.extension, valid.substr(0, 1), Lines::exactlyOne});
    out.push_back({tag + "empty" + format.extension, std::string(), Lines::exactlyOne});
    out.push_back({tag + "pipe" + format.extension, std::string(), Lines::exactlyOne, HostileFile::namedPipe});
    out.push_back({tag + "zero" + format.extension, std::string(), Lines::exactlyOne, HostileFile::linkToZero});
}

bool isModel(const std::string& name) { return name.ends_with(".obj") || name.ends_with(".md2"); }

// Every image as a material after the game's own, every model as a generated model.
void writeDescriptors(qvtest::ProgramFolder& folder, const std::vector<HostileFile>& files)
{
    std::string materials = sourceFile("Materials/materials.txt") + "\n";
    std::string models = "// Damaged and hostile models\n";
    for (const HostileFile& file : files) {
        const std::string stem = fs::path(file.name).stem().string();
        if (isModel(file.name))
            models += "Model: " + stem + "\nFile: " + file.name + "\nMaterial: hull\n\n";
        else
            materials += "Material: " + stem + "\nRenderMode: Solid\nTexture: Materials/hostile/" + file.name + "\n\n";
    }
    folder.replaceFile("Materials/materials.txt", materials);
    folder.replaceFile("Models/Auto/models.txt", models);
}

void writeCorpus(qvtest::ProgramFolder& folder, const std::vector<HostileFile>& files)
{
    const fs::path root = fs::path(folder.program()).parent_path();
    for (const HostileFile& file : files) {
        const fs::path relative = (isModel(file.name) ? fs::path("Models/Auto") : fs::path("Materials/hostile")) / file.name;
        // Written as an ordinary file first, so that the folders along the path are the test's own, then replaced.
        folder.replaceFile(relative, file.bytes);
        const fs::path path = root / relative;
        if (file.kind == HostileFile::plain)
            continue;
        fs::remove(path);
        if (file.kind == HostileFile::namedPipe)
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
        else
            fs::create_symlink("/dev/zero", path);
    }
}

// The log's lines that name the file, but for the note of each model the game took (a placeholder among them).
std::vector<std::string> linesNaming(const std::string& log, const std::string& name)
{
    std::istringstream lines(log);
    std::string line;
    std::vector<std::string> found;
    while (std::getline(lines, line))
        if (line.find(name) != std::string::npos && line.rfind("Loaded mesh: ", 0) != 0)
            found.push_back(line);
    return found;
}

TEST(HostileContentProgram, EveryDamagedImageAndModelIsNamedOnceAndTheGamePlaysOn)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    std::vector<HostileFile> corpus;
    for (const Format& format : formats()) {
        ASSERT_FALSE(format.valid.empty()) << "no valid " << format.extension << " to damage";
        addCorpus(format, corpus);
    }
    writeDescriptors(folder, corpus);
    writeCorpus(folder, corpus);

    qvtest::TempHome home;
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "5";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment, folder.program());
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::ProgramEnd end = program.wait(400s);
    const std::string log = qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");
    ASSERT_TRUE(end.ended && end.exitCode == 0) << program.output() << log;

    for (const HostileFile& file : corpus) {
        const std::vector<std::string> lines = linesNaming(log, file.name);
        std::string shown;
        for (const std::string& line : lines)
            shown += "\n  " + line;
        if (file.lines == Lines::exactlyOne)
            EXPECT_EQ(lines.size(), 1u) << file.name << shown;
        else
            EXPECT_LE(lines.size(), 1u) << file.name << shown;
    }
}

} // namespace
