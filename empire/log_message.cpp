// Message 131: a message log entry from the host.
#include "empire/internal/log_message.h"

#include <string>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

namespace {

// Given to writeWideString for the text and for the category alike; readLogMessage passes no limit
// of its own.
constexpr unsigned maximumText = 100;

} // namespace

void writeLogMessage(BitStream& stream, std::wstring_view text, std::wstring_view category, int32_t priority,
                     int32_t time)
{
    stream.Write(logMessageId);
    writeWideString(stream, text, maximumText);
    writeWideString(stream, category, maximumText);
    stream.Write(priority);
    stream.Write(time);
}

bool readLogMessage(BitStream& stream, empire*)
{
    std::wstring text, category;
    int32_t priority = 0, time = 0;
    // Read in the order writeLogMessage wrote them. The chain stops at the first short read, so an
    // entry is added only when all four values arrived.
    if (!readWideString(stream, text) || !readWideString(stream, category) || !stream.Read(priority) ||
        !stream.Read(time)) {
        logError("Dropped a message log entry cut short\n");
        return false;
    }
    empire* playerEmpire = getPlayerEmpire();
    if (!playerEmpire)
        return false;
    // The text stays wide, while the category is narrowed one character at a time, so category
    // names must fit in plain char.
    playerEmpire->addMessage(text, std::string(category.begin(), category.end()), priority, time);
    return true;
}
