// One log sink shared by every live capture of the test program.
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "foundation/log.h"

namespace qvtest {

// The live captures. Lock order: the log's own lock (held while a sink runs), then `lock`; `registration` is
// never held while a sink runs, and is taken before the log's lock when the sink is added or removed.
struct LogCaptures {
    static std::mutex lock;
    static std::vector<LogCapture*> live;
    static std::mutex registration;
    static int users;

    static void sink(const char* text)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (LogCapture* capture : live)
            capture->collected.emplace_back(text);
    }
};

std::mutex LogCaptures::lock;
std::vector<LogCapture*> LogCaptures::live;
std::mutex LogCaptures::registration;
int LogCaptures::users = 0;

LogCapture::LogCapture()
{
    {
        std::lock_guard<std::mutex> hold(LogCaptures::registration);
        if (LogCaptures::users++ == 0 && !addLogSink(LogCaptures::sink))
            ADD_FAILURE() << "the log has no free sink slot for the test's capture";
    }
    std::lock_guard<std::mutex> hold(LogCaptures::lock);
    LogCaptures::live.push_back(this);
}

LogCapture::~LogCapture()
{
    {
        std::lock_guard<std::mutex> hold(LogCaptures::lock);
        LogCaptures::live.erase(std::find(LogCaptures::live.begin(), LogCaptures::live.end(), this));
    }
    std::lock_guard<std::mutex> hold(LogCaptures::registration);
    if (--LogCaptures::users == 0)
        removeConsoleLogSink(LogCaptures::sink);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> hold(LogCaptures::lock);
    return collected;
}

std::string LogCapture::text() const
{
    std::string joined;
    for (const std::string& line : lines())
        joined += line;
    return joined;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> hold(LogCaptures::lock);
    collected.clear();
}

}
