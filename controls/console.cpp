// The console's line buffer, printing, log sink, command table and command runner, and its four built-in
// commands. Printing runs on any thread and only stores text; wrapping is the line view's, on the main thread.
#include "controls/console.h"

#include <algorithm>

#include "controls/console_window.h"
#include "controls/internal/console_buffer.h"
#include "foundation/text_convert.h"

namespace {

// The table outlives every caller: built on first use, never destroyed before the program's end.
std::vector<std::pair<std::wstring, ConsoleCommand>>& commandTable()
{
    static auto* table = new std::vector<std::pair<std::wstring, ConsoleCommand>>();
    return *table;
}

std::wstring lowerAtoZ(std::wstring_view text)
{
    std::wstring lowered(text);
    for (wchar_t& c : lowered)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return lowered;
}

// Character order, a name that is a prefix of another first (command names are plain ASCII).
bool nameBefore(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

const ConsoleCommand* findCommand(std::wstring_view typed)
{
    const std::wstring name = lowerAtoZ(typed);
    auto& table = commandTable();
    auto at = std::lower_bound(table.begin(), table.end(), name,
                               [](const auto& entry, const std::wstring& n) { return nameBefore(entry.first, n); });
    return at != table.end() && at->first == name ? &at->second : nullptr;
}

// With the lock held.
void startConsoleLine(ConsoleBuffer& buffer)
{
    buffer.lines.emplace_back();
    buffer.lines.back().serial = buffer.nextSerial++;
    if (buffer.lines.size() > consoleLineLimit) {
        buffer.lines.pop_front();
        // A view scrolled back stays on its text; a view at the newest line follows it.
        if (buffer.scrollPosition < buffer.scrollMaximum)
            buffer.scrollPosition = std::max(buffer.scrollPosition - 1, 0);
    } else if (buffer.lines.size() > buffer.visibleLines) {
        ++buffer.scrollMaximum;
        ++buffer.scrollPosition;
    }
}

void print(std::wstring_view text, bool endLine)
{
    Mutex& lock = consoleOutputLock();
    MutexLock hold(lock);
    ConsoleBuffer& buffer = consoleBuffer();
    if (buffer.newLinePending)
        startConsoleLine(buffer);
    if (text.empty())
        return; // the pending flag stays as it was

    const bool endsWithLineEnd = text.back() == L'\n';
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(L'\n', start);
        const size_t stop = end == std::wstring_view::npos ? text.size() : end;
        ConsoleLine& line = buffer.lines.back();
        line.text.append(text.substr(start, stop - start));
        line.changed = true;
        if (end == std::wstring_view::npos || end + 1 >= text.size())
            break;
        startConsoleLine(buffer);
        start = end + 1;
    }
    if (endLine) {
        if (endsWithLineEnd)
            startConsoleLine(buffer);
        buffer.newLinePending = true;
    } else {
        buffer.newLinePending = endsWithLineEnd;
    }
}

void printCommand(const std::wstring& name, const ConsoleCommand& command)
{
    consolePrintString(name + L"\n");
    if (!command.help.empty()) {
        consolePrintString(L"  ");
        consolePrint(command.help);
    }
}

void listCommands(const std::vector<std::wstring>&)
{
    for (const auto& [name, command] : commandTable())
        printCommand(name, command);
}

// "find" needs one of the words in a name, "find_all" every one; they differ by the typed name's length.
void findCommands(const std::vector<std::wstring>& arguments)
{
    if (arguments.size() < 2) {
        printConsoleHelp(arguments.front());
        return;
    }
    const bool any = arguments.front().size() == 4;
    bool found = false;
    for (const auto& [name, command] : commandTable()) {
        const auto contains = [&name = name](const std::wstring& word) {
            return name.find(word) != std::wstring::npos;
        };
        const bool match = any ? std::any_of(arguments.begin() + 1, arguments.end(), contains)
                               : std::all_of(arguments.begin() + 1, arguments.end(), contains);
        if (match) {
            printCommand(name, command);
            found = true;
        }
    }
    if (!found)
        consolePrintString(L"No functions found\n");
}

void clearCommand(const std::vector<std::wstring>&) { clearConsoleLines(); }

// The echo of a line whose password must not reach the screen or the log: the arguments without it.
std::wstring echoText(const std::wstring& line)
{
    const std::vector<std::wstring> arguments = splitConsoleArguments(line);
    if (arguments.empty())
        return line;
    const std::wstring name = lowerAtoZ(arguments.front());
    size_t secret = 0;
    if (name == L"upload_design")
        secret = 3;
    else if (name == L"remote")
        secret = 1;
    if (secret == 0)
        return line;
    std::wstring text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i == secret)
            continue;
        if (!text.empty())
            text += L' ';
        const bool quote = arguments[i].find(L' ') != std::wstring::npos;
        text += quote ? L"\"" + arguments[i] + L"\"" : arguments[i];
    }
    return text;
}

} // namespace

Mutex& consoleOutputLock()
{
    static Mutex* lock = new Mutex();
    return *lock;
}

