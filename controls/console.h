// The developer console: its line buffer and printing, the log sink, the command table and the running of a line.
// The window that shows it is in console_window.h.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A command's handler gets every argument of the line, the first being the command's name as typed.
using ConsoleHandler = void (*)(const std::vector<std::wstring>& arguments);
struct ConsoleCommand {
    ConsoleHandler handler = nullptr;
    std::wstring help;
};

// The buffer's limit in lines.
inline constexpr std::size_t consoleLineLimit = 500;

// Creates the console (its window when the program has a GUI) and registers find, list, find_all and clear.
// Main thread, once; a second call only empties the buffer.
void initConsole();

// Enters a command under its name lowered in A to Z, replacing an entry of that name; nothing for a null handler
// or an empty name. Main thread (start-up registers them all before any line runs).
void registerConsoleCommand(const std::wstring& name, ConsoleHandler handler, const std::wstring& help);
// The table in its order (names compared by code unit), for list/find and tests.
const std::vector<std::pair<std::wstring, ConsoleCommand>>& consoleCommands();
// The command's help through consolePrint, when it has one.
void printConsoleHelp(const std::wstring& name);

// Any thread. consolePrint ends the line; consolePrintString continues it unless the text ended with "\n". Printing
// only stores text: the main thread wraps it to the line view when it draws.
void consolePrint(std::wstring_view text);
void consolePrintString(std::wstring_view text);
// The log sink: decodes the log's UTF-8 and prints it with consolePrintString. Runs under the log lock, on any
// thread; it never logs.
void consoleLogSink(const char* text);
// Empties the buffer; the next print starts the new first line.
void clearConsoleLines();

// The buffer's lines as printed (before wrapping), oldest first. Any thread.
std::vector<std::wstring> consoleLines();
// The scroll state under the output lock: the line view shows the newest line minus (maximum - position).
struct ConsoleScroll {
    int position = 0;
    int maximum = 0;
};
ConsoleScroll consoleScroll();
void setConsoleScrollPosition(int position); // clamped to 0..maximum
// How many lines the view holds before the scroll maximum starts to grow (the window sets it when built).
void setConsoleVisibleLines(unsigned count);

// Splits a line end free text into the rows of a view `width` pixels wide, measuring each character once with
// `measure`. A row keeps at least one character.
void wrapConsoleText(std::wstring_view text, int width, const std::function<int(wchar_t)>& measure,
                     std::vector<std::wstring>& rows);

// Splits a command line into its arguments: spaces separate; a double quote groups up to the next one.
std::vector<std::wstring> splitConsoleArguments(std::wstring_view line);

// Runs one line: echoed with "> " when `echo` (passwords of upload_design and remote left out), split, and
// handed to the command of its first argument. Main thread.
void runConsoleCommand(const std::wstring& line, bool echo);
