// A network client's reader of the host's object updates (message 138): id, the object reference, the sub-code, then
// the sub-code's fields.
#pragma once
#include <cstdint>

class BitStream;
class empire;

// The fields after the id. Orbit changes go to the object's replica mover, a new name (sub-code 5) is stored as the
// host sent it (escaped there) under the object's lock. Owner and docking changes (sub-codes 0-2) are not read yet.
// False for a short message, an unknown object or sub-code: the message is dropped.
bool readObjectUpdate(BitStream& in, empire* sender);

// The client's row of message 138 (the universe library's registration).
void registerObjectUpdateMessage();
