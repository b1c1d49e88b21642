// Reading a client's command on the host: its fields, bounded by the bits left, and the object it names.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/bit_stream.h"
#include "universe/generic_object.h"

class empire;

// Each reads one field; false (the field untouched) when the message is too short for it.
bool readByte(BitStream& in, uint8_t& value);
bool readFlag(BitStream& in, bool& value);
bool readWord16(BitStream& in, uint16_t& value);
bool readWord32(BitStream& in, uint32_t& value);
bool readNumber(BitStream& in, float& value);
bool readText(BitStream& in, std::wstring& value);

// The object a command names, with a reference held while the command is handled, when it exists and `sender` owns
// it; empty otherwise. The host trusts nothing else about it.
class CommandTarget {
public:
    CommandTarget(uint32_t uid, const empire* sender);
    ~CommandTarget();
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    generic_object* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    generic_object* object = nullptr;
};

// Any object by UID with a reference held for the span of a command (null when unknown).
class HeldObject {
public:
    explicit HeldObject(uint32_t uid);
    ~HeldObject();
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

    generic_object* get() const { return object; }

private:
    generic_object* object;
};
