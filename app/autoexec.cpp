// Running autoexec.ini, or creating it on the first start.
#include "app/internal/autoexec.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/IShellControls.h"
#include "foundation/text_file.h"

const char* const autoexecTemplate =
    "//autoexec.ini\r\n//Add console commands to always be executed here, one per line\r\n\r\n";

void runAutoexec(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        std::ofstream(path, std::ios::binary) << autoexecTemplate;
        return;
    }
    std::vector<std::string> lines;
    if (!readTextLines(path, lines))
        return;
    shellControls->consolePrint(L"Auto-executing autoexec.ini");
    for (const std::string& line : lines)
        shellControls->runConsoleCommand(line);
}
