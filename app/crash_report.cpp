// The fatal-signal handler that leaves a crash report in the per-user root before the process dies.
#include "app/internal/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/process_state.h"
#include "foundation/log.h"

namespace {

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Filled once at installation: the handler must not allocate.
char reportFolder[400];
long utcOffset = 0; // seconds east of UTC; the handler must not take the C library's time-zone lock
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

struct CivilTime {
    long long year;
    unsigned month, day, hour, minute, second;
};

// The calendar date and time of a count of seconds since 1970 (days-to-civil over 400-year eras).
CivilTime civilTime(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468; // from 1970-01-01 to 0000-03-01
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
    CivilTime t;
    t.day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    t.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = unsigned(rest / 3600);
    t.minute = unsigned(rest / 60 % 60);
    t.second = unsigned(rest % 60);
    return t;
}

// A line for log.txt only. The other sinks (the console) allocate, and the crash may have stopped this
// thread inside the allocator.
void crashLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void crashLogLine(const char* format, ...)
{
    char line[640];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    logToFile(line);
}

// Writes the report the way the log describes it; never handles the signal itself.
void reportCrash(int sig, const siginfo_t* info)
{
    const CivilTime local = civilTime(static_cast<long long>(std::time(nullptr)) + utcOffset);
    char path[512];
    std::snprintf(path, sizeof path, "%sQV_%u-%u-%lld_%u-%u-%u.mdmp", reportFolder, local.day, local.month, local.year,
        local.hour, local.minute, local.second);
    // Never through a link someone placed under the name, never held by a named pipe, never into a device.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat file;
    if (fd >= 0 && (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        crashLogLine("Could not write out minidump\n");
        return;
    }
    crashLogLine("Building minidump %s\n", path);
    if (!writeReport(fd, sig, info))
        crashLogLine("Failed to generate Minidump: %s\n", strerrorname_np(errno)); // a static name: no allocation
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
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    utcOffset = local.tm_gmtoff;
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