ConsoleBuffer& consoleBuffer()
{
    static auto* buffer = new ConsoleBuffer();
    return *buffer;
}

void initConsole()
{
    clearConsoleLines();
    createConsoleWindow();
    registerConsoleCommand(L"find", findCommands,
                           L"find ... - Searches for all functions containing any of the arguments");
    registerConsoleCommand(L"list", listCommands, L"list - Lists all functions available in the console");
    registerConsoleCommand(L"find_all", findCommands,
                           L"find_all ... - Searches for all functions containing all of the arguments");
    registerConsoleCommand(L"clear", clearCommand, L"clear - Erases all lines in the console's memory");
}

void registerConsoleCommand(const std::wstring& name, ConsoleHandler handler, const std::wstring& help)
{
    if (!handler || name.empty())
        return;
    const std::wstring key = lowerAtoZ(name);
    auto& table = commandTable();
    auto at = std::lower_bound(table.begin(), table.end(), key,
                               [](const auto& entry, const std::wstring& n) { return nameBefore(entry.first, n); });
    if (at != table.end() && at->first == key)
        at->second = {handler, help};
    else
        table.insert(at, {key, {handler, help}});
}

const std::vector<std::pair<std::wstring, ConsoleCommand>>& consoleCommands() { return commandTable(); }

void printConsoleHelp(const std::wstring& name)
{
    if (const ConsoleCommand* command = findCommand(name); command && !command->help.empty())
        consolePrint(command->help);
}

void consolePrint(std::wstring_view text) { print(text, true); }
void consolePrintString(std::wstring_view text) { print(text, false); }

void consoleLogSink(const char* text)
{
    if (text && *text)
        consolePrintString(toWide(text));
}

void clearConsoleLines()
{
    MutexLock hold(consoleOutputLock());
    ConsoleBuffer& buffer = consoleBuffer();
    buffer.lines.clear();
    buffer.newLinePending = true;
}

std::vector<std::wstring> consoleLines()
{
    MutexLock hold(consoleOutputLock());
    std::vector<std::wstring> texts;
    for (const ConsoleLine& line : consoleBuffer().lines)
        texts.push_back(line.text);
    return texts;
}

ConsoleScroll consoleScroll()
{
    MutexLock hold(consoleOutputLock());
    return {consoleBuffer().scrollPosition, consoleBuffer().scrollMaximum};
}

void setConsoleScrollPosition(int position)
{
    MutexLock hold(consoleOutputLock());
    ConsoleBuffer& buffer = consoleBuffer();
    buffer.scrollPosition = std::clamp(position, 0, buffer.scrollMaximum);
}

void setConsoleVisibleLines(unsigned count)
{
    MutexLock hold(consoleOutputLock());
    consoleBuffer().visibleLines = count;
}

void wrapConsoleText(std::wstring_view text, int width, const std::function<int(wchar_t)>& measure,
                     std::vector<std::wstring>& rows)
{
    rows.clear();
    std::vector<int> widths(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        widths[i] = measure(text[i]);
    size_t start = 0;
    int sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        sum += widths[i];
        if (sum <= width)
            continue;
        // The row ends before the character preceding the one that overflowed, and keeps one at least.
        size_t cut = i > start ? i - 1 : i;
        if (cut <= start)
            cut = start + 1;
        rows.emplace_back(text.substr(start, cut - start));
        start = cut;
        sum = 0;
        for (size_t k = start; k <= i; ++k)
            sum += widths[k];
    }
    if (start < text.size() || rows.empty())
        rows.emplace_back(text.substr(start));
}

std::vector<std::wstring> splitConsoleArguments(std::wstring_view line)
{
    std::vector<std::wstring> arguments;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == L' ') {
            ++i;
            continue;
        }
        std::wstring argument;
        while (i < line.size() && line[i] != L' ') {
            if (line[i] != L'"') {
                argument += line[i++];
                continue;
            }
            // A quoted group: the opening quote stays, the group runs to the next quote, which is dropped and
            // ends the argument.
            argument += line[i++];
            while (i < line.size() && line[i] != L'"')
                argument += line[i++];
            if (i < line.size())
                ++i;
            break;
        }
        arguments.push_back(std::move(argument));
    }
    for (std::wstring& argument : arguments) {
        if (!argument.empty() && argument.front() == L'"')
            argument.erase(0, 1);
        if (std::all_of(argument.begin(), argument.end(), [](wchar_t c) { return c == L'"'; }))
            argument.clear();
    }
    return arguments;
}

void runConsoleCommand(const std::wstring& line, bool echo)
{
    if (echo)
        consolePrint(L"> " + echoText(line));
    const std::vector<std::wstring> arguments = splitConsoleArguments(line);
    if (arguments.empty())
        return;
    if (const ConsoleCommand* command = findCommand(arguments.front())) {
        command->handler(arguments);
        return;
    }
    consolePrint(L"Unrecognized console commmand \"" + arguments.front() + L"\"");
}
