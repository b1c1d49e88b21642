// The orders library's commands and messages: the readers its rows of the message table name, and their
// registration.
#pragma once

class BitStream;
class empire;

// The host's readers of a client's messages, the stream right after the id: each makes the record with bounded
// reads and hands it to `receiveCommand`. False when the message was dropped.
bool readOrderQueueCommand(BitStream& in, empire* sender); // 116
bool readFormFleetCommand(BitStream& in, empire* sender);  // 136 sub-code 2 (the reader reads the sub-code)
bool readFleetChange(BitStream& in, empire* sender);       // 146 from a client
// A client's reader of the host's word on its fleets (146 from the host); `sender` is null.
bool readFleetReport(BitStream& in, empire* sender);
