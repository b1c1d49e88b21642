// The real program in a quick-start game with a test mod over the base game (its files written into the per-user
// folder of a temporary home), and its log read while it runs.
#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"

namespace qvtest {

class ModGameProgram {
public:
    // `files`: paths inside the mod and their text; `environment`: variables over the test's own.
    ModGameProgram(const std::string& display, const std::string& programFile, const std::string& mod,
                   const std::vector<std::pair<std::filesystem::path, std::string>>& files,
                   const std::map<std::string, std::string>& environment);

    RunningProgram& program() { return *running; }
    const std::filesystem::path& homePath() const { return home.path(); }
    // Waits at most `limit` for the text in the log; the log as last read stays in log().
    bool logged(const std::string& text, std::chrono::seconds limit);
    const std::string& log() const { return lastLog; }
    // The log read again now.
    const std::string& readLog();

private:
    TempHome home;
    std::filesystem::path root;
    std::unique_ptr<RunningProgram> running;
    std::string lastLog;
};

}
