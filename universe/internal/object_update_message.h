// A network client's reader of the host's object updates (message 138): id, the object reference, the sub-code, then
// the sub-code's fields.
#pragma once
#include <cstdint>

class BitStream;
class empire;

// The fields after the id. A new owner (sub-code 0; the no-owner id and unknown ids give the space empire), docking
// and undocking (1, 2) are applied under the objects' locks; orbit changes (3, 4) go to the object's replica mover; a
// new name (5) is stored as the host sent it (escaped there). False for a short message, an unknown object or
// sub-code: the message is dropped. Message 124 (destroyed) has its own client row beside this one.
bool readObjectUpdate(BitStream& in, empire* sender);

// The client's rows of messages 138 and 124 (the universe library's registration).
void registerObjectUpdateMessage();
