// Every descriptor loader of the renderer on untrusted bytes: over-long lines, no line end at the end, NUL bytes,
// CR LF ends, a file past the size bound and junk. Each loader reads them through the shared line loop and goes on:
// an over-long line costs its file one Ln001 line, never a crash, a stall or a megabyte-long message.
#include <gtest/gtest.h>

#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "render/particles/internal/special_fx.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/ship_sets.h"
#include "render/view/empire_images.h"
#include "tests/render/render_fixture.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"

namespace {

class HostileDescriptors : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        loadGraphicsResources();
    }
    void TearDown() override
    {
        unloadShipSets();
        unloadEmpireImageLists();
        RenderTest::TearDown();
    }
};

struct Loader {
    const char* name;
    const char* file; // the descriptor's path under the data folder
    void (*load)(const std::string& path);
};

const Loader loaders[] = {
    {"materials", "Materials/materials.txt", [](const std::string& p) { loadMaterialDescriptors(p); }},
    {"shaders", "Materials/shaders.txt", [](const std::string& p) { loadShaderDescriptors(p, false); }},
    {"models", "Models/models.txt", [](const std::string& p) { loadModelDescriptors(p); }},
    {"special effects", "Game Data/SpecialFX.txt", [](const std::string& p) { loadSpecialFX(p); }},
    {"empire flags", "Game Data/flags.txt", [](const std::string& p) { loadEmpireFlags(p); }},
    {"ship sets", "Game Data/ShipSets/Hostile.txt", [](const std::string& p) { loadShipSets(p); }},
};

TEST_F(HostileDescriptors, EveryLoaderTakesUntrustedBytesAndGoesOn)
{
    const std::string nul(3, '\0');
    const std::string longLine = "Key: " + std::string(20000, 'x');
    struct Bytes {
        const char* kind;
        std::string bytes;
        bool overLong; // the file's one Ln001 line is expected
    };
    std::vector<Bytes> cases = {
        {"over-long lines", "A: 1\n" + longLine + "\r\n" + std::string(5000, 'y'), true},
        {"no line end at the end", "A: 1\nB: 2", false},
        {"NUL bytes", std::string(40, '/') + "\nA: " + nul + "\nB" + nul + ": 1\n" + nul + "\n", false},
        {"CR LF ends", "A: 1\r\nB: 2\r\n\r\n", false},
        {"past the size bound", std::string(textFileSizeLimit + 1, 'a'), false},
    };
    for (const qvtest::JunkFile& junk : qvtest::junkFiles())
        cases.push_back({junk.kind, junk.bytes, false});
    for (const Loader& loader : loaders) {
        for (const Bytes& c : cases) {
            SCOPED_TRACE(std::string(loader.name) + ", " + c.kind);
            write(loader.file, c.bytes);
            qvtest::LogCapture log;
            loader.load(loader.file);
            const std::string ln = std::string(loader.file) + "(2) error Ln001: Skipped 2 line(s) longer than 4096 "
                                   "characters\n";
            EXPECT_EQ(log.text().find(ln) != std::string::npos, c.overLong) << log.text().substr(0, 2000);
            for (const std::string& line : log.lines())
                EXPECT_LT(line.size(), size_t(logLineBufferSize)) << "no line is cut at the log's buffer";
            unloadShipSets();
            unloadEmpireImageLists();
        }
    }
}

}
