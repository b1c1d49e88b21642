// The private Xvfb of end-to-end tests: started on a display it picks itself, and its windows found by title.
#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <thread>

#include "tests/support/child_process.h"

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

// The display number Xvfb writes to its -displayfd pipe once it listens; empty after the time limit.
std::string readDisplayNumber(int fd)
{
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // Waiting in slices of 200 ms lets the loop look at the deadline again. A timeout and a
        // failed or interrupted poll are both simply retried.
        if (poll(&ready, 1, 200) <= 0)
            continue;
        char c = 0;
        // A read of 0 bytes means that every write end is closed, as when Xvfb has exited, so a
        // failed start is noticed without waiting out the 20 seconds.
        if (read(fd, &c, 1) != 1)
            break;
        // Only the newline completes the number: "12" followed by the end of the pipe gives an
        // empty result, not display 12.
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
    // Xlib allocates the name, so it is copied before XFree releases it.
    std::string title = name;
    XFree(name);
    return title;
}

// The first top-level window with the title; id 0 when there is none.
XServer::Window findWindow(Display* display, const std::string& title)
{
    XServer::Window found;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // This lists only direct children of the root, in stacking order from the bottom up. Of two
    // windows with the same title the lower one is found, and a window that a window manager had
    // put inside a frame would not be.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count && !found.id; ++i) {
        XWindowAttributes attributes;
        if (windowTitle(display, children[i]) == title && XGetWindowAttributes(display, children[i], &attributes))
            found = {children[i], attributes.width, attributes.height};
    }
    if (children)
        XFree(children);
    return found;
}

}

bool xServerRequired()
{
    const char* value = std::getenv("QV_TESTS_NEED_X");
    // Unset, empty and "0" mean no; any other text, even "no", means yes.
    return value && *value && std::string(value) != "0";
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
    // The child keeps only the write end, whose number it is given on its command line.
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // With -displayfd the server chooses a free display and reports it, so test programs running
    // side by side do not clash. With -noreset it does not reset itself when its last client
    // disconnects, as happens when waitForWindow closes its connection.
    pid = spawnChild({"Xvfb", "-displayfd", std::to_string(channel[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                         "tcp", "-noreset"},
        mergedEnvironment({}), &actions, why);
    posix_spawn_file_actions_destroy(&actions);
    // Must happen before reading: while this process holds a write end too, the pipe never reports
    // its end if Xvfb dies.
    close(channel[1]);
    if (pid > 0) {
        const std::string number = readDisplayNumber(channel[0]);
        if (!number.empty())
            name = ":" + number;
    }
    close(channel[0]);
    // If Xvfb started but reported nothing, pid stays set, so the destructor still stops it.
    // Otherwise the reason from spawnChild is kept and extended.
    if (name.empty())
        why = pid > 0 ? "Xvfb did not report a display" : why + " (is the xvfb package there?)";
}

XServer::~XServer()
{
    if (signalChild(pid, SIGTERM))
        waitForChild(pid, std::chrono::seconds(10));
}

XServer::Window XServer::waitForWindow(const std::string& title, std::chrono::seconds limit) const
{
    Display* display = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    Window found;
    if (!display)
        return found;
    const auto deadline = Clock::now() + limit;
    // The search runs before the clock is checked, so even a limit of 0 looks once.
    while (!(found = findWindow(display, title)).id && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XCloseDisplay(display);
    return found;
}

void XServer::closeWindow(const Window& window) const
{
    Display* display = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // In a WM_PROTOCOLS message the first item names the protocol and the second is the time.
    // Format 32 data is passed as longs, also where a long has 64 bits.
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events that client selected.
    XSendEvent(display, window.id, False, NoEventMask, &event);
    XCloseDisplay(display); // flushes the request
}

}
