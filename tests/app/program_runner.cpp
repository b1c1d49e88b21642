// Child processes for end-to-end tests: the program itself and a private Xvfb.
#include "tests/app/program_runner.h"

// Before Xlib: its macros (None, Bool) break the framework's templates.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

// Starts the program under test and a private Xvfb as child processes, and finds and closes
// windows on that display. Both constructors build an argument list and a merged environment, hand
// them to spawn and keep the reason in `why` if it fails, so a failed start shows up later and not
// as an exception. Both destructors end their child through waitFor. A RunningProgram's output
// goes to files in a temporary folder that is deleted with the object, so it has to be read before
// then. An XServer has a display name only once Xvfb has reported its number.
extern char** environ;

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

// Starts from this process's own variables and lets the changes win. An empty value removes the
// variable: {"DISPLAY", ""} leaves the child with no DISPLAY at all, not with an empty one.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Only the first '=' divides name from value, so "A=b=c" becomes A with the value "b=c".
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

// The pointers lead into the strings' own buffers, so `texts` must outlive the result and stay
// unchanged. The closing null is how the system finds the end of an argument or environment list.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// The child's id, or -1 with `why` saying what went wrong.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
    posix_spawn_file_actions_t* actions, std::string& why)
{
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    pid_t child = -1;
    // posix_spawnp returns the error number itself and does not report through errno. It looks
    // argv[0] up in PATH when the name has no slash, as with Xvfb.
    if (const int error = posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), envp.data())) {
        why = "cannot start " + arguments[0] + ": " + std::strerror(error);
        return -1;
    }
    if (child <= 0) {
        why = "cannot start " + arguments[0] + ": no process id";
        return -1;
    }
    return child;
}

// Reaps `pid` without blocking: 1 when it ended (`status` set), 0 while it runs, -1 when it is not our child.
int reap(pid_t pid, int& status)
{
    for (;;) {
        const pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid)
            return 1;
        if (result == 0)
            return 0;
        // A signal that interrupts the call is no answer about the child, so only that case goes
        // round again.
        if (errno != EINTR)
            return -1;
    }
}

// Ids of 0 or less would make waitpid wait for any child and kill signal a whole process group or every process
// we may signal, so they are refused here, the one place that waits and kills.
ProgramEnd waitFor(pid_t pid, std::chrono::seconds limit)
{
    // Returned as it stands for a refused id, a timeout or a child that cannot be waited for.
    // `ended` becomes true only after a real exit status was collected.
    ProgramEnd end;
    if (pid <= 0)
        return end;
    const auto deadline = Clock::now() + limit;
    int status = 0;
    int state = 0;
    // The child is asked before the clock is, so one that has already ended is reported properly
    // even with a limit of zero.
    while ((state = reap(pid, status)) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that it does not stay behind as a zombie. The status is
            // not used: running out of time counts as not having ended.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (state < 0)
        return end; // someone else reaped it: how it ended is unknown, never a success
    end.ended = true;
    // Ending by a signal counts as ended too and leaves exitCode untouched, so `ended` alone does
    // not mean success.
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
        // Waits in slices of 200 ms so that the deadline is looked at even while nothing arrives.
        // A timeout and an interrupted poll are treated alike.
        if (poll(&ready, 1, 200) <= 0)
            continue;
        char c = 0;
        // A read of zero bytes means that every write end is closed, so Xvfb has gone and no
        // number will come.
        if (read(fd, &c, 1) != 1)
            break;
        // Only the newline proves the number complete: '9', '9', newline gives "99", while digits
        // cut off before it are thrown away.
        if (c == '\n')
            return number;
        number += c;
    }
    return "";
}

std::string windowTitle(Display* display, ::Window window)
{
    // Xlib allocates the name, so it is copied and then released with XFree. A window without a
    // title gives an empty string.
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
    // Home, documents and data folders all point below the given home, so a run does not touch the
    // user's own files. An empty display or frame count is removed by mergedEnvironment. OpenAL
    // Soft's null driver does without a sound device.
    return {{"HOME", home.string()}, {"XDG_DOCUMENTS_DIR", (home / "Documents").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()}, {"DISPLAY", display}, {"QUORVANE_TEST_FRAMES", frames},
        {"ALSOFT_DRIVERS", "null"}};
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, const std::string& program)
{
    // The folder has to exist before the spawn, because the child opens both output files in it
    // before the program starts.
    outputFolder = makeTempDir("qvprogram");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, 1, (outputFolder / "stdout.txt").c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (outputFolder / "stderr.txt").c_str(), flags, 0644);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid = spawn(argv, mergedEnvironment(environment), &actions, why);
    posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram()
{
    // A program nobody waited for is killed almost at once by the limit of zero, and collected as
    // well.
    if (pid > 0)
        waitFor(pid, std::chrono::seconds(0));
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(outputFolder, ec);
}

ProgramEnd RunningProgram::wait(std::chrono::seconds limit)
{
    // A failed start becomes a test failure here, with the reason spawn left. A second wait on the
    // same object ends up here too.
    if (pid <= 0) {
        ADD_FAILURE() << "no program to wait for: " << (why.empty() ? "it was already waited for" : why);
        return {};
    }
    const ProgramEnd end = waitFor(pid, limit);
    // The system may give the number to another process once the child is collected. Forgetting it
    // keeps the destructor from waiting for or killing that one.
    pid = -1;
    return end;
}

std::string RunningProgram::output() const
{
    // All of standard output comes first, then all of standard error; their order in time is lost.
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
    // The read end, channel[0], stays here; Xvfb inherits the write end, channel[1], and is told
    // its number through -displayfd.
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
        mergedEnvironment({}), &actions, why);
    posix_spawn_file_actions_destroy(&actions);
    // This copy of the write end must go before reading starts. While it is open the pipe never
    // reports its end, and an Xvfb that dies early would cost the full 20 seconds.
    close(channel[1]);
    if (pid > 0) {
        const std::string number = readDisplayNumber(channel[0]);
        if (!number.empty())
            name = ":" + number;
    }
    close(channel[0]);
    // Xvfb may be running and still have no display name. Its id is kept in that case, so the
    // destructor ends it.
    if (name.empty())
        why = pid > 0 ? "Xvfb did not report a display"
                      : why + " (is the xvfb package there?)";
}

XServer::~XServer()
{
    if (pid <= 0)
        return;
    // Asked politely first, so that Xvfb can remove its lock file and socket. waitFor kills it if
    // it is still there after 10 seconds.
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
    // Only direct children of the root window are searched, and the title must match exactly. When
    // time runs out, the id stays zero, which is how a caller sees that nothing was found.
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
            // The list is Xlib's memory and is released on every pass; it is null when the root
            // has no children.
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
    // Builds the message a window manager sends when the user presses the close button, so the
    // program goes through its normal way of quitting instead of being cut off.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Says that the data are 32-bit items, which Xlib keeps in the long array data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window.id, False, NoEventMask, &event);
    XCloseDisplay(display); // flushes the request
}

}
