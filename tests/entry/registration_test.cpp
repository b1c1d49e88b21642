// The program's registrations: after them, every library that has code has installed its upward links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <irrlicht/irrlicht.h>

#include "app/device_hooks.h"
#include "app/network_messages.h"
#include "foundation/class_pools.h"
#include "foundation/upward_link.h"
#include "render/resources/image_files.h"
#include "tests/entry/registered_libraries.h"

namespace fs = std::filesystem;

namespace {

bool hasCode(const std::string& folder)
{
    const fs::path path = fs::path(QV_SOURCE_DIR) / folder;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".cpp")
            return true;
    return false;
}

TEST(Registration, EveryLibraryWithCodeInstallsItsLinks)
{
    qvtest::registerLibrariesOnce();
    int checked = 0;
    for (const UpwardLinkBase* link : UpwardLinkBase::all()) {
        if (!link->provider() || !hasCode(link->provider()))
            continue; // nothing provides it yet: the program runs with its null default
        ++checked;
        EXPECT_TRUE(link->installed()) << link->name() << " is left at its null default by " << link->provider();
    }
    EXPECT_GT(checked, 0) << "no link was found: the registrations were not linked in";
}

// Every device start-up makes gets the renderer's checked image loader before anything loads: the engine's own PCX
// loader would overrun its buffer on this file, and its TGA probe reads a one-byte file at a negative offset.
TEST(Registration, AFreshDeviceLoadsImagesThroughTheCheckedLoader)
{
    qvtest::registerLibrariesOnce();
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    runDeviceCreatedHooks(device);
    std::string pcx = std::string("\x0A\x05\x01\x08", 4) + std::string(124, '\0') + std::string(64, char(0xFF));
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"overrun.pcx", pcx}, {"one.png", "x"}}) {
        std::string copy = bytes;
        irr::io::IReadFile* file =
            device->getFileSystem()->createMemoryReadFile(copy.data(), irr::s32(copy.size()), name, false);
        irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
        file->drop();
        EXPECT_TRUE(isPlaceholderImage(image)) << name;
        if (image)
            image->drop();
    }
    device->drop();
}

// With every library registered, a host reads none of the messages only a server sends (a client that sends a
// creation, a destruction, an object's update or the clock changes nothing there), a client none of those only
// clients send, and nobody the console's remote command.
TEST(Registration, EachSideReadsOnlyTheMessagesOfTheOtherSide)
{
    qvtest::registerLibrariesOnce();
    for (const uint8_t serverOnly : {120, 122, 123, 124, 125, 128, 129, 131, 137, 138, 140, 142, 143, 145, 148})
        EXPECT_EQ(findNetworkMessage(serverOnly, MessageSide::host), nullptr) << int(serverOnly);
    for (const uint8_t clientOnly : {114, 115, 116, 117, 118, 135, 139, 147})
        EXPECT_EQ(findNetworkMessage(clientOnly, MessageSide::client), nullptr) << int(clientOnly);
    for (const MessageSide side : {MessageSide::host, MessageSide::client})
        EXPECT_EQ(findNetworkMessage(144, side), nullptr);
    EXPECT_NE(findNetworkMessage(113, MessageSide::host), nullptr) << "the network library's own rows";
    EXPECT_NE(findNetworkMessage(113, MessageSide::client), nullptr);
}

// A link named after a folder that does not exist would never be checked.
TEST(Registration, EveryProviderIsALibraryFolder)
{
    qvtest::registerLibrariesOnce();
    const std::string order = " " QV_FOLDER_ORDER " ";
    for (const UpwardLinkBase* link : UpwardLinkBase::all()) {
        if (!link->provider())
            continue;
        EXPECT_NE(order.find(std::string(" ") + link->provider() + " "), std::string::npos)
            << link->name() << " names " << link->provider();
    }
}

// The first part of the path that names a library folder: "../universe/hulled.h" and "/src/universe/hulled.h" both
// give "universe" (the compiler may see either form).
std::string libraryFolderOf(const std::string& file)
{
    const std::string order = " " QV_FOLDER_ORDER " ";
    for (const fs::path& part : fs::path(file))
        if (order.find(" " + part.string() + " ") != std::string::npos)
            return part.string();
    return {};
}

// The file's code without its line comments (an example in a comment names nothing the build uses).
std::string codeOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string code, line;
    while (std::getline(in, line))
        code += line.substr(0, line.find("//")) + "\n";
    return code;
}

// A library lists the classes it owns: an entry defined in one folder and listed by another's registration would
// let a lower library hold a higher one's pool again.
TEST(Registration, EachLibraryListsOnlyThePooledClassesItDefines)
{
    qvtest::registerLibrariesOnce();
    const std::vector<RegisteredPool>& pools = registeredPooledClasses();
    ASSERT_FALSE(pools.empty()) << "no pooled class was registered";
    for (const RegisteredPool& pool : pools) {
        EXPECT_EQ(libraryFolderOf(pool.entry->definedIn), pool.library)
            << pool.entry->name << " is defined in " << pool.entry->definedIn;
        EXPECT_NE(std::string(pool.library), "foundation") << pool.entry->name;
    }
}

// The foundation keeps the pools but names none of the classes above it: a table or an entry there for a higher
// library's class is the shape this check refuses.
TEST(Registration, FoundationNamesNoPooledClassOfALibraryAboveIt)
{
    qvtest::registerLibrariesOnce();
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(fs::path(QV_SOURCE_DIR) / "foundation"))
        if (item.path().extension() == ".h" || item.path().extension() == ".cpp")
            files.push_back(item.path());
    ASSERT_FALSE(files.empty());
    for (const RegisteredPool& pool : registeredPooledClasses()) {
        const std::regex word("\\b" + std::string(pool.entry->name) + "\\b");
        for (const fs::path& file : files)
            EXPECT_FALSE(std::regex_search(codeOf(file), word))
                << file.filename().string() << " names " << pool.entry->name << " of " << pool.library;
    }
}

} // namespace
