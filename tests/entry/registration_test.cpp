// The program's registrations: after them, every library that has code has installed its upward links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/upward_link.h"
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

} // namespace
