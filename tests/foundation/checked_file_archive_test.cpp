// The engine's file opens through the checked archive: a named pipe, a device, a folder, an empty or oversized file
// gives one line and an empty file at once, never a hang.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/checked_file_archive.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

namespace fs = std::filesystem;

namespace {

// Runs the engine with its null video driver against a temporary folder of real files, links,
// named pipes and folders, and checks what its file system returns once the checked archive is
// added. SetUp creates the device, pipe and link plant entries and return their paths, and
// TearDown drops the device before it deletes the folder. Both tests open their paths on a
// TestThread and join it before they read the captured log. The file system belongs to the device,
// so files is usable just while the device lives.
class CheckedFileArchive : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        files = device->getFileSystem();
    }
    void TearDown() override
    {
        // A failed assertion in SetUp leaves device null, and TearDown still runs.
        if (device)
            device->drop();
        fs::remove_all(dir);
    }
    std::string at(const char* name) const { return (dir / name).string(); }
    std::string pipe(const char* name) const
    {
        // EXPECT, not ASSERT: a fatal assertion can't be used in a function that returns a value.
        EXPECT_EQ(mkfifo(at(name).c_str(), 0600), 0);
        return at(name);
    }
    std::string link(const char* name, const std::string& target) const
    {
        fs::create_symlink(target, at(name));
        return at(name);
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::io::IFileSystem* files = nullptr;
    // The test framework builds a new fixture for each test, so each one starts with a folder of
    // its own.
    fs::path dir = qvtest::makeTempDir("qvarchive");
};

} // namespace

TEST_F(CheckedFileArchive, OnlyBoundedRegularFilesReachTheEngine)
{
    qvtest::writeFileBytes(dir / "ship.png", "png bytes");
    qvtest::writeFileBytes(dir / "empty.png", "");
    qvtest::writeFileBytes(dir / "huge.png", std::string(100, 'x'));
    fs::create_directory(dir / "folder.png");
    // Building the table also creates the pipes and links, in row order. problem and size are
    // separate checks: a refused path still gives a file object, of size 0, while a path that
    // doesn't exist gives null and no line.
    struct Case {
        std::string path;
        const char* problem; // null: no line
        long size; // -1: no file (the engine fails as before)
    } cases[] = {
        {at("ship.png"), nullptr, 9},
        {link("ship link.png", at("ship.png")), nullptr, 9},
        {at("nothing.png"), nullptr, -1},
        {pipe("pipe.png"), "is not a regular file", 0},
        {link("pipe link.png", at("pipe.png")), "is not a regular file", 0},
        {"/dev/zero", "is not a regular file", 0},
        {link("zero.png", "/dev/zero"), "is not a regular file", 0},
        {at("folder.png"), "is not a regular file", 0},
        {at("empty.png"), "is empty", 0},
        {at("huge.png"), "is too large", 0},
    };
    // The limit of 64 bytes lies between the 9 bytes of ship.png and the 100 of huge.png.
    irr::io::IFileArchive* archive = createCheckedFileArchive(files, 64);
    ASSERT_TRUE(files->addFileArchive(archive)); // takes our reference
    for (const Case& c : cases) {
        qvtest::LogCapture log;
        irr::io::IReadFile* file = nullptr;
        qvtest::TestThread([&] { file = files->createAndOpenFile(c.path.c_str()); }).join();
        EXPECT_EQ(file != nullptr, c.size >= 0) << c.path;
        if (file) {
            EXPECT_EQ(file->getSize(), c.size) << c.path;
            EXPECT_EQ(std::string(file->getFileName().c_str()), files->getAbsolutePath(c.path.c_str()).c_str());
            // createAndOpenFile hands its caller a reference, which has to be dropped.
            file->drop();
        }
        const std::vector<std::string> lines = log.lines();
        // Fatal on a mismatch, because lines[0] is read below.
        ASSERT_EQ(lines.size(), c.problem ? 1u : 0u) << c.path << ": " << log.text();
        if (c.problem) {
            EXPECT_NE(lines[0].find(c.path), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
        }
    }
}

// The engine's own loaders ask the archive before they would open the path: a texture, a mesh and an .obj's
// material library that are named pipes give a line each and fail at once.
TEST_F(CheckedFileArchive, EngineLoadersNeverOpenAPipe)
{
    addCheckedFileArchive(files);
    const std::string texture = pipe("hull.png");
    const std::string mesh = pipe("hull.obj");
    // The .obj itself is a regular file with one triangle; its first line sends the loader on to
    // pipe.mtl, the pipe made next.
    qvtest::writeFileBytes(dir / "frame.obj", "mtllib pipe.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    pipe("pipe.mtl");
    qvtest::LogCapture log;
    qvtest::TestThread([&] {
        EXPECT_EQ(device->getVideoDriver()->getTexture(texture.c_str()), nullptr);
        EXPECT_EQ(device->getSceneManager()->getMesh(mesh.c_str()), nullptr);
        device->getSceneManager()->getMesh(at("frame.obj").c_str());
    }).join();
    const std::string text = log.text();
    EXPECT_NE(text.find("hull.png\" is not a regular file"), std::string::npos) << text;
    EXPECT_NE(text.find("hull.obj\" is not a regular file"), std::string::npos) << text;
    EXPECT_NE(text.find("pipe.mtl\" is not a regular file"), std::string::npos) << text;
}
