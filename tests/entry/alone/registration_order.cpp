// Each library's registration, in a program where nothing has registered yet: a link is installed by the
// registration of the library it names as its provider, by that one alone, and not before it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/network_messages.h"
#include "app/player_commands.h"
#include "entry/libraries.h"
#include "foundation/upward_link.h"
#include "tests/entry/folder_order.h"

namespace fs = std::filesystem;

namespace {

std::string providerOf(const UpwardLinkBase& link) { return link.provider() ? link.provider() : "no library"; }

// Runs as its own test process (CTest starts one per test), so no registration has happened before it.
TEST(RegistrationOneByOne, EachLibraryInstallsItsOwnLinksWhenItRegisters)
{
    // A link installed before any registration is installed at static initialisation, which stops as soon as its
    // file is no longer linked in, without anyone noticing.
    for (const UpwardLinkBase* link : UpwardLinkBase::all())
        EXPECT_FALSE(link->installed()) << link->name() << " is installed before any registration";

    std::set<std::string> registered;
    for (const LibraryRegistration& library : libraryRegistrations()) {
        library.registerLibrary();
        registered.insert(library.folder);
        for (const UpwardLinkBase* link : UpwardLinkBase::all()) {
            const bool ownerRegistered = link->provider() && registered.count(link->provider());
            EXPECT_EQ(link->installed(), ownerRegistered)
                << link->name() << " (provided by " << providerOf(*link) << ") after the registration of "
                << library.folder;
        }
    }
    EXPECT_FALSE(registered.empty()) << "the entry calls no registration";
}

TEST(RegistrationOneByOne, TheEntryRegistersEveryLibraryInFolderOrder)
{
    const std::vector<std::string> order = qvtest::folderOrder();
    std::set<std::string> listed;
    long previous = -1;
    for (const LibraryRegistration& library : libraryRegistrations()) {
        const auto at = std::find(order.begin(), order.end(), library.folder);
        ASSERT_NE(at, order.end()) << library.folder << " is not a folder of the order";
        const long index = at - order.begin();
        EXPECT_GT(index, previous) << library.folder << " registers out of folder order";
        previous = index;
        listed.insert(library.folder);
    }
    for (const std::string& folder : order) {
        const bool hasRegistration = fs::exists(fs::path(QV_SOURCE_DIR) / folder / (folder + "_library.h"));
        EXPECT_TRUE(!hasRegistration || listed.count(folder))
            << folder << " has a registration that the entry never calls";
    }
}

// The program's whole message table: every library's rows went in without a clash (a clash throws), and every
// command kind travels in a message that the host reads.
TEST(RegistrationOneByOne, EveryCommandTravelsInAMessageTheHostReads)
{
    for (const LibraryRegistration& library : libraryRegistrations())
        library.registerLibrary();
    ASSERT_FALSE(commandKinds().empty());
    for (const CommandKind* kind : commandKinds()) {
        bool read = false;
        for (const NetworkMessageRow& row : networkMessageRows())
            read |= row.id == kind->message && row.receiver == MessageSide::host;
        EXPECT_TRUE(read) << kind->name << " (by " << kind->owner << ") travels in " << int(kind->message)
                          << ", which the host does not read";
    }
    for (const NetworkMessageRow& row : networkMessageRows())
        EXPECT_TRUE(row.receiver == MessageSide::client || row.sender != MessageSender::host)
            << int(row.id) << ": a row on the host must say which players may send it";
    std::cout << describeNetworkMessages();
}

} // namespace
