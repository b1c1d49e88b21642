// The log's lines, collected while a test (or a fixture) looks at them.
#pragma once
#include <string>
#include <vector>

namespace qvtest {

// Collects every line the log accepts while it lives, from any thread. Several may live at once (a fixture's and
// a test's): each gets every line from its start. The log's sink is added with the first and removed with the
// last, so captures take one of the log's seven sink slots at most.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines in the order they were logged, one entry per accepted line (each ends as it was logged).
    std::vector<std::string> lines() const;
    // The lines joined.
    std::string text() const;
    void clear();

private:
    friend struct LogCaptures;
    std::vector<std::string> collected;
};

}
