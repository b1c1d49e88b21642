// Message 130: an empire setting change from a client.
#include "empire/internal/setting_message.h"

#include <string>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

void writeSettingMessage(BitStream& stream, std::wstring_view name, float value)
{
    stream.Write(settingMessageId);
    writeWideString(stream, name, 255);
    stream.Write(value);
}

bool applySettingMessage(BitStream& stream, empire* senderEmpire)
{
    std::wstring name;
    float value = 0;
    if (!readWideString(stream, name) || !stream.Read(value)) {
        logError("Dropped an empire setting message cut short\n");
        return false;
    }
    if (!senderEmpire || !isListedEmpire(senderEmpire)) {
        logError("Dropped the setting '%ls' from a player without an empire\n", name.c_str());
        return false;
    }
    senderEmpire->storeSetting(name, value);
    return true;
}
