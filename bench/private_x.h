// A private X server for benchmarks that draw: Xvfb on the display it picks, ended by its checked id.
#pragma once
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Our own Xvfb, on the display it picks and reports through -displayfd; ended (by its checked id) at exit.
struct PrivateX {
    pid_t pid = -1;
    std::string display;

    bool start()
    {
        int channel[2];
        if (pipe(channel) != 0)
            return false;
        const std::string fd = std::to_string(channel[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed = posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ);
        close(channel[1]);
        if (failed != 0) {
            pid = -1;
            close(channel[0]);
            return false;
        }
        char number[16] = {};
        const ssize_t got = read(channel[0], number, sizeof number - 1); // Xvfb writes it once it listens
        close(channel[0]);
        if (got <= 0)
            return false;
        display = ":" + std::string(number, size_t(got));
        while (!display.empty() && (display.back() == '\n' || display.back() == ' '))
            display.pop_back();
        return true;
    }
    ~PrivateX()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts `x` and points DISPLAY at it; false when it could not start.
inline bool startPrivateDisplay(PrivateX& x)
{
    if (!x.start())
        return false;
    setenv("DISPLAY", x.display.c_str(), 1);
    return true;
}

// CPU seconds of a clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID).
inline double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
