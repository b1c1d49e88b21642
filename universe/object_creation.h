// Object-creation records (message 123): how a host tells its clients about each object, when a maker creates one
// in a live galaxy and when a joining client receives the whole galaxy; and a client's reading of them into replicas.
#pragma once
#include <functional>

class BitStream;
class generic_object;

// Where a writer's messages go: the finished message and its ordering channel (always reliable and ordered).
using CreationSink = std::function<void(BitStream& message, unsigned char channel)>;

// Writes the object's record into `stream` (reset first) and hands it to `send` on channel 4, then the records of
// its children and of the ships docked in it. An object of no record kind (the galaxy) sends nothing.
void writeObjectCreation(generic_object& object, const CreationSink& send, BitStream& stream);
// The whole galaxy for one joining client: the gas sprites (137), then each system's records followed by the
// progress (121) i / n x 0.99, all on channel 0 (the systems' records on 4). System processing must be paused.
void sendGalaxy(const CreationSink& send);
// A client: one record, the stream after the id byte. False when the record was dropped (short leading fields, an
// unknown parent, a known UID that is not a ship's).
bool readObjectCreation(BitStream& in);
