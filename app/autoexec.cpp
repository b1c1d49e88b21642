// Running autoexec.ini, or creating it on the first start.
#include "app/internal/autoexec.h"

#include <vector>

#include "app/IShellControls.h"
#include "foundation/log.h"
#include "foundation/safe_files.h"
#include "foundation/text_file.h"

// Written only when the user has no autoexec.ini yet; CRLF line ends.
const char* const autoexecTemplate =
    "//autoexec.ini\r\n//Add console commands to always be executed here, one per line\r\n\r\n";

// Runs the user's start-up commands. A missing file is created from the template and nothing runs
// on that start; an unusable path is logged and skipped. Otherwise every line, blank ones
// included, goes to the console in file order.
void runAutoexec(const std::string& path)
{
    FileProblem problem = FileProblem::none;
    switch (ensureUserFile(path, autoexecTemplate, problem)) {
    case UserFileState::created: return; // only comments in it
    case UserFileState::unusable: logError("autoexec.ini %s: it is not run\n", describeFileProblem(problem)); return;
    case UserFileState::present: break;
    }
    std::vector<std::string> lines;
    if (!readTextLines(path, lines))
        return;
    shellControls->consolePrint(L"Auto-executing autoexec.ini");
    for (const std::string& line : lines)
        shellControls->runConsoleCommand(line);
}
