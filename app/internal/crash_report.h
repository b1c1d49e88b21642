// Crash reports: a fatal signal writes QV_<d>-<m>-<y>_<h>-<m>-<s>.mdmp (a text report with a backtrace).
#pragma once
#include <string>

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; reports go into `folder` (ending in
// '/'). Call it on the main thread before other threads start. After writing, the handler restores the default
// action and raises the signal again, so the process still dies of it (and dumps core where the system does).
void installCrashReportHandler(const std::string& folder);
