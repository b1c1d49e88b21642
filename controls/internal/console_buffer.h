// The console's line buffer as the line view reads it: every field under the console output lock.
#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "foundation/mutex.h"

// Only text: the line view keeps its own wrapped copy on the main thread, so no font is touched under the lock.
struct ConsoleLine {
    std::wstring text;    // as printed; any thread appends under the lock
    uint64_t serial = 0;  // the line's number since the program started; never reused
    bool changed = true;  // set whenever `text` grows; the line view clears it when it takes a copy
};

struct ConsoleBuffer {
    std::list<ConsoleLine> lines; // oldest first, at most consoleLineLimit
    uint64_t nextSerial = 0;
    bool newLinePending = true;
    int scrollPosition = 0;
    int scrollMaximum = 0;
    unsigned visibleLines = 0;
};

// The console output lock and what it guards. Log lock first, then this one.
Mutex& consoleOutputLock();
ConsoleBuffer& consoleBuffer();
