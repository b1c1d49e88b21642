// The console's design-exchange commands over the online explorer.
#include "controls/console.h"
#include "controls/internal/console_handlers.h"
#include "controls/online_explorer.h"
#include "foundation/save_file.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"

namespace {

// Lets the player list, download and upload ship designs from the console. Each handler checks its
// argument count, asks the onlineExplorer link for an instance, and then makes its calls on that.
// A null instance and a failed call both end in printExplorerError, which picks its text by
// whether there is an instance to ask.
OnlineExplorerAccess noExplorer;

void printExplorerError(const IOnlineExplorer* explorer)
{
    // Must run straight after the failed call, since the text comes from the explorer's last
    // error. A null explorer has none to give, so a fixed sentence is printed instead.
    consolePrint(L"  Error: " + (explorer ? toWide(explorer->getLastError())
                                          : std::wstring(L"The online design exchange is not available")));
}

// The design's file: its name reduced to the last part of any path it holds, kept inside the user's layouts.
std::string layoutFileName(const std::wstring& design)
{
    const size_t slash = design.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? design : design.substr(slash + 1);
    // An empty result means the name was refused, and the caller must test for it before building
    // a path. The check runs on the last part only: "ships/Scout" is judged as "Scout" and becomes
    // "Scout.xml".
    if (!isPlainFileName(name))
        return {};
    std::string file = toNarrow(name);
    // The extension is matched without regard to case, so "Scout.XML" is left alone and does not
    // become "Scout.XML.xml".
    if (!endsWithNoCase(file, ".xml"))
        file += ".xml";
    return file;
}

} // namespace

UpwardLink<OnlineExplorerAccess> onlineExplorer("onlineExplorer", "net", noExplorer);

void listDesignsCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    IOnlineExplorer* explorer = onlineExplorer->getInstance(false);
    std::vector<OnlineDesign> designs;
    // The order matters: the null test guards the call, and either failure lands in the same
    // branch.
    if (!explorer || !explorer->listPage(designs, parseUnsigned(arguments[1]), 0)) {
        printExplorerError(explorer);
        return;
    }
    for (const OnlineDesign& design : designs)
        consolePrint(design.name + L" (id " + std::to_wstring(design.id) + L")");
}

void downloadDesignCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    IOnlineExplorer* explorer = onlineExplorer->getInstance(false);
    if (!explorer) {
        printExplorerError(explorer);
        return;
    }
    const long long known = explorer->findDesignId(toNarrow(arguments[1]));
    // A negative result means no design has that name, and only then is the text read as an id. A
    // design named "42" is therefore found before the design whose id is 42.
    const unsigned id = known >= 0 ? unsigned(known) : parseUnsigned(arguments[1]);
    std::string storedAs;
    if (explorer->download(storedAs, id, nullptr))
        consolePrint(L"  Downloaded design as " + toWide(storedAs));
    else
        printExplorerError(explorer);
}

void uploadDesignCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 4) {
        printCommandHelp(arguments);
        return;
    }
    IOnlineExplorer* explorer = onlineExplorer->getInstance(false);
    // Logging in comes before the file name is looked at, so a bad login is reported first.
    if (!explorer || !explorer->login(toNarrow(arguments[2]), toNarrow(arguments[3]))) {
        printExplorerError(explorer);
        return;
    }
    const std::string file = layoutFileName(arguments[1]);
    if (file.empty()) {
        consolePrint(L"  Error: A design is named by its file name alone");
        return;
    }
    if (explorer->upload(nullptr, perUserRoot() + "Script Data/Layouts/" + file))
        consolePrint(L"  Uploaded design");
    else
        printExplorerError(explorer);
}

void explorerCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 1) {
        printCommandHelp(arguments);
        return;
    }
    // There is no instance to question when this fails, hence the null.
    if (!onlineExplorer->getInstance(true))
        printExplorerError(nullptr);
}
