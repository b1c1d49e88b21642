/*
 * Runs the program on a quick-start game with one mod and polls its log for text. The constructor
 * writes the mod under a temporary home before it starts the program, so the files are there from
 * the program's first moment. From then on each look reads the whole log again and replaces the
 * text kept for the caller.
 */
#include "tests/support/mod_game_program.h"

#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/wait_until.h"

namespace qvtest {

ModGameProgram::ModGameProgram(const std::string& display, const std::string& programFile, const std::string& mod,
                               const std::vector<std::pair<std::filesystem::path, std::string>>& files,
                               const std::map<std::string, std::string>& environment)
    : root(home.path() / "Documents/My Games/Quorvane")
{
    const std::filesystem::path folder = root / "Mods" / mod;
    writeFileBytes(folder / "modinfo.txt", "Name: " + mod + "\n");
    // Written after modinfo.txt, so an entry of that name replaces the plain one.
    for (const auto& [path, text] : files)
        writeFileBytes(folder / path, text);
    auto variables = homeEnvironment(home.path(), display);
    // The caller's values come last and win over the home's.
    for (const auto& [name, value] : environment)
        variables[name] = value;
    // `running` is declared after `home` and so destroyed first: the program is stopped before its
    // home goes.
    running = std::make_unique<RunningProgram>(std::vector<std::string>{"-quickstart", "+mod", mod, "-verbose"},
                                               variables, programFile);
}

bool ModGameProgram::logged(const std::string& text, std::chrono::seconds limit)
{
    return waitUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return readLog().find(text) != std::string::npos;
    }, limit);
}

const std::string& ModGameProgram::readLog()
{
    lastLog = readFileBytes(root / "log.txt");
    return lastLog;
}

}
