// The fields of a client's command and the object it names, read on the host.
#include "script_universe/internal/incoming_command.h"

#include <cstring>

#include "foundation/wire_encodings.h"
#include "universe/object_registry.h"

bool readByte(BitStream& in, uint8_t& value) { return in.ReadBits(value, 8); }

// A bit read past the end would count as 0: a flag must be there.
bool readFlag(BitStream& in, bool& value)
{
    if (in.GetNumberOfUnreadBits() < 1)
        return false;
    value = in.ReadBit();
    return true;
}

bool readWord16(BitStream& in, uint16_t& value) { return in.Read(value); }
bool readWord32(BitStream& in, uint32_t& value) { return in.Read(value); }

bool readNumber(BitStream& in, float& value)
{
    uint32_t bits = 0;
    if (!in.Read(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool readText(BitStream& in, std::wstring& value)
{
    std::wstring text;
    if (!readWideString(in, text))
        return false;
    value = std::move(text);
    return true;
}

CommandTarget::CommandTarget(uint32_t uid, const empire* sender)
{
    if (!sender || uid == 0)
        return;
    object = getObjectByID(uid);
    if (object && object->getOwner() != sender) {
        releaseObject(object);
        object = nullptr;
    }
}

CommandTarget::~CommandTarget()
{
    if (object)
        releaseObject(object);
}

HeldObject::HeldObject(uint32_t uid) : object(uid ? getObjectByID(uid) : nullptr) {}

HeldObject::~HeldObject()
{
    if (object)
        releaseObject(object);
}
