// A private X server (Xvfb) for tests that must see the program's window.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>

namespace qvtest {

// A private X server on a free display, stopped when this goes.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server could not be started; `problem` says why.
    const std::string& display() const { return name; }
    const std::string& problem() const { return why; }

    struct Window {
        unsigned long id = 0;
        int width = 0, height = 0;
    };
    // Waits (at most `limit`) for a top-level window with the title; id 0 when none came.
    Window waitForWindow(const std::string& title, std::chrono::seconds limit) const;
    // Asks the window to close, as a window manager's close button does.
    void closeWindow(const Window& window) const;

private:
    pid_t pid = -1;
    std::string name;
    std::string why;
};

// True when a missing X server must fail a test instead of skipping it: the project's test command (and so CI)
// sets QV_TESTS_NEED_X=1; a developer's machine without Xvfb skips.
bool xServerRequired();

}

// Ends the test (from its body or SetUp) when `server` has no display: failed where an X server is required,
// else skipped. A macro, because only a return from the test itself stops it.
#define QV_NEED_X_SERVER(server)                                                                                   \
    do {                                                                                                           \
        if ((server).display().empty()) {                                                                          \
            if (::qvtest::xServerRequired())                                                                       \
                FAIL() << "no X server for this test (QV_TESTS_NEED_X is set): " << (server).problem();          \
            GTEST_SKIP() << "no X server for this test: " << (server).problem();                                  \
        }                                                                                                          \
    } while (false)
