// The console's output and command table. The console window comes with the in-game controls; the output is
// kept so that it can show what was printed before it opened.
#include "controls/console.h"

#include <irrlicht/IGUIStaticText.h>

#include <deque>
#include <map>
#include <sstream>

#include "app/config_settings.h"
#include "app/process_state.h"
#include "controls/profiler_commands.h"
#include "foundation/mutex.h"
#include "foundation/paths.h"
#include "foundation/text_convert.h"

namespace {

constexpr std::size_t maxLines = 512;

// The console output lock: log lines arrive from any thread.
Mutex outputLock;
std::deque<std::wstring> output;
std::map<std::string, ConsoleCommand> commands; // main thread only

void showFps(const std::vector<std::string>&)
{
    if (fpsText)
        fpsText->setVisible(!fpsText->isVisible());
}

void antiAlias(const std::vector<std::string>& arguments)
{
    if (!arguments.empty())
        configSettings.bAntiAlias = lowerAscii(arguments[0]) != "false"; // the config file's flag rule
    consolePrint(std::wstring(L"cl_antialias ") + (configSettings.bAntiAlias ? L"true" : L"false"));
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

}

void initConsole()
{
    MutexLock lock(outputLock);
    output.clear();
}

void registerConsoleCommands()
{
    addConsoleCommand("cl_showfps", showFps);
    addConsoleCommand("cl_antialias", antiAlias);
    registerProfilerCommands();
}

void addConsoleCommand(const std::string& name, ConsoleCommand command)
{
    commands[lowerAscii(name)] = command;
}

void consolePrint(const std::wstring& line)
{
    MutexLock lock(outputLock);
    output.push_back(line);
    if (output.size() > maxLines)
        output.pop_front();
}

void consoleLogSink(const char* text)
{
    std::wistringstream lines(toWide(text));
    for (std::wstring line; std::getline(lines, line);)
        if (!line.empty())
            consolePrint(line);
}

std::vector<std::wstring> consoleLines(std::size_t count)
{
    MutexLock lock(outputLock);
    const std::size_t first = output.size() > count ? output.size() - count : 0;
    return {output.begin() + std::ptrdiff_t(first), output.end()};
}

void runConsoleCommand(const std::string& line, int)
{
    std::vector<std::string> arguments = words(line);
    if (arguments.empty())
        return;
    const std::string name = lowerAscii(arguments.front());
    arguments.erase(arguments.begin());
    const auto command = commands.find(name);
    if (command == commands.end()) {
        consolePrint(L"Unknown command: " + toWide(name));
        return;
    }
    command->second(arguments);
}
