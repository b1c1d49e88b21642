// The console's design-exchange commands over the online explorer.
#include "controls/console.h"
#include "controls/internal/console_handlers.h"
#include "controls/internal/online_explorer.h"
#include "foundation/save_file.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"

namespace {

COnlineExplorer standIn;

void printExplorerError() { consolePrint(L"  Error: " + onlineExplorer->getLastError()); }

// The design's file: its name reduced to the last part of any path it holds, kept inside the user's layouts.
std::string layoutFileName(const std::wstring& design)
{
    const size_t slash = design.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? design : design.substr(slash + 1);
    if (!isPlainFileName(name))
        return {};
    std::string file = toNarrow(name);
    if (!endsWithNoCase(file, ".xml"))
        file += ".xml";
    return file;
}

} // namespace

UpwardLink<COnlineExplorer> onlineExplorer("onlineExplorer", nullptr, standIn);

void listDesignsCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    std::vector<COnlineExplorer::DesignEntry> designs;
    if (!onlineExplorer->listPage(designs, parseUnsigned(arguments[1]), 0)) {
        printExplorerError();
        return;
    }
    for (const COnlineExplorer::DesignEntry& design : designs)
        consolePrint(design.name + L" (id " + std::to_wstring(design.id) + L")");
}

void downloadDesignCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    const long long known = onlineExplorer->findDesignId(toNarrow(arguments[1]));
    const unsigned id = known >= 0 ? unsigned(known) : parseUnsigned(arguments[1]);
    std::wstring storedAs;
    if (onlineExplorer->download(storedAs, id))
        consolePrint(L"  Downloaded design as " + storedAs);
    else
        printExplorerError();
}

void uploadDesignCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 4) {
        printCommandHelp(arguments);
        return;
    }
    if (!onlineExplorer->login(arguments[2], arguments[3])) {
        printExplorerError();
        return;
    }
    const std::string file = layoutFileName(arguments[1]);
    if (file.empty()) {
        consolePrint(L"  Error: A design is named by its file name alone");
        return;
    }
    std::wstring result;
    if (onlineExplorer->upload(result, perUserRoot() + "Script Data/Layouts/" + file))
        consolePrint(L"  Uploaded design");
    else
        printExplorerError();
}

void explorerCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 1) {
        printCommandHelp(arguments);
        return;
    }
    if (!onlineExplorer->showCommunityPage())
        printExplorerError();
}
