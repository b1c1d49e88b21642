// The fatal-signal handler that leaves a crash report in the per-user root before the process dies.
#include "app/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/process_state.h"
#include "foundation/log.h"

namespace {

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Filled once at installation: the handler must not allocate.
char reportFolder[400];
std::atomic<bool> reporting{false};

// The main thread's alternate signal stack, so that a stack overflow can still be reported.
alignas(16) char alternateStack[64 * 1024];

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "unknown signal";
    }
}

bool writeAll(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text += written;
        size -= std::size_t(written);
    }
    return true;
}

bool writeReport(int fd, int sig, const siginfo_t* info)
{
    char header[512];
    const int length = std::snprintf(header, sizeof header,
        "Quorvane crash report\nBuild: %s\nSignal: %d %s\nFault address: %p\n"
        "Thread: %ld\nBacktrace:\n",
        buildText, sig, signalName(sig), info ? info->si_addr : nullptr, long(syscall(SYS_gettid)));
    if (length <= 0 || !writeAll(fd, header, std::size_t(length)))
        return false;
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    return true;
}

// Writes the report the way the log describes it; never handles the signal itself.
void reportCrash(int sig, const siginfo_t* info)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char path[512];
    std::snprintf(path, sizeof path, "%sQV_%i-%i-%i_%i-%i-%i.mdmp", reportFolder, local.tm_mday, local.tm_mon + 1,
        local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logPrint("Could not write out minidump\n");
        return;
    }
    logPrint("Building minidump %s\n", path);
    if (!writeReport(fd, sig, info))
        logPrint("Failed to generate Minidump: %s\n", std::strerror(errno));
    ::close(fd);
}

void onFatalSignal(int sig, siginfo_t* info, void*)
{
    // One report per process: a second thread that faults meanwhile just dies of the default action.
    if (!reporting.exchange(true))
        reportCrash(sig, info);
    // SA_RESETHAND restored the default action; the raised signal is delivered when this handler returns.
    raise(sig);
}

}

void installCrashReportHandler(const std::string& folder)
{
    std::snprintf(reportFolder, sizeof reportFolder, "%s", folder.c_str());
    // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : fatalSignals)
        sigaction(sig, &action, nullptr);
}
