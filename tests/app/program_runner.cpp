// Child processes for end-to-end tests: the program itself and a private Xvfb.
#include "tests/app/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [key, value] : changes) {
        if (value.empty())
            merged.erase(key);
        else
            merged[key] = value;
    }
    std::vector<std::string> result;
    for (const auto& [key, value] : merged)
        result.push_back(key + "=" + value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

pid_t spawn(
    std::vector<std::string> arguments, std::vector<std::string> environment, posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return child;
}

ProgramEnd waitFor(pid_t pid, std::chrono::seconds limit)
{
    ProgramEnd end;
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end.ended = true;
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

// The display number Xvfb writes to its -displayfd pipe once it listens; empty after the time limit.
std::string readDisplayNumber(int fd)
{
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 200) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    return "";
}

std::string windowTitle(Display* display, ::Window window)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return "";
    std::string title = name;
    XFree(name);
    return title;
}

}

std::string programPath()
{
    return QV_PROGRAM_PATH;
}

std::map<std::string, std::string> homeEnvironment(
    const std::filesystem::path& home, const std::string& display, const std::string& frames)
{
    return {{"HOME", home.string()}, {"XDG_DOCUMENTS_DIR", (home / "Documents").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()}, {"DISPLAY", display}, {"QUORVANE_TEST_FRAMES", frames},
        {"ALSOFT_DRIVERS", "null"}};
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, const std::string& program)
{
    outputFolder = makeTempDir("qvprogram");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, 1, (outputFolder / "stdout.txt").c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (outputFolder / "stderr.txt").c_str(), flags, 0644);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid = spawn(argv, mergedEnvironment(environment), &actions);
    posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram()
{
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(outputFolder, ec);
}

ProgramEnd RunningProgram::wait(std::chrono::seconds limit)
{
    const ProgramEnd end = waitFor(pid, limit);
    pid = -1;
    return end;
}

std::string RunningProgram::output() const
{
    return standardOutput() + standardError();
}

std::string RunningProgram::standardOutput() const
{
    return readFileBytes(outputFolder / "stdout.txt");
}

std::string RunningProgram::standardError() const
{
    return readFileBytes(outputFolder / "stderr.txt");
}

XServer::XServer()
{
    int channel[2];
    if (pipe(channel) != 0) {
        why = "no pipe for Xvfb";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid = spawn({"Xvfb", "-displayfd", std::to_string(channel[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    "-noreset"},
        mergedEnvironment({}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (pid > 0) {
        const std::string number = readDisplayNumber(channel[0]);
        if (!number.empty())
            name = ":" + number;
    }
    close(channel[0]);
    if (name.empty())
        why = pid > 0 ? "Xvfb did not report a display" : "Xvfb could not be started (is the xvfb package there?)";
}

XServer::~XServer()
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitFor(pid, std::chrono::seconds(10));
}

XServer::Window XServer::waitForWindow(const std::string& title, std::chrono::seconds limit) const
{
    Display* display = XOpenDisplay(name.c_str());
    Window found;
    if (!display)
        return found;
    const auto deadline = Clock::now() + limit;
    while (!found.id && Clock::now() < deadline) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found.id; ++i) {
                XWindowAttributes attributes;
                if (windowTitle(display, children[i]) == title &&
                    XGetWindowAttributes(display, children[i], &attributes))
                    found = {children[i], attributes.width, attributes.height};
            }
            if (children)
                XFree(children);
        }
        if (!found.id)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    return found;
}

void XServer::closeWindow(const Window& window) const
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window.id, False, NoEventMask, &event);
    XCloseDisplay(display); // flushes the request
}

}
