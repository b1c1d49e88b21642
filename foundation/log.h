// The process-wide log: four printf-style entry points, a level filter and up to seven sinks.
#pragma once

#include <irrlicht/ILogger.h>

#include "foundation/safe_files.h"

// A sink receives every accepted line, finished and terminated. Sinks run under the log lock: a sink must not log.
using LogSink = void (*)(const char* text);

// Always printed.
void logPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Printed when the level is 0 (verbose).
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Printed when the level is at most 1 (the default).
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Printed when the level is at most 2; only level 3 silences errors.
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A data file's error line, "file(line) error Code: text", at the error level. The text is printf-style and the
// line always ends with one newline, whether or not the text brings its own.
void logDataError(const char* file, int line, const char* code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A data file's warning line, "file(line) warning Code: text", at the warning level; the text as for an error.
void logDataWarning(const char* file, int line, const char* code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The level a data file's line of its own shape is logged at.
enum class DataLineLevel { warning, error, always };
// A data file's line whose text after "file(line) " keeps a shape of its own ("error: ...", "Error Md017: ...",
// "Er020: ..."): the lines that carry no plain "error Code:" head, which modders' notes and tools quote as they
// stand. Every "file(line)" line is made here or by the two above, so the head is written in one place.
void logDataLine(DataLineLevel level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The engine logger whose level filters the log; null (before the device exists, after shutdown) accepts all.
void setLogLevelSource(irr::ILogger* logger);
// The log's level (0 verbose, 1 default, 2 no warnings, 3 silent), or -1 while no engine logger is known.
int currentLogLevel();
// The log's level for an engine log level (the engine's debug level counts as verbose).
int logLevelFromEngine(irr::ELOG_LEVEL level);

// Stores a sink in the first free slot; false when all seven are taken.
bool addLogSink(LogSink sink);
// Removes the console's sink; later sinks move down a slot, keeping their order.
void removeConsoleLogSink(LogSink sink);

// log.txt: opened by start-up (only a regular file, emptied; `problem` says why it could not be), closed at exit.
// `logToFile` writes and flushes one line.
bool openLogFile(const char* path, FileProblem* problem = nullptr);
void closeLogFile();
void logToFile(const char* text);

// The size of the shared line buffer; longer lines are cut to fit it.
constexpr int logLineBufferSize = 10240;
