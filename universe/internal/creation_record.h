// The wire constants of the object-creation record (message 123) and the galaxy transfer's messages, shared by its
// writer and its reader.
#pragma once
#include <cstdint>

class BitStream;
class empire;

constexpr uint8_t objectCreationMessage = 123;
constexpr uint8_t galaxyProgressMessage = 121;
constexpr uint8_t galaxyGasMessage = 137;
// Creation records go reliable and ordered on their own channel; the galaxy transfer's other messages on channel 0.
constexpr unsigned char creationChannel = 4;
constexpr unsigned char transferChannel = 0;

// The owner byte of an object without an owner: the placeholder empire's id.
constexpr uint8_t noOwnerWireID = 131;
// Texts of a record carry at most this many UTF-16 units.
constexpr unsigned maxRecordText = 255;

// A record's kind byte is the object's kind (ObjectKind 1 to 5); other kinds have no record.

// The client's rows of messages 123 and 137 (the universe library's registration).
void registerObjectCreationMessages();
