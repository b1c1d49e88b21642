// The log: one line buffer under one lock, handed to every registered sink.
#include "foundation/log.h"

#include <irrlicht/ILogger.h>

#include <locale.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/mutex.h"
#include "foundation/safe_files.h"

namespace {

constexpr int sinkSlots = 7;

Mutex logLock;
char lineBuffer[logLineBufferSize];
LogSink sinks[sinkSlots] = {};
std::atomic<irr::ILogger*> levelSource{nullptr};
std::FILE* logFile = nullptr;

// printf writes a wide (%ls) argument through the calling thread's locale, and the program never leaves the "C"
// locale, which encodes nothing beyond ASCII: at the first accented or CJK character of a name the formatting
// failed and the line ended there ("error P003: " and nothing after). The log formats under a UTF-8 locale of its
// own, on whichever thread logs, and leaves the process's locale alone. The locale is made once and never freed.
class Utf8Formatting {
public:
    Utf8Formatting() : previous(utf8() ? ::uselocale(utf8()) : locale_t(nullptr)) {}
    ~Utf8Formatting()
    {
        if (previous)
            ::uselocale(previous);
    }
    Utf8Formatting(const Utf8Formatting&) = delete;
    Utf8Formatting& operator=(const Utf8Formatting&) = delete;

private:
    static locale_t utf8()
    {
        static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        return locale;
    }
    locale_t previous;
};

bool accepts(int limit)
{
    const int level = currentLogLevel();
    return level < 0 || level <= limit;
}

void emit(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void emit(const char* format, va_list args)
{
    // Blocking enter: a logging thread must not spin against another thread's long sink write.
    logLock.lockBlocking();
    {
        const Utf8Formatting utf8;
        std::vsnprintf(lineBuffer, sizeof lineBuffer, format, args);
    }
    for (int i = 0; i < sinkSlots && sinks[i]; ++i)
        sinks[i](lineBuffer);
    logLock.unlock();
}

}

// Irrlicht 1.8 added a debug level below information; the log's levels count from information.
int logLevelFromEngine(irr::ELOG_LEVEL level)
{
    switch (level) {
    case irr::ELL_DEBUG:
    case irr::ELL_INFORMATION:
        return 0;
    case irr::ELL_WARNING:
        return 1;
    case irr::ELL_ERROR:
        return 2;
    case irr::ELL_NONE:
    default:
        return 3;
    }
}

int currentLogLevel()
{
    irr::ILogger* logger = levelSource.load(std::memory_order_acquire);
    return logger ? logLevelFromEngine(logger->getLogLevel()) : -1;
}

void setLogLevelSource(irr::ILogger* logger)
{
    levelSource.store(logger, std::memory_order_release);
}

#define QV_LOG_BODY(limit)            \
    if (!accepts(limit))              \
        return;                       \
    va_list args;                     \
    va_start(args, format);           \
    emit(format, args);               \
    va_end(args)

void logPrint(const char* format, ...) { QV_LOG_BODY(3); }
void logInfo(const char* format, ...) { QV_LOG_BODY(0); }
void logWarning(const char* format, ...) { QV_LOG_BODY(1); }
void logError(const char* format, ...) { QV_LOG_BODY(2); }

#undef QV_LOG_BODY

namespace {

void emitLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void emitLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(format, args);
    va_end(args);
}

// "file(line) " + head + text, with one newline at the end whether or not the text brings its own.
void emitDataLine(const char* file, int line, const char* head, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
void emitDataLine(const char* file, int line, const char* head, const char* format, va_list args)
{
    char text[logLineBufferSize / 2];
    {
        const Utf8Formatting utf8;
        std::vsnprintf(text, sizeof text, format, args);
    }
    const size_t length = std::strlen(text);
    const char* end = length && text[length - 1] == '\n' ? "" : "\n";
    emitLine("%s(%i) %s%s%s", file ? file : "?", line, head, text, end);
}

// "file(line) kind Code: text": the head every coded data line shares.
void emitCodedLine(const char* kind, const char* file, int line, const char* code, const char* format, va_list args)
    __attribute__((format(printf, 5, 0)));
void emitCodedLine(const char* kind, const char* file, int line, const char* code, const char* format, va_list args)
{
    char head[64];
    std::snprintf(head, sizeof head, "%s %s: ", kind, code ? code : "?");
    emitDataLine(file, line, head, format, args);
}

int limitOf(DataLineLevel level)
{
    switch (level) {
    case DataLineLevel::warning:
        return 1;
    case DataLineLevel::error:
        return 2;
    case DataLineLevel::always:
    default:
        return 3;
    }
}

}

void logDataError(const char* file, int line, const char* code, const char* format, ...)
{
    if (!accepts(2))
        return;
    va_list args;
    va_start(args, format);
    emitCodedLine("error", file, line, code, format, args);
    va_end(args);
}

void logDataWarning(const char* file, int line, const char* code, const char* format, ...)
{
    if (!accepts(1))
        return;
    va_list args;
    va_start(args, format);
    emitCodedLine("warning", file, line, code, format, args);
    va_end(args);
}

void logDataLine(DataLineLevel level, const char* file, int line, const char* format, ...)
{
    if (!accepts(limitOf(level)))
        return;
    va_list args;
    va_start(args, format);
    emitDataLine(file, line, "", format, args);
    va_end(args);
}

bool addLogSink(LogSink sink)
{
    logLock.lockBlocking();
    bool stored = false;
    for (auto& slot : sinks) {
        if (!slot) {
            slot = sink;
            stored = true;
            break;
        }
    }
    logLock.unlock();
    return stored;
}

void removeConsoleLogSink(LogSink sink)
{
    logLock.lockBlocking();
    for (int i = 0; i < sinkSlots && sinks[i]; ++i) {
        if (sinks[i] != sink)
            continue;
        for (int j = i; j + 1 < sinkSlots; ++j)
            sinks[j] = sinks[j + 1];
        sinks[sinkSlots - 1] = nullptr;
        break;
    }
    logLock.unlock();
}

bool openLogFile(const char* path, FileProblem* problem)
{
    closeLogFile();
    FileProblem why = FileProblem::none;
    logFile = openRegularStream(path, "wb", why); // a named pipe there would block the start for ever
    if (problem)
        *problem = why;
    return logFile != nullptr;
}

void closeLogFile()
{
    logLock.lockBlocking();
    if (logFile) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    logLock.unlock();
}

void logToFile(const char* text)
{
    // Called under the log lock; flushing each line keeps the file whole up to a crash.
    if (!logFile)
        return;
    std::fputs(text, logFile);
    std::fflush(logFile);
}
