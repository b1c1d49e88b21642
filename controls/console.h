// The developer console: its output lines, its log sink and its command runner.
#pragma once
#include <string>
#include <vector>

// A console command: the words after the command's name.
using ConsoleCommand = void (*)(const std::vector<std::string>& arguments);

// Creates the console with its built-in commands. Main thread, once.
void initConsole();
// Registers the game's commands (cl_showfps, cl_antialias).
void registerConsoleCommands();
// Adds or replaces a command; names are matched without regard to letter case.
void addConsoleCommand(const std::string& name, ConsoleCommand command);

// Appends a line to the console's output. Any thread.
void consolePrint(const std::wstring& line);
// The log sink that copies every log line into the console (runs under the log lock: it never logs).
void consoleLogSink(const char* text);
// The newest lines, oldest first, at most `count` of them.
std::vector<std::wstring> consoleLines(std::size_t count);

// Runs one command line: the first word names the command, the rest are its arguments. An unknown command is
// reported on the console. `flags` is reserved for the command's origin (0: typed or autoexec.ini).
void runConsoleCommand(const std::string& line, int flags = 0);
